// The dataset rules as data-aware controls see them: state changes and the
// order of notifications, BOF/EOF, the buffer window, insert and append
// positions, bookmarks, DisableControls, field data links.
#include <gtest/gtest.h>

#include <sstream>

#include "DbTestSupport.h"
#include "platform/core/TextForm.h"

using namespace plat;
using namespace dbtest;

namespace {

// Records every notification of a data link, and (through Hook) the
// dataset's events, into one log.
class TRecordingLink : public TDataLink {
public:
  // Holds notifications in arrival order; Text joins them with single spaces so a whole sequence
  // can be compared against one expected string.
  std::vector<std::string> Log;
  void Clear() { Log.clear(); }
  std::string Text() const {
    std::string s;
    for (auto& l : Log) s += (s.empty() ? "" : " ") + l;
    return s;
  }
  // Replaces each listed dataset event handler with one that appends the event's name to this same
  // log. Link notifications and dataset events therefore interleave in their true order.
  void Hook(TDataSet* ds) {
    auto ev = [this](const char* name) { return TDataSetNotifyEvent([this, name](TDataSet*) { Log.push_back(name); }); };
    ds->SetBeforeOpen(ev("BeforeOpen"));
    ds->SetAfterOpen(ev("AfterOpen"));
    ds->SetBeforeClose(ev("BeforeClose"));
    ds->SetAfterClose(ev("AfterClose"));
    ds->SetBeforeInsert(ev("BeforeInsert"));
    ds->SetAfterInsert(ev("AfterInsert"));
    ds->SetBeforeEdit(ev("BeforeEdit"));
    ds->SetAfterEdit(ev("AfterEdit"));
    ds->SetBeforePost(ev("BeforePost"));
    ds->SetAfterPost(ev("AfterPost"));
    ds->SetBeforeCancel(ev("BeforeCancel"));
    ds->SetAfterCancel(ev("AfterCancel"));
    ds->SetBeforeDelete(ev("BeforeDelete"));
    ds->SetAfterDelete(ev("AfterDelete"));
    ds->SetBeforeScroll(ev("BeforeScroll"));
    ds->SetAfterScroll(ev("AfterScroll"));
    ds->SetOnNewRecord(ev("OnNewRecord"));
  }

protected:
  // The overrides only log. ActiveChanged and EditingChanged record the link's state at the moment
  // of the call, and RecordChanged and FocusControl log the field's name or "nil".
  void ActiveChanged() override { Log.push_back(std::string("ActiveChanged(") + (Active() ? "1" : "0") + ")"); }
  void CheckBrowseMode() override { Log.push_back("CheckBrowseMode"); }
  void DataSetChanged() override { Log.push_back("DataSetChanged"); }
  void DataSetScrolled(int32_t d) override { Log.push_back("DataSetScrolled(" + std::to_string(d) + ")"); }
  // FocusControl receives a pointer to a field pointer; the field it points at is the one logged.
  void FocusControl(TField** f) override { Log.push_back("FocusControl(" + (*f ? (*f)->FieldName() : "nil") + ")"); }
  void EditingChanged() override { Log.push_back(std::string("EditingChanged(") + (Editing() ? "1" : "0") + ")"); }
  void LayoutChanged() override { Log.push_back("LayoutChanged"); }
  void RecordChanged(TField* f) override { Log.push_back("RecordChanged(" + (f ? f->FieldName() : "nil") + ")"); }
  void UpdateData() override { Log.push_back("UpdateData"); }
};

// Runs once per driver. Each test starts from a fresh people table with Id, Name and City and the
// given index definitions.
class DataSetTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    // If the driver is unavailable the test is skipped, and no table is made.
    if (IsSkipped()) return;
    MakeTable("people", {"Id:Integer", "Name:String:20", "City:String:20"}, {":Id:P", "ByName:Name:C"});
  }
  // Fills people with ids 1..n named N1..Nn.
  void Fill(int n) {
    // City cycles by i % 3: i = 3 gives C0, i = 4 gives C1.
    for (int i = 1; i <= n; ++i)
      Exec("INSERT INTO \"people.db\" (Id, Name, City) VALUES (" + std::to_string(i) + ", 'N" + std::to_string(i) +
           "', 'C" + std::to_string(i % 3) + "')");
  }
  // Builds the chain table, then source, then links, giving each link the given buffer count. Only
  // the first link is hooked to the table's events, and this happens before Open so the opening
  // itself is logged. The table and source belong to fOwner; the links belong to fLinks.
  TTable* Open(int links = 1, int bufferCount = 1) {
    fTable = NewTable("people");
    fSource = new TDataSource(fOwner.get());
    fSource->SetDataSet(fTable);
    for (int i = 0; i < links; ++i) {
      fLinks.push_back(std::make_unique<TRecordingLink>());
      fLinks.back()->SetBufferCount(bufferCount);
      fLinks.back()->SetDataSource(fSource);
    }
    link().Hook(fTable);
    fTable->Open();
    return fTable;
  }
  // The first link, the one carrying the hooked events. At least one link must already exist.
  TRecordingLink& link() { return *fLinks.front(); }
  // Links are destroyed before the base tear-down, so they leave their source while it still
  // exists.
  void TearDown() override {
    fLinks.clear();
    DbTest::TearDown();
  }

  TTable* fTable = nullptr;
  TDataSource* fSource = nullptr;
  std::vector<std::unique_ptr<TRecordingLink>> fLinks;
};

