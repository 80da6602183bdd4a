#include <gtest/gtest.h>

#include <filesystem>

#include "data/Kivdbacc.h"
#include "platform/core/TextForm.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/Session.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "support/TestSupport.h"

using namespace plat;
using namespace kiv;

namespace {

class Kivdbacc : public testing::Test {
protected:
  void SetUp() override {
    fSavedExe = Application->ExeName();
    fProgramDir = kivtest::TestPath("prog");
    std::filesystem::create_directories(fProgramDir);
    Application->SetExeName(fProgramDir + "/demo");
    fOwner.reset(new TComponent(nullptr));
  }
  void TearDown() override {
    fOwner.reset();
    Application->SetExeName(fSavedExe);
    SetProjectFileNameSource(nullptr);
    Session()->DropConnections();
  }
  std::unique_ptr<TComponent> fOwner;
  std::string fSavedExe, fProgramDir;
};

TEST_F(Kivdbacc, LocalTableFollowsTheProgram) {
  auto* t = new TLocalTable(fOwner.get());
  EXPECT_TRUE(t->LocalPath());
  EXPECT_EQ(t->DatabaseName(), fProgramDir);
  // DatabaseName is stored only while LocalPath is off.
  const TPropInfo* dbName = GetPropInfo(t, "DatabaseName");
  ASSERT_NE(dbName, nullptr);
  EXPECT_FALSE(IsStoredProp(t, *dbName));
  // The same name again keeps LocalPath; another name switches it off.
  t->SetDatabaseName(fProgramDir);
  EXPECT_TRUE(t->LocalPath());
  t->SetDatabaseName("/elsewhere");
  EXPECT_FALSE(t->LocalPath());
  EXPECT_TRUE(IsStoredProp(t, *dbName));
  // Off keeps the name; on again recomputes the directory.
  t->SetLocalPath(false);
  EXPECT_EQ(t->DatabaseName(), "/elsewhere");
  Application->SetExeName(kivtest::TestPath("moved/demo"));
  t->SetLocalPath(true);
  EXPECT_EQ(t->DatabaseName(), kivtest::TestPath("moved"));
  // A table beside the program opens through it.
  Application->SetExeName(fProgramDir + "/demo");
  t->SetLocalPath(false);
  t->SetLocalPath(true);
  t->SetTableName("local");
  t->FieldDefs().Add("A", ftInteger);
  t->CreateTable();
  t->Open();
  EXPECT_TRUE(kivtest::FileExists(fProgramDir + "/" + StandardDataFileName));
  // The platform's error passes unchanged: the name of an open dataset.
  EXPECT_THROW(t->SetDatabaseName("/x"), EDatabaseError);
  EXPECT_TRUE(t->LocalPath());
}

TEST_F(Kivdbacc, FormsNameTheComponentsWithoutRegistering) {
  // The package registers its streamable classes when it loads.
  const char* const text =
      "object Customers: TLocalTable\n"
      "  LocalPath = False\n"
      "  DatabaseName = 'DBDEMOS'\n"
      "  TableName = 'customer.db'\n"
      "end\n";
  TComponent* c = TextToComponent(text, nullptr, fOwner.get());
  ASSERT_NE(c, nullptr);
  auto* t = dynamic_cast<TLocalTable*>(c);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->LocalPath());
  EXPECT_EQ(t->DatabaseName(), "DBDEMOS");
  EXPECT_EQ(t->TableName(), "customer.db");
  for (const char* name : {"TLocalQuery", "TLocalDatabase", "TDBIdleTime"}) {
    SCOPED_TRACE(name);
    TComponent* other = TextToComponent(std::string("object X: ") + name + "\nend\n", nullptr, fOwner.get());
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->ClassName(), name);
    delete other;
  }
}

TEST_F(Kivdbacc, LocalQueryAndDesignTime) {
  auto* q = new TLocalQuery(fOwner.get());
  EXPECT_EQ(q->DatabaseName(), fProgramDir);
  q->SetDatabaseName("other");
  EXPECT_FALSE(q->LocalPath());
  // While designing, the project's directory counts; without a source, "".
  fOwner->SetDesigning(true);
  auto* d = new TLocalQuery(fOwner.get());
  EXPECT_EQ(d->DatabaseName(), "");
  SetProjectFileNameSource([] { return std::string("/projects/app/app.kpr"); });
  auto* e = new TLocalTable(fOwner.get());
  EXPECT_EQ(e->DatabaseName(), "/projects/app");
  // No owner: not designing.
  std::unique_ptr<TLocalTable> free(new TLocalTable(nullptr));
  EXPECT_EQ(free->DatabaseName(), fProgramDir);
}

// Runs the protected Loaded of a database that was not read from a form: a
// member pointer named through a derived class reaches it on the object as it is.
void CallLoaded(TLocalDatabase* database) {
  struct Access : TLocalDatabase {
    static void Call(TLocalDatabase* d) {
      void (TLocalDatabase::*loaded)() = &Access::Loaded;
      (d->*loaded)();
    }
  };
  Access::Call(database);
}

