// Editing as several users do it: positions after deletes, key edits and
// inserts, MoveBy and RecNo at the ends, descending ranges, Locate options,
// changes made by another dataset, transactions around an open dataset, and
// the record check that keeps one user's post from silently undoing
// another's.
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/db/BDEDataSet.h"
using namespace plat;
using namespace dbtest;
namespace {
// Each test starts with an empty people table in a fresh store of the driver under test.
class EditingTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    // After DbTest::SetUp skips, no database is open, so the fixture must not call MakeTable.
    if (IsSkipped()) return;
    // The indexes are the primary index on Id (empty name), ByName on Name ignoring case, and
    // ByCityDesc descending on City and then Id.
    MakeTable("people", {"Id:Integer", "Name:String:20", "City:String:20"}, {":Id:P", "ByName:Name:C", "ByCityDesc:City;Id:D"});
  }
  // Row i gets Name "N<i>" and City "C<i%3>"; for example, Fill(5) gives the cities C1, C2, C0,
  // C1, C2.
  void Fill(int n) {
    for (int i = 1; i <= n; ++i)
      Exec("INSERT INTO \"people.db\" (Id, Name, City) VALUES (" + std::to_string(i) + ", 'N" + std::to_string(i) +
           "', 'C" + std::to_string(i % 3) + "')");
  }
  int Id(TDataSet* t) { return t->FieldByName("Id")->AsInteger(); }
};

// With Ids 1, 2, 3: deleting the last record leaves the cursor on the new last one (2) and not at
// Eof. Deleting the first record moves to the record after it (2 again). Deleting the only record
// left sets both BOF and Eof.
TEST_P(EditingTest, DeleteLastAndOnly) {
  Fill(3);
  auto* t = NewTable("people");
  t->Open();
  t->Last();
  t->Delete();
  EXPECT_EQ(Id(t), 2);
  EXPECT_FALSE(t->Eof());
  t->First(); t->Delete(); EXPECT_EQ(Id(t), 2);
  t->Delete();
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_TRUE(t->BOF()); EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->RecordCount(), 0);
}

// MoveBy(1) goes from Id 1 to Id 2. Changing the key to 10 moves that record to the end of the
// primary order, giving 1, 3, 4, 5, 10, and the cursor goes with it, so Prior reaches 5. A Next
// past 10 sets Eof but stays on 10.
TEST_P(EditingTest, EditKeyMovesRecord) {
  Fill(5);
  auto* t = NewTable("people");
  t->Open();
  t->MoveBy(1);
  t->Edit();
  t->FieldByName("Id")->SetAsInteger(10);
  t->Post();
  EXPECT_EQ(Id(t), 10);
  t->Prior();
  EXPECT_EQ(Id(t), 5);
  t->Next(); t->Next();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(Id(t), 10);
}

TEST_P(EditingTest, MoveByAndRecNo) {
  Fill(5);
  auto* t = NewTable("people");
  t->Open();
  // MoveBy returns the number of steps actually taken: from record 1 of 5 only 4 steps are
  // possible, so 10 gives 4, and -10 later gives -4.
  EXPECT_EQ(t->MoveBy(10), 4);
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->RecNo(), 5);
  EXPECT_EQ(t->MoveBy(-10), -4);
  EXPECT_TRUE(t->BOF());
  EXPECT_EQ(t->RecNo(), 1);
  t->SetRecNo(3);
  EXPECT_EQ(Id(t), 3);
  t->Last();
  EXPECT_EQ(t->RecNo(), 5);
  // A Next from the last record sets Eof without leaving the record, so Id still reads 5 and Prior
  // goes to 4.
  t->Next();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(Id(t), 5);
  t->Prior();
  EXPECT_EQ(Id(t), 4);
}

