// Tables: table types and names, index orders, keys and ranges on compound
// indexes, master/detail, the failures that must name what they concern,
// duplicate keys, required fields, exclusive use and table maintenance.
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/core/Strings.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "support/TestSupport.h"

using namespace plat;
using namespace dbtest;

namespace {

class TableTest : public DbTest {
protected:
  // orders(OrderNo primary; CustNo+Item secondary "ByCust"; Item case-insensitive descending "ByItemDesc")
  void MakeOrders() {
    MakeTable("orders", {"OrderNo:Integer", "CustNo:Integer", "Item:String:20", "Qty:Integer"},
              {":OrderNo:P", "ByCust:CustNo;Item", "ByItemDesc:Item:DC"});
    const char* rows[] = {"1,10,'apple',1", "2,10,'Banana',2", "3,20,'cherry',3", "4,20,'apple',4",
                          "5,30,'date',5",  "6,10,'Cherry',6", "7,40,NULL,7",     "8,20,'banana',8"};
    for (auto* r : rows) Exec(std::string("INSERT INTO \"orders.db\" (OrderNo, CustNo, Item, Qty) VALUES (") + r + ")");
  }
};

TEST_P(TableTest, TableTypesNamesAndMasks) {
  MakeTable("customer", {"CustNo:Integer"}, {":CustNo:P"});
  MakeTable("errlog.dbf", {"Msg:String:40"});
  MakeTable("notes.txt", {"Line:String:80"});
  TStringList names;
  Session()->GetTableNames("TESTDB", "", true, false, names);
  EXPECT_EQ(names.CommaText(), "customer.db,errlog.dbf,notes.txt");
  struct Case {
    const char* mask;
    bool extensions;
    const char* expected;
  } cases[] = {{"*.DB", true, "customer.db"},  {"*.dbf", true, "errlog.dbf"}, {"*.TXT", false, "notes"},
               {"c*", true, "customer.db"},    {"*", false, "customer,errlog,notes"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.mask);
    Session()->GetTableNames("TESTDB", c.mask, c.extensions, false, names);
    EXPECT_EQ(names.CommaText(), c.expected);
  }
  // The table type gives the extension of a name without one.
  auto* t = NewTable("errlog");
  t->SetTableType(ttDBase);
  EXPECT_EQ(t->FullTableName(), "errlog.dbf");
  t->FieldDefs().Update();  // read while closed
  ASSERT_EQ(t->FieldDefs().Count(), 1);
  EXPECT_EQ(t->FieldDefs().Items(0)->Name(), "Msg");
  EXPECT_EQ(t->FieldDefs().Items(0)->Size(), 40);
  t->Open();
  EXPECT_EQ(t->FieldCount(), 1);
  t->Close();
  // All tables live in the one file of the directory, or on the server.
  TTableDesc stored;
  if (IsServer())
    EXPECT_TRUE(OtherConnection()->DescribeTable("notes.txt", stored));
  else
    EXPECT_TRUE(kivtest::FileExists(DataDir() + "/" + StandardDataFileName));
}

TEST_P(TableTest, IndexRulesOfTheTableTypes) {
  MakeTable("p", {"A:Integer", "B:String:10"}, {":A:P", "ByB:B"});
  auto* t = NewTable("p");
  t->IndexDefs()->Update();
  ASSERT_EQ(t->IndexDefs()->Count(), 2);
  EXPECT_EQ(t->IndexDefs()->Items(0)->Name(), "");
  EXPECT_EQ(t->IndexDefs()->Items(0)->Options(), (TIndexOptions{ixPrimary, ixUnique}));
  EXPECT_EQ(t->IndexDefs()->Items(1)->Fields(), "B");
  // A Paradox primary index must be on the leading fields; a dBase table has none.
  EXPECT_THROW(MakeTable("bad", {"A:Integer", "B:Integer"}, {":B:P"}), EDBEngineError);
  try {
    MakeTable("bad.dbf", {"A:Integer"}, {":A:P"});
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_INVALIDINDEXDESC);
    EXPECT_NE(e.Message().find("bad.dbf"), std::string::npos);
  }
  MakeTable("log.dbf", {"A:Integer", "B:String:10"}, {"ByA:A"});
  EXPECT_THROW(MakeTable("x.txt", {"A:Integer"}, {"ByA:A"}), EDBEngineError);
  // AddIndex and DeleteIndex; an index needs a unique name.
  t->AddIndex("ByBoth", "B;A", {ixUnique});
  EXPECT_THROW(t->AddIndex("ByBoth", "A", {}), EDBEngineError);
  TStringList ix;
  t->GetIndexNames(ix);
  EXPECT_EQ(ix.CommaText(), ",ByB,ByBoth");
  t->DeleteIndex("ByBoth");
  try {
    t->DeleteIndex("NoSuch");
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_NOSUCHINDEX);
    EXPECT_NE(e.Message().find("NoSuch"), std::string::npos);
    EXPECT_NE(e.Message().find("p.db"), std::string::npos);
  }
}