// The chain is built by hand rather than with Open so the source's own state and data-change
// events can be hooked before the table opens.
TEST_P(DataSetTest, NotificationOrderThroughALifeCycle) {
  Fill(3);
  fTable = NewTable("people");
  fSource = new TDataSource(fOwner.get());
  fSource->SetDataSet(fTable);
  fLinks.push_back(std::make_unique<TRecordingLink>());
  link().SetDataSource(fSource);
  link().Hook(fTable);
  std::vector<std::string> sourceLog;
  fSource->SetOnStateChange([&](TObject*) { sourceLog.push_back("StateChange"); });
  fSource->SetOnDataChange([&](TObject*, TField* f) { sourceLog.push_back("DataChange(" + (f ? f->FieldName() : "nil") + ")"); });

  fTable->Open();
  // Opening notifies the link once with ActiveChanged, then fires AfterScroll for landing on the
  // first record. The source reports one state change and one data change with no field.
  EXPECT_EQ(link().Text(), "BeforeOpen ActiveChanged(1) AfterOpen AfterScroll");
  EXPECT_EQ(sourceLog, (std::vector<std::string>{"StateChange", "DataChange(nil)"}));

  link().Clear();
  fTable->Next();
  // Next starts with CheckBrowseMode so links can settle pending input; Edit, Cancel, Insert and
  // Delete below start the same way.
  EXPECT_EQ(link().Text(), "CheckBrowseMode BeforeScroll DataSetScrolled(1) AfterScroll");

  link().Clear();
  fTable->Edit();
  // Entering edit tells links the whole record changed (nil field) before AfterEdit.
  EXPECT_EQ(link().Text(), "CheckBrowseMode BeforeEdit EditingChanged(1) RecordChanged(nil) AfterEdit");

  link().Clear();
  fTable->FieldByName("Name")->SetAsString("Changed");
  // Setting a single field notifies only with that field.
  EXPECT_EQ(link().Text(), "RecordChanged(Name)");

  link().Clear();
  fTable->Post();
  // Post first asks links for their data with UpdateData, so control contents are written before
  // BeforePost.
  EXPECT_EQ(link().Text(), "UpdateData CheckBrowseMode BeforePost EditingChanged(0) DataSetChanged AfterPost");

  link().Clear();
  // The log is cleared after Edit so that only Cancel's sequence is compared.
  fTable->Edit();
  link().Clear();
  fTable->Cancel();
  EXPECT_EQ(link().Text(), "CheckBrowseMode BeforeCancel EditingChanged(0) DataSetChanged AfterCancel");

  link().Clear();
  fTable->Insert();
  // Insert moves the record position, so its sequence sits inside BeforeScroll and AfterScroll.
  // OnNewRecord comes after editing begins and before links see DataSetChanged.
  EXPECT_EQ(link().Text(),
            "CheckBrowseMode BeforeInsert BeforeScroll EditingChanged(1) OnNewRecord DataSetChanged AfterInsert "
            "AfterScroll");
  link().Clear();
  fTable->Cancel();
  EXPECT_EQ(link().Text(), "CheckBrowseMode BeforeCancel BeforeScroll EditingChanged(0) DataSetChanged AfterCancel AfterScroll");

  link().Clear();
  fTable->Delete();
  // Delete also scrolls, onto a neighbouring record.
  EXPECT_EQ(link().Text(), "CheckBrowseMode BeforeDelete BeforeScroll DataSetChanged AfterDelete AfterScroll");

  link().Clear();
  fTable->Close();
  EXPECT_EQ(link().Text(), "BeforeClose ActiveChanged(0) AfterClose");
}

