// The gallery page of the database exception logging: a TDBAppException on
// Paradox tables of the local store (made afresh in demo-data/exception-log/
// each run) handles two exceptions raised through the application's
// exception handling; the page shows the message table it reads and the log
// rows it wrote. The handler shows nothing here and goes once the two are
// logged, so the other pages keep the application's own handling.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Gallery.h"
#include "dblog/Kivdbexc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"

namespace kivdemo {

using namespace plat;

namespace {

class EStockError : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const override { return "EStockError"; }
};

// The two tables, made silently as an application makes them, with one
// message row.
void MakeExceptionTables(const std::string& dir) {
  std::unique_ptr<TTable> log(new TTable(nullptr));
  std::unique_ptr<TTable> msg(new TTable(nullptr));
  log->SetDatabaseName(dir);
  log->SetTableName("errlog");
  msg->SetDatabaseName(dir);
  msg->SetTableName("errmsg");
  kiv::kivCreateExceptionTables(log.get(), msg.get(), kiv::etParadox, false);
  msg->Open();
  msg->AppendRecord({TDbValue::Text("EStockError"), TDbValue::Integer(1), TDbValue::Integer(1), TDbValue::Integer(0),
                     TDbValue::Text("The order cannot be delivered.\r\nPlease call the warehouse.")});
  msg->AppendRecord({TDbValue::Text("EDatabaseError"), TDbValue::Integer(1), TDbValue::Integer(1), TDbValue::Integer(1),
                     TDbValue::Text("The database cannot be reached.")});
  msg->Close();
}

// Raises `e` inside the application's exception handling, as an event
// handler of `sender` would.
template <class E>
void RaiseThroughApplication(const E& e, TObject* sender) {
  try {
    throw e;
  } catch (...) {
    Application->HandleException(sender);
  }
}

void AddColumns(TDBGrid* grid, std::initializer_list<std::pair<const char*, int32_t>> fields) {
  for (auto [field, width] : fields) {
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName(field);
    column->SetWidth(width);
  }
}

TForm* CreateExceptionLogGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "ExceptionLog", "Database exception logging", 640, 330);
  std::string dir = std::filesystem::absolute("demo-data/exception-log").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  MakeExceptionTables(dir);

  auto* order = new TButton(form);
  order->SetName("PostOrder");

  // The handler of this page: silent, logging into the tables above.
  auto handler = std::make_unique<kiv::TDBAppException>(nullptr);
  handler->SetDatabaseName(dir);
  handler->SetTableType(kiv::etParadox);
  handler->SetLogTableName("errlog");
  handler->SetMsgTableName("errmsg");
  handler->ExcepMsg()->SetEnabled(false);
  handler->ExcepLog()->SetUserName("demo");
  handler->ExcepLog()->SetFileName(dir + "/fallback.log");
  handler->SetActive(true);
  RaiseThroughApplication(EStockError("Only 3 of 5 units of item 1042 are in stock"), order);
  // Rows are keyed by their time; the next one comes a moment later.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  RaiseThroughApplication(EConvertError("'12,x' is not a valid floating point value"), order);
  handler.reset();

  auto heading = [&](const char* caption, int32_t top) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(8, top, 620, 14);
    label->SetCaption(caption);
    label->Font()->SetStyle({fsBold});
  };
  auto grid = [&](const char* name, const char* table, int32_t top, int32_t height) {
    auto* t = new TTable(form);
    t->SetDatabaseName(dir);
    t->SetTableName(table);
    auto* source = new TDataSource(form);
    source->SetDataSet(t);
    auto* g = new TDBGrid(form);
    g->SetName(name);
    g->SetParent(form);
    g->SetBounds(8, top, 624, height);
    g->SetDataSource(source);
    t->Open();
    return g;
  };
  heading("Message table errmsg.db: what TDBAppException shows, logs and ends, per exception class", 6);
  AddColumns(grid("Messages", "errmsg", 24, 72),
             {{"ERR_CLASS", 110}, {"MSG_TYPE", 65}, {"LOG", 45}, {"TERMINATE", 70}, {"ERR_MSG", 250}});
  heading("Log table errlog.db: one row per handled exception", 104);
  AddColumns(grid("LogRows", "errlog", 122, 200),
             {{"ERR_TIME", 125}, {"ERR_CLASS", 90}, {"ERR_MSG", 215}, {"SNDR_NAME", 70}, {"ERR_ADDR", 70}});
  return form;
}

}  // namespace

static TGalleryRegistration exceptionLog("ExceptionLog", &CreateExceptionLogGallery);

}  // namespace kivdemo
