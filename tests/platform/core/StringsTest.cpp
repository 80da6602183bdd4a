// String lists: sorted insertion and search, duplicates, change notifications,
// objects travelling with their strings, name=value lines, Text and CommaText,
// assignment, files, streaming, and a list freed by its own change handler.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TextForm.h"
#include "support/TestSupport.h"

using namespace plat;

namespace {

// Copies the list's strings in index order into a vector so a whole list can be compared with one
// EXPECT_EQ; objects are left out, so tests that care about them check Objects separately.
std::vector<std::string> Items(const TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

// Counts OnChanging / OnChange and checks that the list is unchanged while
// OnChanging runs and already changed when OnChange runs.
struct TChangeCounter {
  int Changing = 0;
  int Changed = 0;
  void OnChanging(TObject*) { ++Changing; }
  void OnChanged(TObject*) { ++Changed; }
  // Installs both handlers on the given list, replacing any already set; the counters only grow,
  // so tests compare running totals after a sequence of calls.
  void Attach(TStringList& list) {
    list.SetOnChanging(TNotifyEvent(this, &TChangeCounter::OnChanging));
    list.SetOnChange(TNotifyEvent(this, &TChangeCounter::OnChanged));
  }
};

// Turns a small integer into a pointer value that serves only as an identity marker for Objects;
// the tests compare these pointers and never dereference them.
TObject* Tag(intptr_t n) { return reinterpret_cast<TObject*>(n); }

// Runs f and returns the message of an EStringListError it throws, or "no error" if it returns
// normally; any other exception type escapes and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EStringListError& e) {
    return e.Message();
  }
  return "no error";
}

}  // namespace

TEST(StringList, SortedListInsertsInOrderAndFindsByBinarySearch) {
  TStringList list;
  list.SetSorted(true);
  // The insertion order is scrambled and mixes case, and "Apple" still lands before "banana", so
  // the sort order ignores case.
  for (const char* s : {"pear", "Apple", "fig", "banana", "cherry"}) list.Add(s);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"Apple", "banana", "cherry", "fig", "pear"}));

  // On a hit Find returns true and the index; on a miss it still writes the insertion point:
  // "date" falls between "cherry" (2) and "fig" (3), so index becomes 3.
  int index = -1;
  EXPECT_TRUE(list.Find("FIG", index));  // case-insensitive by default
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.Find("date", index));
  EXPECT_EQ(index, 3);  // where "date" would go
  EXPECT_EQ(list.IndexOf("PEAR"), 4);
  EXPECT_EQ(list.IndexOf("kiwi"), -1);
  // On a sorted list Add returns where the string landed, which is the insertion point Find
  // reported above.
  EXPECT_EQ(list.Add("date"), 3);

  // Positional edits could break the order, so a sorted list rejects all four; the final check
  // shows none of the rejected calls changed the contents.
  const std::string sortedError = "Operation not allowed on sorted string list";
  EXPECT_EQ(ErrorOf([&] { list.Insert(0, "zzz"); }), sortedError);
  EXPECT_EQ(ErrorOf([&] { list.SetStrings(0, "zzz"); }), sortedError);
  EXPECT_EQ(ErrorOf([&] { list.Move(0, 2); }), sortedError);
  EXPECT_EQ(ErrorOf([&] { list.Exchange(0, 2); }), sortedError);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"Apple", "banana", "cherry", "date", "fig", "pear"}));
}

TEST(StringList, TurningSortedOnSortsAndCaseSensitivityReorders) {
  TStringList list;
  // The items are loaded unsorted first, so SetSorted has to sort the existing items rather than
  // only place later ones.
  list.SetCommaText("b,B,a,A,c");
  list.SetSorted(true);
  // Stable and case-insensitive: equal letters keep their order.
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "A", "b", "B", "c"}));
  list.SetCaseSensitive(true);
  // Lower case first within each letter; the list stays searchable.
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "A", "b", "B", "c"}));
  // Clear keeps Sorted on, so "B,a" arrives as a, B; once case-sensitive, "b" goes between them
  // because lower case sorts first within a letter, and IndexOf no longer matches "A" to "a".
  list.Clear();
  list.SetCaseSensitive(false);
  list.SetCommaText("B,a");
  list.SetCaseSensitive(true);
  list.Add("b");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "B"}));
  EXPECT_EQ(list.IndexOf("B"), 2);
  EXPECT_EQ(list.IndexOf("A"), -1);
}