TEST_P(TableTest, MissingTableDatabaseAndIndexNameThemselves) {
  auto* t = NewTable("nosuch");
  try {
    t->Open();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_NOSUCHTABLE);
    EXPECT_NE(e.Message().find("nosuch.db"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(t->Active());
  auto* u = NewTable("x");
  u->SetDatabaseName("NODB");
  try {
    u->Open();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_UNKNOWNDB);
    EXPECT_NE(e.Message().find("NODB"), std::string::npos);
  }
  u->SetDatabaseName(DataDir() + "/missing-dir");
  try {
    u->Open();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_NOSUCHDIRECTORY);
    EXPECT_NE(e.Message().find("missing-dir"), std::string::npos);
  }
  MakeOrders();
  auto* o = NewTable("orders");
  o->SetIndexName("ByNothing");
  try {
    o->Open();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_NOSUCHINDEX);
    EXPECT_NE(e.Message().find("ByNothing"), std::string::npos);
    EXPECT_NE(e.Message().find("orders.db"), std::string::npos);
  }
  o->SetIndexName("");
  o->Open();
  EXPECT_THROW(o->SetIndexName("Wrong"), EDBEngineError);
  EXPECT_EQ(o->IndexName(), "");  // a failed switch keeps the index in use
  EXPECT_THROW(o->FieldByName("Nope"), EDatabaseError);
}

TEST_P(TableTest, OrdersOfTheIndexes) {
  MakeOrders();
  auto* t = NewTable("orders");
  t->Open();
  EXPECT_EQ(Column(t, "OrderNo"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  t->SetIndexName("ByCust");
  EXPECT_EQ(Column(t, "OrderNo"), (std::vector<std::string>{"2", "6", "1", "4", "8", "3", "5", "7"}));
  EXPECT_EQ(t->IndexFieldCount(), 2);
  EXPECT_EQ(t->IndexFields(1)->FieldName(), "Item");
  // Descending and case-insensitive; the NULL item comes last when descending.
  t->SetIndexName("ByItemDesc");
  auto items = Column(t, "Item");
  EXPECT_EQ(items, (std::vector<std::string>{"date", "cherry", "Cherry", "Banana", "banana", "apple", "apple", ""}));
  // Backwards gives the same order reversed.
  std::vector<std::string> back;
  t->Last();
  while (!t->BOF()) {
    back.push_back(t->FieldByName("Item")->AsString());
    t->Prior();
  }
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, items);
  // IndexFieldNames picks the index with those leading fields.
  t->SetIndexFieldNames("CustNo");
  EXPECT_EQ(t->IndexName(), "");
  EXPECT_EQ(Column(t, "OrderNo").front(), "2");
  EXPECT_THROW(t->SetIndexFieldNames("Qty"), EDBEngineError);
  // Switching the index keeps the current record.
  t->First();
  t->Next();
  t->Next();  // OrderNo 1 in ByCust order
  int current = t->FieldByName("OrderNo")->AsInteger();
  t->SetIndexName("");
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), current);
}

