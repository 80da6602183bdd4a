// The main business form: a navigation panel over the customers and their
// orders (master/detail grids), the customer's fields in the data-aware edit
// window, the credit limit in words, find and replace, the filter dialog, the
// record view and the blob editors, and the database exception handler
// logging into the log table. Built in code on the database KIVBUSINESS,
// which the caller has made and checked (TBusinessData).
#include <string>

#include "Business.h"
#include "FormBuild.h"
#include "controls/labels/Kivcurlb.h"
#include "dblog/Kivdbexc.h"
#include "filters/Kivffltr.h"
#include "filters/Kivfiltr.h"
#include "grids/Kivedwin.h"
#include "navpanel/Kivnp.h"
#include "navpanel/Kivnpbtn.h"
#include "navpanel/Kivnpedt.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Fields.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

namespace kivdemo {

using namespace plat;

namespace {

// A panel button that shows a word instead of a glyph.
template <class T>
T* AddTextButton(kiv::TNavPanel* panel, TComponent* owner, const std::string& name, const std::string& caption,
                 const std::string& hint, int32_t width, int32_t& x) {
  // Each button is owned by owner and sits on the panel at (x, 3), 25 high. Then x moves past it
  // by its width plus a 2-pixel gap, so a run of calls lines the buttons up. Example: x = 4 with
  // width 40 leaves x at 46 for the next one.
  auto* button = new T(owner);
  button->SetName(name);
  button->SetBounds(x, 3, width, 25);
  button->SetCaption(caption);
  button->SetHint(hint);
  button->SetShowHint(true);
  button->SetParent(panel);
  x += width + 2;
  return button;
}

// Adds a bold label, 16 high, owned by and placed on the form, for the grids and windows below it.
TLabel* Heading(TForm* form, const std::string& name, const std::string& caption, int32_t x, int32_t y, int32_t w) {
  auto* label = Add<TLabel>(form, form, name, x, y, w, 16);
  label->SetCaption(caption);
  label->Font()->SetStyle({fsBold});
  return label;
}

// Adds one column per pair, in the order given, bound to the field by name with a fixed pixel
// width.
void AddColumns(TDBGrid* grid, std::initializer_list<std::pair<const char*, int32_t>> fields) {
  for (auto [field, width] : fields) {
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName(field);
    column->SetWidth(width);
  }
}

// Turns the customer dataset's state into the word the status bar shows; any state not listed here
// reads as "Busy".
const char* StateName(TDataSetState state) {
  switch (state) {
    case dsInactive: return "Closed";
    case dsBrowse: return "Browse";
    case dsEdit: return "Edit";
    case dsInsert: return "Insert";
    case dsSetKey: return "Set key";
    default: return "Busy";
  }
}

}  // namespace

TBusinessForm::TBusinessForm(TComponent* owner) : TForm(owner) {
  SetName("BusinessForm");
  SetCaption("KIV business demo - customers and orders");
  SetBounds(40, 30, 200, 200);
  SetShowHint(true);
  // The menu bar first: the client size is what lies below it.
  BuildMenu();
  SetClientWidth(940);
  SetClientHeight(628);
  // BuildPanel makes the customer table and source, BuildBody binds the grids, edit window and
  // order master link to that source, and OpenTables opens what both made, so these three run in
  // this order.
  BuildPanel();
  BuildBody();
  OpenTables();
  // The notifier is global and may be absent; BeforeDestruction removes the form again under the
  // same test.
  if (kiv::NavPanelNotifier != nullptr) kiv::NavPanelNotifier->AddForm(this);
}

void TBusinessForm::BeforeDestruction() {
  // The handler goes first, so the application's own exception handling is
  // back before the tables it logs into close.
  delete fHandler;
  fHandler = nullptr;
  // Unregistered before the inherited teardown, while the form is still whole.
  if (kiv::NavPanelNotifier != nullptr) kiv::NavPanelNotifier->RemoveForm(this);
  TForm::BeforeDestruction();
}

void TBusinessForm::BuildMenu() {
  auto* menu = new TMainMenu(this);
  // Every item is owned by the form and appended to parent; a null handler leaves the item with no
  // click action, as the File and Gallery headings and the "-" item have.
  auto add = [this](TMenuItem* parent, const std::string& caption, TNotifyEvent onClick) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    if (onClick) item->SetOnClick(onClick);
    parent->Add(item);
    return item;
  };
  TMenuItem* file = add(menu->Items(), "&File", nullptr);
  add(file, "&Filter customers...", [this](TObject*) { EditFilter(); });
  add(file, "Exception &log...", [this](TObject*) { ShowExceptionLog(); });
  add(file, "&Post a taken customer number", [this](TObject*) { RaiseKeyViolation(); });
  add(file, "-", nullptr);
  add(file, "E&xit", [this](TObject*) { Close(); });
  // Kept so AddGalleryItem can append entries to this menu after construction; it starts empty.
  fGalleryMenu = add(menu->Items(), "&Gallery", nullptr);
  SetMenu(menu);
}

