// The clipboard: data in numbered formats, kept in the process.
//
// Design note
// -----------
// * One clipboard per process (Clipboard()), holding one block of bytes per
//   format. Formats are the classic numbers (CF_TEXT, CF_BITMAP, ...) and
//   the numbers RegisterClipboardFormat hands out from 0xC000, one per name.
// * CF_TEXT holds UTF-8 text and CF_UNICODETEXT UTF-16 (little-endian), both
//   without a terminating NUL; each is also offered in the other's form.
// * Changes follow the classic bracket: every setter opens the clipboard,
//   and the first setter inside one Open / Close bracket empties it, so a
//   bracket puts several formats of one piece of data on the clipboard, and
//   a setter outside a bracket replaces the whole contents. ChangeCount goes
//   up with every change.
// * A window back end (X11) attaches a TClipboardBackend: it is told the new
//   contents after each completed change, and asked before each read for
//   contents another program put on the system's clipboard.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Persistent.h"

namespace plat {

constexpr uint32_t CF_TEXT = 1;
constexpr uint32_t CF_BITMAP = 2;
constexpr uint32_t CF_METAFILEPICT = 3;
constexpr uint32_t CF_SYLK = 4;
constexpr uint32_t CF_DIF = 5;
constexpr uint32_t CF_TIFF = 6;
constexpr uint32_t CF_OEMTEXT = 7;
constexpr uint32_t CF_DIB = 8;
constexpr uint32_t CF_PALETTE = 9;
constexpr uint32_t CF_PENDATA = 10;
constexpr uint32_t CF_RIFF = 11;
constexpr uint32_t CF_WAVE = 12;
constexpr uint32_t CF_UNICODETEXT = 13;
constexpr uint32_t CF_ENHMETAFILE = 14;
constexpr uint32_t CF_HDROP = 15;
constexpr uint32_t CF_LOCALE = 16;
// First number handed out by RegisterClipboardFormat.
constexpr uint32_t CF_FIRSTREGISTERED = 0xC000;

// The number of a named format: the same for the same name (compared without
// regard to ASCII case), new names get the next free number from 0xC000.
// Raises EInvalidOperation for an empty name or when the numbers run out.
uint32_t RegisterClipboardFormat(const std::string& name);
// The name of a registered format; "" for the classic formats and unknown numbers.
std::string GetClipboardFormatName(uint32_t format);

struct TClipboardItem {
  uint32_t Format = 0;
  std::string Data;
};
using TClipboardContents = std::vector<TClipboardItem>;

// The bridge to a system clipboard.
class TClipboardBackend {
public:
  virtual ~TClipboardBackend() = default;
  // The contents after a completed change of this process.
  virtual void ContentsChanged(const TClipboardContents& contents) = 0;
  // Before a read: replaces `contents` and returns true when the system's
  // clipboard holds data of another program.
  virtual bool FetchContents(TClipboardContents& contents) = 0;
};

class TClipboard : public TPersistent {
  KIV_CLASS(TClipboard, TPersistent)
public:
  TClipboard() = default;

  // Brackets several changes; brackets nest. Close without Open does nothing.
  void Open();
  void Close();
  // Empties the clipboard.
  void Clear();

  bool HasFormat(uint32_t format);
  // The formats available, in the order they were set (offered conversions last).
  std::vector<uint32_t> Formats();

  std::string AsText();
  void SetAsText(const std::string& text);
  // Puts `bytes` on the clipboard in `format` (replacing that format's
  // data). Raises EInvalidOperation for format 0, numbers above 0xFFFF and
  // unregistered numbers from 0xC000.
  void SetData(uint32_t format, const std::string& bytes);
  void SetData(uint32_t format, const void* data, size_t size);
  // The data of `format`; false (and `bytes` unchanged) when there is none.
  bool GetData(uint32_t format, std::string& bytes);

  // Goes up by one with every change of the contents.
  uint64_t ChangeCount();

  // The attached back end (nullptr: none); returns the previous one.
  TClipboardBackend* SetBackend(TClipboardBackend* backend);
  // For the back end: contents another program put on the system's
  // clipboard (counts as a change; not reported back to the back end).
  void ReplaceContents(TClipboardContents contents);

private:
  void Adding();
  void Fetch();
  void Changed();
  const TClipboardItem* Find(uint32_t format) const;

  std::recursive_mutex fMutex;
  TClipboardContents fItems;
  TClipboardBackend* fBackend = nullptr;
  uint64_t fChangeCount = 0;
  int fOpenCount = 0;
  bool fEmptied = false;
  bool fChangedInBracket = false;
};

// The process's clipboard.
TClipboard& Clipboard();

}  // namespace plat