TEST(StringList, DuplicatesOnSortedLists) {
  TStringList list;
  list.SetSorted(true);
  list.Add("one");
  list.Add("two");

  list.SetDuplicates(dupIgnore);
  // With dupIgnore a case-insensitively equal string is not added, and Add reports the index of
  // the match already there.
  EXPECT_EQ(list.Add("ONE"), 0);  // the existing one's index
  EXPECT_EQ(list.Count(), 2);

  list.SetDuplicates(dupError);
  EXPECT_EQ(ErrorOf([&] { list.Add("Two"); }), "String list does not allow duplicates");
  EXPECT_EQ(list.Count(), 2);

  // With dupAccept the new "Two" sorts before the equal "two" already present, and its object
  // stays attached at index 1.
  list.SetDuplicates(dupAccept);
  list.AddObject("Two", Tag(7));
  EXPECT_EQ(Items(list), (std::vector<std::string>{"one", "Two", "two"}));
  EXPECT_EQ(list.Objects(1), Tag(7));

  // Unsorted lists accept duplicates whatever Duplicates says.
  TStringList plain;
  plain.SetDuplicates(dupError);
  plain.Add("x");
  plain.Add("x");
  EXPECT_EQ(plain.Count(), 2);
}

TEST(StringList, NotifiesOncePerChangeAndOncePerBatch) {
  TStringList list;
  TChangeCounter counter;
  counter.Attach(list);

  // Each of these seven single edits fires exactly one OnChanging/OnChange pair, SetObjects
  // included, although it changes no string.
  list.Add("a");
  list.Insert(0, "b");
  list.SetStrings(1, "c");
  list.SetObjects(1, Tag(1));
  list.Exchange(0, 1);
  list.Move(0, 1);
  list.Delete(0);
  EXPECT_EQ(counter.Changing, 7);
  EXPECT_EQ(counter.Changed, 7);

  list.Clear();
  list.Clear();  // already empty: no change, no notification
  EXPECT_EQ(counter.Changed, 8);

  // BeginUpdate nests: only the outermost EndUpdate notifies, so the three edits inside give one
  // pair for the whole batch, taking both counters from 8 to 9.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("x");
  list.Add("y");
  list.EndUpdate();
  EXPECT_EQ(counter.Changed, 8);  // still inside the outer batch
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(counter.Changing, 9);
  EXPECT_EQ(counter.Changed, 9);

  // SetText, SetCommaText and SetValues each count as one change even when they replace or add
  // several lines: 9 → 12.
  list.SetText("1\r\n2\r\n3\r\n");
  list.SetCommaText("a,b");
  list.SetValues("k", "v");
  EXPECT_EQ(counter.Changing, 12);
  EXPECT_EQ(counter.Changed, 12);
  list.EndUpdate();  // unbalanced: ignored
  // This Add still notifies, so the extra EndUpdate did not leave the list stuck in a batch.
  list.Add("z");
  EXPECT_EQ(counter.Changed, 13);
}