// With three buffers the link's window shows three records. The third log entry, after
// CheckBrowseMode and BeforeScroll, is DataSetScrolled, and its argument is how far the window
// moved, not the cursor.
TEST_P(DataSetTest, ScrollingMovesTheLinkWindowByWhatItScrolled) {
  Fill(6);
  Open(1, 3);
  EXPECT_EQ(link().BufferCount(), 3);
  EXPECT_EQ(link().RecordCount(), 3);
  EXPECT_EQ(link().ActiveRecord(), 0);
  std::vector<std::string> moves;
  for (int i = 0; i < 4; ++i) {
    link().Clear();
    fTable->Next();
    // Trace: from Id 1 at row 0, Next moves to row 1 and row 2 with no scroll. Reaching Id 4 and
    // then Id 5 scrolls the window by 1 each time while the row stays 2, leaving the window at Id
    // 3..5.
    moves.push_back(link().Log.at(2) + "@" + std::to_string(link().ActiveRecord()));
  }
  // Within the window the active row moves; at its end the window scrolls.
  EXPECT_EQ(moves, (std::vector<std::string>{"DataSetScrolled(0)@1", "DataSetScrolled(0)@2", "DataSetScrolled(1)@2",
                                             "DataSetScrolled(1)@2"}));
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 5);
  link().Clear();
  // Going back three from Id 5 reaches Id 2, which is above the window Id 3..5, so the window
  // moves up by one and Id 2 sits at row 0.
  fTable->MoveBy(-3);
  EXPECT_EQ(link().Log.at(2), "DataSetScrolled(-1)");
  EXPECT_EQ(link().ActiveRecord(), 0);
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 2);
  // Selecting a row of the window (as a grid does to paint it) reads that record.
  link().SetActiveRecord(2);
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 4);
  link().SetActiveRecord(0);
  // Last fills the window with Id 4..6 and puts the active row at the bottom.
  fTable->Last();
  EXPECT_EQ(link().ActiveRecord(), 2);
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 6);
}

// Checks the BOF and Eof flags after every move for 0, 1 and 5 rows. BOF is true right after Open
// even when rows exist, and Next sets Eof only when there is no next record. MoveBy returns the
// distance actually moved, clipped at the ends: with 5 rows it moves 4 forward from the first
// record, then -4 back.
TEST_P(DataSetTest, BofAndEofOnEmptyOneAndManyRows) {
  struct Case {
    int rows;
  };
  for (int rows : {0, 1, 5}) {
    SCOPED_TRACE(rows);
    // The table is emptied on each pass so it holds exactly rows records.
    Exec("DELETE FROM \"people.db\"");
    Fill(rows);
    auto* t = NewTable("people");
    t->Open();
    EXPECT_TRUE(t->BOF());
    EXPECT_EQ(t->Eof(), rows == 0);
    EXPECT_EQ(t->IsEmpty(), rows == 0);
    EXPECT_EQ(t->RecordCount(), rows);
    t->Next();
    EXPECT_EQ(t->Eof(), rows <= 1);
    EXPECT_EQ(t->BOF(), rows == 0);
    t->Last();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->BOF(), rows == 0);
    t->Prior();
    EXPECT_EQ(t->BOF(), rows <= 1);
    t->First();
    EXPECT_TRUE(t->BOF());
    EXPECT_EQ(t->MoveBy(10), rows == 0 ? 0 : rows - 1);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->MoveBy(-10), rows == 0 ? 0 : -(rows - 1));
    if (rows > 0) {
      EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
    }
    delete t;
  }
}