TEST_P(TableTest, KeysOnACompoundIndex) {
  MakeOrders();
  auto* t = NewTable("orders");
  t->SetIndexName("ByCust");
  t->Open();
  EXPECT_TRUE(t->FindKey({I(20), S("banana")}));
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 8);
  EXPECT_FALSE(t->FindKey({I(20), S("zzz")}));
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 8);  // a failed search keeps the record
  EXPECT_TRUE(t->FindKey({I(30)}));                      // fewer fields: a partial key
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 5);
  t->FindNearest({I(20), S("b")});
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 8);
  t->FindNearest({I(25)});
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 5);
  t->FindNearest({I(99)});  // beyond the end: the last record
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 7);
  // SetKey / GotoKey with KeyFieldCount and KeyExclusive.
  t->SetKey();
  EXPECT_EQ(t->State(), dsSetKey);
  t->FieldByName("CustNo")->SetAsInteger(10);
  t->SetKeyFieldCount(1);
  EXPECT_EQ(t->KeyFieldCount(), 1);
  EXPECT_THROW(t->FieldByName("Qty")->SetAsInteger(1), EDatabaseError);  // not an index field
  EXPECT_TRUE(t->GotoKey());
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 2);
  t->EditKey();
  t->SetKeyExclusive(true);
  t->GotoNearest();
  EXPECT_EQ(t->FieldByName("CustNo")->AsInteger(), 20);
  // KeyExclusive is a property of the key being edited.
  EXPECT_THROW(t->KeyExclusive(), EDatabaseError);
  // Case-insensitive index: keys match without regard to case.
  t->SetIndexName("ByItemDesc");
  EXPECT_TRUE(t->FindKey({S("CHERRY")}));
  EXPECT_EQ(t->FieldByName("Item")->AsString().size(), 6u);
  // Cancelling a key edit keeps the previous key.
  t->SetKey();
  t->FieldByName("Item")->SetAsString("date");
  t->Post();
  t->EditKey();
  t->FieldByName("Item")->SetAsString("nothing");
  t->Cancel();
  EXPECT_TRUE(t->GotoKey());
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 5);
}

TEST_P(TableTest, RangesOnACompoundIndexIncludingOpenEnds) {
  MakeOrders();
  auto* t = NewTable("orders");
  t->SetIndexName("ByCust");
  t->Open();
  struct Case {
    std::vector<TDbValue> lo, hi;
    std::vector<std::string> expected;
  } cases[] = {
      {{I(10)}, {I(10)}, {"2", "6", "1"}},
      {{I(10), S("Cherry")}, {I(20), S("apple")}, {"6", "1", "4"}},
      {{I(20)}, {}, {"4", "8", "3", "5", "7"}},  // open upper end
      {{}, {I(10), S("a")}, {"2", "6"}},
      {{I(15)}, {I(35)}, {"4", "8", "3", "5"}},
      {{I(50)}, {I(60)}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.expected.size());
    t->SetRangeStart();
    for (size_t i = 0; i < c.lo.size(); ++i) t->IndexFields(static_cast<int>(i))->SetData(c.lo[i]);
    t->SetRangeEnd();
    for (size_t i = 0; i < c.hi.size(); ++i) t->IndexFields(static_cast<int>(i))->SetData(c.hi[i]);
    t->ApplyRange();
    EXPECT_EQ(Column(t, "OrderNo"), c.expected);
    EXPECT_EQ(t->RecordCount(), static_cast<int32_t>(c.expected.size()));
    // Backwards from the end gives the same records.
    std::vector<std::string> back;
    t->Last();
    while (!t->BOF()) {
      back.push_back(t->FieldByName("OrderNo")->AsString());
      t->Prior();
    }
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, c.expected);
  }
  // Exclusive ends.
  t->SetRangeStart();
  t->FieldByName("CustNo")->SetAsInteger(10);
  t->SetKeyExclusive(true);
  t->SetRangeEnd();
  t->FieldByName("CustNo")->SetAsInteger(30);
  t->SetKeyExclusive(true);
  t->ApplyRange();
  EXPECT_EQ(Column(t, "CustNo"), (std::vector<std::string>{"20", "20", "20"}));
  // Keys are searched within the range.
  EXPECT_FALSE(t->FindKey({I(10)}));
  t->CancelRange();
  EXPECT_EQ(t->RecordCount(), 8);
  t->SetRange({I(40)}, {I(40)});
  EXPECT_EQ(Column(t, "OrderNo"), (std::vector<std::string>{"7"}));
  EXPECT_EQ(t->RecNo(), 1);
}

