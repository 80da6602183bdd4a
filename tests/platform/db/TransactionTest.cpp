// Transactions and several processes on one database: a rollback leaves no
// trace, a process killed in the middle of a commit leaves the database as
// before or after it, and another process sees committed rows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "DbTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/db/drivers/SQLiteDriver.h"

using namespace plat;
using namespace dbtest;

namespace {

class TransactionTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    MakeTable("acct", {"Id:Integer", "Amount:Float", "Note:String:30"}, {":Id:P"});
    for (int i = 1; i <= 3; ++i) Exec("INSERT INTO \"acct.db\" (Id, Amount) VALUES (" + std::to_string(i) + ", 100)");
  }
  int64_t Count(const std::string& where = "") {
    auto stmt = fDatabase->Handle()->Connection().Prepare("SELECT count(*) FROM \"acct.db\"" + where);
    stmt->Step();
    return stmt->ColumnInt(0);
  }
};

TEST_P(TransactionTest, RollbackLeavesNoTrace) {
  auto* t = NewTable("acct");
  t->Open();
  XInfo info;
  ASSERT_EQ(DbiGetTranInfo(fDatabase->Handle(), nullptr, info), DBIERR_NONE);
  EXPECT_EQ(info.exState, xsINACTIVE);
  fDatabase->StartTransaction();
  EXPECT_TRUE(fDatabase->InTransaction());
  DbiGetTranInfo(fDatabase->Handle(), nullptr, info);
  EXPECT_EQ(info.exState, xsACTIVE);
  EXPECT_THROW(fDatabase->StartTransaction(), EDBEngineError);
  t->Edit();
  t->FieldByName("Amount")->SetAsFloat(1);
  t->Post();
  t->Append();
  t->FieldByName("Id")->SetAsInteger(4);
  t->Post();
  t->Last();
  t->Delete();  // deletes 4 again
  t->First();
  t->Delete();  // deletes 1
  EXPECT_EQ(t->RecordCount(), 2);
  fDatabase->Rollback();
  EXPECT_FALSE(fDatabase->InTransaction());
  t->Refresh();
  EXPECT_EQ(t->RecordCount(), 3);
  EXPECT_EQ(Column(t, "Amount"), (std::vector<std::string>{"100", "100", "100"}));
  EXPECT_THROW(fDatabase->Rollback(), EDBEngineError);
  // A commit keeps what was done; a pending edit is posted first.
  fDatabase->StartTransaction();
  t->First();
  t->Edit();
  t->FieldByName("Note")->SetAsString("kept");
  fDatabase->Commit();
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(Count(" WHERE Note = 'kept'"), 1);
}

TEST_P(TransactionTest, AnotherProcessSeesCommittedRowsOnly) {
  fDatabase->StartTransaction();
  Exec("INSERT INTO \"acct.db\" (Id, Amount) VALUES (10, 1)");
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  pid_t child = fork();
  if (child == 0) {
    // The child opens its own connection on the same directory.
    int code = 0;
    try {
      TDbParams p;
      if (!IsServer()) p.SetValue("BUSY TIMEOUT", "100");
      auto conn = OtherConnection(p);
      auto stmt = conn->Prepare("SELECT count(*) FROM \"acct.db\"");
      stmt->Step();
      code = static_cast<int>(stmt->ColumnInt(0));
    } catch (...) {
      code = 99;
    }
    char c = static_cast<char>(code);
    (void)!write(pipeFd[1], &c, 1);
    _exit(0);
  }
  close(pipeFd[1]);
  char seen = 0;
  ASSERT_EQ(read(pipeFd[0], &seen, 1), 1);
  close(pipeFd[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(seen, 3);  // the uncommitted row is not seen
  fDatabase->Commit();
  EXPECT_EQ(Count(), 4);
}

TEST_P(TransactionTest, AProcessKilledDuringCommitLeavesTheDatabaseWhole) {
  // Each child writes 20000 rows in one transaction and tells the parent
  // when it calls Commit; the parent kills it after a growing delay. After
  // every kill the table holds either none or all of that child's rows.
  int outcomes[2] = {0, 0};
  for (int round = 0; round < 6; ++round) {
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    int64_t before = Count();
    pid_t child = fork();
    if (child == 0) {
      close(pipeFd[0]);
      try {
        auto conn = OtherConnection();
        conn->StartTransaction(tiReadCommitted);
        auto stmt = conn->Prepare("INSERT INTO \"acct.db\" (Id, Amount, Note) VALUES (?, ?, ?)");
        for (int i = 0; i < 20000; ++i) {
          stmt->Bind(1, I(1000 + round * 100000 + i));
          stmt->Bind(2, F(i));
          stmt->Bind(3, S("round " + std::to_string(round)));
          stmt->Step();
        }
        char c = 'c';
        (void)!write(pipeFd[1], &c, 1);
        conn->Commit();
        (void)!write(pipeFd[1], &c, 1);
      } catch (...) {
      }
      _exit(0);
    }
    close(pipeFd[1]);
    char c = 0;
    ASSERT_EQ(read(pipeFd[0], &c, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(round * 300));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFd[0]);
    // The database opens cleanly and holds all or nothing of the round.
    fDatabase->Close();
    fDatabase->Open();
    int64_t after = Count();
    EXPECT_TRUE(after == before || after == before + 20000) << "round " << round << ": " << before << " -> " << after;
    EXPECT_EQ(Count(" WHERE Note = 'round " + std::to_string(round) + "'"), after - before);
    ++outcomes[after == before ? 0 : 1];
    if (!IsServer()) {
      auto check = fDatabase->Handle()->Connection().Prepare("PRAGMA integrity_check");
      ASSERT_TRUE(check->Step());
      EXPECT_EQ(check->Column(0).Bytes, "ok");
    }
  }
  RecordProperty("rolled_back", outcomes[0]);
  RecordProperty("committed", outcomes[1]);
}

TEST_P(TransactionTest, ChangesOfOneProcessReachAnother) {
  // Two processes edit different records of one table at once.
  pid_t child = fork();
  if (child == 0) {
    int code = 1;
    try {
      auto conn = OtherConnection();
      for (int i = 0; i < 50; ++i) conn->Execute("UPDATE \"acct.db\" SET Amount = Amount + 1 WHERE Id = 1");
      code = 0;
    } catch (...) {
    }
    _exit(code);
  }
  auto* t = NewTable("acct");
  t->Open();
  t->Last();
  for (int i = 0; i < 50; ++i) {
    t->Edit();
    t->FieldByName("Amount")->SetAsFloat(t->FieldByName("Amount")->AsFloat() + 1);
    t->Post();
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  t->Refresh();
  EXPECT_EQ(Column(t, "Amount"), (std::vector<std::string>{"150", "100", "150"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, TransactionTest, testing::ValuesIn(TestDrivers()));

}  // namespace
