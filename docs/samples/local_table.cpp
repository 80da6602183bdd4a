// A table on the local driver: a database is a folder, its tables live in one
// file inside it. The table is created, filled, searched and read in order.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/db/Fields.h"
#include "platform/db/Table.h"

int main() {
  using namespace plat;
  std::filesystem::create_directories("shop");
  std::unique_ptr<TTable> table(new TTable(nullptr));
  table->SetDatabaseName("shop");       // the folder (or an alias)
  table->SetTableName("customer.db");   // the extension names the table type
  table->FieldDefs().Add("Id", ftInteger, 0, true);
  table->FieldDefs().Add("Name", ftString, 40);
  table->FieldDefs().Add("Balance", ftCurrency);
  table->IndexDefs()->Add("", "Id", {ixPrimary});
  table->CreateTable();
  table->Open();

  const struct { int id; const char* name; double balance; } rows[] = {
      {3, "Lovelace", 120.5}, {1, "Hopper", 99.95}, {2, "Dijkstra", 0}};
  for (const auto& row : rows) {
    table->Append();
    table->FieldByName("Id")->SetAsInteger(row.id);
    table->FieldByName("Name")->SetAsString(row.name);
    table->FieldByName("Balance")->SetAsFloat(row.balance);
    table->Post();
  }

  // In index order, whatever order they were added in.
  for (table->First(); !table->Eof(); table->Next())
    std::printf("%s %-10s %s\n", table->FieldByName("Id")->AsString().c_str(),
                table->FieldByName("Name")->AsString().c_str(), table->FieldByName("Balance")->DisplayText().c_str());

  // Finding a record by its key.
  const bool found = table->FindKey({TDbValue::Integer(2)});
  std::printf("key 2: %s\n", found ? table->FieldByName("Name")->AsString().c_str() : "not found");
  return found && table->FieldByName("Name")->AsString() == "Dijkstra" ? 0 : 1;
}
