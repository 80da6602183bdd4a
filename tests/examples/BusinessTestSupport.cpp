// Helpers of the business demo tests (see BusinessTestSupport.h).
#include "BusinessTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/Fields.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/drivers/Driver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "support/TestSupport.h"

namespace bizdemo {

using namespace plat;

namespace {

// Opens a new connection of its own through the POSTGRESQL driver to the server named by
// KIV_PG_CONNINFO; SetUp and TearDown use it to make and drop the test's schema.
std::unique_ptr<TDbConnection> ServerConnection() {
  TDbParams params;
  params.SetValue("CONNINFO", std::getenv("KIV_PG_CONNINFO"));
  return FindDbDriver("POSTGRESQL")->Connect(params);
}

}  // namespace

std::vector<std::string> Drivers() { return {"STANDARD", "POSTGRESQL"}; }

void BusinessTest::SetUp() {
  if (IsServer()) {
    if (FindDbDriver(GetParam()) == nullptr) GTEST_SKIP() << "driver " << GetParam() << " is not built in";
    if (std::getenv("KIV_PG_CONNINFO") == nullptr)
      GTEST_SKIP() << "no server for driver " << GetParam()
                   << ": KIV_PG_CONNINFO is not set (scripts/run-tests starts a throwaway server and sets it)";
    // The process id plus a counter that goes up with each server test keep schema names apart,
    // within one process and between processes run side by side: the second test in process 4321
    // gets kivdemo_4321_2.
    static int serial = 0;
    fSchema = "kivdemo_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    ServerConnection()->Execute("CREATE SCHEMA \"" + fSchema + "\"");
  }
  // The aliases file is set before ReloadConfig so that the session reads this test's aliases.
  setenv("KIV_DB_CONFIG", kivtest::TestPath("aliases.cfg").c_str(), 1);
  Session()->ReloadConfig();
  Automation().Reset();
  input::MoveTo(1000, 740);
  // Made last; it owns every TBusinessData that Data returns.
  fOwner = std::make_unique<TComponent>(nullptr);
}

// Forms go first, then the owned components, then the connections; the schema is dropped only
// after that.
void BusinessTest::TearDown() {
  FreeForms();
  fOwner.reset();
  Automation().Reset();
  Session()->DropConnections();
  Session()->ReloadConfig();
  // fSchema is set only on the server path, so local runs drop nothing.
  if (!fSchema.empty()) ServerConnection()->Execute("DROP SCHEMA \"" + fSchema + "\" CASCADE");
}

kivdemo::TBusinessLocation BusinessTest::Location(const std::string& folder) const {
  kivdemo::TBusinessLocation location;
  // On the server, the folder argument is ignored, so every Data call in one test shares the same
  // schema.
  if (IsServer()) {
    location.ConnInfo = std::getenv("KIV_PG_CONNINFO");
    location.Schema = fSchema;
  } else {
    location.Folder = kivtest::TestPath(folder);
  }
  return location;
}

std::unique_ptr<kivdemo::TBusinessData> BusinessTest::Data(const std::string& folder) {
  return std::make_unique<kivdemo::TBusinessData>(fOwner.get(), Location(folder));
}

kivdemo::TBusinessForm* BusinessTest::ShowForm() {
  // The form has no owner; it is deleted in FreeForms through fForms.
  auto* form = new kivdemo::TBusinessForm(nullptr);
  fForms.push_back(form);
  // As in the demo: the panel follows the focus only while there is a main form.
  if (Application->MainForm() == nullptr) Application->SetMainForm(form);
  form->Show();
  input::Settle();
  return form;
}

void BusinessTest::FreeForms() {
  // The main form is cleared first so that the application never holds a deleted form.
  if (Application != nullptr) Application->SetMainForm(nullptr);
  // Views and editors the forms opened are owned by the application or by
  // controls of the forms; the forms go last.
  for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
  fForms.clear();
  if (Application != nullptr) Application->ProcessMessages();
  input::Settle();
}

void BusinessTest::EndRun() {
  FreeForms();
  fOwner.reset();
  Session()->DropConnections();
  // A fresh owner lets Data be called again after the run has ended.
  fOwner = std::make_unique<TComponent>(nullptr);
}

std::vector<std::string> Rows(const std::string& tableName) {
  TTable table(nullptr);
  table.SetDatabaseName(kivdemo::BusinessDatabaseName);
  table.SetTableName(tableName);
  table.Open();
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string line;
    for (int i = 0; i < table.FieldCount(); ++i) {
      TField* field = table.Fields(i);
      if (i > 0) line += "|";
      // Blobs are written as their byte count (a 2048-byte logo gives "2048"), so rows compare as
      // plain text.
      const bool blob = field->DataType() == ftGraphic || field->DataType() == ftBlob;
      line += blob ? std::to_string(field->AsString().size()) : field->AsString();
    }
    rows.push_back(line);
  }
  return rows;
}

int32_t RowCount(const std::string& tableName) { return static_cast<int32_t>(Rows(tableName).size()); }

}  // namespace bizdemo
