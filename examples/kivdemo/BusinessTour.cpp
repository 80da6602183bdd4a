// The scripted tour of the business form: each step works the form through
// real input (clicks on the panel's buttons, typing into the edit window)
// where a person would, checks what the step changed in the data, and
// writes a picture of the form it shows. The demo runs it headless; the
// tests run the same tour on both drivers.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Business.h"
#include "controls/labels/Kivcurlb.h"
#include "data/Kivfdbim.h"
#include "data/Kivfdbme.h"
#include "dblog/Kivdbexc.h"
#include "filters/Kivffltr.h"
#include "filters/Kivfiltr.h"
#include "grids/Kivedwin.h"
#include "navpanel/Kivffind.h"
#include "navpanel/Kivnp.h"
#include "navpanel/Kivnpbtn.h"
#include "navpanel/Kivnpedt.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace kivdemo {

using namespace plat;

namespace {

// Drives one business form through a fixed series of steps and collects what each found into a
// TTourResult. The steps share the customer table's position: each leaves a current record that
// the next may read, so their order in Run matters.
class TTour {
public:
  TTour(TBusinessForm* form, const std::string& outputDir) : fForm(form), fDir(outputDir) {}

  // FilterCountry filters on the country of the customer FindCompany stopped on. LoggedException
  // copies the number of whatever customer the steps before it left current.
  TTourResult Run() {
    Start();
    LastCustomer();
    FindCompany();
    FilterCountry();
    InsertCustomer();
    EditAndCancelOrder();
    RecordView();
    BlobEditors();
    LoggedException();
    return fResult;
  }

private:
  TTable* Customers() const { return fForm->Customers(); }

  void Expect(bool condition, const std::string& what) {
    // A failed check throws, so the remaining steps are skipped and the caller of RunBusinessTour
    // gets the exception, not a result.
    if (!condition) throw EInvalidOperation("The business tour went wrong: " + what);
  }

  void Picture(TCustomForm* form, const std::string& name) {
    // Settles pending input first, even with no output directory; with an empty directory no file
    // is written and no picture is recorded.
    input::Settle();
    if (fDir.empty()) return;
    std::string file = fDir + "/" + name + ".png";
    form->SaveToPng(file);
    fResult.Pictures.push_back(file);
  }

  // The last question asked, for a failing step's message.
  std::string Asked() const {
    // Empty when no question was asked yet; otherwise the text is appended to a failure message.
    const TQuestion* q = Automation().LastQuestion();
    return q == nullptr ? std::string() : " (last question: " + q->Describe() + ")";
  }

  void Step(const std::string& line) { fResult.Steps.push_back(line); }

  void Click(const std::string& button) {
    TControl* control = fForm->PanelButton(button);
    Expect(control != nullptr, "the panel has no button " + button);
    // A disabled button would not act on the click, and the checks that follow would then fail for
    // a less clear reason.
    Expect(control->Enabled(), "the " + button + " button is disabled");
    input::ClickControl(control);
    input::Settle();
  }

  void Focus(TWinControl* control) {
    // A control that cannot take the focus is left alone without an error; the settle runs either
    // way.
    if (control->CanFocus()) control->SetFocus();
    input::Settle();
  }

  // The edit of `field` in the edit window.
  TWinControl* EditOf(const std::string& field) {
    // Scans the edit window's field slots for the name, skipping empty slots; Expect(false)
    // throws, so a field that is not shown never yields the null return.
    kiv::TDBEditWin* window = fForm->EditWindow();
    for (int32_t i = 0; i < window->FieldCount(); ++i)
      if (window->Fields(i) != nullptr && window->Fields(i)->FieldName() == field) return window->GetFieldEdit(i);
    Expect(false, "the edit window shows no field " + field);
    return nullptr;
  }

  template <class F>
  F* OpenForm() {
    // Returns the first visible form of type F on the screen, or null, so a hidden instance is not
    // picked up.
    for (int i = 0; i < Screen->CustomFormCount(); ++i)
      if (auto* form = ObjectCast<F>(Screen->CustomForms(i)); form != nullptr && form->Visible()) return form;
    return nullptr;
  }

  void CloseForm(TCustomForm* form) {
    // The guard tells whether closing freed the form, as a caFree close does. It is touched again
    // only if it still exists, and hidden if it closed without hiding.
    TObjectGuard guard(form);
    form->Close();
    Application->ProcessMessages();
    if (!guard.Destroyed() && form->Visible()) form->Hide();
  }

