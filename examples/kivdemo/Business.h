// The business half of the demo: customers, their orders and the order items
// in a database of their own, the main business form that browses and edits
// them with the library's data-aware components, and the scripted tour that
// drives the form step by step (headless, and in the tests).
//
// Design note
// -----------
// * One database component, named "KIVBUSINESS", serves every table: on the
//   local driver it points at a folder (--database DIR, else a folder beside
//   the program, else one under the user's data folder), on the server driver
//   at the connection string given with --pg. The forms name only that
//   database, so the same form runs on both drivers.
// * The data are made up from word lists with a fixed seed, drawn by a random
//   generator of our own (the standard distributions differ between library
//   versions), so two first runs on any machine give the same rows.
// * The marker table "kivdemo.db" is written last, after every row is in: a
//   database without it, with a table or a column missing, or whose file
//   cannot be read, counts as damaged or half-written. Such a database is
//   recreated only when the person agrees (headless, the script answers);
//   the one question names what is wrong.
// * The tour changes the data the way a person would (one new customer per
//   run, an order edit that is cancelled, one logged exception), so running
//   it again keeps working on the same database: the new customer takes the
//   next free number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/ui/Forms.h"

namespace plat {
class TButton;
class TDBGrid;
class TDatabase;
class TMenuItem;
class TPanel;
class TTable;
class TSpeedButton;
}  // namespace plat

namespace kiv {
class TCurrencyLabel;
class TDBAppException;
class TDBEditWin;
class TDBFilter;
class TNavPanel;
class TnpBlobEdit;
class TnpDataSourceEdit;
class TnpFindReplace;
class TCustomnpBtn;
}  // namespace kiv

namespace kivdemo {

// The name of the database component the business forms use.
inline constexpr const char* BusinessDatabaseName = "KIVBUSINESS";

// Where the business data live.
struct TBusinessLocation {
  std::string Folder;    // local driver: the database folder
  std::string ConnInfo;  // server driver: the connection string (empty: local)
  std::string Schema;    // server driver: the schema (empty: the server's default)
  bool Server() const { return !ConnInfo.empty(); }
  std::string Describe() const;
};

// The default folder of the local database: "kivdemo-data" beside the
// program when that folder can be written, else "kivdemo" under the user's
// data folder ($XDG_DATA_HOME, else ~/.local/share).
std::string DefaultBusinessFolder(const std::string& programPath);

enum TBusinessDataState : uint8_t { bdsMissing, bdsReady, bdsDamaged };

struct TBusinessCheck {
  TBusinessDataState State = bdsMissing;
  std::string Problem;  // what is wrong, for bdsDamaged
};

// Row counts of a made-up data set.
struct TBusinessCounts {
  int32_t Customers = 0;
  int32_t Orders = 0;
  int32_t Items = 0;
};

// The generated rows are this many customers; orders and items follow.
inline constexpr int32_t BusinessCustomerCount = 240;

// The business database: opens the connection, checks what is there, and
// makes the tables and their rows.
class TBusinessData {
public:
  // Makes and connects the database component (owned by `owner`). Raises the
  // driver's error when the folder or server cannot be reached.
  TBusinessData(plat::TComponent* owner, const TBusinessLocation& location);

  plat::TDatabase* Database() const { return fDatabase; }
  const TBusinessLocation& Location() const { return fLocation; }

  // Looks at the tables without changing anything.
  TBusinessCheck Check();
  // Drops whatever the database holds of ours and makes it afresh.
  TBusinessCounts Create();
  // The whole start-up: creates a missing database, reuses a sound one, and
  // for a damaged one asks the person (a warning naming the problem, Yes to
  // recreate). Returns false when the person declined; `report` says what
  // was done.
  bool Prepare(std::string& report);

private:
  void DropTables();
  void MakeTables();
  TBusinessCounts FillTables();

  plat::TDatabase* fDatabase = nullptr;
  TBusinessLocation fLocation;
};

// The table names.
inline constexpr const char* CustomerTableName = "customer.db";
inline constexpr const char* OrdersTableName = "orders.db";
inline constexpr const char* ItemsTableName = "items.db";
inline constexpr const char* LogTableName = "errlog.db";
inline constexpr const char* MsgTableName = "errmsg.db";
inline constexpr const char* MarkerTableName = "kivdemo.db";

// The main form of the demo: customers with their orders, under a
// navigation panel.
class TBusinessForm : public plat::TForm {
  KIV_CLASS(TBusinessForm, plat::TForm)
public:
  explicit TBusinessForm(plat::TComponent* owner);
  void BeforeDestruction() override;

