// The gallery page of the horizontal record grid: a customers table of the
// local store shown in three record columns, fields as rows with their
// labels right-aligned, the second customer current with its first field
// selected.
#include "Gallery.h"

#include <filesystem>
#include <string>

#include "grids/Kivhgrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"

namespace kivdemo {

using namespace plat;

namespace {

struct TCustomer {
  int32_t No;
  const char* Company;
  const char* City;
  const char* Country;
  const char* Phone;
  double Balance;
};

const TCustomer kCustomers[] = {
    {1101, "Harbourside Sailmakers", "Port Allery", "Ireland", "555-0142", 1250.5},
    {1108, "Larchmere Supplies", "Kilbrannan", "Norway", "555-0187", 0},
    {1115, "Copperfield Optics", "Westmere", "Canada", "555-0113", 310.25},
    {1123, "Bramblewood Marine", "Esklund", "Denmark", "555-0164", 98.0},
    {1130, "Thistledown Outdoor Centre", "Maple Hollow", "Italy", "555-0129", 4400.75},
};

// The table lives in demo-data/record-grid/; it is made afresh each run.
TTable* CustomerTable(TComponent* owner) {
  std::string dir = std::filesystem::absolute("demo-data/record-grid").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* table = new TTable(owner);
  table->SetDatabaseName(dir);
  table->SetTableName("customer.db");
  table->FieldDefs().Add("CustNo", ftInteger);
  table->FieldDefs().Add("Company", ftString, 30);
  table->FieldDefs().Add("City", ftString, 20);
  table->FieldDefs().Add("Country", ftString, 20);
  table->FieldDefs().Add("Phone", ftString, 15);
  table->FieldDefs().Add("Balance", ftFloat);
  table->CreateTable();
  table->Open();
  for (const TCustomer& c : kCustomers)
    table->AppendRecord({TDbValue::Integer(c.No), TDbValue::Text(c.Company), TDbValue::Text(c.City),
                         TDbValue::Text(c.Country), TDbValue::Text(c.Phone), TDbValue::Real(c.Balance)});
  table->FieldByName("CustNo")->SetDisplayLabel("Customer no.");
  table->First();
  table->Next();
  return table;
}

TForm* CreateRecordGridGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "RecordGrid", "Record grid", 560, 200);
  auto* source = new TDataSource(form);
  source->SetName("CustomerSource");
  source->SetDataSet(CustomerTable(form));
  auto* grid = new kiv::THDBGrid(form);
  grid->SetName("CustomerGrid");
  grid->SetParent(form);
  grid->SetBounds(10, 10, 540, 180);
  grid->SetNumCols(3);
  grid->SetAlignTitles(taRightJustify);
  grid->SetDataSource(source);
  grid->SetOptions(grid->Options() + kiv::hdgAlwaysShowSelection);
  return form;
}

}  // namespace

static TGalleryRegistration recordGrid("RecordGrid", &CreateRecordGridGallery);

}  // namespace kivdemo