TEST_P(TableTest, DetailFollowsMaster) {
  MakeTable("cust", {"CustNo:Integer", "Name:String:20"}, {":CustNo:P"});
  MakeOrders();
  for (int c : {10, 20, 30, 50}) Exec("INSERT INTO \"cust.db\" VALUES (NULL, " + std::to_string(c) + ", 'c')");
  auto* master = NewTable("cust");
  auto* ms = new TDataSource(fOwner.get());
  ms->SetDataSet(master);
  auto* detail = NewTable("orders");
  detail->SetIndexName("ByCust");
  detail->SetMasterSource(ms);
  detail->SetMasterFields("CustNo");
  master->Open();
  detail->Open();
  EXPECT_EQ(Column(detail, "OrderNo"), (std::vector<std::string>{"2", "6", "1"}));
  master->Next();
  EXPECT_EQ(Column(detail, "OrderNo"), (std::vector<std::string>{"4", "8", "3"}));
  EXPECT_EQ(detail->RecordCount(), 3);
  master->Last();  // 50: no orders
  EXPECT_TRUE(detail->IsEmpty());
  // A new detail record takes the master's key.
  master->First();
  detail->Append();
  EXPECT_EQ(detail->FieldByName("CustNo")->AsInteger(), 10);
  detail->FieldByName("OrderNo")->SetAsInteger(9);
  detail->FieldByName("Item")->SetAsString("egg");
  detail->Post();
  EXPECT_EQ(detail->RecordCount(), 4);
  // Closing the master frees the detail from the range.
  master->Close();
  EXPECT_EQ(detail->RecordCount(), 9);
  // A detail cannot be its own master.
  auto* own = new TDataSource(fOwner.get());
  own->SetDataSet(detail);
  EXPECT_THROW(detail->SetMasterSource(own), EDatabaseError);
}