  // Counts the customers the dataset shows now, leaving it on the first.
  int32_t CountCustomers() {
    int32_t count = 0;
    // Controls are disabled while walking so the grids do not follow every move; they are
    // re-enabled before the error is rethrown.
    Customers()->DisableControls();
    try {
      for (Customers()->First(); !Customers()->Eof(); Customers()->Next()) ++count;
      Customers()->First();
    } catch (...) {
      Customers()->EnableControls();
      throw;
    }
    Customers()->EnableControls();
    return count;
  }

  void Start() {
    Customers()->First();
    Focus(fForm->CustomerGrid());
    // With the customer grid focused, the panel should be on the customer source.
    Expect(fForm->NavPanel()->DataSource() == fForm->CustomerSource(), "the panel does not follow the customers");
    Step("Opened " + std::to_string(Customers()->RecordCount()) + " customers, first " +
         Customers()->FieldByName("Company")->AsString());
    Picture(fForm, "Business");
  }

  void LastCustomer() {
    Click("Last");
    Expect(Customers()->Eof(), "the Last button did not reach the last customer");
    fResult.LastCustomerNo = Customers()->FieldByName("CustNo")->AsInteger();
    // At the last record both forward buttons should be disabled.
    Expect(!fForm->PanelButton("Next")->Enabled() && !fForm->PanelButton("Last")->Enabled(),
           "Next and Last stay enabled at the last customer");
    Step("Last button: customer " + std::to_string(fResult.LastCustomerNo) + ", " +
         Customers()->FieldByName("Company")->AsString() + "; Next and Last are disabled");
    Picture(fForm, "Business-Last");
  }

  void FindCompany() {
    // A company from the middle of the table, looked for from the top.
    Customers()->First();
    // Example: with 55 customers the move is 27 rows from the first, to the 28th; First is then
    // clicked so the search starts at the top.
    Customers()->MoveBy(Customers()->RecordCount() / 2);
    const std::string company = Customers()->FieldByName("Company")->AsString();
    Click("First");
    Focus(EditOf("Company"));
    kiv::TnpFindReplace* find = fForm->FindButton();
    find->SetFindText(company);
    // Whole-field matching is added to the form's options, so a company whose name only contains
    // this text does not stop the search.
    find->SetOptionsFind(find->OptionsFind() + kiv::nfrWholeField);
    Click("Find");
    kiv::TkivsfDBFindReplace* dialog = find->Dialog();
    Expect(dialog != nullptr, "the find button opened no dialog");
    // The click only opened the dialog; Find runs the search itself and reports whether it found a
    // match.
    Expect(find->Find(), "\"" + company + "\" was not found");
    Expect(Customers()->FieldByName("Company")->AsString() == company, "the search stopped on another company");
    fResult.FoundCompany = company;
    fResult.FoundCustomerNo = Customers()->FieldByName("CustNo")->AsInteger();
    Step("Find: \"" + company + "\" is customer " + std::to_string(fResult.FoundCustomerNo));
    Picture(dialog, "Business-FindDialog");
    Picture(fForm, "Business-Find");
    CloseForm(dialog);
  }

  void FilterCountry() {
    // The country of the customer the search left current.
    const std::string country = Customers()->FieldByName("Country")->AsString();
    // The count the filter must give, by reading every customer.
    int32_t expected = 0;
    // The expected count is taken from the unfiltered table before the filter is switched on.
    Customers()->DisableControls();
    for (Customers()->First(); !Customers()->Eof(); Customers()->Next())
      if (Customers()->FieldByName("Country")->AsString() == country) ++expected;
    Customers()->EnableControls();
    input::ClickControl(fForm->FilterButton());
    input::Settle();
    auto* dialog = OpenForm<kiv::TkivafFilter>();
    Expect(dialog != nullptr, "the filter button opened no filter dialog");
    dialog->cboField->SetItemIndex(dialog->cboField->Items()->IndexOf("Country"));
    dialog->cboOperator->SetItemIndex(kiv::fopEqual);
    // The operator's change handler is called by hand after the index is set from code, so the
    // dialog reacts as it would to a person's pick.
    dialog->cboOperatorChange(dialog->cboOperator);
    dialog->edValue->SetText(country);
    dialog->btnAddExpr->Click();
    dialog->btnActivate->Click();
    input::Settle();
    Expect(fForm->CustomerFilter()->Active(), "the filter did not switch on");
    fResult.FilterCountry = country;
    // Counting leaves the filtered dataset on its first row, which is the one the picture shows.
    fResult.FilteredCount = CountCustomers();
    Expect(fResult.FilteredCount == expected, "the filter shows " + std::to_string(fResult.FilteredCount) +
                                                  " customers in " + country + ", there are " +
                                                  std::to_string(expected));
    Step("Filter: " + std::to_string(fResult.FilteredCount) + " customers in " + country + " (" +
         fForm->CustomerFilter()->Filter() + ")");
    Picture(dialog, "Business-FilterDialog");
    Picture(fForm, "Business-Filtered");
    CloseForm(dialog);
    // Switched off so the later steps see every customer again.
    fForm->CustomerFilter()->SetActive(false);
    input::Settle();
  }