TEST_P(EditingTest, DescendingRanges) {
  Fill(9);
  auto* t = NewTable("people");
  t->SetIndexName("ByCityDesc");
  t->Open();
  std::vector<std::string> all = Column(t, "Id");
  // With Fill(9), C2 holds 8, 5, 2, C1 holds 7, 4, 1, and C0 holds 9, 6, 3; the index is
  // descending on both City and Id.
  EXPECT_EQ(all, (std::vector<std::string>{"8","5","2","7","4","1","9","6","3"}));
  t->SetRange({S("C1")}, {S("C1")});
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"7","4","1"}));
  // descending: start C1, open end -> C1 and C0
  t->SetRange({S("C1")}, {});
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"7","4","1","9","6","3"}));
  // An open start with end C1 covers everything from the top of the descending order down to C1,
  // which is C2 and C1.
  t->SetRange({}, {S("C1")});
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"8","5","2","7","4","1"}));
  t->CancelRange();
  // FindKey lands on the first record of C0 in index order, and Id descends within City, so that
  // record is 9.
  EXPECT_TRUE(t->FindKey({S("C0")}));
  EXPECT_EQ(Id(t), 9);
  // In descending order "C15" falls between C2 and C1, so the nearest record at or after it is the
  // first record of C1, which is Id 7.
  t->FindNearest({S("C15")});
  EXPECT_EQ(Id(t), 7) ;
}

TEST_P(EditingTest, LocateOptions) {
  Fill(5);
  auto* t = NewTable("people");
  t->Open();
  // The Name values are N1 to N5, and loCaseInsensitive lets "n3" match N3.
  EXPECT_TRUE(t->LocateValues("Name", {S("n3")}, TLocateOptions{loCaseInsensitive}));
  EXPECT_EQ(Id(t), 3);
  // When nothing is found, the cursor stays where it was.
  EXPECT_FALSE(t->LocateValues("Name", {S("n4")}, TLocateOptions{}));
  EXPECT_EQ(Id(t), 3);
  // Several fields are named with ";" and take one key each, in that order: Id 4 has City C1 and
  // Name N4.
  EXPECT_TRUE(t->LocateValues("City;Name", {S("C1"), S("N4")}, TLocateOptions{}));
  EXPECT_EQ(Id(t), 4);
  // loPartialKey matches a prefix, so "N" matches every record, and the first match in the primary
  // order, Id 1, is the one returned, even though the cursor was on 4.
  EXPECT_TRUE(t->LocateValues("Name", {S("N")}, TLocateOptions{loPartialKey}));
  EXPECT_EQ(Id(t), 1);
}

TEST_P(EditingTest, LocateOptionsApplyToStringFieldsOnly) {
  // Id 55 comes first in the index order of ByName ("A" < "B"), so a text
  // comparison with the options would find it for the key "5".
  Exec("INSERT INTO \"people.db\" (Id, Name, City) VALUES (55, 'Anna', 'Bonn')");
  Exec("INSERT INTO \"people.db\" (Id, Name, City) VALUES (5, 'Bert', 'bonn')");
  auto* t = NewTable("people");
  t->SetIndexName("ByName");
  t->Open();
  // The options act on string fields only. For Id, the text "5" is converted to an integer and
  // matches 5 exactly, never 55 as a prefix; " 55 " still converts; an integer key on the string
  // Name matches nothing. For City, "BONN" ignoring case finds Anna's "Bonn", which comes first in
  // ByName. LookupValues takes no options, so its exact comparisons find no City row.
  struct Case {
    const char* fields;
    std::vector<TDbValue> keys;
    TLocateOptions options;
    int located;  // Id found by Locate with the options, 0 for none
    int looked;   // Id found by Lookup (exact, no options), 0 for none
  } cases[] = {
      {"Id", {S("5")}, {loPartialKey}, 5, 5},
      {"Id", {S("5")}, {loPartialKey, loCaseInsensitive}, 5, 5},
      {"Id", {S(" 55 ")}, {}, 55, 55},
      {"Id", {S("6")}, {loPartialKey}, 0, 0},
      {"Id", {I(5)}, {loPartialKey}, 5, 5},
      {"City", {S("BONN")}, {loCaseInsensitive}, 55, 0},
      {"City", {S("bo")}, {loPartialKey}, 5, 0},
      {"City;Id", {S("BO"), S("5")}, {loPartialKey, loCaseInsensitive}, 5, 0},
      {"Name", {I(5)}, {loPartialKey}, 0, 0},
  };
  // The index is chosen by the expected Id: 5 gives "Bert" and 55 gives "Anna"; entry 0 is never
  // read.
  const char* names[] = {"", "Bert", "Anna"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " " + std::to_string(c.located));
    t->First();
    EXPECT_EQ(t->LocateValues(c.fields, c.keys, c.options), c.located != 0);
    if (c.located != 0) {
      EXPECT_EQ(Id(t), c.located);
    }
    std::vector<TDbValue> got;
    // This is an ASSERT so the test stops before got.at(0) would read an empty result.
    ASSERT_EQ(t->LookupValues(c.fields, c.keys, "Name", got), c.looked != 0);
    if (c.looked != 0) {
      EXPECT_EQ(got.at(0).Bytes, names[c.looked == 5 ? 1 : 2]);
    }
  }
  // A key that is no value of the field's type is an error, not "not found",
  // also on an empty view.
  EXPECT_THROW(t->LocateValues("Id", {S("five")}, {loPartialKey}), EConvertError);
  std::vector<TDbValue> got;
  EXPECT_THROW(t->LookupValues("Id", {S("5x")}, "Name", got), EConvertError);
  // After every row is deleted and the dataset refreshed, the view is empty, yet a key that cannot
  // be converted still throws instead of reporting "not found".
  Exec("DELETE FROM \"people.db\"");
  t->Refresh();
  EXPECT_THROW(t->LocateValues("Id", {S("five")}, {}), EConvertError);
}

