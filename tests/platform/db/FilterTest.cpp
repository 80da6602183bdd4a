// Filter expressions on datasets: the records each expression keeps (inside
// the cursor's SQL and per record, which must agree), the parser's errors,
// filtered navigation and the engine filter stack with its priorities.
#include <algorithm>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "platform/core/DateTime.h"
#include "platform/db/Engine.h"
#include "platform/db/ExprParser.h"

using namespace plat;
using namespace dbtest;

namespace {

class FilterTest : public DbTest {
protected:
  // Eight people with NULLs, dates, a field name with a blank and values
  // that hold quotes, semicolons, comment marks and LIKE wildcards.
  void MakePeople() {
    MakeTable("people",
              {"Id:Integer", "Name:String:20", "City:String:20", "Amount:Float", "Qty:Integer", "Born:Date",
               "Paid:Boolean", "Last Name:String:20"},
              {":Id:P"});
    TTable* t = NewTable("people");
    t->Open();
    struct Row {
      int id;
      const char *name, *city;
      double amount;
      int qty, y, m, d, paid;
      const char* last;
    };
    // amount < 0, y == 0 and paid < 0 mean blank.
    const Row rows[] = {
        {1, "Smith", "London", 10.5, 3, 2020, 1, 15, 1, "O'Brien"},
        {2, "smithers", "Paris", 99, 0, 2021, 6, 1, 0, "Jones"},
        {3, "Brown", nullptr, -1, 7, 0, 0, 0, -1, nullptr},
        {4, "50%_off", "Rome", 0, -2, 2019, 12, 31, 1, "a'b;c--"},
        {5, "Sm*th", "London", 1000, 12, 2020, 1, 15, 0, "x"},
        {6, "Adams", "london", 250.25, 5, 2022, 2, 28, 1, "Smith"},
        {7, "a_c", "Oslo", 5, 1, 2020, 1, 16, 0, "under_score"},
        {8, "abc", "Oslo", 7.5, 4, 2020, 1, 14, 1, "z"},
    };
    for (const Row& r : rows) {
      t->Append();
      t->FieldByName("Id")->SetAsInteger(r.id);
      t->FieldByName("Name")->SetAsString(r.name);
      if (r.city) t->FieldByName("City")->SetAsString(r.city);
      if (r.amount >= 0) t->FieldByName("Amount")->SetAsFloat(r.amount);
      t->FieldByName("Qty")->SetAsInteger(r.qty);
      if (r.y) t->FieldByName("Born")->SetAsDateTime(EncodeDate(r.y, r.m, r.d));
      if (r.paid >= 0) t->FieldByName("Paid")->SetAsBoolean(r.paid != 0);
      if (r.last) t->FieldByName("Last Name")->SetAsString(r.last);
      t->Post();
    }
    t->Close();
  }

