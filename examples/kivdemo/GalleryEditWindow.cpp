// The gallery page of the data-aware edit window: the same customers table
// shown twice, labels left of their editors one field a row, and labels
// above their editors with the fields side by side, wrapped at MaxWidth.
// The customer number is read-only, so it looks it.
#include "Gallery.h"

#include <filesystem>
#include <string>

#include "grids/Kivedwin.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/stdctrls/StdLabel.h"

namespace kivdemo {

using namespace plat;

namespace {

// One seed row; its members follow the same order as the field definitions in CustomerTable, which
// is the order AppendRecord takes the values in.
struct TCustomer {
  int32_t No;
  const char* Company;
  const char* City;
  const char* Country;
  const char* Phone;
  double Balance;
};

// Three customers, one of them with a zero balance.
const TCustomer kCustomers[] = {
    {1101, "Harbourside Sailmakers", "Port Allery", "Ireland", "555-0142", 1250.5},
    {1108, "Larchmere Supplies", "Kilbrannan", "Norway", "555-0187", 0},
    {1115, "Copperfield Optics", "Westmere", "Canada", "555-0113", 310.25},
};

// The table lives in demo-data/edit-window/; it is made afresh each run.
TTable* CustomerTable(TComponent* owner) {
  // The path is resolved against the process's working directory, so the table lands wherever the
  // demo is started from.
  std::string dir = std::filesystem::absolute("demo-data/edit-window").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* table = new TTable(owner);
  table->SetDatabaseName(dir);
  table->SetTableName("customer.db");
  // These definitions fix the column order CustNo, Company, City, Country, Phone, Balance that
  // each appended record must match.
  table->FieldDefs().Add("CustNo", ftInteger);
  table->FieldDefs().Add("Company", ftString, 30);
  table->FieldDefs().Add("City", ftString, 20);
  table->FieldDefs().Add("Country", ftString, 20);
  table->FieldDefs().Add("Phone", ftString, 15);
  table->FieldDefs().Add("Balance", ftFloat);
  table->CreateTable();
  table->Open();
  // Each seed row becomes one record, with its values wrapped in the typed TDbValue kinds of the
  // matching fields.
  for (const TCustomer& c : kCustomers)
    table->AppendRecord({TDbValue::Integer(c.No), TDbValue::Text(c.Company), TDbValue::Text(c.City),
                         TDbValue::Text(c.Country), TDbValue::Text(c.Phone), TDbValue::Real(c.Balance)});
  // The label and the read-only flag are set only after the rows are in, on the open table's field
  // object.
  table->FieldByName("CustNo")->SetDisplayLabel("Customer no.");
  table->FieldByName("CustNo")->SetReadOnly(true);
  table->FieldByName("Company")->SetDisplayWidth(24);
  // Appending leaves the cursor on the last row, 1115; First brings both edit windows to 1101.
  table->First();
  return table;
}

// Adds a plain label at x, y, owned and parented by the form, to head one of the two edit windows.
TLabel* Caption(TForm* form, const char* text, int32_t x, int32_t y) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetLeft(x);
  label->SetTop(y);
  label->SetCaption(text);
  return label;
}

// Both edit windows are bound to one data source, so they show and move with the same record of
// the one table, which the form owns.
TForm* CreateEditWindowGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "EditWindow", "Edit window", 760, 300);
  auto* source = new TDataSource(form);
  source->SetName("CustomerSource");
  source->SetDataSet(CustomerTable(form));

  Caption(form, "Labels left, one field a row", 10, 6);
  auto* vert = new kiv::TDBEditWin(form);
  vert->SetName("CustomerWindow");
  vert->SetParent(form);
  // The left window spans x 10 to 340 and the right one 350 to 750, both inside the 760-wide form.
  vert->SetBounds(10, 24, 330, 266);
  vert->SetLabelWidth(90);
  vert->SetMarginLeft(10);
  vert->SetMarginTop(10);
  // Right-justified labels in a 90-wide column end flush against their editors.
  vert->SetLabelAlignment(taRightJustify);
  vert->SetDataSource(source);

  Caption(form, "Labels above, fields side by side", 350, 6);
  auto* horz = new kiv::TDBEditWin(form);
  horz->SetName("CustomerWindowWide");
  horz->SetParent(form);
  horz->SetBounds(350, 24, 400, 266);
  // Labels go above their editors, and editors are laid side by side instead of one a row.
  horz->SetLayoutLabel(kiv::laTop);
  horz->SetLayoutEdit(kiv::leHorz);
  horz->SetLabelHeight(16);
  horz->SetMarginLeft(10);
  horz->SetMarginTop(10);
  // With the window 400 wide and a left margin of 10, a wrap width of 380 keeps each row of fields
  // inside it.
  horz->SetMaxWidth(380);
  horz->SetDataSource(source);
  return form;
}

}  // namespace

// A static registration object, built at program start, that files the factory under the key
// "EditWindow".
static TGalleryRegistration editWindow("EditWindow", &CreateEditWindowGallery);

}  // namespace kivdemo
