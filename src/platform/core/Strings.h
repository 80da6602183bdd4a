// TStrings, the abstract list of strings with associated objects, and
// TStringList, its plain implementation with sorting and change events.
//
// Design note
// -----------
// * A list holds UTF-8 strings, each with an object pointer that the list
//   does not own (the objects travel with their strings when the list is
//   sorted, exchanged or moved).
// * Text joins the lines with CR LF after each; SetText splits on CR LF, LF or
//   CR. CommaText and DelimitedText quote an item that contains a blank, a
//   control character, the quote or the delimiter; reading them, blanks
//   outside quotes also separate items (as the classic lists do).
// * Name=value lines: Names, Values and IndexOfName use the first
//   NameValueSeparator of a line; setting a value to "" deletes its line.
// * Streaming: the lines are written as the unpublished property "Strings",
//   a list of strings, when there are any (or, for an inherited form, when
//   they differ from the ancestor's).
// * TStringList raises EStringListError for a bad index ("List index out of
//   bounds (N)"), for positional changes of a sorted list ("Operation not
//   allowed on sorted string list") and for duplicates with dupError ("String
//   list does not allow duplicates"); a failed operation leaves the list as it
//   was. OnChanging and OnChange fire once around each change, and once at
//   the outer BeginUpdate / EndUpdate of a batch. A handler may free the list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Persistent.h"
#include "platform/core/TypeInfo.h"

namespace plat {

class TReader;
class TStream;
class TWriter;

class TStrings : public TPersistent {
  KIV_CLASS(TStrings, TPersistent)
public:
  TStrings() = default;

  // Properties.
  virtual int Count() const = 0;
  std::string Strings(int index) const { return Get(index); }
  void SetStrings(int index, const std::string& s) { Put(index, s); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }
  // Text before the first NameValueSeparator of line `index` ("" when it has none).
  std::string Names(int index) const;
  // Text after the separator of the first line named `name` ("" when none).
  std::string Values(const std::string& name) const;
  // Sets the value of `name`, adding a line when needed; "" deletes the line.
  virtual void SetValues(const std::string& name, const std::string& value);
  std::string ValueFromIndex(int index) const;
  char NameValueSeparator() const { return fNameValueSeparator; }
  void SetNameValueSeparator(char value) { fNameValueSeparator = value; }
  std::string Text() const;
  virtual void SetText(const std::string& text);
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);
  char Delimiter() const { return fDelimiter; }
  void SetDelimiter(char value) { fDelimiter = value; }
  char QuoteChar() const { return fQuoteChar; }
  void SetQuoteChar(char value) { fQuoteChar = value; }

  // Operations.
  virtual int Add(const std::string& s);
  virtual int AddObject(const std::string& s, TObject* object);
  void Append(const std::string& s) { Add(s); }
  virtual void AddStrings(const TStrings& strings);
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void InsertObject(int index, const std::string& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual int IndexOf(const std::string& s) const;
  int IndexOfName(const std::string& name) const;
  int IndexOfObject(const TObject* object) const;
  // Same strings in the same order (objects are not compared).
  bool Equals(const TStrings& strings) const;

  // Batches: changes between the outer BeginUpdate and EndUpdate notify once.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }

  void Assign(TPersistent* source) override;

  // Files and streams hold the Text as UTF-8 bytes (a leading UTF-8 byte
  // order mark is skipped when loading). Failures raise EFOpenError,
  // EFCreateError, EReadError or EWriteError and leave the list unchanged.
  virtual void LoadFromFile(const std::string& fileName);
  virtual void SaveToFile(const std::string& fileName) const;
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream) const;

protected:
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  // Called with true at the outer BeginUpdate and false at the outer EndUpdate.
  virtual void SetUpdateState(bool updating);
  // Order of two strings for IndexOf and friends (< 0, 0, > 0).
  virtual int CompareStrings(const std::string& s1, const std::string& s2) const;
  void DefineProperties(TFiler& filer) override;
  [[noreturn]] void Error(const std::string& message, int data) const;

private:
  void SetDelimited(const std::string& text, char delimiter, char quote);
  void ReadData(TReader& reader);
  void WriteData(TWriter& writer) const;

  int fUpdateCount = 0;
  char fNameValueSeparator = '=';
  char fDelimiter = ',';
  char fQuoteChar = '"';
};

KIV_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStringList;
// Order of items `index1` and `index2` of `list` (< 0, 0, > 0) for CustomSort.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings {
  KIV_CLASS(TStringList, TStrings)
public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return static_cast<int>(fItems.size()); }
  bool Sorted() const { return fSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return fDuplicates; }
  void SetDuplicates(TDuplicates value) { fDuplicates = value; }
  bool CaseSensitive() const { return fCaseSensitive; }
  void SetCaseSensitive(bool value);
  int Capacity() const { return static_cast<int>(fItems.capacity()); }
  void SetCapacity(int value);
  void SetValues(const std::string& name, const std::string& value) override;

  int Add(const std::string& s) override;
  int AddObject(const std::string& s, TObject* object) override;
  void Insert(int index, const std::string& s) override;
  void InsertObject(int index, const std::string& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  int IndexOf(const std::string& s) const override;
  // Binary search of a sorted list: true when found; `index` receives the
  // position of the first equal string, or where `s` would be inserted.
  virtual bool Find(const std::string& s, int& index) const;
  virtual void Sort();
  // Sorts with `compare`, which must not change the list.
  virtual void CustomSort(const TStringListSortCompare& compare);

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent handler) { fOnChange = std::move(handler); }
  TNotifyEvent OnChanging() const { return fOnChanging; }
  void SetOnChanging(TNotifyEvent handler) { fOnChanging = std::move(handler); }

protected:
  // Fire OnChange / OnChanging unless inside a batch. They return false when
  // a handler freed the list; the caller must then return at once.
  virtual bool Changed();
  virtual bool Changing();
  // Inserts without the sorted-list check (Add uses it at the found place).
  virtual void InsertItem(int index, const std::string& s, TObject* object);
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void SetUpdateState(bool updating) override;
  int CompareStrings(const std::string& s1, const std::string& s2) const override;

private:
  struct TStringItem {
    std::string String;
    TObject* Object = nullptr;
  };
  void CheckIndex(int index) const;
  void CheckNotSorted() const;
  void QuickSort(int l, int r, const TStringListSortCompare& compare);

  std::vector<TStringItem> fItems;
  bool fSorted = false;
  bool fCaseSensitive = false;
  TDuplicates fDuplicates = dupIgnore;
  TNotifyEvent fOnChange;
  TNotifyEvent fOnChanging;
};

}  // namespace plat