  std::string Ids(TDataSet* ds) {
    std::string s;
    for (auto& id : Column(ds, "Id")) s += (s.empty() ? "" : ",") + id;
    return s;
  }
};

struct FilterCase {
  std::string Expr;
  TFilterOptions Options;
  std::string Ids;  // the Ids kept, in order
  bool Pushed;      // whether SQL can express it
};

std::string Date(int y, int m, int d) { return DateToStr(EncodeDate(y, m, d)); }

std::vector<FilterCase> FilterCases() {
  const TFilterOptions none, ci{foCaseInsensitive}, np{foNoPartialCompare}, both{foCaseInsensitive, foNoPartialCompare};
  return {
      {"Name = 'Smith'", none, "1", true},
      {"Name = 'SMITH'", ci, "1", true},
      {"Name = 'Sm*'", none, "1,5", true},
      {"Name = 'Sm*'", ci, "1,2,5", true},
      {"Name = 'Sm*'", np, "", true},
      {"Name = 'Sm*th'", both, "5", true},
      {"Name = 'Sm**'", none, "5", true},
      {"Name <> 'Sm*'", none, "2,3,4,6,7,8", true},
      {"'sm*' <> Name", ci, "3,4,6,7,8", true},
      {"City = 'london'", none, "6", true},
      {"City = 'london'", ci, "1,5,6", true},
      {"Name > 'S'", none, "1,2,5,7,8", true},
      {"Name > 'S'", ci, "1,2,5", true},
      // Blanks: comparisons with them are unknown, also under NOT.
      {"City IS NULL", none, "3", true},
      {"City = NULL", none, "3", true},
      {"City <> NULL", none, "1,2,4,5,6,7,8", true},
      {"City is not null and not (City = 'London')", none, "2,4,6,7,8", true},
      {"NOT (City = 'London')", none, "2,4,6,7,8", true},
      {"Amount > 100", none, "5,6", true},
      {"Amount >= 10.5 AND Amount < 1000", none, "1,2,6", true},
      {"Qty > 2.5", none, "1,3,5,6,8", true},
      {"100 < Amount", none, "5,6", true},
      {"City = 'London' OR Qty > 10", none, "1,5", true},
      {"(City = 'Oslo' OR City = 'Rome') AND NOT Paid", none, "7", true},
      // Dates, in the locale's format and in ISO form.
      {"Born = '2020-01-15'", none, "1,5", true},
      {"Born > '" + Date(2020, 1, 15) + "'", none, "2,6,7", true},
      {"Born < '2020-01-15' OR Born IS NULL", none, "3,4,8", true},
      {"Born = '2020-01-15 12:00'", none, "", false},
      // Booleans.
      {"Paid", none, "1,4,6,8", true},
      {"NOT Paid", none, "2,5,7", true},
      {"Paid = FALSE", none, "2,5,7", true},
      {"Paid = 'True'", none, "1,4,6,8", true},
      // Bracketed names and hostile values: matched literally.
      {"[Last Name] = 'O''Brien'", none, "1", true},
      {"[ Last Name ] = 'a''b;c--'", none, "4", true},
      {"[Last Name] = 'under_*'", none, "7", true},
      {"[Last Name] = 'under%*'", none, "", true},
      {"Name = '50%*'", none, "4", true},
      {"Name = '50_*'", none, "", true},
      {"Name = 'a_*'", none, "7", true},
      {"Name = 'A_*'", ci, "7", true},
      {"Name = '%'", none, "", true},
      {"Name = '''; DROP TABLE \"people.db\"; --'", none, "", true},
      {"Name = '\\*'", none, "", true},
      // Text a server cannot take as a value is compared per record.
      {std::string("Name = 'Smith\0x*'", 17), none, "", false},
      {"Name = 'Sm\xff*' OR Name = 'abc'", none, "8", false},
      // Arithmetic and field-to-field comparisons run per record.
      {"Qty * 2 > 10", none, "3,5", false},
      {"Amount + Qty > 1000", none, "5", false},
      {"-Qty > 0", none, "4", false},
      {"Qty / 0 > 1 OR Qty / 0 <= 1", none, "", false},
      {"Amount > Qty", none, "1,2,4,5,6,7,8", false},
      {"Amount IS NOT NULL AND Qty <> 0", none, "1,4,5,6,7,8", true},
  };
}

std::string Describe(const FilterCase& c) {
  std::string o;
  if (c.Options.Contains(foCaseInsensitive)) o += " [case-insensitive]";
  if (c.Options.Contains(foNoPartialCompare)) o += " [no partial compare]";
  return c.Expr + o;
}

TEST_P(FilterTest, ExpressionsKeepTheSameRecordsInSqlAndPerRecord) {
  MakePeople();
  TTable* t = NewTable("people");
  t->Open();
  TTable* perRecord = NewTable("people");
  perRecord->Open();
  // An accepting callback asked first keeps the expression out of the SQL.
  hDBIFilter first = 0;
  auto acceptAll = [](uintptr_t, const TCursorRow*, int32_t) -> int16_t { return 1; };
  ASSERT_EQ(DbiAddFilter(perRecord->Handle(), 0, 0, false, nullptr, acceptAll, first), DBIERR_NONE);
  ASSERT_EQ(DbiActivateFilter(perRecord->Handle(), first), DBIERR_NONE);
  TQuery* q = NewQuery("SELECT * FROM \"people.db\" ORDER BY Id");
  q->Open();
  for (const FilterCase& c : FilterCases()) {
    SCOPED_TRACE(Describe(c));
    TExprParser parser(t, c.Expr, c.Options);
    TSqlCondition sql;
    EXPECT_EQ(parser.Expr().SqlCondition(t->Handle()->Database().Connection().Dialect(), t->Handle()->Columns(), sql),
              c.Pushed);
    for (TDataSet* ds : std::vector<TDataSet*>{t, perRecord, q}) {
      ds->SetFiltered(false);
      ds->SetFilter(c.Expr);
      ds->SetFilterOptions(c.Options);
      ds->SetFiltered(true);
      EXPECT_EQ(Ids(ds), c.Ids) << ds->ClassName();
      EXPECT_EQ(ds->RecordCount(), static_cast<int32_t>(std::count(c.Ids.begin(), c.Ids.end(), ',') + !c.Ids.empty()))
          << ds->ClassName();
    }
  }
  // The hostile values did nothing to the table.
  t->SetFiltered(false);
  EXPECT_EQ(t->RecordCount(), 8);
}

struct ErrorCase {
  std::string Expr;
  std::string Message;  // the start of the message
};

TEST_P(FilterTest, BrokenExpressionsNameThePositionAndTheProblem) {
  MakePeople();
  TTable* t = NewTable("people");
  t->Open();
  const ErrorCase cases[] = {
      {"Nmae = 'x'", "Field 'Nmae' not found"},
      {"Name = 'x' Amount > 1", "Operator expected at 12"},
      {"City = 'Paris", "Unterminated string at 8"},
      {"[Last Name = 'x'", "Unterminated field name at 1"},
      {"[] = 1", "Field name expected at 1"},
      {"Name = 12", "Type mismatch at 6: field 'Name' (string) cannot be compared with 12"},
      {"Born = 'yesterday'", "Type mismatch at 8: 'yesterday' is not a valid date for field 'Born'"},
      {"Qty = 'abc'", "Type mismatch at 7: 'abc' is not a valid number for field 'Qty'"},
      {"Paid = 'maybe'", "Type mismatch at 8: 'maybe' is not a valid Boolean"},
      {"Born > Amount", "Type mismatch at 6"},
      {"Name AND Paid", "Boolean expression expected at 1"},
      {"Qty", "Boolean expression expected at 1"},
      {"Qty +", "Operand expected at 6"},
      {"Qty > ", "Operand expected at 7"},
      {"= 3", "Operand expected at 1"},
      {"Qty > AND", "Operand expected at 7, found AND"},
      {"(Qty > 1", "')' expected at 9"},
      {"Qty > 1)", "Unbalanced ')' at 8"},
      {"Amount < NULL", "NULL can only be compared with = or <> at 8"},
      {"Qty IS 3", "NULL expected at 8"},
      {"Qty # 3", "Invalid character '#' at 5"},
      {"Qty > 3x", "Invalid number '3x' at 7"},
      {"Name + 1 > 2", "Number expected at 1"},
      {"   ", "Filter expression is empty"},
      {std::string(500, '(') + "Qty > 1" + std::string(500, ')'), "Expression too deeply nested"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.Expr);
    try {
      TExprParser parser(t, c.Expr, {});
      ADD_FAILURE() << "no error";
    } catch (EDatabaseError& e) {
      EXPECT_EQ(e.Message().substr(0, c.Message.size()), c.Message) << e.Message();
    }
  }
  // A long chain does not nest the parser but would nest the tree.
  std::string chain = "Qty = 1";
  for (int i = 0; i < 3000; ++i) chain += " OR Qty = 1";
  EXPECT_THROW(TExprParser(t, chain, {}), EDatabaseError);
}

TEST_P(FilterTest, ABrokenFilterLeavesTheOldOneInPlace) {
  MakePeople();
  TTable* t = NewTable("people");
  t->SetFilter("City = 'Oslo'");
  t->SetFiltered(true);
  t->Open();
  EXPECT_EQ(Ids(t), "7,8");
  EXPECT_THROW(t->SetFilter("City = 'Oslo"), EDatabaseError);
  EXPECT_EQ(t->Filter(), "City = 'Oslo'");
  EXPECT_EQ(Ids(t), "7,8");
  // Stored unparsed while not filtered; switching on parses and refuses.
  t->SetFiltered(false);
  t->SetFilter("City = = 'Oslo'");
  EXPECT_THROW(t->SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(t->Filtered());
  EXPECT_EQ(t->RecordCount(), 8);
  t->Close();
  t->SetFiltered(true);
  EXPECT_THROW(t->Open(), EDatabaseError);
  EXPECT_FALSE(t->Active());
}

TEST_P(FilterTest, FilteredNavigationKeepsTheClassicRules) {
  MakePeople();
  TTable* t = NewTable("people");
  t->Open();
  TBookmark outside = nullptr;
  t->First();
  t->Next();  // Id 2, Paris
  outside = t->GetBookmark();
  t->SetFilter("City = 'London' OR City = 'Oslo'");
  t->SetFiltered(true);
  EXPECT_EQ(t->RecordCount(), 4);
  EXPECT_TRUE(t->BOF());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
  t->Last();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 8);
  t->Prior();
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 7);
  EXPECT_EQ(t->RecNo(), 3);
  t->Next();
  t->Next();
  EXPECT_TRUE(t->Eof());

