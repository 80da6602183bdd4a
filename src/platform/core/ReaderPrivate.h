// What the reader's source files share: the read buffer, pending component
// references (fix-ups), the nesting guard and the reader's private state.
// Internal to the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Filer.h"
#include "platform/core/FilerPrivate.h"

namespace plat {

namespace reader {

inline constexpr size_t kBufferSize = 4096;

// A component reference read before its target may exist.
struct TFixup {
  TPersistent* Instance = nullptr;  // nullptr: dropped (its holder was freed)
  TComponent* Holder = nullptr;     // the component whose properties were read
  TComponent* LookupRoot = nullptr;
  TComponent* Root = nullptr;
  const TPropInfo* Prop = nullptr;
  std::string Name;     // the value: "Table1", "Form2.Table1"
  std::string Context;  // "Button1.DataSource", for messages
  int64_t Offset = 0;   // where the property starts
};

class NestGuard {
public:
  explicit NestGuard(int& depth) : fDepth(depth) { ++fDepth; }
  ~NestGuard() { --fDepth; }
  NestGuard(const NestGuard&) = delete;
  NestGuard& operator=(const NestGuard&) = delete;
  bool TooDeep() const { return fDepth > kMaxStreamNesting; }

private:
  int& fDepth;
};

inline const std::string kTooDeep = "Nesting deeper than " + std::to_string(kMaxStreamNesting) + " levels";

inline std::string InstanceName(const TPersistent* instance) {
  if (auto* c = ObjectCast<TComponent>(instance))
    if (!c->Name().empty()) return c->Name();
  return instance->ClassName();
}

}  // namespace reader

struct TReader::Impl {
  std::vector<uint8_t> Buffer = std::vector<uint8_t>(reader::kBufferSize);
  int64_t BufferBase = 0;  // stream position of Buffer[0]
  size_t BufferPos = 0;
  size_t BufferEnd = 0;
  int64_t ValueStart = 0;  // where the last value tag was read

  std::vector<reader::TFixup> Fixups;
  bool FixupsActive = false;
  detail::TFreeWatch* FixupWatch = nullptr;
  std::unique_ptr<detail::TLoadedList> OwnLoaded;
  detail::TLoadedList* Loaded = nullptr;

  std::string PropName;  // the property DefineProperties is asked about
  bool CanHandleExcepts = true;
  TComponent* Holder = nullptr;  // the component whose properties are being read
  int64_t PropStart = 0;
  std::string PropContext;  // "Button1.Font.Name" of the property being read
  int Depth = 0;

  Impl() {
    FixupWatch = new detail::TFreeWatch([this](TComponent* gone) {
      for (auto& f : Fixups)
        if (f.Holder == gone || f.LookupRoot == gone || f.Root == gone) f.Instance = nullptr;
    });
  }
  ~Impl() { delete FixupWatch; }
};

}  // namespace plat