  // Adds an item to the Gallery menu.
  void AddGalleryItem(const std::string& caption, plat::TNotifyEvent onClick);

  plat::TTable* Customers() const { return fCustomers; }
  plat::TTable* Orders() const { return fOrders; }
  plat::TTable* Items() const { return fItems; }
  plat::TDataSource* CustomerSource() const { return fCustomerSource; }
  plat::TDataSource* OrderSource() const { return fOrderSource; }
  kiv::TNavPanel* NavPanel() const { return fNavPanel; }
  // A button of the panel by its name ("First", "Next", "Find", ...).
  plat::TControl* PanelButton(const std::string& name) const;
  kiv::TnpFindReplace* FindButton() const { return fFind; }
  kiv::TnpBlobEdit* BlobButton() const { return fBlob; }
  kiv::TnpDataSourceEdit* ViewButton() const { return fView; }
  plat::TSpeedButton* FilterButton() const { return fFilterButton; }
  kiv::TDBFilter* CustomerFilter() const { return fFilter; }
  plat::TDBGrid* CustomerGrid() const { return fCustomerGrid; }
  plat::TDBGrid* OrderGrid() const { return fOrderGrid; }
  kiv::TDBEditWin* EditWindow() const { return fEditWindow; }
  kiv::TCurrencyLabel* CreditWords() const { return fCreditWords; }
  kiv::TDBAppException* ExceptionHandler() const { return fHandler; }
  plat::TPanel* StatusBar() const { return fStatus; }

  // Opens the filter dialog on the customers (modeless).
  void EditFilter();
  // Posts a customer under a number that is taken: the engine refuses it,
  // and the refusal goes through the application's exception handling.
  void RaiseKeyViolation();
  // Opens the form that shows the exception log table; it frees itself
  // when closed.
  plat::TForm* ShowExceptionLog();
  // The next free customer number.
  int32_t NextCustomerNo();

private:
  void BuildMenu();
  void BuildPanel();
  void BuildBody();
  void OpenTables();
  void CustomerDataChange(plat::TObject* sender, plat::TField* field);
  void UpdateStatus();
  void NewCustomer(plat::TDataSet* dataSet);

  plat::TTable* fCustomers = nullptr;
  plat::TTable* fOrders = nullptr;
  plat::TTable* fItems = nullptr;
  plat::TDataSource* fCustomerSource = nullptr;
  plat::TDataSource* fOrderSource = nullptr;
  kiv::TNavPanel* fNavPanel = nullptr;
  kiv::TnpFindReplace* fFind = nullptr;
  kiv::TnpBlobEdit* fBlob = nullptr;
  kiv::TnpDataSourceEdit* fView = nullptr;
  plat::TSpeedButton* fFilterButton = nullptr;
  kiv::TDBFilter* fFilter = nullptr;
  plat::TDBGrid* fCustomerGrid = nullptr;
  plat::TDBGrid* fOrderGrid = nullptr;
  kiv::TDBEditWin* fEditWindow = nullptr;
  kiv::TCurrencyLabel* fCreditWords = nullptr;
  kiv::TDBAppException* fHandler = nullptr;
  plat::TPanel* fStatus = nullptr;
  plat::TMenuItem* fGalleryMenu = nullptr;
};

// What the tour did, step by step, and the values the tests check.
struct TTourResult {
  std::vector<std::string> Steps;     // one line per step
  std::vector<std::string> Pictures;  // PNG files written
  int32_t LastCustomerNo = 0;
  std::string FoundCompany;
  int32_t FoundCustomerNo = 0;
  std::string FilterCountry;
  int32_t FilteredCount = 0;
  int32_t InsertedCustomerNo = 0;
  int32_t EditedOrderNo = 0;
  double OrderAmountBefore = 0;
  double OrderAmountAfter = 0;
  std::string LoggedClass;
  int32_t LogRows = 0;
  std::string Summary() const;
};

// Runs the tour on a shown business form. With `outputDir` set, writes one
// PNG per step there. Raises when a step does not do what it should.
TTourResult RunBusinessTour(TBusinessForm* form, const std::string& outputDir);

}  // namespace kivdemo
