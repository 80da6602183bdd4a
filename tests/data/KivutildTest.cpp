#include <gtest/gtest.h>

#include "data/Kivutild.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

using namespace plat;
using namespace kiv;

namespace {

// A dataset that is neither a table, a query nor a stored procedure.
class TOtherDataSet : public TDataSet {
  KIV_CLASS(TOtherDataSet, TDataSet)
public:
  using TDataSet::TDataSet;

protected:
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
  EXPECT_TRUE(kivDataSetReadOnly(nullptr));
  std::unique_ptr<TOtherDataSet> other(new TOtherDataSet(nullptr));
  EXPECT_TRUE(kivDataSetReadOnly(other.get()));
  std::unique_ptr<TTable> table(new TTable(nullptr));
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
  EXPECT_EQ(kivGetDataSetDesc(table.get()), "");  // the table name, even empty
  table->SetTableName("Customers");
  EXPECT_EQ(kivGetDataSetDesc(table.get()), "Customers");
  std::unique_ptr<TQuery> query(new TQuery(nullptr));
  query->SetName("qryOrders");
  EXPECT_EQ(kivGetDataSetDesc(query.get()), "qryOrders");
}

TEST(Kivutild, MaxFieldType) {
  TFormatSettingsGuard keep;
  struct Case {
    TFieldType type;
    const char* expected;
  } cases[] = {{ftSmallint, "32767"}, {ftInteger, "2147483647"}, {ftWord, "65535"},  {ftBoolean, "1"},
               {ftFloat, "1.7E308"},  {ftCurrency, "1.7E308"},   {ftBlob, ""},       {ftMemo, ""},
               {ftUnknown, ""},       {ftBytes, ""},             {ftAutoInc, ""},    {ftGraphic, ""}};
  for (auto& c : cases) EXPECT_EQ(kivMaxFieldType(c.type), c.expected) << FieldTypeName(c.type);
  std::string s = kivMaxFieldType(ftString);
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s.find_first_not_of('\xFF'), std::string::npos);
  // Dates: the last day a date field holds, in the platform's formats.
  EXPECT_EQ(kivMaxFieldType(ftDate), "12/31/9999");
  EXPECT_EQ(kivMaxFieldType(ftTime), TimeToStr(EncodeTime(23, 59, 59, 999)));
  EXPECT_EQ(kivMaxFieldType(ftDateTime), DateTimeToStr(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999)));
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
  for (auto& c : cases) EXPECT_EQ(kivGetTableTypeMask(c.code), c.mask) << c.code;
}

TEST(Kivutild, ApolloFlagStartsFalse) { EXPECT_FALSE(Apollo_DB_Installed); }

}  // namespace
