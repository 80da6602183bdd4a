// Persistent memory: the byte block with its validated replacement, its
// stored form "Data", and its sources (streams, files, raw-data resources,
// the clipboard).
#include "services/Kivmem.h"

#include <cstring>
#include <limits>

#include "foundation/Kivconst.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Modules.h"
#include "platform/core/Resources.h"

namespace kiv {

using namespace plat;

KIV_IMPLEMENT_CLASS(TPersistentMemory)

namespace {

// Frees a library loaded for its resources when the lookup ends, whatever way.
class TLibraryScope {
public:
  // nullptr stands for the running program's own resources; then nothing is freed.
  explicit TLibraryScope(HMODULE module) : fModule(module) {}
  ~TLibraryScope() {
    if (fModule != nullptr) FreeLibrary(fModule);
  }
  TLibraryScope(const TLibraryScope&) = delete;
  TLibraryScope& operator=(const TLibraryScope&) = delete;

private:
  HMODULE fModule;
};

}  // namespace

TPersistentMemory::TPersistentMemory() : fData(std::make_unique<TMemoryStream>()) {}

TPersistentMemory::~TPersistentMemory() = default;

// nullptr for an empty block, not whatever buffer the stream holds.
const uint8_t* TPersistentMemory::Memory() const { return Empty() ? nullptr : fData->Memory(); }

size_t TPersistentMemory::Size() const { return static_cast<size_t>(fData->Size()); }

// false only clears the flag, with no events. true fires OnChanging and then OnChange without
// changing the content, and skips OnChange if a handler frees this object.
void TPersistentMemory::SetModified(bool value) {
  if (!value) {
    fModified = false;
    return;
  }
  TObjectGuard guard(this);
  Changing();
  if (!guard.Destroyed()) Changed();
}

// The flag is set before the event, so the handler already sees it set.
void TPersistentMemory::Changing() {
  fModified = true;
  if (fOnChanging) fOnChanging(this);
}

void TPersistentMemory::Changed() {
  if (fOnChange) fOnChange(this);
}

// Accepts any bytes; a descendant rejects a candidate by raising here, before any event or change.
void TPersistentMemory::ValidateDataFormat(TMemoryStream&) {}

// No validation: an empty block is always allowed.
void TPersistentMemory::Clear() {
  TObjectGuard guard(this);
  Changing();
  if (guard.Destroyed()) return;
  fData->Clear();
  Changed();
}

// Validation runs before Changing, so a rejected candidate raises with no events and the old
// content kept. After the swap the old content sits in candidate and is freed on return.
void TPersistentMemory::Replace(std::unique_ptr<TMemoryStream> candidate) {
  candidate->SetPosition(0);
  ValidateDataFormat(*candidate);
  TObjectGuard guard(this);
  Changing();
  if (guard.Destroyed()) return;
  // The checked copy becomes the content; nothing can fail from here on.
  fData.swap(candidate);
  fData->SetPosition(0);
  Changed();
}

void TPersistentMemory::SetData(const void* buffer, size_t count) {
  // A zero count clears the block without validation.
  if (count == 0) {
    Clear();
    return;
  }
  // The copy comes first, so the source may be this block's own bytes.
  auto candidate = std::make_unique<TMemoryStream>();
  candidate->WriteBuffer(buffer, static_cast<int64_t>(count));
  Replace(std::move(candidate));
}

// A count of zero or less clears the block. If the read fails, the candidate is dropped and the
// content stays as it was.
void TPersistentMemory::ReadFromStream(TStream& stream, int64_t count) {
  if (count <= 0) {
    Clear();
    return;
  }
  auto candidate = std::make_unique<TMemoryStream>();
  candidate->SetSize(count);
  stream.ReadBuffer(candidate->Memory(), count);
  Replace(std::move(candidate));
}

// nullptr clears the block. Another block's bytes go through SetData, which copies first, so
// assigning a block to itself works.
void TPersistentMemory::Assign(TPersistent* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  if (auto* block = ObjectCast<TPersistentMemory>(source)) {
    SetData(block->Memory(), block->Size());
    return;
  }
  TPersistent::Assign(source);
}

// Takes everything from the stream's current position to its end.
void TPersistentMemory::LoadFromStream(TStream& stream) { ReadFromStream(stream, stream.Size() - stream.Position()); }

// An empty block writes nothing.
void TPersistentMemory::SaveToStream(TStream& stream) const {
  if (!Empty()) stream.WriteBuffer(fData->Memory(), fData->Size());
}

void TPersistentMemory::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TPersistentMemory::SaveToFile(const std::string& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

// An empty resource name does nothing. A named module is loaded and then freed when the scope
// ends, which is after SetData has copied the bytes.
void TPersistentMemory::LoadFromResource(const std::string& moduleName, const std::string& resourceName) {
  if (resourceName.empty()) return;
  HMODULE module = nullptr;
  if (!moduleName.empty()) {
    module = SafeLoadLibrary(moduleName);
    if (module == nullptr) throw EResNotFound(FmtLoadStr(16043, 0, moduleName));
  }
  TLibraryScope library(module);
  const TResourceEntry* entry = FindResource(module, resourceName, rkRCData);
  if (entry == nullptr) throw EResNotFound(FmtLoadStr(16044, resourceName));
  // A null data pointer with size 0 is accepted and clears the block.
  if (entry->Data == nullptr && entry->Size != 0) throw EResNotFound(FmtLoadStr(16045, resourceName));
  SetData(entry->Data, entry->Size);
}

void TPersistentMemory::CopyToClipboardFormat(uint32_t format) const {
  if (!Empty()) Clipboard().SetData(format, fData->Memory(), Size());
}

void TPersistentMemory::PasteFromClipboardFormat(uint32_t format) {
  std::string bytes;
  // Nothing changes when the format is not available; empty data clears the block.
  if (Clipboard().GetData(format, bytes)) SetData(bytes.data(), bytes.size());
}

// Stored form: a 32-bit little-endian count, then that many bytes. Read as signed, a count of 2^31
// or more comes out negative and is rejected; a count of 10 with 6 bytes left raises too.
void TPersistentMemory::ReadData(TStream& stream) {
  const int32_t count = static_cast<int32_t>(stream.ReadUInt32LE());
  const int64_t available = stream.Size() - stream.Position();
  if (count < 0)
    throw EReadError("Damaged memory block data: the byte count " + std::to_string(count) + " is negative");
  if (count > available)
    throw EReadError("Damaged memory block data: the byte count " + std::to_string(count) + " exceeds the " +
                     std::to_string(available) + " bytes that follow");
  ReadFromStream(stream, count);
}

void TPersistentMemory::WriteData(TStream& stream) const {
  // Larger sizes would read back as negative counts in ReadData, so they are refused here.
  if (Size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EWriteError("A memory block of " + std::to_string(Size()) + " bytes is too large to be stored");
  stream.WriteUInt32LE(static_cast<uint32_t>(Size()));
  SaveToStream(stream);
}

void TPersistentMemory::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // Data is written only when the block has bytes, so an empty block stores no Data entry.
  filer.DefineBinaryProperty(
      "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); }, !Empty());
}

}  // namespace kiv