// Both datasets stand on Id 3 after MoveBy(2). b deletes it, and a's Refresh may land on either
// neighbour, 4 or 2. b's own cursor moves on to Id 4, which b then renames to X.
TEST_P(EditingTest, OtherDeletesCurrentThenRefresh) {
  Fill(5);
  auto* a = NewTable("people");
  auto* b = NewTable("people");
  a->Open(); b->Open();
  a->MoveBy(2);
  b->MoveBy(2);
  b->Delete();
  a->Refresh();
  EXPECT_TRUE(Id(a) == 4 || Id(a) == 2) << Id(a);
  EXPECT_EQ(a->RecordCount(), 4);
  b->Edit();
  b->FieldByName("Name")->SetAsString("X");
  b->Post();
  a->Refresh();
  EXPECT_EQ(Column(a, "Name"), (std::vector<std::string>{"N1","N2","X","N5"}));
}

// The edit of Id 1 and the append of Id 7 both happen inside the transaction. Appending Id 2
// breaks the primary key, and Cancel drops that insert. Rollback undoes the rest, and the open
// dataset shows the undo only after Refresh.
TEST_P(EditingTest, TransactionRollbackWithOpenDataset) {
  Fill(3);
  auto* t = NewTable("people");
  t->Open();
  fDatabase->StartTransaction();
  t->Edit();
  t->FieldByName("Name")->SetAsString("changed");
  t->Post();
  t->Append();
  t->FieldByName("Id")->SetAsInteger(2);
  EXPECT_THROW(t->Post(), EDatabaseError);
  t->Cancel();
  t->Append();
  t->FieldByName("Id")->SetAsInteger(7);
  t->Post();
  EXPECT_TRUE(fDatabase->InTransaction());
  fDatabase->Rollback();
  t->Refresh();
  EXPECT_EQ(Column(t, "Name"), (std::vector<std::string>{"N1","N2","N3"}));
  fDatabase->StartTransaction();
  t->First();
  t->Edit();
  t->FieldByName("Name")->SetAsString("kept");
  t->Post();
  // Commit keeps the change made inside the second transaction, which the refreshed column shows.
  fDatabase->Commit();
  t->Refresh();
  EXPECT_EQ(Column(t, "Name"), (std::vector<std::string>{"kept","N2","N3"}));
}