  // A bookmark to a record outside the filter is refused; the record stays.
  EXPECT_THROW(t->GotoBookmark(outside), EDatabaseError);
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 8);
  t->FreeBookmark(outside);

  // Edited out of the filter: still current, gone at the next move.
  t->First();
  t->Next();  // Id 5
  t->Edit();
  t->FieldByName("City")->SetAsString("Paris");
  t->Post();
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 5);
  EXPECT_EQ(t->FieldByName("City")->AsString(), "Paris");
  t->Next();
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 7);
  t->Prior();
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
  EXPECT_EQ(t->RecordCount(), 3);

  // Locate sees only the filtered records, with its own options.
  EXPECT_FALSE(t->LocateValues("Id", {I(2)}, {}));
  EXPECT_TRUE(t->LocateValues("Id", {I(8)}, {}));
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 8);
  EXPECT_TRUE(t->LocateValues("Name;City", {S("A_"), S("OSLO")}, {loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 7);
  EXPECT_FALSE(t->LocateValues("Name", {S("a%")}, {loPartialKey}));
  EXPECT_FALSE(t->LocateValues("Amount;Born", {N(), N()}, {}));  // Id 3 is outside

  t->SetFiltered(false);
  EXPECT_EQ(t->RecordCount(), 8);
}

TEST_P(FilterTest, FindMovesThroughTheFilterWithoutFiltered) {
  MakePeople();
  TTable* t = NewTable("people");
  t->Open();
  t->SetFilter("Paid");
  ASSERT_FALSE(t->Filtered());
  ASSERT_TRUE(t->FindFirst());
  EXPECT_TRUE(t->Found());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
  ASSERT_TRUE(t->FindNext());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 4);
  ASSERT_TRUE(t->FindLast());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 8);
  EXPECT_FALSE(t->FindNext());
  EXPECT_FALSE(t->Found());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 8);
  ASSERT_TRUE(t->FindPrior());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 6);
  // The dataset itself stays unfiltered.
  t->Next();
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 7);
  EXPECT_EQ(t->RecordCount(), 8);
  // With OnFilterRecord both must accept.
  t->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName("Qty")->AsInteger() > 4; });
  ASSERT_TRUE(t->FindFirst());
  EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 6);
  EXPECT_FALSE(t->FindNext());

  // A query result keeps its row numbers while the search runs.
  TQuery* q = NewQuery("SELECT * FROM \"people.db\" ORDER BY Id");
  q->Open();
  q->SetFilter("Paid");
  ASSERT_TRUE(q->FindFirst());
  ASSERT_TRUE(q->FindNext());
  EXPECT_EQ(q->FieldByName("Id")->AsInteger(), 4);
  EXPECT_EQ(q->RecNo(), 4);
  q->Next();
  EXPECT_EQ(q->FieldByName("Id")->AsInteger(), 5);
  ASSERT_TRUE(q->FindLast());
  EXPECT_EQ(q->FieldByName("Id")->AsInteger(), 8);
  ASSERT_TRUE(q->LocateValues("Name", {S("SMITH")}, {loCaseInsensitive}));
  EXPECT_EQ(q->FieldByName("Id")->AsInteger(), 1);
}

