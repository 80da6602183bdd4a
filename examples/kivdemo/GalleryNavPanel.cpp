// The gallery page of the navigation panel: a customers table of the local
// store edited in data-aware edits and a data grid under a navigation panel
// that follows the focused control (AutoDataSource, AutoField). The panel
// holds every navigation button: moving, jumping, the record buttons,
// duplicate, empty table and the three transaction buttons, which stay
// disabled on the local store. The customers table is opened exclusive, so
// Empty table is offered. The page registers itself with the notifier, as any
// form not derived from the navigation forms must.
#include "FormBuild.h"
#include "Gallery.h"

#include <filesystem>
#include <string>

#include "navpanel/Kivnp.h"
#include "navpanel/Kivnpbtn.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kivdemo {

using namespace plat;

namespace {

struct TCustomer {
  int32_t No;
  const char* Company;
  const char* City;
};

const TCustomer kCustomers[] = {
    {1101, "Harbourside Sailmakers", "Port Allery"},
    {1108, "Larchmere Supplies", "Kilbrannan"},
    {1115, "Copperfield Optics", "Westmere"},
    {1123, "Bramblewood Marine", "Esklund"},
    {1130, "Thistledown Outdoor Centre", "Maple Hollow"},
};

// The table lives in demo-data/nav-panel/; it is made afresh each run.
TTable* CustomerTable(TComponent* owner) {
  std::string dir = std::filesystem::absolute("demo-data/nav-panel").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* table = new TTable(owner);
  table->SetName("Customers");
  table->SetDatabaseName(dir);
  table->SetTableName("customer.db");
  table->FieldDefs().Add("CustNo", ftInteger);
  table->FieldDefs().Add("Company", ftString, 30);
  table->FieldDefs().Add("City", ftString, 20);
  table->CreateTable();
  table->SetExclusive(true);
  table->Open();
  for (const TCustomer& c : kCustomers)
    table->AppendRecord({TDbValue::Integer(c.No), TDbValue::Text(c.Company), TDbValue::Text(c.City)});
  table->First();
  table->Next();
  return table;
}

TForm* CreateNavPanelGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "NavPanel", "Navigation panel", 560, 300);
  auto* source = new TDataSource(form);
  source->SetName("CustomerSource");
  source->SetDataSet(CustomerTable(form));

  auto* panel = new kiv::TNavPanel(form);
  panel->SetName("CustomerNav");
  panel->SetParent(form);
  panel->SetHeight(30);
  int32_t x = 4;
  AddNavButton<kiv::TnpFirst>(panel, form, "First", "NPFIRST", "First", 2, x);
  AddNavButton<kiv::TnpPrev>(panel, form, "Prev", "NPPREV", "Prev", 2, x);
  AddNavButton<kiv::TnpNext>(panel, form, "Next", "NPNEXT", "Next", 2, x);
  AddNavButton<kiv::TnpLast>(panel, form, "Last", "NPLAST", "Last", 2, x, true);
  AddNavButton<kiv::TnpJumpBack>(panel, form, "JumpBack", "NPJUMPBK", "JumpBack", 2, x);
  AddNavButton<kiv::TnpJumpFwd>(panel, form, "JumpFwd", "NPJUMPFW", "JumpFwd", 2, x, true);
  AddNavButton<kiv::TnpInsert>(panel, form, "Insert", "NPINSERT", "Insert", 2, x);
  AddNavButton<kiv::TnpAppend>(panel, form, "Append", "NPAPPEND", "Append", 2, x);
  AddNavButton<kiv::TnpDelete>(panel, form, "Delete", "NPDELETE", "Delete", 2, x);
  AddNavButton<kiv::TnpEdit>(panel, form, "Edit", "NPEDIT", "Edit", 2, x);
  AddNavButton<kiv::TnpPost>(panel, form, "Post", "NPPOST", "Post", 2, x);
  AddNavButton<kiv::TnpCancel>(panel, form, "Cancel", "NPCANCEL", "Cancel", 2, x);
  AddNavButton<kiv::TnpRefresh>(panel, form, "Refresh", "NPREFRSH", "Refresh", 2, x, true);
  AddNavButton<kiv::TnpDuplicateRec>(panel, form, "Duplicate", "NPDUPREC", "Duplicate", 2, x);
  AddNavButton<kiv::TnpEmptyTable>(panel, form, "EmptyTable", "NPEMPTY", "EmptyTable", 2, x, true);
  AddNavButton<kiv::TnpSQLStartTrans>(panel, form, "StartTrans", "NPSTART", "StartTrans", 2, x);
  AddNavButton<kiv::TnpSQLCommit>(panel, form, "Commit", "NPCOMMIT", "Commit", 2, x);
  AddNavButton<kiv::TnpSQLRollback>(panel, form, "Rollback", "NPROLLBK", "Rollback", 2, x);
  // The buttons are in place before the panel is bound, so they hear the binding.
  panel->SetDataSource(source);
  panel->SetAutoDataSource(true);
  panel->SetAutoField(true);

  AddFieldEdits(form, source, {"Company", "City"}, 70, 220);
  auto* grid = Add<TDBGrid>(form, form, "CustomerGrid", 10, 100, 540, 190);
  grid->SetDataSource(source);
  if (kiv::NavPanelNotifier != nullptr) kiv::NavPanelNotifier->AddForm(form);
  return form;
}

}  // namespace

static TGalleryRegistration navPanel("NavPanel", &CreateNavPanelGallery);

}  // namespace kivdemo