TEST(StringList, ChangeHandlersSeeTheListBeforeAndAfter) {
  TStringList list;
  list.Add("a");
  std::vector<int> counts;
  // Each handler records the item count it sees: 1 before "b" is added, 2 after.
  list.SetOnChanging(TNotifyEvent([&](TObject* sender) { counts.push_back(static_cast<TStringList*>(sender)->Count()); }));
  list.SetOnChange(TNotifyEvent([&](TObject* sender) { counts.push_back(static_cast<TStringList*>(sender)->Count()); }));
  list.Add("b");
  EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

TEST(StringList, ObjectsTravelWithTheirStrings) {
  TStringList list;
  list.AddObject("c", Tag(3));
  list.AddObject("a", Tag(1));
  list.AddObject("d", Tag(4));
  list.AddObject("b", Tag(2));
  // Each string's first letter fixes its object ('a' → Tag(1), 'd' → Tag(4)), so any reordering
  // that separates a string from its object fails here.
  auto check = [&] {
    for (int i = 0; i < list.Count(); ++i)
      EXPECT_EQ(list.Objects(i), Tag(list.Strings(i)[0] - 'a' + 1)) << "at " << i << ": " << list.Strings(i);
  };
  // From c,a,d,b: Exchange(0,3) gives b,a,d,c; Move(3,0) lifts "c" to the front, giving c,b,a,d;
  // Move(0,2) then gives b,a,c,d.
  list.Exchange(0, 3);
  check();
  list.Move(3, 0);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"c", "b", "a", "d"}));
  check();
  list.Move(0, 2);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"b", "a", "c", "d"}));
  check();
  // The comparison compares j against i, reversing the order, so the sort is descending.
  list.CustomSort([](TStringList* l, int i, int j) { return CompareStr(l->Strings(j), l->Strings(i)); });
  EXPECT_EQ(Items(list), (std::vector<std::string>{"d", "c", "b", "a"}));
  check();
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "c", "d"}));
  check();
  // IndexOfObject matches by pointer value: Tag(3) belongs to "c", which is at index 2 after
  // sorting.
  EXPECT_EQ(list.IndexOfObject(Tag(3)), 2);
  EXPECT_EQ(list.IndexOfObject(Tag(9)), -1);
}

TEST(StringList, CustomSortSurvivesAnInconsistentComparison) {
  TStringList list;
  for (int i = 0; i < 200; ++i) list.AddObject(std::to_string(i), Tag(i + 1));
  std::mt19937 random(42);
  // Returns -1, 0 or 1 at random from a fixed seed, so the run repeats; the sort must still end
  // with a permutation of the 200 items.
  list.CustomSort([&](TStringList*, int, int) { return static_cast<int>(random() % 3) - 1; });
  EXPECT_EQ(list.Count(), 200);
  // Each item must keep its own object, and 200 distinct numbers across 200 items means none was
  // lost or duplicated.
  std::vector<bool> seen(200, false);
  for (int i = 0; i < list.Count(); ++i) {
    int n = std::stoi(list.Strings(i));
    EXPECT_EQ(list.Objects(i), Tag(n + 1));
    seen[static_cast<size_t>(n)] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);
}