// Filters of several owners on one cursor are asked in priority order: a
// filter sees only the records that every filter before it accepted.
TEST_P(FilterTest, FiltersOfSeveralOwnersCombineByPriority) {
  MakePeople();
  TTable* t = NewTable("people");
  t->Open();
  struct Log {
    std::vector<int64_t> seen;
  } dsLog, cbLog;
  // The dataset's expression (priority 0, in the SQL) and OnFilterRecord (1).
  t->SetFilter("Qty > 0");
  t->SetOnFilterRecord([&dsLog](TDataSet* ds, bool& accept) {
    int id = ds->FieldByName("Id")->AsInteger();
    dsLog.seen.push_back(id);
    accept = id != 8;
  });
  t->SetFiltered(true);
  // Another owner's expression at 2 (asked per record: a callback comes
  // before it) and callback at 3. The parser is freed at once.
  hDBIFilter expr = 0, cb = 0;
  {
    TExprParser parser(t, "City <> 'Paris'", {});
    ASSERT_EQ(DbiAddFilter(t->Handle(), 0, 2, false, parser.FilterData(), nullptr, expr), DBIERR_NONE);
  }
  auto callback = [](uintptr_t data, const TCursorRow* row, int32_t) -> int16_t {
    reinterpret_cast<Log*>(data)->seen.push_back(row->Values[0].Int);
    return row->Values[0].Int != 1;
  };
  ASSERT_EQ(DbiAddFilter(t->Handle(), reinterpret_cast<uintptr_t>(&cbLog), 3, false, nullptr, callback, cb),
            DBIERR_NONE);
  ASSERT_EQ(DbiActivateFilter(t->Handle(), expr), DBIERR_NONE);
  ASSERT_EQ(DbiActivateFilter(t->Handle(), cb), DBIERR_NONE);
  dsLog.seen.clear();
  cbLog.seen.clear();
  t->First();
  EXPECT_EQ(Ids(t), "5,6,7");
  auto seenOnly = [](const std::vector<int64_t>& seen, const std::vector<int64_t>& allowed) {
    for (int64_t id : seen)
      if (std::find(allowed.begin(), allowed.end(), id) == allowed.end()) return false;
    return !seen.empty();
  };
  EXPECT_TRUE(seenOnly(dsLog.seen, {1, 3, 5, 6, 7, 8}));  // never 2 or 4 (Qty <= 0)
  EXPECT_TRUE(seenOnly(cbLog.seen, {1, 5, 6, 7}));        // never 8 (rejected), 2 or 3 (City)
  EXPECT_NE(std::find(cbLog.seen.begin(), cbLog.seen.end(), 1), cbLog.seen.end());
  // Switching the other owner's filters off leaves the dataset's.
  ASSERT_EQ(DbiDeactivateFilter(t->Handle(), cb), DBIERR_NONE);
  ASSERT_EQ(DbiDropFilter(t->Handle(), expr), DBIERR_NONE);
  t->Refresh();
  EXPECT_EQ(Ids(t), "1,3,5,6,7");
  EXPECT_EQ(DbiDropFilter(t->Handle(), expr), DBIERR_INVALIDHNDL);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FilterTest, testing::ValuesIn(TestDrivers()));

}  // namespace
