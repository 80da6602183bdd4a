// The gallery page of the navigation panel: a customers table of the local
// store edited in data-aware edits and a data grid under a navigation panel
// that follows the focused control (AutoDataSource, AutoField). Until the
// navigation buttons join it, the panel holds a status display that shows
// what the panel's broadcasts tell a child: the dataset, its state, the
// record and the active field. The page registers itself with the notifier,
// as any form not derived from the navigation forms must.
#include "Gallery.h"

#include <filesystem>
#include <string>

#include "navpanel/Kivnp.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kivdemo {

using namespace plat;

namespace {

// A child of the panel that shows what the broadcasts say.
class TNavStatusDisplay : public TGraphicControl {
  KIV_CLASS(TNavStatusDisplay, TGraphicControl)
public:
  explicit TNavStatusDisplay(TComponent* owner) : TGraphicControl(owner) {}

protected:
  void Paint() override {
    TCanvas& c = *Canvas();
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(ClientRect());
    c.Font()->SetColor(clBtnText);
    c.TextOut(4, 3, Status());
  }
  void CDActiveChanged(TMessage& message) {
    fDataSet = reinterpret_cast<TDataSet*>(message.LParam);
    fActive = message.WParam != 0;
    Invalidate();
  }
  void CDChanged(TMessage&) { Invalidate(); }
  void CDActiveFieldChanged(TMessage& message) {
    fField = reinterpret_cast<TField*>(message.LParam);
    Invalidate();
  }

private:
  std::string Status() const {
    if (fDataSet == nullptr || !fActive) return "No active dataset";
    static const char* const kStates[] = {"Inactive", "Browse", "Edit", "Insert", "Set key", "Calculating"};
    const auto state = static_cast<size_t>(fDataSet->State());
    std::string text = fDataSet->Name() + ": " + (state < std::size(kStates) ? kStates[state] : "Other") + ", record " +
                       std::to_string(fDataSet->RecNo()) + " of " + std::to_string(fDataSet->RecordCount());
    text += fField != nullptr ? ", field " + fField->DisplayName() : ", no active field";
    return text;
  }

  TDataSet* fDataSet = nullptr;
  TField* fField = nullptr;
  bool fActive = false;
};

KIV_BEGIN_CLASS(TNavStatusDisplay)
  b.Message(kiv::CD_ACTIVECHANGED, &TNavStatusDisplay::CDActiveChanged);
  b.Message(kiv::CD_DATASETCHANGED, &TNavStatusDisplay::CDChanged);
  b.Message(kiv::CD_DATASETSCROLLED, &TNavStatusDisplay::CDChanged);
  b.Message(kiv::CD_EDITINGCHANGED, &TNavStatusDisplay::CDChanged);
  b.Message(kiv::CD_ACTIVEFIELDCHANGED, &TNavStatusDisplay::CDActiveFieldChanged);
KIV_END_CLASS

struct TCustomer {
  int32_t No;
  const char* Company;
  const char* City;
};

const TCustomer kCustomers[] = {
    {1221, "Kauai Dive Shoppe", "Kapaa Kauai"},
    {1231, "Unisco", "Freeport"},
    {1351, "Sight Diver", "Kato Paphos"},
    {1354, "Cayman Divers World", "Grand Cayman"},
    {1356, "Tom Sawyer Diving Centre", "Christiansted"},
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
  table->Open();
  for (const TCustomer& c : kCustomers)
    table->AppendRecord({TDbValue::Integer(c.No), TDbValue::Text(c.Company), TDbValue::Text(c.City)});
  table->First();
  table->Next();
  return table;
}

template <class T>
T* Add(TWinControl* parent, TComponent* owner, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TForm* CreateNavPanelGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "NavPanel", "Navigation panel", 560, 300);
  auto* source = new TDataSource(form);
  source->SetName("CustomerSource");
  source->SetDataSet(CustomerTable(form));

  auto* panel = new kiv::TNavPanel(form);
  panel->SetName("CustomerNav");
  panel->SetParent(form);
  panel->SetHeight(28);
  // The display is in place before the panel is bound, so it hears the binding.
  Add<TNavStatusDisplay>(panel, form, "NavStatus", 6, 4, 540, 20);
  panel->SetDataSource(source);
  panel->SetAutoDataSource(true);
  panel->SetAutoField(true);

  for (int i = 0; i < 2; ++i) {
    const char* field = i == 0 ? "Company" : "City";
    auto* label = Add<TLabel>(form, form, std::string(field) + "Label", 10, 44 + 28 * i, 70, 16);
    label->SetCaption(field);
    auto* edit = Add<TDBEdit>(form, form, std::string(field) + "Edit", 80, 40 + 28 * i, 220, 22);
    edit->SetDataSource(source);
    edit->SetDataField(field);
  }
  auto* grid = Add<TDBGrid>(form, form, "CustomerGrid", 10, 100, 540, 190);
  grid->SetDataSource(source);
  if (kiv::NavPanelNotifier != nullptr) kiv::NavPanelNotifier->AddForm(form);
  return form;
}

}  // namespace

static TGalleryRegistration navPanel("NavPanel", &CreateNavPanelGallery);

}  // namespace kivdemo
