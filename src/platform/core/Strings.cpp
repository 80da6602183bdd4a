// TStrings and TStringList: the string lists every text property, list box,
// memo, INI section and form stream uses. TStrings carries the behaviour that
// only needs Get/Put/Insert/Delete; TStringList stores the items, keeps them
// sorted on request and reports changes. TStringList is registered for
// streaming when the core library loads.
#include "platform/core/Strings.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/SysUtils.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TStrings)
KIV_IMPLEMENT_CLASS(TStringList)

namespace {

// The comma expression calls RegisterClass while this file's globals are initialised, before main;
// the bool exists only to force that call.
[[maybe_unused]] const bool gStringListRegistered = (RegisterClass(TStringList::StaticClass()), true);

constexpr const char* kSortedListError = "Operation not allowed on sorted string list";
constexpr const char* kDuplicateString = "String list does not allow duplicates";

// A BeginUpdate / EndUpdate bracket that survives the list being freed by a
// change handler: Alive() tells whether the caller may go on. End() ends the
// batch normally (its handlers may raise); the destructor ends it quietly
// when an exception leaves the scope.
class TUpdateScope {
public:
  // fGuard is constructed before the body runs BeginUpdate. So if a changing handler frees the
  // list during BeginUpdate, Alive() already reports it.
  explicit TUpdateScope(TStrings& strings) : fStrings(strings), fGuard(&strings) {
    strings.BeginUpdate();
    fBegun = true;
  }
  // When an exception leaves the scope, EndUpdate still rebalances the count. Anything it raises
  // is swallowed so that the first error keeps propagating. This is skipped once the list has been
  // destroyed.
  ~TUpdateScope() {
    if (fBegun && Alive()) {
      try {
        fStrings.EndUpdate();
      } catch (...) {
        // Already unwinding from another error; that one is reported.
      }
    }
  }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

  bool Alive() const { return !fGuard.Destroyed(); }
  // fBegun is cleared first, so the destructor never ends the batch a second time, even if
  // EndUpdate here raises.
  void End() {
    fBegun = false;
    if (Alive()) fStrings.EndUpdate();
  }

private:
  TStrings& fStrings;
  TObjectGuard fGuard;
  bool fBegun = false;
};

// Every byte up to and including the space counts as blank, control bytes among them. Bytes from
// 0x80 up do not, because of the unsigned cast.
inline bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string JoinDelimited(const TStrings& list, char delimiter, char quote) {
  int count = list.Count();
  // A list holding one empty string is written as two quote characters, so it reads back as one
  // empty item rather than as an empty list.
  if (count == 1 && list.Strings(0).empty()) return std::string(2, quote);
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string s = list.Strings(i);
    // An item is passed to AnsiQuotedStr when it contains a blank, the quote or the delimiter;
    // other items are written as they are. For example, the items a and b give a,b.
    bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char c) {
      return IsBlankByte(c) || c == quote || c == delimiter;
    });
    if (i > 0) out.push_back(delimiter);
    out += needsQuotes ? AnsiQuotedStr(s, quote) : s;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TStrings

void TStrings::Error(const std::string& message, int data) const {
  // Only the first "%d" is replaced, and a message without one is used as it is. The method always
  // throws.
  std::string text = message;
  size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(data));
  throw EStringListError(text);
}

void TStrings::Put(int index, const std::string& s) {
  // This generic Put is built from Delete and InsertObject, and it keeps the object attached to
  // the replaced line. The scope makes both changes one batch of notifications.
  TUpdateScope scope(*this);
  // BeginUpdate may run a handler that frees the list; nothing may be touched after that.
  if (!scope.Alive()) return;
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
  scope.End();
}

// The base class keeps no objects: GetObject gives null, and PutObject and SetUpdateState do
// nothing unless a subclass overrides them.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::SetUpdateState(bool) {}

// The default comparison is case-insensitive, through AnsiCompareText.
int TStrings::CompareStrings(const std::string& s1, const std::string& s2) const { return AnsiCompareText(s1, s2); }