// Five buffers hold all the rows, so ActiveRecord equals the record's position.
TEST_P(DataSetTest, InsertAppendAndCancelPositions) {
  Fill(3);
  Open(1, 5);
  fTable->Next();  // on Id 2
  fTable->Insert();
  EXPECT_EQ(fTable->State(), dsInsert);
  EXPECT_EQ(link().ActiveRecord(), 1);  // the new record takes the current row
  EXPECT_TRUE(fTable->FieldByName("Id")->IsNull());
  fTable->Cancel();
  // Cancelling an insert returns to the record that was current.
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 2);
  fTable->Append();
  EXPECT_EQ(link().ActiveRecord(), 3);  // after the last record
  // The appended record stands at the end until it is posted.
  EXPECT_FALSE(fTable->BOF());
  EXPECT_TRUE(fTable->Eof());
  fTable->FieldByName("Id")->SetAsInteger(10);
  fTable->FieldByName("Name")->SetAsString("Appended");
  fTable->Post();
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 10);
  // Once posted, the appended row is an ordinary last record, so Eof clears.
  EXPECT_FALSE(fTable->Eof());
  fTable->Append();
  EXPECT_TRUE(fTable->Eof());
  fTable->Cancel();
  // Cancelling an append returns to the last record.
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 10);
  EXPECT_FALSE(fTable->Eof());
  EXPECT_FALSE(fTable->BOF());
  // An insert posted out of key order lands in key order.
  fTable->First();
  fTable->Insert();
  fTable->FieldByName("Id")->SetAsInteger(5);
  fTable->Post();
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 5);
  // Prior from Id 5 reaches Id 3, so the record was placed by Id even though Insert was called at
  // Id 1.
  fTable->Prior();
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 3);
  EXPECT_EQ(Column(fTable, "Id"), (std::vector<std::string>{"1", "2", "3", "5", "10"}));
  // Edit on an empty dataset inserts.
  Exec("DELETE FROM \"people.db\"");
  // Refresh re-reads the table so the outside delete is seen.
  fTable->Refresh();
  EXPECT_TRUE(fTable->IsEmpty());
  fTable->Edit();
  EXPECT_EQ(fTable->State(), dsInsert);
}

// A bookmark and its text form identify a record, not a position. A posted Id 0 and an outside Id
// -1 push Id 3 from position 2 to position 4, yet both still lead back to it.
TEST_P(DataSetTest, BookmarksSurviveInsertsElsewhere) {
  Fill(5);
  Open();
  fTable->MoveBy(2);  // Id 3
  TBookmark mark = fTable->GetBookmark();
  ASSERT_NE(mark, nullptr);
  TBookmarkStr text = fTable->Bookmark();
  fTable->First();
  fTable->Insert();
  fTable->FieldByName("Id")->SetAsInteger(0);
  fTable->Post();
  Exec("INSERT INTO \"people.db\" (Id, Name) VALUES (-1, 'other')");
  fTable->Refresh();
  EXPECT_TRUE(fTable->BookmarkValid(mark));
  fTable->GotoBookmark(mark);
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 3);
  fTable->First();
  fTable->SetBookmark(text);
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 3);
  TBookmark first = nullptr;
  fTable->First();
  first = fTable->GetBookmark();
  // Bookmarks compare by record order: the first record sorts before Id 3.
  EXPECT_LT(fTable->CompareBookmarks(first, mark), 0);
  EXPECT_GT(fTable->CompareBookmarks(mark, first), 0);
  EXPECT_EQ(fTable->CompareBookmarks(mark, mark), 0);
  // No bookmark sorts after every bookmark.
  EXPECT_EQ(fTable->CompareBookmarks(mark, nullptr), -1);
  EXPECT_EQ(fTable->CompareBookmarks(nullptr, first), 1);
  EXPECT_EQ(fTable->CompareBookmarks(nullptr, nullptr), 0);
  // A bookmark of a deleted record is no longer valid.
  fTable->GotoBookmark(mark);
  // Deletes Id 3, the record mark points to.
  fTable->Delete();
  EXPECT_FALSE(fTable->BookmarkValid(mark));
  EXPECT_THROW(fTable->GotoBookmark(mark), EDatabaseError);
  // Bookmarks from GetBookmark must be released with FreeBookmark, including the one that is no
  // longer valid.
  fTable->FreeBookmark(mark);
  fTable->FreeBookmark(first);
}