  void InsertCustomer() {
    // As a person does it: in the edit window, so the grid (which drops an
    // untouched new row when it loses the focus) is out of the way.
    Focus(EditOf("Company"));
    Expect(fForm->NavPanel()->DataSource() == fForm->CustomerSource(), "the panel does not follow the edit window");
    // Read before the click, to compare with the number NewCustomer proposes for the new row.
    const int32_t next = fForm->NextCustomerNo();
    Click("Insert");
    Expect(Customers()->State() == dsInsert, "the Insert button did not start an insert");
    Expect(Customers()->FieldByName("CustNo")->AsInteger() == next, "the new customer did not get the next number");
    const std::string company = "Larkspur Lantern Works";
    input::TypeText(company);
    Focus(EditOf("City"));
    input::TypeText("Westmere");
    Expect(Customers()->State() == dsInsert, "the new customer left insert mode before it was posted");
    // The remaining fields go straight into the dataset, not through typing.
    Customers()->FieldByName("Contact")->SetAsString("Maelis Underhill");
    Customers()->FieldByName("Country")->SetAsString("England");
    Customers()->FieldByName("CreditLimit")->SetAsFloat(2750.5);
    Picture(fForm, "Business-Insert");
    Click("Post");
    Expect(Customers()->State() == dsBrowse,
           "the new customer was not posted (state " + std::to_string(Customers()->State()) + ")" + Asked());
    // A separate table reads what was stored, not the form's record buffer; FindKey looks the new
    // number up by value.
    TTable check(nullptr);
    check.SetDatabaseName(BusinessDatabaseName);
    check.SetTableName(CustomerTableName);
    check.Open();
    Expect(check.FindKey({TDbValue::Integer(next)}), "customer " + std::to_string(next) + " is not in the table");
    Expect(check.FieldByName("Company")->AsString() == company,
           "customer " + std::to_string(next) + " was stored as \"" + check.FieldByName("Company")->AsString() + "\"");
    fResult.InsertedCustomerNo = next;
    // The caption is the 2750.5 credit limit in words, in dollars and cents.
    Step("Insert and Post: customer " + std::to_string(next) + ", " + company + " (credit limit " +
         fForm->CreditWords()->Caption() + ")");
  }

  void EditAndCancelOrder() {
    // The found customer, or the first one with orders.
    Customers()->First();
    while (!Customers()->Eof() && fForm->Orders()->IsEmpty()) Customers()->Next();
    Expect(!fForm->Orders()->IsEmpty(), "no customer has orders");
    TTable* orders = fForm->Orders();
    Focus(fForm->OrderGrid());
    // Edit and Cancel must act on the orders, so the panel has to follow the order grid.
    Expect(fForm->NavPanel()->DataSource() == fForm->OrderSource(),
           "the panel did not follow the order grid (is the business form the application's main form?)");
    fResult.EditedOrderNo = orders->FieldByName("OrderNo")->AsInteger();
    fResult.OrderAmountBefore = orders->FieldByName("Amount")->AsFloat();
    Click("Edit");
    Expect(orders->State() == dsEdit, "the Edit button did not start editing the order");
    // The raised amount lives only in the edit buffer; Cancel must discard it, and the stored
    // amount must stay within half a cent.
    orders->FieldByName("Amount")->SetAsFloat(fResult.OrderAmountBefore + 100);
    Picture(fForm, "Business-OrderEdit");
    Click("Cancel");
    Expect(orders->State() == dsBrowse, "the Cancel button did not end the edit");
    TTable check(nullptr);
    check.SetDatabaseName(BusinessDatabaseName);
    check.SetTableName(OrdersTableName);
    check.Open();
    Expect(check.FindKey({TDbValue::Integer(fResult.EditedOrderNo)}), "the order went away");
    fResult.OrderAmountAfter = check.FieldByName("Amount")->AsFloat();
    Expect(std::fabs(fResult.OrderAmountAfter - fResult.OrderAmountBefore) < 0.005,
           "the cancelled edit changed the order's amount");
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", fResult.OrderAmountAfter);
    Step("Edit and Cancel: order " + std::to_string(fResult.EditedOrderNo) + " keeps its amount " + amount);
    // Refocusing the customer grid puts the panel back on the customers.
    Focus(fForm->CustomerGrid());
  }