TEST_F(Kivdbacc, LocalDatabaseParamsAndLoaded) {
  auto* db = new TLocalDatabase(fOwner.get());
  EXPECT_EQ(db->DriverName(), "STANDARD");
  EXPECT_EQ(db->Params()->Text(), "Path=" + fProgramDir + "\r\n");
  db->SetLocalPath(false);
  db->Params()->SetText("Path=/a\r\nother=1\r\nPath=/b\r\n");
  db->SetLocalPath(true);
  EXPECT_EQ(db->Params()->Text(), "Path=" + fProgramDir + "\r\n");
  // Loaded: every "Path=" line gets the directory; a line spelt otherwise stays.
  struct Case {
    const char* params;
    std::string expected;
  } cases[] = {
      {"Path=/a\r\nX=1\r\nPath=/b\r\n", "Path=" + fProgramDir + "\r\nX=1\r\nPath=" + fProgramDir + "\r\n"},
      {"path=/a\r\n", "path=/a\r\nPath=" + fProgramDir + "\r\n"},
      {"", "Path=" + fProgramDir + "\r\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.params);
    auto* l = new TLocalDatabase(fOwner.get());
    l->Params()->SetText(c.params);
    l->SetDriverName("OTHER");
    CallLoaded(l);
    EXPECT_EQ(l->Params()->Text(), c.expected);
    EXPECT_EQ(l->DriverName(), "OTHER");  // Loaded leaves the driver alone
    delete l;
  }
  // With LocalPath off, Loaded changes nothing.
  db->SetLocalPath(false);
  db->Params()->SetText("Path=/kept\r\n");
  CallLoaded(db);
  EXPECT_EQ(db->Params()->Text(), "Path=/kept\r\n");
  // The local database connects to the program's directory.
  db->SetLocalPath(false);
  db->SetLocalPath(true);
  db->SetDatabaseName("LOCALDB");
  db->Open();
  EXPECT_EQ(db->Directory(), fProgramDir);
}

TEST_F(Kivdbacc, IdleTimeFlushesAndKeepsTheApplicationSafe) {
  TIdleEvent before = Application->OnIdle();
  int earlier = 0;
  Application->SetOnIdle([&](TObject*, bool&) { ++earlier; });
  auto* idle = new TDBIdleTime(fOwner.get());
  int calls = 0;
  TObject* seenSender = nullptr;
  idle->SetOnIdle([&](TObject* sender, bool& done) {
    ++calls;
    seenSender = sender;
    EXPECT_TRUE(done);  // DoIdle hands Done on unchanged
  });
  // A table with changes to flush.
  auto* t = new TLocalTable(fOwner.get());
  t->SetTableName("flush");
  t->FieldDefs().Add("A", ftInteger);
  t->CreateTable();
  t->Open();
  for (int i = 0; i < 20; ++i) {
    t->Append();
    t->FieldByName("A")->SetAsInteger(i);
    t->Post();
  }
  std::string wal = fProgramDir + "/" + StandardDataFileName + "-wal";
  auto walSize = [&] { return kivtest::FileExists(wal) ? std::filesystem::file_size(wal) : 0; };
  std::string main = fProgramDir + "/" + StandardDataFileName;
  auto mainBefore = std::filesystem::file_size(main);
  ASSERT_GT(walSize(), 0u);
  bool done = true;
  Application->OnIdle()(Application, done);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenSender, Application);
  EXPECT_EQ(earlier, 0);  // the replaced handler is not called
  // The changes reached the main file.
  EXPECT_GT(std::filesystem::file_size(main), mainBefore);
  // Freed, the component gives the application its handler back.
  delete idle;
  Application->OnIdle()(Application, done);
  EXPECT_EQ(earlier, 1);
  EXPECT_EQ(calls, 1);
  Application->SetOnIdle(before);
  // Made while designing, it leaves the application alone.
  fOwner->SetDesigning(true);
  auto* designed = new TDBIdleTime(fOwner.get());
  EXPECT_EQ(Application->OnIdle(), before);
  delete designed;
}

// Two idle flushers freed in the order they were made: the application is
// never left calling into a freed one.
TEST_F(Kivdbacc, IdleTimeFreedInAnyOrderLeavesNoStaleHandler) {
  TIdleEvent before = Application->OnIdle();
  int earlier = 0;
  Application->SetOnIdle([&](TObject*, bool&) { ++earlier; });
  int firstCalls = 0, secondCalls = 0;
  auto* first = new TDBIdleTime(fOwner.get());
  first->SetOnIdle([&](TObject*, bool&) { ++firstCalls; });
  auto* second = new TDBIdleTime(fOwner.get());
  second->SetOnIdle([&](TObject*, bool&) { ++secondCalls; });
  bool done = true;
  Application->OnIdle()(Application, done);
  EXPECT_EQ(secondCalls, 1);
  EXPECT_EQ(firstCalls, 0);
  delete first;
  Application->OnIdle()(Application, done);
  EXPECT_EQ(secondCalls, 2);
  delete second;
  // The handler in place is one that still exists: the one before both.
  if (Application->OnIdle()) Application->OnIdle()(Application, done);
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(earlier, 1);
  Application->SetOnIdle(before);
}

}  // namespace