TEST_P(EditingTest, RangeRecNoAndAppendOutside) {
  Fill(9);
  auto* t = NewTable("people");
  t->Open();
  // The range 3 to 6 on the primary index holds 4 records, and RecNo counts from the range start,
  // so Last is RecNo 4.
  t->SetRange({I(3)}, {I(6)});
  t->Last();
  EXPECT_EQ(t->RecNo(), 4);
  EXPECT_EQ(t->RecordCount(), 4);
  // Deleting Id 6, the last record in the range, leaves the cursor on 5 and the count at 3.
  t->Delete();
  EXPECT_EQ(Id(t), 5);
  EXPECT_EQ(t->RecordCount(), 3);
  t->First();
  EXPECT_EQ(Id(t), 3);
  // Prior from the first record of the range sets BOF and does not go outside the range to Id 2.
  t->Prior();
  EXPECT_TRUE(t->BOF());
  EXPECT_EQ(Id(t), 3);
}

TEST_P(EditingTest, InsertPostThenPriorNext) {
  Fill(3);
  auto* t = NewTable("people");
  t->SetIndexName("ByName");
  t->Open();
  t->Last();
  // ByName puts "A0" before N1 to N3, so the record inserted at the end moves to the front when
  // posted, and Prior from it only sets BOF.
  t->Insert();
  t->FieldByName("Id")->SetAsInteger(20);
  t->FieldByName("Name")->SetAsString("A0");
  t->Post();
  EXPECT_EQ(Id(t), 20);
  t->Prior();
  EXPECT_TRUE(t->BOF());
  EXPECT_EQ(Id(t), 20);
  t->Next();
  EXPECT_EQ(Id(t), 1);
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"20","1","2","3"}));
}

TEST_P(EditingTest, ModifiedAndCancelRevert) {
  Fill(2);
  auto* t = NewTable("people");
  t->Open();
  t->Edit();
  // Edit alone does not set Modified; only a field write does, and Cancel clears it again while
  // restoring the stored value.
  EXPECT_FALSE(t->Modified());
  t->FieldByName("Name")->SetAsString("zz");
  EXPECT_TRUE(t->Modified());
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "N1");
  EXPECT_FALSE(t->Modified());
  TDbValue v;
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "N1");
}
TEST_P(EditingTest, AnotherUsersChangeIsNeverSilentlyOverwritten) {
  Fill(3);
  auto* a = NewTable("people");
  auto* b = NewTable("people");
  a->Open();
  b->Open();
  // Both edit record 1; b posts first. a's post is refused, a keeps its
  // values in edit state, and b's change stays.
  a->Edit();
  a->FieldByName("City")->SetAsString("A-city");
  b->Edit();
  b->FieldByName("Name")->SetAsString("B-name");
  b->Post();
  try {
    // Under the default check, the post is refused even though b changed a different field.
    a->Post();
    FAIL() << "a post over another user's change";
  } catch (EDBEngineError& e) {
    // The error carries DBIERR_RECCHANGED, and its message names the table file.
    EXPECT_EQ(e.ErrorCode(), DBIERR_RECCHANGED);
    EXPECT_NE(e.Message().find("people.db"), std::string::npos) << e.Message();
  }
  // The refused post leaves a in edit state with its own values, so the user can still decide what
  // to do.
  EXPECT_EQ(a->State(), dsEdit);
  EXPECT_EQ(a->FieldByName("City")->AsString(), "A-city");
  a->Cancel();
  // Editing again reads the record afresh and then posts.
  a->Edit();
  EXPECT_EQ(a->FieldByName("Name")->AsString(), "B-name");
  a->FieldByName("City")->SetAsString("A-city");
  a->Post();
  b->Refresh();
  EXPECT_EQ(b->FieldByName("Name")->AsString(), "B-name");
  EXPECT_EQ(b->FieldByName("City")->AsString(), "A-city");
  // upWhereChanged: only the fields a changed must be as a read them.
  a->SetUpdateMode(upWhereChanged);
  // Both datasets move on to Id 2 for the upWhereChanged checks.
  a->Next();
  b->Next();
  a->Edit();
  a->FieldByName("City")->SetAsString("A2");
  b->Edit();
  b->FieldByName("Name")->SetAsString("B2");
  b->Post();
  a->Post();  // different fields: both changes kept
  b->Refresh();
  EXPECT_EQ(b->FieldByName("Name")->AsString(), "B2");
  EXPECT_EQ(b->FieldByName("City")->AsString(), "A2");
  a->Edit();
  a->FieldByName("Name")->SetAsString("A3");
  b->Edit();
  b->FieldByName("Name")->SetAsString("B3");
  b->Post();
  EXPECT_THROW(a->Post(), EDBEngineError);  // the same field
  a->Cancel();
  // upWhereKeyOnly: the last writer wins, by choice.
  a->SetUpdateMode(upWhereKeyOnly);
  a->Edit();
  a->FieldByName("Name")->SetAsString("A4");
  b->Edit();
  b->FieldByName("Name")->SetAsString("B4");
  b->Post();
  // Under upWhereKeyOnly, a's post succeeds over b's change, and b's refresh shows A4.
  a->Post();
  b->Refresh();
  EXPECT_EQ(b->FieldByName("Name")->AsString(), "A4");
  // A record deleted meanwhile is named as deleted.
  a->SetUpdateMode(upWhereAll);
  a->Edit();
  a->FieldByName("Name")->SetAsString("gone");
  // b deletes Id 2, the record that a is editing.
  b->Delete();
  try {
    a->Post();
    FAIL();
  } catch (EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), DBIERR_RECDELETED);
  }
  a->Cancel();
}