// Checks that a dataset or source leaves its database and partners however it is destroyed: at the
// end of a scope, through its owner, or after its source.
TEST_P(DataSetTest, DatasetsAndSourcesLeaveTheirPartnersHoweverTheyGo) {
  Fill(3);
  // Declared as local variables: open, linked, then out of scope.
  struct TMembers {
    TTable Table{nullptr};
    TDataSource Source{nullptr};
  };
  {
    // At the end of the block, locals are destroyed in reverse order, and members destroys its
    // Source before its Table because Source is declared later.
    TTable table(nullptr);
    table.SetDatabaseName("TESTDB");
    table.SetTableName("people");
    table.Open();
    TDataSource source(nullptr);
    source.SetDataSet(&table);
    TQuery query(nullptr);
    query.SetDatabaseName("TESTDB");
    query.SQL()->SetText("SELECT * FROM \"people.db\"");
    query.Open();
    TMembers members;
    members.Table.SetDatabaseName("TESTDB");
    members.Table.SetTableName("people");
    members.Source.SetDataSet(&members.Table);
    members.Table.Open();
    // The three open datasets: table, query and members.Table.
    EXPECT_EQ(fDatabase->DataSetCount(), 3);
  }
  EXPECT_EQ(fDatabase->DataSetCount(), 0);
  fDatabase->Close();  // would reach the freed datasets
  fDatabase->Open();

  // Freed by their owner, with a data source that outlives them.
  auto owner = std::make_unique<TComponent>(nullptr);
  // The table is owned by owner but the source is not, so the source outlives the table.
  auto* owned = new TTable(owner.get());
  owned->SetDatabaseName("TESTDB");
  owned->SetTableName("people");
  owned->Open();
  auto source = std::make_unique<TDataSource>(nullptr);
  source->SetDataSet(owned);
  EXPECT_EQ(fDatabase->DataSetCount(), 1);
  // Destroying owner frees the table, which clears the source's DataSet.
  owner.reset();
  EXPECT_EQ(fDatabase->DataSetCount(), 0);
  EXPECT_EQ(source->DataSet(), nullptr);

  // A data source on the stack leaves the dataset and the links it had.
  Open();
  {
    // The source exists only inside this block. The first link is moved onto it, so when the block
    // ends the link's source becomes null and fTable must drop the source from its list.
    TDataSource local(nullptr);
    local.SetDataSet(fTable);
    link().SetDataSource(&local);
  }
  EXPECT_EQ(link().DataSource(), nullptr);
  fTable->Close();  // tells its data sources: the gone one is not among them
  fTable->Open();
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 1);
}

// Each class is created from a text form with no registration call in the test; the list covers
// session, database, dataset, source and field classes. A last form checks that a TTable's
// properties are read.
TEST(DbStreaming, TextFormsNameTheLayersClassesWithoutRegistering) {
  // Registered when the library loaded, as a program that only reads its
  // forms needs them.
  const char* const classes[] = {"TSession",     "TDatabase",      "TTable",         "TQuery",
                                 "TStoredProc",  "TDataSource",    "TStringField",   "TSmallintField",
                                 "TIntegerField", "TWordField",    "TAutoIncField",  "TFloatField",
                                 "TCurrencyField", "TBCDField",    "TBooleanField",  "TDateField",
                                 "TTimeField",   "TDateTimeField", "TBytesField",    "TVarBytesField",
                                 "TBlobField",   "TMemoField",     "TGraphicField"};
  TComponent owner(nullptr);
  for (const char* name : classes) {
    SCOPED_TRACE(name);
    TComponent* c = TextToComponent(std::string("object X: ") + name + "\nend\n", nullptr, &owner);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->ClassName(), name);
    delete c;
  }
  TComponent* t = TextToComponent("object Orders: TTable\n  TableName = 'orders.db'\n  ReadOnly = True\nend\n", nullptr, &owner);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(static_cast<TTable*>(t)->TableName(), "orders.db");
}