// Needs BuildMenu to have run, since fGalleryMenu is set there; the constructor does that.
void TBusinessForm::AddGalleryItem(const std::string& caption, TNotifyEvent onClick) {
  auto* item = new TMenuItem(this);
  item->SetCaption(caption);
  item->SetOnClick(onClick);
  fGalleryMenu->Add(item);
}

void TBusinessForm::BuildPanel() {
  fCustomers = new TTable(this);
  fCustomers->SetName("Customers");
  fCustomers->SetDatabaseName(BusinessDatabaseName);
  fCustomers->SetTableName(CustomerTableName);
  fCustomerSource = new TDataSource(this);
  fCustomerSource->SetName("CustomerSource");
  fCustomerSource->SetDataSet(fCustomers);

  fNavPanel = new kiv::TNavPanel(this);
  fNavPanel->SetName("CustomerNav");
  fNavPanel->SetParent(this);
  fNavPanel->SetAlign(alTop);
  fNavPanel->SetHeight(31);
  // x goes by reference through every add call, so each button is placed right after the one
  // before, starting 4 pixels in.
  int32_t x = 4;
  AddNavButton<kiv::TnpFirst>(fNavPanel, this, "First", "NPFIRST", "First record", 3, x);
  AddNavButton<kiv::TnpPrev>(fNavPanel, this, "Prev", "NPPREV", "Prior record", 3, x);
  AddNavButton<kiv::TnpNext>(fNavPanel, this, "Next", "NPNEXT", "Next record", 3, x);
  AddNavButton<kiv::TnpLast>(fNavPanel, this, "Last", "NPLAST", "Last record", 3, x);
  AddNavButton<kiv::TnpJumpBack>(fNavPanel, this, "JumpBack", "NPJUMPBK", "Back 10 records", 3, x);
  AddNavButton<kiv::TnpJumpFwd>(fNavPanel, this, "JumpFwd", "NPJUMPFW", "Forward 10 records", 3, x, true);
  AddNavButton<kiv::TnpInsert>(fNavPanel, this, "Insert", "NPINSERT", "Insert record", 3, x);
  AddNavButton<kiv::TnpAppend>(fNavPanel, this, "Append", "NPAPPEND", "Append record", 3, x);
  auto* del = AddNavButton<kiv::TnpDelete>(fNavPanel, this, "Delete", "NPDELETE", "Delete record", 3, x);
  del->SetConfirm(true);
  AddNavButton<kiv::TnpEdit>(fNavPanel, this, "Edit", "NPEDIT", "Edit record", 3, x);
  AddNavButton<kiv::TnpPost>(fNavPanel, this, "Post", "NPPOST", "Post edit", 3, x);
  AddNavButton<kiv::TnpCancel>(fNavPanel, this, "Cancel", "NPCANCEL", "Cancel edit", 3, x);
  AddNavButton<kiv::TnpRefresh>(fNavPanel, this, "Refresh", "NPREFRSH", "Refresh data", 3, x);
  AddNavButton<kiv::TnpDuplicateRec>(fNavPanel, this, "Duplicate", "NPDUPREC", "Duplicate record", 3, x, true);
  AddNavButton<kiv::TnpSQLStartTrans>(fNavPanel, this, "StartTrans", "NPSTART", "Start transaction", 3, x);
  AddNavButton<kiv::TnpSQLCommit>(fNavPanel, this, "Commit", "NPCOMMIT", "Commit", 3, x);
  AddNavButton<kiv::TnpSQLRollback>(fNavPanel, this, "Rollback", "NPROLLBK", "Rollback", 3, x, true);
  // The find button is kept in a field so the tour can set its text and options and run the search
  // itself.
  fFind = AddNavButton<kiv::TnpFindReplace>(fNavPanel, this, "Find", "NPFIND", "Find and replace", 3, x, true);
  fFind->SetOptionsFind(kiv::TnpFindOptions{kiv::nfrDown, kiv::nfrFocusField});
  fBlob =
      AddTextButton<kiv::TnpBlobEdit>(fNavPanel, this, "BlobEdit", "Blob", "Open the memo or picture editor", 40, x);
  // With memo and graphic in its auto-edit set, the tour expects this button to open the memo
  // editor from the Notes edit and the picture editor from the Logo edit.
  fBlob->SetAutoEdit({kiv::efMemo, kiv::efGraphic});
  fView = AddTextButton<kiv::TnpDataSourceEdit>(fNavPanel, this, "RecordView", "View", "Open the record view", 40, x);
  // The view button gets the customer source of its own, while the panel's source is left to
  // AutoDataSource below.
  fView->SetDataSource(fCustomerSource);
  fView->SetDataView(kiv::npvRecord);
  fFilterButton = AddTextButton<TSpeedButton>(fNavPanel, this, "FilterButton", "Filter", "Filter the customers", 44, x);
  // Opens the same filter dialog as the File menu's filter item.
  fFilterButton->SetOnClick([this](TObject*) { EditFilter(); });
  // The buttons are in place before the panel is bound, so they hear the binding.
  fNavPanel->SetDataSource(fCustomerSource);
  // With AutoDataSource the tour expects the panel's source to move to the focused data-aware
  // control, for example the order source when the order grid has the focus.
  fNavPanel->SetAutoDataSource(true);
  fNavPanel->SetAutoField(true);

  // The filter works on the customer source; EditFilter opens its dialog and UpdateStatus reads
  // whether it is active.
  fFilter = new kiv::TDBFilter(this);
  fFilter->SetName("CustomerFilter");
  fFilter->SetDataSource(fCustomerSource);
}