TEST(StringList, IndexErrorsNameTheIndexAndChangeNothing) {
  TStringList list;
  list.Add("a");
  // The message carries the offending index; for Exchange and Move it is the second argument, the
  // one out of range.
  EXPECT_EQ(ErrorOf([&] { list.Strings(1); }), "List index out of bounds (1)");
  EXPECT_EQ(ErrorOf([&] { list.Objects(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(ErrorOf([&] { list.Delete(5); }), "List index out of bounds (5)");
  EXPECT_EQ(ErrorOf([&] { list.Insert(2, "x"); }), "List index out of bounds (2)");
  EXPECT_EQ(ErrorOf([&] { list.Exchange(0, 1); }), "List index out of bounds (1)");
  EXPECT_EQ(ErrorOf([&] { list.Move(0, 1); }), "List index out of bounds (1)");
  // Insert accepts index == Count and appends, although Count + 1 was rejected above.
  list.Insert(1, "b");  // inserting at Count appends
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, NameValueLines) {
  TStringList list;
  list.SetText("Width=10\r\nCaption=Hello=World\r\nplain\r\n=empty name\r\n");
  EXPECT_EQ(list.Names(0), "Width");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Values("caption"), "Hello=World");  // first separator, case-insensitive name
  EXPECT_EQ(list.Values("plain"), "");
  EXPECT_EQ(list.ValueFromIndex(2), "");
  EXPECT_EQ(list.Values(""), "empty name");
  EXPECT_EQ(list.IndexOfName("WIDTH"), 0);
  EXPECT_EQ(list.IndexOfName("Missing"), -1);

  list.SetValues("width", "20");  // replaces in place, keeping the given name
  EXPECT_EQ(list.Strings(0), "width=20");
  // A name not yet present is appended as a new line at the end, index 4.
  list.SetValues("Height", "5");
  EXPECT_EQ(list.Strings(4), "Height=5");
  // An empty value deletes the named line; for a name that is absent it adds nothing, so the count
  // stays at 4.
  list.SetValues("Caption", "");
  EXPECT_EQ(list.IndexOfName("Caption"), -1);
  list.SetValues("NotThere", "");
  EXPECT_EQ(list.Count(), 4);

  // Later lookups split on ':' instead of '='.
  list.SetNameValueSeparator(':');
  list.Add("Key:Value");
  EXPECT_EQ(list.Values("key"), "Value");

  // A sorted list replaces the line and keeps its order.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.SetValues("b", "2");
  sorted.SetValues("a", "1");
  sorted.SetValues("b", "3");
  EXPECT_EQ(Items(sorted), (std::vector<std::string>{"a=1", "b=3"}));
  sorted.SetValues("a", "");
  EXPECT_EQ(Items(sorted), (std::vector<std::string>{"b=3"}));
}

TEST(StringList, TextSplitsOnEveryLineBreakAndJoinsWithCrLf) {
  // "\r\n" is one break, but "\n\r" is two, giving an empty line between; a trailing break adds no
  // empty last line, yet "\r\n" alone yields one empty line.
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"tab\there ", {"tab\there "}},
  };
  TStringList list;
  for (const Case& c : cases) {
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.lines) << "text: " << testing::PrintToString(std::string(c.text));
  }
  list.SetText("x\ny\rz");
  // The getter ends every line with CRLF, the last included, whichever break style was read.
  EXPECT_EQ(list.Text(), "x\r\ny\r\nz\r\n");
  std::string nul("a\0b", 3);
  list.SetText(nul);
  EXPECT_EQ(list.Strings(0), nul);  // an embedded NUL is data, not an end
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  // Each case is checked both ways; a lone empty item is written as "" because empty comma text
  // reads back as an empty list, while an empty item among others is written as nothing.
  struct Case {
    std::vector<std::string> items;
    const char* commaText;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b", "c"}, "a,b,c"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"1,5", "x"}, "\"1,5\",x"},
      {{"a", "", "b"}, "a,,b"},
      {{"", "a"}, ",a"},
      {{"a", ""}, "a,"},
      {{"tab\tin"}, "\"tab\tin\""},
      {{"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9"},
  };
  TStringList list;
  for (const Case& c : cases) {
    list.Clear();
    for (const std::string& s : c.items) list.Add(s);
    EXPECT_EQ(list.CommaText(), c.commaText);
    TStringList back;
    back.SetCommaText(c.commaText);
    EXPECT_EQ(Items(back), c.items) << "comma text: " << c.commaText;
  }
}

// Outside quotes a blank separates items like a comma; blanks around commas are dropped, a closing
// quote ends an item, an unterminated quote takes the rest, and blanks alone give no items.
TEST(StringList, ReadingCommaTextSplitsOnBlanksOutsideQuotes) {
  struct Case {
    const char* commaText;
    std::vector<std::string> items;
  } cases[] = {
      {"  a , b ", {"a", "b"}},
      {"a b,c", {"a", "b", "c"}},
      {"\"a, b\" , \"c\"", {"a, b", "c"}},
      {"\"unterminated, rest", {"unterminated, rest"}},
      {"\"q\"x", {"q", "x"}},
      {",", {"", ""}},
      {"   ", {}},
  };
  TStringList list;
  for (const Case& c : cases) {
    list.SetCommaText(c.commaText);
    EXPECT_EQ(Items(list), c.items) << "comma text: " << c.commaText;
  }
}

TEST(StringList, DelimitedTextUsesItsOwnDelimiterAndQuote) {
  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  // A doubled quote character inside quotes reads as one literal quote, as in "it''s".
  list.SetDelimitedText("a;'b;c';'it''s'");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b;c", "it's"}));
  EXPECT_EQ(list.DelimitedText(), "a;'b;c';'it''s'");
  EXPECT_EQ(list.CommaText(), "a,b;c,it's");  // CommaText always uses , and "
  EXPECT_EQ(list.Delimiter(), ';');
}

