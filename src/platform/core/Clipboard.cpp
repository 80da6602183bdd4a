// The in-process clipboard: format registration, the classic open / add /
// close protocol, text in both encodings, and the hooks of a system back end.
#include "platform/core/Clipboard.h"

#include <unordered_map>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/core/TypeInfo.h"

namespace plat {

namespace {

// Shared by every thread: Mutex guards both members, and a name's number is always
// CF_FIRSTREGISTERED plus its position in Names, so the first registered name gets 0xC000 and the
// second 0xC001.
struct TFormatRegistry {
  std::mutex Mutex;
  std::unordered_map<std::string, uint32_t> Numbers;  // by upper-case name
  std::vector<std::string> Names;                     // index = number - CF_FIRSTREGISTERED
};

TFormatRegistry& Formats() {
  // Allocated once and never freed, so the registry stays usable while other statics are being
  // destroyed.
  static TFormatRegistry* registry = new TFormatRegistry;
  return *registry;
}

bool IsRegistered(uint32_t format) {
  TFormatRegistry& r = Formats();
  std::lock_guard<std::mutex> lock(r.Mutex);
  // Takes the lock itself, so it must not be called with Mutex already held. With two names
  // registered, 0xC001 passes (1 < 2) and 0xC002 fails; numbers below 0xC000 are never counted as
  // registered.
  return format >= CF_FIRSTREGISTERED && format - CF_FIRSTREGISTERED < r.Names.size();
}

std::string WithoutTrailingNul(std::string s) {
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

// UTF-16LE text up to (not including) its first NUL character.
std::string_view UpToWideNul(std::string_view s) {
  // Only NUL pairs at even offsets count as a UTF-16 NUL, so a zero high byte of one unit followed
  // by a zero low byte of the next is not a match. Without a NUL the whole string is returned,
  // including an odd last byte.
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    if (s[i] == '\0' && s[i + 1] == '\0') return s.substr(0, i);
  return s;
}

}  // namespace

uint32_t RegisterClipboardFormat(const std::string& name) {
  if (name.empty()) throw EInvalidOperation("Clipboard format name is empty");
  TFormatRegistry& r = Formats();
  std::lock_guard<std::mutex> lock(r.Mutex);
  // The upper-cased key makes "MyFormat" and "MYFORMAT" map to one number.
  std::string key = UpperCase(name);
  auto it = r.Numbers.find(key);
  if (it != r.Numbers.end()) return it->second;
  // 0x10000 - 0xC000 leaves 0x4000 numbers, so the last name that can be registered gets 0xFFFF
  // and the next new name throws; names already known still return their number.
  if (r.Names.size() >= 0x10000 - CF_FIRSTREGISTERED)
    throw EInvalidOperation("Cannot register clipboard format \"" + name + "\": no format numbers left");
  uint32_t number = CF_FIRSTREGISTERED + static_cast<uint32_t>(r.Names.size());
  // Names keeps the spelling of the first registration, and GetClipboardFormatName returns that
  // spelling.
  r.Names.push_back(name);
  r.Numbers.emplace(key, number);
  return number;
}

std::string GetClipboardFormatName(uint32_t format) {
  TFormatRegistry& r = Formats();
  std::lock_guard<std::mutex> lock(r.Mutex);
  if (format < CF_FIRSTREGISTERED || format - CF_FIRSTREGISTERED >= r.Names.size()) return "";
  return r.Names[format - CF_FIRSTREGISTERED];
}

KIV_IMPLEMENT_CLASS(TClipboard)

void TClipboard::Open() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  // Only the outermost Open resets the bracket flags and pulls the system contents, so nested
  // Opens share one bracket and one fetch.
  if (fOpenCount++ == 0) {
    fEmptied = false;
    fChangedInBracket = false;
    Fetch();
  }
}

void TClipboard::Close() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  if (fOpenCount == 0) return;
  // Inner Closes only count down; the back end hears about changes once, at the outermost Close,
  // and only if something changed.
  if (--fOpenCount > 0) return;
  if (fChangedInBracket && fBackend != nullptr) {
    fChangedInBracket = false;
    fBackend->ContentsChanged(fItems);
  }
  fChangedInBracket = false;
}

void TClipboard::Clear() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  // The own Open/Close bracket means a Clear outside any bracket is reported to the back end at
  // once, while inside an outer bracket the report waits for its Close.
  Open();
  fItems.clear();
  fEmptied = true;
  Changed();
  Close();
}

