// The gallery page of the filters: the filter dialog on a customers table of
// the local store, with a condition built from the person's choices, joined
// with AND to a second one, and the filter switched on from the dialog.
#include "Gallery.h"

#include <filesystem>
#include <string>

#include "filters/Kivffltr.h"
#include "filters/Kivfiltr.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/OpenDialog.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/stdctrls/StdMemo.h"

namespace kivdemo {

using namespace plat;

namespace {

struct TCustomer {
  int32_t No;
  const char* Company;
  const char* City;
  double Balance;
};

const TCustomer kCustomers[] = {
    {1101, "Harbourside Sailmakers", "Port Allery", 1250.5},
    {1108, "Larchmere Supplies", "Kilbrannan", 0},
    {1115, "Copperfield Optics", "Westmere", 310.25},
    {1123, "Bramblewood Marine", "Esklund", 98.0},
    {1130, "Thistledown Outdoor Centre", "Maple Hollow", 4400.75},
};

// The table lives in demo-data/filters/; it is made afresh each run.
TTable* CustomerTable(TComponent* owner) {
  std::string dir = std::filesystem::absolute("demo-data/filters").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* table = new TTable(owner);
  table->SetDatabaseName(dir);
  table->SetTableName("customer.db");
  table->FieldDefs().Add("CustNo", ftInteger);
  table->FieldDefs().Add("Company", ftString, 30);
  table->FieldDefs().Add("City", ftString, 20);
  table->FieldDefs().Add("Balance", ftFloat);
  table->CreateTable();
  table->Open();
  for (const TCustomer& c : kCustomers)
    table->AppendRecord(
        {TDbValue::Integer(c.No), TDbValue::Text(c.Company), TDbValue::Text(c.City), TDbValue::Real(c.Balance)});
  table->FieldByName("CustNo")->SetDisplayLabel("Customer no.");
  table->First();
  return table;
}

TForm* CreateFiltersGallery(TComponent* owner) {
  // The table, its data source and the filter belong to the dialog, which
  // frees itself (and them) when it is closed.
  auto* parts = new TComponent(nullptr);
  auto* source = new TDataSource(parts);
  source->SetDataSet(CustomerTable(parts));
  auto* filter = new kiv::TDBFilter(parts);
  filter->SetName("CustomerFilter");
  filter->SetDataSource(source);
  kiv::TkivafFilter* dialog;
  try {
    dialog = kiv::TkivafFilter::CreateFor(owner, filter, true, 0);
  } catch (...) {
    delete parts;
    throw;
  }
  dialog->InsertComponent(parts);
  dialog->cboField->SetItemIndex(dialog->cboField->Items()->IndexOf("Balance"));
  dialog->cboOperator->SetItemIndex(kiv::fopGreater);
  dialog->cboOperatorChange(dialog->cboOperator);
  dialog->edValue->SetText("100");
  dialog->btnAddExpr->Click();
  dialog->cboField->SetItemIndex(dialog->cboField->Items()->IndexOf("City"));
  dialog->cboOperator->SetItemIndex(kiv::fopNotEqual);
  dialog->edValue->SetText("Westmere");
  dialog->btnAndCond->Click();
  dialog->btnActivate->Click();
  return dialog;
}

}  // namespace

static TGalleryRegistration filters("Filters", &CreateFiltersGallery);

}  // namespace kivdemo
