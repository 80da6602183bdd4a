/*
 * Tests the kiv data helpers: whether a dataset counts as read-only, how a dataset is described,
 * the text of the largest value each field type holds, the file mask for a table type code, and
 * the start value of the Apollo flag. The last test builds real tables keyed on each type. It
 * feeds kivMaxFieldType's text to a range's upper end, the way the range controls do. It then
 * checks that no record at or above the range start is lost. Date and time results follow the
 * current format settings, so the tests that change them restore them with a guard.
 */
#include <gtest/gtest.h>

#include "data/Kivutild.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"

#include <filesystem>

using namespace plat;
using namespace kiv;

namespace {

// A dataset that is neither a table, a query nor a stored procedure.
class TOtherDataSet : public TDataSet {
  KIV_CLASS(TOtherDataSet, TDataSet)
public:
  using TDataSet::TDataSet;

protected:
  // Every override is empty or reports EOF, false or zero, so this dataset never opens a cursor or
  // yields a record; it serves only as a TDataSet descendant of none of the recognised kinds.
  void InternalOpen() override {}
  void InternalClose() override {}
  bool IsCursorOpen() const override { return false; }
  void InternalInitFieldDefs() override {}
  TGetResult GetRecord(TRecordBuffer&, TGetMode, bool) override { return grEOF; }
  void InternalFirst() override {}
  void InternalLast() override {}
  void InternalSetToRecord(const TRecordBuffer&) override {}
  void InternalPost() override {}
  void InternalDelete() override {}
  void InternalRefresh() override {}
  bool InternalGotoBookmark(const TCursorBookmark&) override { return false; }
  int CompareCursorBookmarks(const TCursorBookmark&, const TCursorBookmark&) override { return 0; }
  bool CursorBookmarkValid(const TCursorBookmark&) override { return false; }
};
KIV_IMPLEMENT_CLASS(TOtherDataSet)

TEST(Kivutild, DataSetReadOnly) {
  // A null dataset counts as read-only, like the unknown kind below.
  EXPECT_TRUE(kivDataSetReadOnly(nullptr));
  std::unique_ptr<TOtherDataSet> other(new TOtherDataSet(nullptr));
  EXPECT_TRUE(kivDataSetReadOnly(other.get()));
  std::unique_ptr<TTable> table(new TTable(nullptr));
  // A table is judged by its ReadOnly flag alone, whereas a closed query or stored procedure below
  // is read-only.
  EXPECT_FALSE(kivDataSetReadOnly(table.get()));  // closed, not read-only
  table->SetReadOnly(true);
  EXPECT_TRUE(kivDataSetReadOnly(table.get()));
  // A closed query cannot modify anything: read-only.
  std::unique_ptr<TQuery> query(new TQuery(nullptr));
  EXPECT_TRUE(kivDataSetReadOnly(query.get()));
  std::unique_ptr<TStoredProc> proc(new TStoredProc(nullptr));
  EXPECT_TRUE(kivDataSetReadOnly(proc.get()));
}

TEST(Kivutild, DataSetDesc) {
  EXPECT_EQ(kivGetDataSetDesc(nullptr), "nil");
  std::unique_ptr<TTable> table(new TTable(nullptr));
  table->SetName("Table1");
  // A table is described by its TableName, not its component Name: with Name "Table1" and no table
  // name the description is empty.
  EXPECT_EQ(kivGetDataSetDesc(table.get()), "");  // the table name, even empty
  table->SetTableName("Customers");
  EXPECT_EQ(kivGetDataSetDesc(table.get()), "Customers");
  std::unique_ptr<TQuery> query(new TQuery(nullptr));
  query->SetName("qryOrders");
  // A query has no table name, so its component Name is used.
  EXPECT_EQ(kivGetDataSetDesc(query.get()), "qryOrders");
}

TEST(Kivutild, MaxFieldType) {
  // Restores the format settings changed further down so later tests see the defaults.
  TFormatSettingsGuard keep;
  struct Case {
    TFieldType type;
    const char* expected;
  } cases[] = {{ftSmallint, "32767"}, {ftInteger, "2147483647"}, {ftWord, "65535"},  {ftBoolean, "1"},
               {ftFloat, "1.7E308"},  {ftCurrency, "1.7E308"},   {ftBlob, ""},       {ftMemo, ""},
               {ftUnknown, ""},       {ftBytes, ""},             {ftAutoInc, ""},    {ftGraphic, ""}};
  for (auto& c : cases) EXPECT_EQ(kivMaxFieldType(c.type), c.expected) << FieldTypeName(c.type);
  std::string s = kivMaxFieldType(ftString);
  // The string maximum is 255 characters, each the byte 0xFF, checked by length and by finding no
  // other byte.
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s.find_first_not_of('\xFF'), std::string::npos);
  // Dates: the last day a date field holds, in the platform's formats.
  EXPECT_EQ(kivMaxFieldType(ftDate), "12/31/9999");
  // Time and date-time maxima are built with the platform's own conversions, so they follow
  // whatever format is current.
  EXPECT_EQ(kivMaxFieldType(ftTime), TimeToStr(EncodeTime(23, 59, 59, 999)));
  EXPECT_EQ(kivMaxFieldType(ftDateTime), DateTimeToStr(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999)));
  // After switching the short date format and separator, the date maximum is written in the new
  // form.
  FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  FormatSettings().DateSeparator = '.';
  EXPECT_EQ(kivMaxFieldType(ftDate), "31.12.9999");
  // The BCD upper end converts into a BCD field.
  EXPECT_NO_THROW(StrToCurr(kivMaxFieldType(ftBCD)));
}