// A live query that b's table changes underneath gets the same record check: its post is refused
// while the query stays in edit state.
TEST_P(EditingTest, ALiveQueryChecksTheRecordToo) {
  Fill(2);
  auto* q = NewQuery("SELECT * FROM \"people.db\"");
  q->SetRequestLive(true);
  q->Open();
  ASSERT_TRUE(q->CanModify());
  auto* t = NewTable("people");
  t->Open();
  q->Edit();
  q->FieldByName("City")->SetAsString("Q");
  t->Edit();
  t->FieldByName("Name")->SetAsString("T");
  t->Post();
  EXPECT_THROW(q->Post(), EDBEngineError);
  EXPECT_EQ(q->State(), dsEdit);
  q->Cancel();
  q->Edit();
  q->FieldByName("City")->SetAsString("Q");
  // After Cancel and a fresh Edit, the query reads T and posts over it, so both changes are kept.
  q->Post();
  t->Refresh();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "T");
  EXPECT_EQ(t->FieldByName("City")->AsString(), "Q");
}

TEST_P(EditingTest, EditAndDeleteErrorsReachTheirEvents) {
  Fill(3);
  auto* a = NewTable("people");
  auto* b = NewTable("people");
  a->Open();
  b->Open();
  // b's first record is also the one a stands on, so a's next Edit and Delete meet a record that
  // is gone.
  b->Delete();  // record 1, on which a stands
  std::vector<std::string> seen;
  a->SetOnEditError([&](TDataSet*, EDatabaseError& e, TDataAction& action) {
    seen.push_back("edit: " + e.Message());
    // daAbort turns the error into EAbort and leaves the dataset browsing.
    action = daAbort;
  });
  EXPECT_THROW(a->Edit(), EAbort);
  EXPECT_EQ(a->State(), dsBrowse);
  a->SetOnDeleteError([&](TDataSet*, EDatabaseError& e, TDataAction& action) {
    seen.push_back("delete: " + e.Message());
    // daFail lets the original engine error propagate to the caller.
    action = daFail;
  });
  EXPECT_THROW(a->Delete(), EDBEngineError);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("deleted by another user"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("people.db"), std::string::npos) << seen[1];
  // The handler may mend the cause and retry.
  a->Refresh();
  int tries = 0;
  a->SetOnDeleteError([&](TDataSet* ds, EDatabaseError&, TDataAction& action) {
    ++tries;
    ds->Refresh();
    action = daRetry;
  });
  b->Refresh();
  b->Delete();  // a's record 2 again goes elsewhere
  a->Delete();
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(a->RecordCount(), 0);
}