void TBusinessForm::BuildBody() {
  fStatus = new TPanel(this);
  fStatus->SetName("StatusBar");
  fStatus->SetParent(this);
  fStatus->SetAlign(alBottom);
  fStatus->SetHeight(22);
  fStatus->SetBevelOuter(bvLowered);
  fStatus->SetAlignment(taLeftJustify);

  Heading(this, "CustomersLabel", "Customers", 8, 38, 300);
  fCustomerGrid = Add<TDBGrid>(this, this, "CustomerGrid", 8, 56, 520, 262);
  fCustomerGrid->SetDataSource(fCustomerSource);
  // Keeps the current customer's row marked even while the focus is in the edit window or the
  // order grid.
  fCustomerGrid->SetOptions(fCustomerGrid->Options() + dgAlwaysShowSelection);
  AddColumns(fCustomerGrid, {{"CustNo", 76}, {"Company", 156}, {"City", 98}, {"Country", 68}, {"CreditLimit", 84}});

  fOrders = new TTable(this);
  fOrders->SetName("Orders");
  fOrders->SetDatabaseName(BusinessDatabaseName);
  fOrders->SetTableName(OrdersTableName);
  // The ByCustNo index is what lets the CustNo master link below limit the orders to the current
  // customer, and re-limit them each time the customer changes.
  fOrders->SetIndexName("ByCustNo");
  fOrders->SetMasterSource(fCustomerSource);
  fOrders->SetMasterFields("CustNo");
  fOrderSource = new TDataSource(this);
  fOrderSource->SetName("OrderSource");
  fOrderSource->SetDataSet(fOrders);
  Heading(this, "OrdersLabel", "Orders of the customer", 8, 328, 300);
  fOrderGrid = Add<TDBGrid>(this, this, "OrderGrid", 8, 346, 520, 250);
  fOrderGrid->SetDataSource(fOrderSource);
  AddColumns(fOrderGrid,
             {{"OrderNo", 60}, {"SaleDate", 80}, {"ShipDate", 80}, {"Amount", 90}, {"Paid", 90}, {"ShipVia", 70}});

  fItems = new TTable(this);
  fItems->SetName("Items");
  fItems->SetDatabaseName(BusinessDatabaseName);
  fItems->SetTableName(ItemsTableName);
  // Items follow the current order through the OrderNo master link, one level below the customers.
  fItems->SetMasterSource(fOrderSource);
  fItems->SetMasterFields("OrderNo");

  Heading(this, "CustomerLabel", "Customer", 540, 38, 300);
  fEditWindow = Add<kiv::TDBEditWin>(this, this, "CustomerWindow", 540, 56, 392, 448);
  fEditWindow->SetLabelWidth(84);
  fEditWindow->SetMarginLeft(8);
  fEditWindow->SetMarginTop(8);
  fEditWindow->SetLabelAlignment(taRightJustify);
  fEditWindow->SetDataSource(fCustomerSource);

  Heading(this, "CreditLabel", "Credit limit in words", 540, 514, 300);
  fCreditWords = Add<kiv::TCurrencyLabel>(this, this, "CreditWords", 540, 534, 392, 60);
  fCreditWords->SetAutoSize(false);
  fCreditWords->SetWordWrap(true);
  // In the currency the fields display.
  fCreditWords->SetCurrText("dollars");
  fCreditWords->SetCurrFractionText("cents");
  fCreditWords->SetCurrFractionFormat(kiv::ffUnitsWords);
  fCreditWords->SetFirstUpperCase(true);
  fCreditWords->SetHandleException(true);
  // The data change handler keeps the credit words in step with the record; a state change only
  // needs the status bar redrawn.
  fCustomerSource->SetOnDataChange(TDataChangeEvent(this, &TBusinessForm::CustomerDataChange));
  fCustomerSource->SetOnStateChange([this](TObject*) { UpdateStatus(); });
  // Fills in the new row's defaults on every insert or append of a customer, the panel's Insert
  // and RaiseKeyViolation's Append included.
  fCustomers->SetOnNewRecord(TDataSetNotifyEvent(this, &TBusinessForm::NewCustomer));
}

