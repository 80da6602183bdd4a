// The gallery page of the data grid and the navigator: a small customer
// table in the local database (made in demo-data/ on the first run), shown
// in a grid with a defined money column and a right-aligned title, the
// second record current and a navigator bound to the same data source.
#include <filesystem>
#include <memory>
#include <string>

#include "Gallery.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kivdemo {

using namespace plat;

namespace {

// One row of seed data; the field order matches the table definition in MakeCustomers.
struct TCustomer {
  int Id;
  const char* Name;
  const char* City;
  double Balance;
};

const TCustomer kCustomers[] = {
    {1, "Ada Bauer", "Bonn", 1250.5},     {2, "Bruno Costa", "Porto", 310.0}, {3, "Clara Dahl", "Oslo", 89.9},
    {4, "Dev Eriksen", "Bergen", 4020.0}, {5, "Eva Fontaine", "Lyon", 0.0},   {6, "Femi Garba", "Lagos", 770.25},
    {7, "Greta Holm", "Malmo", 15.0},
};

// The customer table of the demo's local database, made and filled once.
void MakeCustomers(const std::string& databaseName) {
  // GetTableNames is called with the pattern "customer.db"; any match means the table already
  // exists from an earlier run, and returning leaves its data as it is.
  TStringList names;
  Session()->GetTableNames(databaseName, "customer.db", true, false, names);
  if (names.Count() > 0) return;
  // The table has no owner, so the unique_ptr frees it when the function returns; it is closed
  // before that.
  std::unique_ptr<TTable> table(new TTable(nullptr));
  table->SetDatabaseName(databaseName);
  table->SetTableName("customer.db");
  table->FieldDefs().Add("Id", ftInteger, 0, true);
  table->FieldDefs().Add("Name", ftString, 24);
  table->FieldDefs().Add("City", ftString, 16);
  table->FieldDefs().Add("Balance", ftCurrency);
  // The Id index is both primary and unique.
  table->IndexDefs()->Add("", "Id", {ixPrimary, ixUnique});
  table->CreateTable();
  table->Open();
  for (const TCustomer& c : kCustomers)
    table->AppendRecord(
        {TDbValue::Integer(c.Id), TDbValue::Text(c.Name), TDbValue::Text(c.City), TDbValue::Real(c.Balance)});
  table->Close();
}

TForm* CreateDataGridGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "DataGrid", "Data grid and navigator", 520, 300);
  std::string dir = std::filesystem::absolute("demo-data").string();
  std::filesystem::create_directories(dir);
  auto* database = new TDatabase(form);
  database->SetDatabaseName("GalleryDataGrid");
  // The database alias maps to the data folder through the PATH parameter; with the login prompt
  // off, Open does not ask for credentials. MakeCustomers runs after Open because it reaches the
  // table through this alias.
  database->SetDriverName(StandardDriverName);
  database->Params()->Add("PATH=" + dir);
  database->SetLoginPrompt(false);
  database->Open();
  MakeCustomers("GalleryDataGrid");

  auto* table = new TTable(form);
  table->SetDatabaseName("GalleryDataGrid");
  table->SetTableName("customer.db");
  auto* source = new TDataSource(form);
  source->SetDataSet(table);

  auto* heading = new TLabel(form);
  heading->SetParent(form);
  heading->SetBounds(8, 6, 300, 14);
  heading->SetCaption("Customers (TDBGrid with TDBNavigator)");
  heading->Font()->SetStyle({fsBold});

  auto* nav = new TDBNavigator(form);
  nav->SetName("Navigator");
  nav->SetParent(form);
  nav->SetBounds(8, 26, 241, 25);
  nav->SetDataSource(source);

  auto* grid = new TDBGrid(form);
  grid->SetName("Grid");
  grid->SetParent(form);
  grid->SetBounds(8, 58, 504, 232);
  grid->SetDataSource(source);
  // Adds one option to the existing set, keeping the grid's other options.
  grid->SetOptions(grid->Options() + dgAlwaysShowSelection);
  // Explicit columns fix the order, so Items(3) below is Balance, the fourth one added.
  for (const char* field : {"Id", "Name", "City", "Balance"}) {
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName(field);
  }
  grid->Columns()->Items(3)->Title()->SetCaption("Balance (EUR)");
  grid->Columns()->Items(3)->Title()->SetAlignment(taRightJustify);
  grid->Columns()->Items(3)->SetColor(clInfoBk);
  // The table opens after the columns are defined; Next moves from record 1 to record 2, and the
  // grid and navigator share the data source, so both show it as current.
  table->Open();
  table->Next();
  grid->SetSelectedIndex(1);
  return form;
}

}  // namespace

// Registers the page during static initialisation.
static TGalleryRegistration dataGrid("DataGrid", &CreateDataGridGallery);

}  // namespace kivdemo