// The name is the text before the first separator, and a line without a separator has an empty
// name. With separator '=', "Key=Val" gives "Key".
std::string TStrings::Names(int index) const {
  std::string s = Get(index);
  size_t at = s.find(fNameValueSeparator);
  return at == std::string::npos ? std::string() : s.substr(0, at);
}

std::string TStrings::ValueFromIndex(int index) const {
  // IndexOfName returns -1 for a missing name. That reaches this method as an empty result instead
  // of an index error.
  if (index < 0) return std::string();
  std::string s = Get(index);
  size_t at = s.find(fNameValueSeparator);
  return at == std::string::npos ? std::string() : s.substr(at + 1);
}

std::string TStrings::Values(const std::string& name) const { return ValueFromIndex(IndexOfName(name)); }

// An empty value deletes the line; any other value replaces the matching line or appends a new
// one. An empty value for a missing name changes nothing.
void TStrings::SetValues(const std::string& name, const std::string& value) {
  int index = IndexOfName(name);
  if (!value.empty()) {
    std::string line = name + fNameValueSeparator + value;
    if (index < 0)
      Add(line);
    else
      Put(index, line);
  } else if (index >= 0) {
    Delete(index);
  }
}

// Every line, the last included, is followed by CRLF, and an empty list gives an empty string.
std::string TStrings::Text() const {
  std::string out;
  int count = Count();
  for (int i = 0; i < count; ++i) {
    out += Get(i);
    out += "\r\n";
  }
  return out;
}

void TStrings::SetText(const std::string& text) {
  TUpdateScope scope(*this);
  if (!scope.Alive()) return;
  Clear();
  size_t pos = 0;
  // The text is split at CR, LF or CRLF, and each break is consumed as one. "a\r\nb\nc" gives a, b
  // and c. "a\n\nb" gives a, an empty line and b. A trailing break adds no empty line.
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    Add(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  scope.End();
}

std::string TStrings::CommaText() const { return JoinDelimited(*this, ',', '"'); }

std::string TStrings::DelimitedText() const { return JoinDelimited(*this, fDelimiter, fQuoteChar); }

void TStrings::SetCommaText(const std::string& text) { SetDelimited(text, ',', '"'); }

void TStrings::SetDelimitedText(const std::string& text) { SetDelimited(text, fDelimiter, fQuoteChar); }

void TStrings::SetDelimited(const std::string& text, char delimiter, char quote) {
  TUpdateScope scope(*this);
  if (!scope.Alive()) return;
  Clear();
  size_t pos = 0, n = text.size();
  auto skipBlanks = [&] {
    while (pos < n && IsBlankByte(text[pos])) ++pos;
  };
  // Blanks are skipped before each item. For a quoted item, pos is passed to AnsiExtractQuotedStr,
  // and the loop relies on it to move pos past that item.
  skipBlanks();
  while (pos < n) {
    std::string item;
    if (text[pos] == quote) {
      item = AnsiExtractQuotedStr(text, pos, quote);
    } else {
      size_t start = pos;
      while (pos < n && !IsBlankByte(text[pos]) && text[pos] != delimiter) ++pos;
      item = text.substr(start, pos - start);
    }
    Add(item);
    skipBlanks();
    // Two delimiters in a row yield an empty item, because the unquoted scan stops at once. For
    // example, "a,,b" gives a, an empty item and b.
    if (pos < n && text[pos] == delimiter) {
      if (pos + 1 == n) Add(std::string());  // a trailing delimiter ends with an empty item
      ++pos;
      skipBlanks();
    }
  }
  scope.End();
}

// Add inserts at the end through the virtual Insert, and it returns the index it asked for.
int TStrings::Add(const std::string& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
  // Insert runs change handlers that may free the list. PutObject is called only while the list
  // still exists, but the index is returned either way.
  TObjectGuard guard(this);
  int index = Add(s);
  if (!guard.Destroyed()) PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  TUpdateScope scope(*this);
  if (!scope.Alive()) return;
  // The count is read once, so adding a list to itself copies its original items once instead of
  // looping forever.
  int count = strings.Count();  // `strings` may be this list
  for (int i = 0; i < count; ++i) AddObject(strings.Strings(i), strings.Objects(i));
  scope.End();
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
  TObjectGuard guard(this);
  Insert(index, s);
  if (!guard.Destroyed()) PutObject(index, object);
}

// This generic swap works through Put and PutObject, all inside one update batch.
void TStrings::Exchange(int index1, int index2) {
  TUpdateScope scope(*this);
  if (!scope.Alive()) return;
  std::string s1 = Get(index1);
  TObject* o1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, o1);
  scope.End();
}