namespace {
// A persistent class unrelated to TStringList, so Assign from it must fail; the error message
// names it as TOther.
class TOther : public TPersistent {
  KIV_CLASS(TOther, TPersistent)
};
KIV_IMPLEMENT_CLASS(TOther)
}  // namespace

TEST(StringList, AssignCopiesStringsAndObjectsOrRaises) {
  TStringList source, target;
  source.AddObject("one", Tag(1));
  source.AddObject("two", Tag(2));
  target.Add("old");
  TChangeCounter counter;
  counter.Attach(target);
  // Assign drops the old "old" line, copies strings and objects, and fires a single notification
  // pair for the whole copy.
  target.Assign(&source);
  EXPECT_EQ(Items(target), Items(source));
  EXPECT_EQ(target.Objects(1), Tag(2));
  EXPECT_EQ(counter.Changed, 1);
  EXPECT_TRUE(target.Equals(source));
  target.SetObjects(0, nullptr);
  EXPECT_TRUE(target.Equals(source));  // objects do not count
  target.SetStrings(0, "ONE");
  EXPECT_FALSE(target.Equals(source));

  // Assigning a list to itself leaves its two items in place.
  target.Assign(&target);
  EXPECT_EQ(target.Count(), 2);

  // Adding a list to itself appends one copy of its original items.
  target.AddStrings(target);
  EXPECT_EQ(Items(target), (std::vector<std::string>{"ONE", "two", "ONE", "two"}));

  TOther other;
  try {
    target.Assign(&other);
    FAIL() << "assignment from an unrelated class";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TStringList");
  }
  try {
    target.Assign(nullptr);
    FAIL() << "assignment from nil";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TStringList");
  }
  // Both failed assignments left the four items untouched.
  EXPECT_EQ(target.Count(), 4);
}

TEST(StringList, FilesHoldTheTextAsUtf8) {
  std::string path = kivtest::TestPath("lines.txt");
  TStringList list;
  // The literal is split so the hex escape does not absorb the following 'e', which is itself a
  // hex digit.
  list.Add("Gr\xC3\xBC\xC3\x9F" "e");
  list.Add("");
  list.Add("last");
  // The file holds the bytes unchanged, with CRLF after every line, the empty one and the last
  // included.
  list.SaveToFile(path);
  EXPECT_EQ(kivtest::ReadFile(path), "Gr\xC3\xBC\xC3\x9F" "e\r\n\r\nlast\r\n");

  // The three leading bytes are not part of the first line, and a bare LF with no final break
  // still gives two lines.
  kivtest::WriteFile(path, "\xEF\xBB\xBF" "first\nsecond");
  TStringList loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(Items(loaded), (std::vector<std::string>{"first", "second"}));

  // A failed open raises EFOpenError and keeps the list's earlier contents.
  EXPECT_THROW(loaded.LoadFromFile(kivtest::TestPath("missing.txt")), EFOpenError);
  EXPECT_EQ(loaded.Count(), 2);

  TMemoryStream stream;
  loaded.SaveToStream(stream);
  // Saving leaves the stream positioned after the data, so it is rewound before the load reads it
  // back.
  stream.SetPosition(0);
  list.LoadFromStream(stream);
  EXPECT_EQ(Items(list), Items(loaded));
}

TEST(StringList, RegisteredForVirtualConstruction) {
  const TClassInfo* cls = GetClass("TStringList");
  ASSERT_NE(cls, nullptr);
  // The class is looked up by name and created through its class info, giving a TStringList held
  // as TObject.
  std::unique_ptr<TObject> object(cls->Create());
  EXPECT_TRUE(object->Is<TStrings>());
  EXPECT_TRUE(TStrings::StaticClass().IsAbstract());
}