void TBusinessForm::OpenTables() {
  // FieldByName needs an open table's fields, so each display label is set right after its table
  // opens.
  fCustomers->Open();
  fCustomers->FieldByName("CustNo")->SetDisplayLabel("Customer no.");
  fCustomers->FieldByName("CreditLimit")->SetDisplayLabel("Credit limit");
  fCustomers->FieldByName("Addr1")->SetDisplayLabel("Address");
  fCustomers->FieldByName("Addr2")->SetDisplayLabel("Address 2");
  // Opened after the customers, its master, so the first limit is by the current customer.
  fOrders->Open();
  fOrders->FieldByName("OrderNo")->SetDisplayLabel("Order no.");
  fOrders->FieldByName("SaleDate")->SetDisplayLabel("Sold");
  fOrders->FieldByName("ShipDate")->SetDisplayLabel("Shipped");
  fOrders->FieldByName("ShipVia")->SetDisplayLabel("Ship via");
  fItems->Open();

  // The database exception handler: a message per exception class from the
  // message table, one row per exception into the log table.
  fHandler = new kiv::TDBAppException(nullptr);
  fHandler->SetName("BusinessExceptions");
  fHandler->SetDatabaseName(BusinessDatabaseName);
  fHandler->SetTableType(kiv::etParadox);
  fHandler->SetLogTableName(LogTableName);
  fHandler->SetMsgTableName(MsgTableName);
  fHandler->ExcepLog()->SetUserName("demo");
  // Only a local database has a directory, so only then does the log also go to a text file beside
  // the tables.
  if (TDatabase* db = Session()->FindDatabase(BusinessDatabaseName); db != nullptr && !db->IsSQLBased())
    fHandler->ExcepLog()->SetFileName(db->Directory() + "/kivdemo-errors.log");
  // Switched on last, once the tables and names are set.
  fHandler->SetActive(true);
  // Called with no field once at start, so the credit words and the status bar show the first
  // customer before any change event arrives.
  CustomerDataChange(nullptr, nullptr);
}

void TBusinessForm::CustomerDataChange(TObject*, TField* field) {
  // A null field means the record moved or changed as a whole. A change to one field redraws the
  // words only when that field is CreditLimit; typing in City leaves them alone.
  if (field == nullptr || field->FieldName() == "CreditLimit") {
    TField* credit = fCustomers->Active() ? fCustomers->FindField("CreditLimit") : nullptr;
    // A closed table, a missing field or a null credit limit all show as zero.
    fCreditWords->SetValue(credit != nullptr && !credit->IsNull() ? credit->AsFloat() : 0.0);
  }
  // Only whole-record changes refresh the status, since its count and state do not follow single
  // field edits; state changes have their own handler.
  if (field == nullptr) UpdateStatus();
}