// The item is removed first, so newIndex counts positions in the list without it.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  TUpdateScope scope(*this);
  if (!scope.Alive()) return;
  std::string s = Get(curIndex);
  TObject* object = GetObject(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
  scope.End();
}

// The search is linear with CompareStrings and returns the first match, or -1.
int TStrings::IndexOf(const std::string& s) const {
  int count = Count();
  for (int i = 0; i < count; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

// Only lines that contain the separator are candidates. The name part is compared with
// CompareStrings, so the list's case rule applies.
int TStrings::IndexOfName(const std::string& name) const {
  int count = Count();
  for (int i = 0; i < count; ++i) {
    std::string s = Get(i);
    size_t at = s.find(fNameValueSeparator);
    if (at != std::string::npos && CompareStrings(s.substr(0, at), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  int count = Count();
  for (int i = 0; i < count; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

// Strings are compared exactly with !=, not with CompareStrings, and the objects are ignored.
bool TStrings::Equals(const TStrings& strings) const {
  int count = Count();
  if (count != strings.Count()) return false;
  for (int i = 0; i < count; ++i)
    if (Get(i) != strings.Get(i)) return false;
  return true;
}

// Updates nest: SetUpdateState(true) runs while the count is still 0, and SetUpdateState(false)
// runs once it is back at 0. Two BeginUpdate and two EndUpdate calls therefore call each state
// once.
void TStrings::BeginUpdate() {
  if (fUpdateCount == 0) SetUpdateState(true);
  ++fUpdateCount;
}

void TStrings::EndUpdate() {
  if (fUpdateCount == 0) return;  // unbalanced: nothing to end
  --fUpdateCount;
  if (fUpdateCount == 0) SetUpdateState(false);
}

// Assigning a list to itself does nothing. Otherwise the list is cleared and the strings and
// objects are copied in one batch. Sources that are not string lists go to TPersistent::Assign.
void TStrings::Assign(TPersistent* source) {
  if (auto* strings = ObjectCast<TStrings>(source)) {
    if (strings == this) return;
    TUpdateScope scope(*this);
    if (!scope.Alive()) return;
    Clear();
    AddStrings(*strings);
    scope.End();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::LoadFromFile(const std::string& fileName) {
  // The deny-write mode with read access takes a shared flock while the file loads.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TStrings::LoadFromStream(TStream& stream) {
  std::string bytes = stream.ReadAll();
  // These three leading bytes are dropped when present, and then the rest is split into lines.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  SetText(bytes);
}

// The output is Text, so every line ends with CRLF and no leading marker is written.
void TStrings::SaveToStream(TStream& stream) const {
  std::string text = Text();
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStrings::DefineProperties(TFiler& filer) {
  // With an ancestor, the strings are stored only if the ancestor is not a string list or its
  // strings differ. Without one, only a non-empty list is stored.
  bool hasData;
  if (filer.Ancestor() != nullptr) {
    auto* ancestor = ObjectCast<TStrings>(filer.Ancestor());
    hasData = ancestor == nullptr || !Equals(*ancestor);
  } else {
    hasData = Count() > 0;
  }
  filer.DefineProperty(
      "Strings", [this](TReader& reader) { ReadData(reader); }, [this](TWriter& writer) { WriteData(writer); },
      hasData);
}

// The streamed strings replace the contents in one batch, until the end-of-list marker. If a
// handler frees the list, the method returns before ReadListEnd.
void TStrings::ReadData(TReader& reader) {
  reader.ReadListBegin();
  {
    TUpdateScope scope(*this);
    if (!scope.Alive()) return;
    Clear();
    while (!reader.EndOfList()) Add(reader.ReadString());
    scope.End();
    if (!scope.Alive()) return;
  }
  reader.ReadListEnd();
}

// Only the strings are streamed, between list markers; the objects are not.
void TStrings::WriteData(TWriter& writer) const {
  writer.WriteListBegin();
  int count = Count();
  for (int i = 0; i < count; ++i) writer.WriteString(Get(i));
  writer.WriteListEnd();
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() = default;

// Valid indexes run from 0 to Count-1, and Error puts the bad index into the message.
void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

void TStringList::CheckNotSorted() const {
  if (fSorted) throw EStringListError(kSortedListError);
}

// The handler fires only outside an update batch. The result is false only when the handler
// destroyed the list.
bool TStringList::Changed() {
  if (UpdateCount() != 0 || !fOnChange) return true;
  TObjectGuard guard(this);
  TNotifyEvent handler = fOnChange;  // the handler may replace itself
  handler(this);
  return !guard.Destroyed();
}

// Changing runs before each modification, and a false result makes the caller drop the change.
bool TStringList::Changing() {
  if (UpdateCount() != 0 || !fOnChanging) return true;
  TObjectGuard guard(this);
  TNotifyEvent handler = fOnChanging;
  handler(this);
  return !guard.Destroyed();
}

// BeginUpdate and EndUpdate reach this method, so a batch fires one OnChanging at its start and
// one OnChange at its end. Their results are ignored.
void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return fItems[static_cast<size_t>(index)].String;
}

// Lines cannot be replaced in a sorted list, because a new string could break its order.
void TStringList::Put(int index, const std::string& s) {
  CheckNotSorted();
  CheckIndex(index);
  if (!Changing()) return;
  fItems[static_cast<size_t>(index)].String = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return fItems[static_cast<size_t>(index)].Object;
}

// Objects do not affect the order, so this setter also works on sorted lists.
void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  if (!Changing()) return;
  fItems[static_cast<size_t>(index)].Object = object;
  Changed();
}

// This comparison is used by Find, Sort, IndexOf and IndexOfName alike.
int TStringList::CompareStrings(const std::string& s1, const std::string& s2) const {
  return fCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

void TStringList::SetCapacity(int value) {
  // Capacity only grows; zero, negative or smaller values are ignored.
  if (value > 0 && static_cast<size_t>(value) > fItems.capacity()) fItems.reserve(static_cast<size_t>(value));
}

// Sort returns early while fSorted is set, so the flag is set only after sorting. Turning sorting
// off only clears the flag and keeps the order.
void TStringList::SetSorted(bool value) {
  if (value == fSorted) return;
  if (value) {
    TObjectGuard guard(this);
    Sort();
    if (guard.Destroyed()) return;
  }
  fSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == fCaseSensitive) return;
  fCaseSensitive = value;
  // Sort does nothing while fSorted is set, so the flag is cleared first and restored only if the
  // list survives.
  if (fSorted) {
    // The order depends on the comparison: sort again under the new one.
    fSorted = false;
    TObjectGuard guard(this);
    Sort();
    if (!guard.Destroyed()) fSorted = true;
  }
}

// In a sorted list, the old line is deleted and Add places the new one at its sorted position.
void TStringList::SetValues(const std::string& name, const std::string& value) {
  if (!fSorted) {
    TStrings::SetValues(name, value);
    return;
  }
  // A sorted list cannot change a line in place: replace it.
  int index = IndexOfName(name);
  TUpdateScope scope(*this);
  if (!scope.Alive()) return;
  if (index >= 0) Delete(index);
  if (!value.empty()) Add(name + NameValueSeparator() + value);
  scope.End();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// An unsorted list appends. A sorted list uses Find's index. For a duplicate, dupIgnore returns
// the existing index without attaching the object, dupError raises, and dupAccept inserts before
// the first equal item.
int TStringList::AddObject(const std::string& s, TObject* object) {
  int index;
  if (!fSorted) {
    index = Count();
  } else if (Find(s, index)) {
    switch (fDuplicates) {
      case dupIgnore:
        return index;
      case dupError:
        throw EStringListError(kDuplicateString);
      case dupAccept:
        break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

// Explicit positions are refused for sorted lists, since they could break the order.
void TStringList::Insert(int index, const std::string& s) {
  CheckNotSorted();
  InsertItem(index, s, nullptr);
}

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
  CheckNotSorted();
  InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
  // index may equal Count, which appends. If Changing reports the list destroyed, nothing is
  // inserted.
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  if (!Changing()) return;
  fItems.insert(fItems.begin() + index, TStringItem{s, object});
  Changed();
}

// Deleting keeps a sorted list in order, so there is no sorted check.
void TStringList::Delete(int index) {
  CheckIndex(index);
  if (!Changing()) return;
  fItems.erase(fItems.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (fItems.empty()) return;
  if (!Changing()) return;
  fItems.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  // Exchanging would break the order a sorted list's searches rely on.
  CheckNotSorted();
  CheckIndex(index1);
  CheckIndex(index2);
  if (!Changing()) return;
  // The whole items are swapped, so each object moves with its string.
  std::swap(fItems[static_cast<size_t>(index1)], fItems[static_cast<size_t>(index2)]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckNotSorted();
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (!Changing()) return;
  auto first = fItems.begin();
  // Both indexes must be below Count. Moving forward shifts the items between them down: on a, b,
  // c, d, Move(1, 3) gives a, c, d, b, and Move(3, 1) gives a, d, b, c.
  if (curIndex < newIndex)
    std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
  else
    std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
  Changed();
}

int TStringList::IndexOf(const std::string& s) const {
  // A sorted list is searched by binary search, which finds the first equal item.
  if (!fSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
  // l ends at the first item not less than s. For example, searching "b" in a, b, b, c gives index
  // 1 and true, while searching "d" gives index 4 (Count) and false.
  int l = 0, h = Count() - 1;
  bool found = false;
  while (l <= h) {
    int i = l + (h - l) / 2;
    int c = CompareStrings(fItems[static_cast<size_t>(i)].String, s);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) found = true;
    }
  }
  index = l;
  return found;
}

void TStringList::Sort() {
  // A list already marked sorted is in order. std::stable_sort keeps equal items in their current
  // order.
  if (fSorted || fItems.size() < 2) return;
  if (!Changing()) return;
  std::stable_sort(fItems.begin(), fItems.end(), [this](const TStringItem& a, const TStringItem& b) {
    return CompareStrings(a.String, b.String) < 0;
  });
  Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // The call is ignored for a sorted list, for fewer than two items or for an empty comparison.
  // The comparison receives the list and two indexes, not strings.
  if (fSorted || fItems.size() < 2 || !compare) return;
  if (!Changing()) return;
  QuickSort(0, Count() - 1, compare);
  Changed();
}

void TStringList::QuickSort(int l, int r, const TStringListSortCompare& compare) {
  // Hoare partitioning on the live list (the comparison looks items up by
  // index); the scans are bounded so that an inconsistent comparison cannot
  // run off the range, and the smaller part recurses to bound the stack.
  while (l < r) {
    // The pivot is tracked by its index, because compare reads items by index. When a swap moves
    // the pivot item, p follows it.
    int i = l, j = r, p = l + (r - l) / 2;
    while (i <= j) {
      while (i < r && compare(this, i, p) < 0) ++i;
      while (j > l && compare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(fItems[static_cast<size_t>(i)], fItems[static_cast<size_t>(j)]);
        // For example, if p equals i and items i and j are swapped, the pivot item now sits at j,
        // so p becomes j.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    }
    // The smaller part recurses and the loop continues on the larger one, which bounds the depth
    // at about log2 of the count. For example, with l=0, r=9, j=2 and i=4, the part 0..2 recurses
    // and the loop goes on with 4..9.
    if (j - l < r - i) {
      if (l < j) QuickSort(l, j, compare);
      l = i;
    } else {
      if (i < r) QuickSort(i, r, compare);
      r = j;
    }
  }
}

}  // namespace plat