TEST_P(EditingTest, EditRangeEndsKeepTheOtherEnd) {
  Fill(9);
  auto* t = NewTable("people");
  t->Open();
  t->SetRange({I(3)}, {I(6)});
  // Only the end key is edited, so ApplyRange keeps start 3 and gives 3 to 4; the start edit that
  // follows keeps end 4 and gives 2 to 4.
  t->EditRangeEnd();
  t->FieldByName("Id")->SetAsInteger(4);
  t->ApplyRange();
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"3", "4"}));
  t->EditRangeStart();
  t->FieldByName("Id")->SetAsInteger(2);
  t->ApplyRange();
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"2", "3", "4"}));
  // SetRangeStart starts afresh: no lower end.
  t->SetRangeStart();
  t->ApplyRange();
  EXPECT_EQ(Column(t, "Id"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_P(EditingTest, KeepConnectionDecidesWhetherTheLastCloseDisconnects) {
  Fill(1);
  // With KeepConnection off, closing the last open dataset closes TESTDB's connection; with it on,
  // the connection stays open.
  fDatabase->SetKeepConnection(false);
  auto* t = NewTable("people");
  t->Open();
  EXPECT_TRUE(fDatabase->Connected());
  t->Close();
  EXPECT_FALSE(fDatabase->Connected());
  fDatabase->SetKeepConnection(true);
  t->Open();
  t->Close();
  EXPECT_TRUE(fDatabase->Connected());
}

// The record check compares the values read at Edit with the stored ones:
// every field type must read back as it is stored, or a record could never
// be edited again.
TEST_P(EditingTest, EveryFieldTypeCanBeEditedAgainUnderTheRecordCheck) {
  // The table has one field of each type, plus Touch, the only field the loop below writes.
  MakeTable("kinds", {"Id:Integer", "S:String:10", "SI:Smallint", "W:Word", "B:Boolean", "F:Float", "C:Currency",
                      "BCD:BCD:4", "D:Date", "T:Time", "DT:DateTime", "BY:Bytes:4", "VB:VarBytes:8",
                      "A:AutoInc", "M:Memo", "Touch:Integer"},
            {":Id:P"});
  // Values stored by other programs, as they are in the file. A server's
  // typed columns refuse values that do not fit the type.
  Exec("INSERT INTO \"kinds.db\" (Id, S, F) VALUES (1, 'pad  ', 0.1)");
  Exec("INSERT INTO \"kinds.db\" (Id, S, F) VALUES (2, '  ', 1e-300)");
  // A server refuses the malformed values for Id 4, while STANDARD stores them as given, so only
  // STANDARD takes Id 4 into the loop.
  if (IsServer())
    EXPECT_THROW(Exec("INSERT INTO \"kinds.db\" (Id, SI, D, B) VALUES (4, '12x', 'not a date', 7)"), EDBEngineError);
  else
    Exec("INSERT INTO \"kinds.db\" (Id, SI, D, B) VALUES (4, '12x', 'not a date', 7)");
  auto* t = NewTable("kinds");
  t->Open();
  t->Append();
  t->FieldByName("Id")->SetAsInteger(3);
  t->FieldByName("S")->SetAsString("x y ");
  t->FieldByName("SI")->SetAsInteger(-7);
  t->FieldByName("W")->SetAsInteger(65535);
  t->FieldByName("B")->SetAsBoolean(true);
  t->FieldByName("F")->SetAsFloat(1.0 / 3.0);
  t->FieldByName("C")->SetAsFloat(12.3456);
  t->FieldByName("BCD")->SetAsString("9.8765");
  t->FieldByName("D")->SetAsString("02/29/2000");
  t->FieldByName("T")->SetAsString("13:14:15");
  t->FieldByName("DT")->SetAsString("12/31/1999 23:59:59");
  t->FieldByName("BY")->SetAsString("ab");
  t->FieldByName("VB")->SetAsString("abc");
  t->FieldByName("M")->SetAsString(std::string(5000, 'm'));
  t->Post();
  // The second pass edits records that the first pass has already posted, so it checks that posted
  // values also read back as stored.
  for (int pass = 0; pass < 2; ++pass) {
    t->First();
    while (!t->Eof()) {
      SCOPED_TRACE(t->FieldByName("Id")->AsInteger());
      t->Edit();
      t->FieldByName("Touch")->SetAsInteger(pass);
      EXPECT_NO_THROW(t->Post());
      // If a post fails, Cancel keeps the dataset from staying in edit state before Next.
      if (t->State() != dsBrowse) t->Cancel();
      t->Next();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, EditingTest, testing::ValuesIn(TestDrivers()));

}  // namespace