void TBusinessForm::UpdateStatus() {
  // Returns early if called before the customer table or the status bar exists.
  if (fStatus == nullptr || fCustomers == nullptr) return;
  std::string text = "  ";
  if (fCustomers->Active()) {
    // Example text: "  55 customers (filtered)   |   Browse   |   local database" followed by the
    // directory.
    text += std::to_string(fCustomers->RecordCount()) + " customers";
    if (fFilter != nullptr && fFilter->Active()) text += " (filtered)";
  }
  text += "   |   ";
  text += StateName(fCustomers->State());
  if (TDatabase* db = Session()->FindDatabase(BusinessDatabaseName); db != nullptr)
    text += "   |   " + std::string(db->IsSQLBased() ? "PostgreSQL server" : "local database " + db->Directory());
  fStatus->SetCaption(text);
}

int32_t TBusinessForm::NextCustomerNo() {
  // A table of its own has its own cursor, so the form's customers keep their position and any
  // insert under way. The result is the last row's CustNo plus one; an empty table starts at 1001.
  // Example: a last CustNo of 1560 gives 1561.
  TTable last(nullptr);
  last.SetDatabaseName(BusinessDatabaseName);
  last.SetTableName(CustomerTableName);
  last.Open();
  if (last.IsEmpty()) return 1001;
  last.Last();
  return last.FieldByName("CustNo")->AsInteger() + 1;
}

void TBusinessForm::NewCustomer(TDataSet* dataSet) {
  // The program proposes the next free number; the person may change it.
  dataSet->FieldByName("CustNo")->SetAsInteger(NextCustomerNo());
  // Each new customer starts with a credit limit of 1000.
  dataSet->FieldByName("CreditLimit")->SetAsFloat(1000);
}

void TBusinessForm::EditFilter() { fFilter->Edit(false, false); }

void TBusinessForm::RaiseKeyViolation() {
  // Leaves any edit or insert first, so the number and company read below are those of the current
  // stored record.
  fCustomers->CheckBrowseMode();
  const int32_t taken = fCustomers->FieldByName("CustNo")->AsInteger();
  const std::string company = fCustomers->FieldByName("Company")->AsString();
  try {
    // Append runs NewCustomer, which proposes the next number; it is then overwritten with the
    // taken one, so Post is refused. Application->HandleException passes the error on, and the
    // tour expects one message and one new log row from it.
    fCustomers->Append();
    fCustomers->FieldByName("CustNo")->SetAsInteger(taken);
    fCustomers->FieldByName("Company")->SetAsString(company + " (copy)");
    fCustomers->Post();
  } catch (const Exception&) {
    Application->HandleException(this);
  }
  // A refused Post leaves the row in insert mode; Cancel drops it so the form is back in browse,
  // which the tour checks.
  if (fCustomers->State() == dsInsert) fCustomers->Cancel();
}

TForm* TBusinessForm::ShowExceptionLog() {
  // Owned by Application, not by this form, and freed on close through the OnClose handler below.
  // It is returned so the caller can picture or close it.
  auto* form = new TForm(Application);
  form->SetName("ExceptionLogForm");
  form->SetCaption("Exception log (" + std::string(LogTableName) + ")");
  form->SetBounds(80, 80, 200, 200);
  form->SetClientWidth(720);
  form->SetClientHeight(300);
  auto* table = new TTable(form);
  table->SetDatabaseName(BusinessDatabaseName);
  table->SetTableName(LogTableName);
  auto* source = new TDataSource(form);
  source->SetDataSet(table);
  auto* heading = Add<TLabel>(form, form, "LogHeading", 8, 8, 700, 16);
  heading->SetCaption("One row per exception the database exception handler logged, the newest last");
  auto* grid = Add<TDBGrid>(form, form, "LogGrid", 8, 28, 704, 264);
  grid->SetDataSource(source);
  grid->SetOptions(grid->Options() + dgAlwaysShowSelection);
  AddColumns(grid, {{"ERR_TIME", 130}, {"ERR_CLASS", 110}, {"ERR_MSG", 290}, {"SNDR_NAME", 100}, {"USER_NAME", 60}});
  table->Open();
  // Moves to the last row, so the newest logged exception is the one shown, as the heading says.
  table->Last();
  form->SetOnClose([](TObject*, TCloseAction& action) { action = caFree; });
  form->Show();
  return form;
}

TControl* TBusinessForm::PanelButton(const std::string& name) const {
  // Looks up a component of this form by the name BuildPanel gave it, such as "Last", "Find",
  // "BlobEdit" or "RecordView"; null when there is none or it is not a control.
  return ObjectCast<TControl>(FindComponent(name));
}

KIV_IMPLEMENT_CLASS(TBusinessForm)

}  // namespace kivdemo