TEST_P(TableTest, DuplicateKeyOnPostKeepsTheEditAndWritesNothing) {
  MakeOrders();
  auto* t = NewTable("orders");
  t->Open();
  t->Append();
  t->FieldByName("OrderNo")->SetAsInteger(3);  // taken
  t->FieldByName("Item")->SetAsString("dup");
  try {
    t->Post();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_KEYVIOL);
    EXPECT_NE(e.Message().find("orders.db"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("(primary)"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(t->State(), dsInsert);
  EXPECT_EQ(t->FieldByName("Item")->AsString(), "dup");
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 3);
  // The user corrects the key and posts.
  t->FieldByName("OrderNo")->SetAsInteger(33);
  t->Post();
  EXPECT_EQ(t->RecordCount(), 9);
  // A unique secondary index is named too; an edit stays an edit.
  t->AddIndex("ByQty", "Qty", {ixUnique});
  t->First();
  t->Edit();
  t->FieldByName("Qty")->SetAsInteger(2);
  try {
    t->Post();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_NE(e.Message().find("ByQty"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(t->State(), dsEdit);
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Qty")->AsInteger(), 1);
  // OnPostError can turn the failure into a silent abort.
  t->SetOnPostError([](TDataSet*, EDatabaseError&, TDataAction& action) { action = daAbort; });
  t->Edit();
  t->FieldByName("Qty")->SetAsInteger(2);
  EXPECT_THROW(t->Post(), EAbort);
  EXPECT_EQ(t->State(), dsEdit);
  t->Cancel();
}

TEST_P(TableTest, RequiredFieldMustHaveAValue) {
  MakeTable("req", {"Id:Integer", "Name:String:10:R"}, {":Id:P"});
  auto* t = NewTable("req");
  t->Open();
  EXPECT_TRUE(t->FieldByName("Name")->Required());
  t->Append();
  t->FieldByName("Id")->SetAsInteger(1);
  try {
    t->Post();
    FAIL();
  } catch (EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Field 'Name' must have a value");
  }
  EXPECT_EQ(t->State(), dsInsert);
  t->Cancel();
  EXPECT_TRUE(t->IsEmpty());
}

TEST_P(TableTest, ExclusiveOpensAndEmptyTable) {
  MakeOrders();
  auto* a = NewTable("orders");
  a->SetExclusive(true);
  a->Open();
  auto* b = NewTable("orders");
  try {
    b->Open();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_FILEBUSY);
    EXPECT_NE(e.Message().find("orders.db"), std::string::npos);
  }
  a->EmptyTable();
  EXPECT_TRUE(a->IsEmpty());
  a->Close();
  b->Open();
  auto* c = NewTable("orders");
  c->SetExclusive(true);
  EXPECT_THROW(c->Open(), EDBEngineError);  // b has it open
  EXPECT_THROW(b->EmptyTable(), EDBEngineError);  // not exclusive
  b->Close();
  c->EmptyTable();  // closed: takes the table for itself while it works
  c->DeleteTable();
  EXPECT_THROW(c->Open(), EDBEngineError);
}

TEST_P(TableTest, ReadOnlyTables) {
  MakeOrders();
  auto* t = NewTable("orders");
  t->SetReadOnly(true);
  t->Open();
  EXPECT_FALSE(t->CanModify());
  EXPECT_THROW(t->Edit(), EDatabaseError);
  EXPECT_THROW(t->Append(), EDatabaseError);
  EXPECT_THROW(t->SetReadOnly(false), EDatabaseError);  // only while closed
}

TEST_P(TableTest, TwoDatasetsSeeEachOthersChangesAfterRefresh) {
  MakeOrders();
  auto* a = NewTable("orders");
  auto* b = NewTable("orders");
  a->Open();
  b->Open();
  a->Edit();
  a->FieldByName("Item")->SetAsString("changed");
  a->Post();
  EXPECT_EQ(b->FieldByName("Item")->AsString(), "apple");
  b->Refresh();
  EXPECT_EQ(b->FieldByName("Item")->AsString(), "changed");
  // A record deleted through one is gone from the other after Refresh.
  b->Next();  // 2
  a->Next();
  a->Delete();
  b->Refresh();
  EXPECT_EQ(b->FieldByName("OrderNo")->AsInteger(), 3);
  EXPECT_EQ(b->RecordCount(), 7);
  // Editing a record that another dataset changed reads it again first.
  a->First();
  b->First();
  a->Edit();
  a->FieldByName("Qty")->SetAsInteger(100);
  a->Post();
  b->Edit();
  EXPECT_EQ(b->FieldByName("Qty")->AsInteger(), 100);
  b->Cancel();
}

TEST_P(TableTest, LocateAndLookup) {
  MakeOrders();
  auto* t = NewTable("orders");
  t->Open();
  EXPECT_TRUE(t->LocateValues("Item", {S("CHERRY")}, {loCaseInsensitive}));
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 3);
  EXPECT_TRUE(t->LocateValues("CustNo;Item", {I(20), S("ban")}, {loPartialKey}));
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 8);
  EXPECT_FALSE(t->LocateValues("Item", {S("nothing")}, {}));
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 8);
  std::vector<TDbValue> got;
  EXPECT_TRUE(t->LookupValues("OrderNo", {I(5)}, "Item;Qty", got));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Bytes, "date");
  EXPECT_EQ(got[1].Int, 5);
  EXPECT_EQ(t->FieldByName("OrderNo")->AsInteger(), 8);  // Lookup does not move
}

INSTANTIATE_TEST_SUITE_P(Drivers, TableTest, testing::ValuesIn(TestDrivers()));

}  // namespace