  void RecordView() {
    Click("RecordView");
    kiv::TnpAutoForm* view = fForm->ViewButton()->Form();
    Expect(view != nullptr && view->Visible(), "the view button opened no record view");
    Step("Record view of customer " + Customers()->FieldByName("CustNo")->AsString());
    Picture(view, "Business-RecordView");
    CloseForm(view);
    Focus(fForm->CustomerGrid());
  }

  void BlobEditors() {
    // Focus on the Notes edit first, so the blob button picks the memo editor; the Logo edit below
    // gets the picture editor.
    Focus(EditOf("Notes"));
    Click("BlobEdit");
    auto* memo = OpenForm<kiv::TkivafMemoFieldEdit>();
    Expect(memo != nullptr, "the blob button opened no memo editor on Notes");
    Picture(memo, "Business-MemoEditor");
    CloseForm(memo);
    Focus(EditOf("Logo"));
    Click("BlobEdit");
    auto* picture = OpenForm<kiv::TkivafGraphicFieldEdit>();
    Expect(picture != nullptr, "the blob button opened no picture editor on Logo");
    Picture(picture, "Business-LogoEditor");
    CloseForm(picture);
    Step("Blob editors: the notes and the logo of " + Customers()->FieldByName("Company")->AsString());
    Focus(fForm->CustomerGrid());
  }

  // Each call opens a fresh table, so it sees the rows the handler wrote. lastClass is set from
  // the last row only when rows exist and a pointer is given.
  int32_t LogRows(std::string* lastClass) {
    TTable log(nullptr);
    log.SetDatabaseName(BusinessDatabaseName);
    log.SetTableName(LogTableName);
    log.Open();
    int32_t rows = 0;
    for (log.First(); !log.Eof(); log.Next()) ++rows;
    if (lastClass != nullptr && rows > 0) {
      log.Last();
      *lastClass = log.FieldByName("ERR_CLASS")->AsString();
    }
    return rows;
  }

  void LoggedException() {
    const int32_t before = LogRows(nullptr);
    // The count before, so exactly one new question can be checked.
    const size_t questions = Automation().Questions().size();
    // The handler shows the message row's text; the script presses OK.
    Automation().AnswerWith(mrOk);
    fForm->RaiseKeyViolation();
    Expect(Automation().PendingAnswers() == 0, "the exception was not shown");
    Expect(Automation().Questions().size() == questions + 1, "the exception was shown more than once");
    fResult.LogRows = LogRows(&fResult.LoggedClass);
    Expect(fResult.LogRows == before + 1,
           "the exception left " + std::to_string(fResult.LogRows - before) + " new rows in the log table");
    // RaiseKeyViolation cancels the refused row, so the table must be back in browse.
    Expect(Customers()->State() == dsBrowse, "the refused customer stayed in insert mode");
    Step("Exception: a taken customer number was refused; " + fResult.LoggedClass + " logged (row " +
         std::to_string(fResult.LogRows) + " of the log table)");
    TForm* log = fForm->ShowExceptionLog();
    Picture(log, "Business-ExceptionLog");
    CloseForm(log);
  }

  TBusinessForm* fForm;
  std::string fDir;
  TTourResult fResult;
};

}  // namespace

// Example ending: "... IntegrityError logged (1 log row); 12 pictures"; the word "row" or "rows"
// follows the count.
std::string TTourResult::Summary() const {
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.2f", OrderAmountAfter);
  return "Business tour: last customer " + std::to_string(LastCustomerNo) + "; found \"" + FoundCompany +
         "\" (customer " + std::to_string(FoundCustomerNo) + "); " + std::to_string(FilteredCount) + " customers in " +
         FilterCountry + "; inserted customer " + std::to_string(InsertedCustomerNo) + "; order " +
         std::to_string(EditedOrderNo) + " kept its amount " + amount + " after Edit and Cancel; " + LoggedClass +
         " logged (" + std::to_string(LogRows) + (LogRows == 1 ? " log row); " : " log rows); ") +
         std::to_string(Pictures.size()) + " pictures";
}

TTourResult RunBusinessTour(TBusinessForm* form, const std::string& outputDir) {
  // Creates the picture directory with mode 0755; if it already exists mkdir fails and the tour
  // goes on. An empty directory means no pictures.
  if (!outputDir.empty()) mkdir(outputDir.c_str(), 0755);
  TTour tour(form, outputDir);
  return tour.Run();
}

}  // namespace kivdemo