// DisableControls is counted, so two calls need two EnableControls. While controls are disabled
// the dataset events still fire, but links hear nothing: no DataSetScrolled.
TEST_P(DataSetTest, DisableControlsNestsAndSendsOneChange) {
  Fill(5);
  Open();
  link().Clear();
  fTable->DisableControls();
  fTable->DisableControls();
  fTable->Next();
  fTable->Next();
  // This first EnableControls only lowers the count to one, so the links stay silent.
  fTable->EnableControls();
  EXPECT_EQ(link().Text(), "BeforeScroll AfterScroll BeforeScroll AfterScroll");
  fTable->Edit();
  // The count reaches zero. Since the state changed while disabled, links get EditingChanged and
  // then one DataSetChanged in place of the missed scrolls.
  fTable->EnableControls();
  // The state changed while disabled: the links hear it, then one change.
  EXPECT_EQ(link().Text(),
            "BeforeScroll AfterScroll BeforeScroll AfterScroll BeforeEdit AfterEdit EditingChanged(1) DataSetChanged");
  EXPECT_FALSE(fTable->ControlsDisabled());
  fTable->Cancel();
}

// A disabled source reports dsInactive and tells its links ActiveChanged(0). The scroll events
// logged next come from the table's hooked handlers.
TEST_P(DataSetTest, DataSourceEnabledAndAutoEdit) {
  Fill(2);
  Open();
  link().Clear();
  fSource->SetEnabled(false);
  EXPECT_EQ(link().Text(), "ActiveChanged(0)");
  EXPECT_EQ(fSource->State(), dsInactive);
  fTable->Next();  // nothing reaches a disabled source's links
  EXPECT_EQ(link().Text(), "ActiveChanged(0) BeforeScroll AfterScroll");
  fSource->SetEnabled(true);
  EXPECT_EQ(fSource->State(), dsBrowse);
  // With AutoEdit on, the link's Edit puts the dataset into dsEdit and returns true. With AutoEdit
  // off it returns false and the state stays dsBrowse.
  EXPECT_TRUE(link().Edit());
  EXPECT_EQ(fTable->State(), dsEdit);
  fTable->Cancel();
  fSource->SetAutoEdit(false);
  EXPECT_FALSE(link().Edit());
  EXPECT_EQ(fTable->State(), dsBrowse);
}

TEST_P(DataSetTest, AWatchedDataSetFreedWithItsOwnerLeavesItsDataSource) {
  // A component that asks to hear of the dataset's removal makes the owner
  // announce it before the dataset's own clean-up.
  Fill(2);
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* source = new TDataSource(owner.get());
  auto* watcher = new TComponent(owner.get());
  auto* table = new TTable(owner.get());
  table->SetDatabaseName("TESTDB");
  table->SetTableName("people");
  // Registers watcher to hear of the table's removal.
  table->FreeNotification(watcher);
  source->SetDataSet(table);
  table->Open();
  TRecordingLink watching;
  watching.SetDataSource(source);
  owner.reset();  // used to wait forever for the source to leave the dataset
  // Once owner has freed the source and the table, the link on the source is left with no data
  // source.
  EXPECT_EQ(watching.DataSource(), nullptr);
}