// The first change inside a bracket empties the clipboard.
void TClipboard::Adding() {
  // fEmptied is reset only at the outermost Open, so the first setter of a bracket drops the old
  // contents and later setters of the same bracket add to the new ones. Called with fMutex held.
  if (!fEmptied) {
    fItems.clear();
    fEmptied = true;
  }
}

void TClipboard::Fetch() {
  if (fBackend == nullptr) return;
  TClipboardContents contents;
  // A false answer keeps the local contents and the change count as they are.
  if (fBackend->FetchContents(contents)) {
    fItems = std::move(contents);
    ++fChangeCount;
  }
}

void TClipboard::Changed() {
  ++fChangeCount;
  fChangedInBracket = true;
}

const TClipboardItem* TClipboard::Find(uint32_t format) const {
  for (const TClipboardItem& item : fItems)
    if (item.Format == format) return &item;
  return nullptr;
}

// Goes through GetData, so a converted format counts: with only CF_UNICODETEXT present,
// HasFormat(CF_TEXT) is true. The data is copied and discarded.
bool TClipboard::HasFormat(uint32_t format) {
  std::string bytes;
  return GetData(format, bytes);
}

std::vector<uint32_t> TClipboard::Formats() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  // Inside a bracket the contents fetched at Open are used, so changes made in that bracket are
  // visible.
  if (fOpenCount == 0) Fetch();
  std::vector<uint32_t> formats;
  for (const TClipboardItem& item : fItems) formats.push_back(item.Format);
  if (Find(CF_TEXT) != nullptr && Find(CF_UNICODETEXT) == nullptr) formats.push_back(CF_UNICODETEXT);
  if (Find(CF_UNICODETEXT) != nullptr && Find(CF_TEXT) == nullptr) formats.push_back(CF_TEXT);
  return formats;
}

std::string TClipboard::AsText() {
  std::string text;
  GetData(CF_TEXT, text);
  return text;
}

void TClipboard::SetAsText(const std::string& text) { SetData(CF_TEXT, WithoutTrailingNul(text)); }

void TClipboard::SetData(uint32_t format, const void* data, size_t size) {
  SetData(format, std::string(static_cast<const char*>(data), size));
}

void TClipboard::SetData(uint32_t format, const std::string& bytes) {
  // Checked before any locking. With three names registered, 0xC003 is rejected while 0xC002 is
  // accepted.
  if (format == 0 || format > 0xFFFF || (format >= CF_FIRSTREGISTERED && !IsRegistered(format)))
    throw EInvalidOperation("Invalid clipboard format " + std::to_string(format));
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  // Outside a bracket this Open starts a new one, so Adding clears everything and the call
  // replaces the whole contents; inside a bracket it only adds or replaces this format.
  Open();
  Adding();
  bool replaced = false;
  for (TClipboardItem& item : fItems)
    if (item.Format == format) {
      item.Data = bytes;
      replaced = true;
    }
  if (!replaced) fItems.push_back({format, bytes});
  Changed();
  Close();
}

bool TClipboard::GetData(uint32_t format, std::string& bytes) {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  if (fOpenCount == 0) Fetch();
  if (const TClipboardItem* item = Find(format)) {
    bytes = item->Data;
    return true;
  }
  if (format == CF_TEXT) {
    if (const TClipboardItem* wide = Find(CF_UNICODETEXT)) {
      // The UTF-8 form stops at the first UTF-16 NUL.
      bytes = Utf16ToUtf8(UpToWideNul(wide->Data));
      return true;
    }
  } else if (format == CF_UNICODETEXT) {
    if (const TClipboardItem* text = Find(CF_TEXT)) {
      // Trailing NULs of the stored text are dropped before conversion.
      bytes = Utf8ToUtf16(WithoutTrailingNul(text->Data));
      return true;
    }
  }
  return false;
}

uint64_t TClipboard::ChangeCount() {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  return fChangeCount;
}

TClipboardBackend* TClipboard::SetBackend(TClipboardBackend* backend) {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  // Swapping the back end neither fetches nor reports; the next read or completed change uses the
  // new one.
  TClipboardBackend* previous = fBackend;
  fBackend = backend;
  return previous;
}

void TClipboard::ReplaceContents(TClipboardContents contents) {
  std::lock_guard<std::recursive_mutex> lock(fMutex);
  // Does not go through Changed, so fChangedInBracket stays as it was and the contents are not
  // echoed back to the back end.
  fItems = std::move(contents);
  ++fChangeCount;
}

TClipboard& Clipboard() {
  // Never freed, like the format registry.
  static TClipboard* clipboard = new TClipboard;
  return *clipboard;
}

}  // namespace plat