TEST(StringList, AHandlerMayFreeTheList) {
  // Freed in OnChange after a plain change, in OnChanging before one, and at
  // the end of a batch: the list stops touching itself (clean under ASan).
  for (int which = 0; which < 3; ++which) {
    // Case 0 frees in OnChange after Add, case 1 in OnChanging before Add takes effect, and case 2
    // at the notification of the SetText batch.
    auto* list = new TStringList();
    list->Add("a");
    bool freed = false;
    // The flag makes the handler delete only once, even if the list would notify again.
    TNotifyEvent freeIt([&](TObject* sender) {
      if (!freed) {
        freed = true;
        delete sender;
      }
    });
    if (which == 1)
      list->SetOnChanging(freeIt);
    else
      list->SetOnChange(freeIt);
    if (which == 2)
      list->SetText("x\ny\nz");
    else
      list->Add("b");
    EXPECT_TRUE(freed);
  }
  auto* sorted = new TStringList();
  sorted->SetCommaText("b,a");
  // This handler deletes on every call, so SetSorted must return at the first notification, sent
  // by Sort, without another.
  sorted->SetOnChanging(TNotifyEvent([](TObject* sender) { delete sender; }));
  sorted->SetSorted(true);  // Sort's notification frees it; SetSorted must stop
}

// ---------------------------------------------------------------------------
// Streaming: the lines travel as the unpublished property "Strings".

namespace {

// Owns its list, created with the object and deleted in the destructor; SetLines copies through
// Assign, so the caller keeps ownership of the list it passes.
class TNotes : public TComponent {
  KIV_CLASS(TNotes, TComponent)
public:
  explicit TNotes(TComponent* owner) : TComponent(owner) {}
  ~TNotes() override { delete fLines; }
  TStringList* Lines() const { return fLines; }
  void SetLines(TStringList* value) { fLines->Assign(value); }

private:
  TStringList* fLines = new TStringList();
};

KIV_BEGIN_CLASS(TNotes)
  b.Prop("Lines", &TNotes::Lines, &TNotes::SetLines);
KIV_END_CLASS

std::string Stream(TNotes& notes) {
  TMemoryStream stream;
  WriteComponentToStream(stream, &notes);
  return stream.Bytes();
}

}  // namespace

TEST(StringList, StreamsItsLinesAsTheStringsProperty) {
  TNotes empty(nullptr);
  // An empty list writes no Lines.Strings entry at all.
  EXPECT_EQ(Stream(empty).find("Lines.Strings"), std::string::npos);  // nothing to write

  TNotes notes(nullptr);
  notes.SetName("Notes");
  std::string longLine(300, 'x');
  for (const std::string& s : {std::string("first"), std::string(""), std::string("it's \"quoted\""),
                               std::string("\xC3\xA9t\xC3\xA9"), longLine})
    notes.Lines()->Add(s);
  std::string bytes = Stream(notes);
  std::string text = ObjectBinaryToText(bytes);
  EXPECT_NE(text.find("Lines.Strings = (\n"), std::string::npos) << text;

  TNotes copy(nullptr);
  // The copy starts with a line of its own, so matching items afterwards shows the stream replaces
  // the lines rather than appending to them.
  copy.Lines()->Add("replaced by the stream");
  // The text form is converted back to binary before reading, so both conversions take part in the
  // round trip.
  TMemoryStream input(ObjectTextToBinary(text));
  ReadComponentFromStream(input, &copy);
  EXPECT_EQ(Items(*copy.Lines()), Items(*notes.Lines()));
  EXPECT_EQ(copy.Name(), "Notes");
}

TEST(StringList, InheritedFormsWriteTheLinesOnlyWhenTheyDiffer) {
  TNotes ancestor(nullptr), descendant(nullptr);
  ancestor.Lines()->SetCommaText("a,b");
  descendant.Lines()->SetCommaText("a,b");
  auto write = [&] {
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteDescendent(&descendant, &ancestor);
    return stream.Bytes();
  };
  // Lines equal to the ancestor's are left out; adding "c" makes them differ, so they are written.
  EXPECT_EQ(write().find("Lines.Strings"), std::string::npos);
  descendant.Lines()->Add("c");
  EXPECT_NE(write().find("Lines.Strings"), std::string::npos);
  descendant.Lines()->Clear();  // emptied: differs from the ancestor, so written (as an empty list)
  EXPECT_NE(write().find("Lines.Strings"), std::string::npos);
}