TEST(Kivutild, TableTypeMask) {
  struct Case {
    int code;
    const char* mask;
  } cases[] = {{0, ""}, {1, "*.DB"}, {2, "*.DBF"}, {3, "*.TXT"}, {4, "*.DBF"}, {5, "*.DBF"}, {6, "*.DBF"}, {7, ""},
               {-1, ""}};
  // Codes 4 to 6 all give the dBase mask; 0, 7 and -1 fall outside the known codes and give an
  // empty mask.
  for (auto& c : cases) EXPECT_EQ(kivGetTableTypeMask(c.code), c.mask) << c.code;
}

TEST(Kivutild, ApolloFlagStartsFalse) { EXPECT_FALSE(Apollo_DB_Installed); }

}  // namespace

// The largest value of each key type, set as the text of a range's upper end
// the way the range controls do, keeps every record from the lower end on.
TEST(KivutildRange, MaxFieldTypeAsTheUpperEndKeepsEveryRecord) {
  TFormatSettingsGuard keep;
  // All cases share one directory, each table named after its case.
  std::string dir = kivtest::TestPath("maxrange");
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    TFieldType type;
    int size;
    std::vector<std::string> values;  // ascending; the range starts at the second
  } const cases[] = {
      {"S", ftString, 20, {"a", "m", "zzzz", "\xC3\xBC" "ber", "~~~"}},
      {"SI", ftSmallint, 0, {"-5", "0", "32767"}},
      {"I", ftInteger, 0, {"-5", "0", "2147483647"}},
      {"W", ftWord, 0, {"0", "1", "65535"}},
      {"F", ftFloat, 0, {"-1", "0", "1E300"}},
      {"C", ftCurrency, 0, {"-1", "0", "900000000000"}},
      {"D", ftDate, 0, {"01/01/1990", "12/31/1999", "06/15/2001", "12/31/2199"}},
      {"T", ftTime, 0, {"00:00:00", "12:00:00", "23:59:59"}},
      {"DT", ftDateTime, 0, {"01/01/1990 10:00:00", "12/31/1999 23:00:00", "01/01/2000 00:00:01",
                             "12/31/2199 23:59:59"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TTable> t(new TTable(nullptr));
    t->SetDatabaseName(dir);
    t->SetTableName(c.name);
    t->FieldDefs().Add("K", c.type, c.size);
    t->FieldDefs().Add("N", ftInteger);
    // The primary index on K;N makes K the key the range works on; N keeps rows with equal K
    // apart.
    t->IndexDefs()->Add("", "K;N", TIndexOptions{ixPrimary});
    t->CreateTable();
    t->Open();
    for (size_t i = 0; i < c.values.size(); ++i) {
      t->Append();
      t->FieldByName("K")->SetAsString(c.values[i]);
      t->FieldByName("N")->SetAsInteger(static_cast<int32_t>(i));
      t->Post();
    }
    // The range starts at the second value, so exactly the first record falls outside it.
    t->SetRangeStart();
    t->FieldByName("K")->SetAsString(c.values[1]);
    t->SetRangeEnd();
    std::string top = kivMaxFieldType(c.type);
    // The string maximum is 255 characters but the key field is 20 wide, so it is cut to the field
    // size before being set.
    if (c.type == ftString) top = top.substr(0, c.size);
    t->FieldByName("K")->SetAsString(top);
    t->ApplyRange();
    // For example the date case has four rows; from 12/31/1999 up to the maximum date three
    // remain, including 12/31/2199.
    EXPECT_EQ(t->RecordCount(), static_cast<int32_t>(c.values.size() - 1));
    t->Close();
  }
}
