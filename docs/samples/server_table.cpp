// A table on PostgreSQL: a TDatabase names the server and its parameters,
// tables name that database. The same table code as on the local driver.
// The server comes from KIV_PG_CONNINFO here (the test command starts a
// throwaway one); a program would set SERVER NAME, PORT, DATABASE NAME,
// USER NAME and PASSWORD instead.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"

int main() {
  using namespace plat;
  const char* server = std::getenv("KIV_PG_CONNINFO");
  if (server == nullptr || *server == '\0') {
    std::printf("no server: KIV_PG_CONNINFO is not set\n");
    return 77;  // skipped
  }
  std::unique_ptr<TDatabase> database(new TDatabase(nullptr));
  database->SetDatabaseName("Shop");  // the name tables use
  database->SetDriverName("POSTGRESQL");
  database->Params()->Add(std::string("CONNINFO=") + server);  // or SERVER NAME=..., PORT=..., ...
  database->SetLoginPrompt(false);
  database->Open();

  std::unique_ptr<TTable> table(new TTable(nullptr));
  table->SetDatabaseName("Shop");
  table->SetTableName("guide_customer");
  try {
    table->DeleteTable();  // left over from an earlier run
  } catch (const Exception&) {
  }
  table->FieldDefs().Add("Id", ftInteger, 0, true);
  table->FieldDefs().Add("Name", ftString, 40);
  table->IndexDefs()->Add("", "Id", {ixPrimary});
  table->CreateTable();
  table->Open();

  // Changes inside a transaction are kept only when it is committed.
  database->StartTransaction();
  table->Append();
  table->FieldByName("Id")->SetAsInteger(1);
  table->FieldByName("Name")->SetAsString("Hopper");
  table->Post();
  database->Commit();

  table->First();
  std::printf("%s %s\n", table->FieldByName("Id")->AsString().c_str(), table->FieldByName("Name")->AsString().c_str());
  const bool ok = table->FieldByName("Name")->AsString() == "Hopper";
  table->Close();
  table->DeleteTable();
  return ok ? 0 : 1;
}