// A field link follows one field by name. Attaching fires data, then active; Edit fires editing,
// then data. OnUpdateData writes pending into Name.
TEST_P(DataSetTest, FieldDataLinkEventsAndUpdateRecord) {
  Fill(2);
  Open();
  TFieldDataLink fl;
  std::vector<std::string> log;
  fl.SetOnActiveChange([&](TObject*) { log.push_back("active"); });
  fl.SetOnDataChange([&](TObject*) { log.push_back("data"); });
  fl.SetOnEditingChange([&](TObject*) { log.push_back("editing"); });
  std::string pending;
  fl.SetOnUpdateData([&](TObject*) {
    log.push_back("update");
    fl.Field()->SetAsString(pending);
  });
  fl.SetFieldName("Name");
  fl.SetDataSource(fSource);
  EXPECT_EQ(fl.Field(), fTable->FieldByName("Name"));
  EXPECT_EQ(log, (std::vector<std::string>{"data", "active"}));
  log.clear();
  // Makes City writable so that setting it later succeeds.
  fTable->FieldByName("City")->SetReadOnly(false);
  ASSERT_TRUE(fl.Edit());
  EXPECT_TRUE(fl.Editing());
  EXPECT_EQ(log, (std::vector<std::string>{"editing", "data"}));
  log.clear();
  // A change of another field does not concern this link.
  fTable->FieldByName("City")->SetAsString("X");
  EXPECT_TRUE(log.empty());
  pending = "Typed";
  // Modified marks the link as changed, so the UpdateRecord in Post calls OnUpdateData before the
  // record is written.
  fl.Modified();
  fTable->Post();  // UpdateRecord asks the link for the control's text
  EXPECT_EQ(log.front(), "update");
  EXPECT_EQ(fTable->FieldByName("Name")->AsString(), "Typed");
  // Posting clears the link's modified flag.
  EXPECT_FALSE(fl.IsModified());
  log.clear();
  fl.Modified();
  // Reset drops the change, clears the flag and fires one data change so the control reloads.
  fl.Reset();
  EXPECT_EQ(log, (std::vector<std::string>{"data"}));
  EXPECT_FALSE(fl.IsModified());
  // A read-only field cannot be edited through its link.
  fTable->FieldByName("Name")->SetReadOnly(true);
  EXPECT_FALSE(fl.CanModify());
  EXPECT_FALSE(fl.Edit());
  fl.SetDataSource(nullptr);
}

// A field's FocusControl reaches every link, naming that field.
TEST_P(DataSetTest, FocusControlReachesTheLinksWithTheField) {
  Fill(1);
  Open();
  link().Clear();
  fTable->FieldByName("City")->FocusControl();
  EXPECT_EQ(link().Text(), "FocusControl(City)");
}

// The killer is attached first, so it hears the scroll first and destroys the victim. The dataset
// must skip the destroyed link and carry on, leaving one link on the source.
TEST_P(DataSetTest, ALinkFreedInsideANotificationStopsCleanly) {
  Fill(3);
  // The first link frees the second while both hear the same scroll.
  class TKiller : public TDataLink {
  public:
    std::unique_ptr<TRecordingLink>* Victim = nullptr;
    void DataSetScrolled(int32_t) override { Victim->reset(); }
  };
  fTable = NewTable("people");
  fSource = new TDataSource(fOwner.get());
  fSource->SetDataSet(fTable);
  TKiller killer;
  killer.SetDataSource(fSource);
  auto victim = std::make_unique<TRecordingLink>();
  victim->SetDataSource(fSource);
  killer.Victim = &victim;
  fTable->Open();
  fTable->Next();
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(fSource->LinkCount(), 1);
  // With only the killer left, scrolling still works and reaches Id 3.
  fTable->Next();
  EXPECT_EQ(fTable->FieldByName("Id")->AsInteger(), 3);
  killer.SetDataSource(nullptr);
}

// Deleting the table first detaches it from its source, which makes the link inactive, and that is
// the last log entry. Deleting the source then clears the link's source, so TearDown destroys the
// link with nothing left to leave.
TEST_P(DataSetTest, DataSetAndSourceFreedInAnyOrder) {
  Fill(2);
  Open();
  delete fTable;  // the source and link go inactive
  EXPECT_EQ(fSource->DataSet(), nullptr);
  EXPECT_FALSE(link().Active());
  EXPECT_EQ(link().Log.back(), "ActiveChanged(0)");
  delete fSource;
  EXPECT_EQ(link().DataSource(), nullptr);
}

// Runs every DataSetTest once for each driver that TestDrivers returns.
INSTANTIATE_TEST_SUITE_P(Drivers, DataSetTest, testing::ValuesIn(TestDrivers()));

}  // namespace
