// Kivmem: persistent memory, a block of raw bytes that streams with the form
// of the component that owns it.
//
// Design note
// -----------
// * TPersistentMemory behaves like a property value: it is assigned by copy,
//   stored with the form as the binary property "Data", and loaded from or
//   saved to streams, files, raw-data resources and the clipboard. Its owner
//   hears of every change through OnChanging (before) and OnChange (after);
//   the events are not published, the owner assigns them.
// * New content never goes in unchecked: it is first copied into a temporary
//   stream and handed to ValidateDataFormat, which a subclass overrides to
//   refuse data (the wave image does). A refusal, or a source that delivers
//   fewer bytes than it promised, leaves the old bytes in place and raises no
//   event. Content of 0 bytes is not validated; it simply empties the block.
// * "Data" holds a 32-bit little-endian signed count and then the bytes, and
//   is written only when the block is not empty. A damaged form whose count
//   is negative or larger than the bytes that follow is refused with
//   EReadError before anything is allocated or changed.
// * Raw-data resources are found by name in a library loaded for its
//   resources, or, without a module name, in all loaded modules (the
//   program's own resources included). Failures raise EResNotFound with the
//   catalogue texts 16043 (the library cannot be loaded; our loader hands out
//   no handle then, so the number shown is 0), 16044 (no such resource) and
//   16045 (the resource has no bytes to load). A library loaded for the
//   lookup is freed on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Persistent.h"
#include "platform/core/Stream.h"

namespace plat {
class TFiler;
}  // namespace plat

namespace kiv {

class TPersistentMemory : public plat::TPersistent {
  KIV_CLASS(TPersistentMemory, plat::TPersistent)
public:
  TPersistentMemory();
  ~TPersistentMemory() override;
  TPersistentMemory(const TPersistentMemory&) = delete;
  TPersistentMemory& operator=(const TPersistentMemory&) = delete;

  // The first byte (nullptr when empty), the byte count, and Size() == 0.
  const uint8_t* Memory() const;
  size_t Size() const;
  bool Empty() const { return Size() == 0; }
  // Set by every change; writing true announces a change (OnChanging, then
  // OnChange), writing false only clears the flag.
  bool Modified() const { return fModified; }
  void SetModified(bool value);

  // Empties the block (with both events).
  void Clear();
  // A block: takes a validated copy of its bytes (a block may be assigned to
  // itself). No source: Clear. Anything else: the platform's assignment error.
  void Assign(plat::TPersistent* source) override;
  // Replaces the content with `count` bytes of `buffer` (see the note above).
  void SetData(const void* buffer, size_t count);

  // Reads everything from the stream's position to its end.
  void LoadFromStream(plat::TStream& stream);
  // Writes the bytes alone, without a count.
  void SaveToStream(plat::TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  // The raw-data resource `resourceName` of the library `moduleName` (empty:
  // of any loaded module). An empty resource name does nothing.
  void LoadFromResource(const std::string& moduleName, const std::string& resourceName);

  // Puts the bytes on the clipboard in `format` (nothing when empty).
  void CopyToClipboardFormat(uint32_t format) const;
  // Takes the clipboard's data of `format`; changes nothing when there is none.
  void PasteFromClipboardFormat(uint32_t format);
  // The clipboard with the subclass's own format; nothing here.
  virtual void CopyToClipboard() const {}
  virtual void PasteFromClipboard() {}

  // The stored form of "Data": the signed 32-bit count, then the bytes.
  // ReadData refuses a damaged count with EReadError.
  void ReadData(plat::TStream& stream);
  void WriteData(plat::TStream& stream) const;

  plat::TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(plat::TNotifyEvent value) { fOnChange = std::move(value); }
  plat::TNotifyEvent OnChanging() const { return fOnChanging; }
  void SetOnChanging(plat::TNotifyEvent value) { fOnChanging = std::move(value); }

protected:
  void DefineProperties(plat::TFiler& filer) override;
  // Raises when `data` (the candidate content, positioned at its start) is
  // not acceptable; accepts everything here.
  virtual void ValidateDataFormat(plat::TMemoryStream& data);
  // Before a change: sets Modified and raises OnChanging.
  virtual void Changing();
  // After a change: raises OnChange.
  virtual void Changed();

private:
  // Copies `count` bytes from `stream` (failing when fewer are there), then
  // as SetData.
  void ReadFromStream(plat::TStream& stream, int64_t count);
  // Validates `candidate` and makes it the content.
  void Replace(std::unique_ptr<plat::TMemoryStream> candidate);

  std::unique_ptr<plat::TMemoryStream> fData;
  bool fModified = false;
  plat::TNotifyEvent fOnChange;
  plat::TNotifyEvent fOnChanging;
};

}  // namespace kiv
