// TDatabase: connecting through a driver or an alias, transactions, and the
// list of datasets on the database.
#include "platform/db/Database.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/Session.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat {

// The defaults given here (false, true, true, tiReadCommitted) equal the field initialisers in
// Database.h, so a freshly constructed component already holds them.
KIV_BEGIN_CLASS(TDatabase)
  b.Prop("AliasName", &TDatabase::AliasName, &TDatabase::SetAliasName);
  b.Prop("Connected", &TDatabase::Connected, &TDatabase::SetConnected).Default(false);
  b.Prop("DatabaseName", &TDatabase::DatabaseName, &TDatabase::SetDatabaseName);
  b.Prop("DriverName", &TDatabase::DriverName, &TDatabase::SetDriverName);
  b.Prop("KeepConnection", &TDatabase::KeepConnection, &TDatabase::SetKeepConnection).Default(true);
  b.Prop("LoginPrompt", &TDatabase::LoginPrompt, &TDatabase::SetLoginPrompt).Default(true);
  b.Prop("Params", &TDatabase::Params, &TDatabase::SetParams);
  b.Prop("SessionName", &TDatabase::SessionName, &TDatabase::SetSessionName);
  b.Prop("TransIsolation", &TDatabase::TransIsolation, &TDatabase::SetTransIsolation).Default(tiReadCommitted);
  b.Prop("OnLogin", &TDatabase::OnLogin, &TDatabase::SetOnLogin);
KIV_END_CLASS

TDatabase::TDatabase(TComponent* owner) : TComponent(owner), fParams(std::make_unique<TStringList>()) {
  // Every database starts in the session opened for the empty name and registers itself there, so
  // that session's FindDatabase sees it at once; SetSessionName moves it later.
  fSession = Sessions()->OpenSession("");
  fSession->AddDatabase(this);
}

TDatabase::~TDatabase() { FinishDestruction(); }

// A failing disconnect is swallowed so destruction always goes on to unregister the datasets and
// leave the session.
void TDatabase::BeforeDestruction() {
  try {
    Disconnect();
  } catch (...) {
  }
  // Iterates a copy, because RemoveDataSet erases from fDataSets while the loop runs.
  for (TDBDataSet* ds : std::vector<TDBDataSet*>(fDataSets)) RemoveDataSet(ds);
  if (fSession) fSession->RemoveDatabase(this);
  fSession = nullptr;
  TComponent::BeforeDestruction();
}

void TDatabase::CheckInactive() const {
  if (Connected()) DatabaseError(std::string(dbmsg::DatabaseOpen) + " (" + fDatabaseName + ")");
}

// Names are unique within the session: a second database may not take a name another one holds,
// while the empty name is never checked.
void TDatabase::SetDatabaseName(const std::string& value) {
  if (value == fDatabaseName) return;
  CheckInactive();
  if (fSession && !value.empty()) {
    TDatabase* other = fSession->FindDatabase(value);
    if (other && other != this) DatabaseError(dbmsg::DuplicateName("database", value));
  }
  fDatabaseName = value;
}

// AliasName and DriverName exclude each other: setting one to a non-empty value clears the other,
// and clearing one restores nothing.
void TDatabase::SetAliasName(const std::string& value) {
  if (value == fAliasName) return;
  CheckInactive();
  fAliasName = value;
  if (!value.empty()) fDriverName.clear();
}

void TDatabase::SetDriverName(const std::string& value) {
  if (value == fDriverName) return;
  CheckInactive();
  fDriverName = value;
  if (!value.empty()) fAliasName.clear();
}

// A null list clears Params instead of copying.
void TDatabase::SetParams(TStrings* value) {
  if (value)
    fParams->Assign(value);
  else
    fParams->Clear();
}

void TDatabase::SetKeepConnection(bool value) {
  fKeepConnection = value;
  // Turning KeepConnection off closes the connection at once only when no dataset is registered
  // and the component is not loading.
  if (!value && fDataSets.empty() && !Loading()) Disconnect();
}

void TDatabase::SetSessionName(const std::string& value) {
  if (value == fSessionName) return;
  CheckInactive();
  // The new session is opened before the old one is left, so if OpenSession raises, the database
  // stays registered where it was.
  TSession* next = Sessions()->OpenSession(value);
  if (fSession) fSession->RemoveDatabase(this);
  fSessionName = value;
  fSession = next;
  fSession->AddDatabase(this);
}

TSession* TDatabase::Session() const { return fSession; }

void TDatabase::SetConnected(bool value) {
  // While streaming, the value is only remembered; Loaded connects once all properties are read,
  // so Connected may come before AliasName or Params in the stream.
  if (ComponentState().Contains(csReading) || Loading()) {
    fStreamedConnected = value;
    return;
  }
  if (value)
    Connect();
  else
    Disconnect();
}

void TDatabase::Loaded() {
  TComponent::Loaded();
  if (fStreamedConnected) {
    fStreamedConnected = false;
    Connect();
  }
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Splits each "KEY=VALUE" line at its first '=', trims the key only and skips lines with no '=';
// "PATH = a=b" gives key "PATH" and value " a=b".
void AddParams(TDbParams& to, const TStrings& from) {
  for (int i = 0; i < from.Count(); ++i) {
    std::string line = from.Strings(i);
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    to.SetValue(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
}

TLoginPromptFunc gLoginPrompt = nullptr;

}  // namespace

void SetLoginPromptFunc(TLoginPromptFunc func) { gLoginPrompt = func; }

TLoginPromptFunc LoginPromptFunc() { return gLoginPrompt; }

// Resolves the driver in order: AliasName, then DriverName, then DatabaseName as an alias, as a
// directory or path containing '/', or empty. For example "data/x" with neither alias nor driver
// opens STANDARD with PATH "data/x", and "" opens STANDARD with PATH ".".
void TDatabase::Connect() {
  if (fHandle) return;
  std::string driverName = fDriverName;
  TDbParams params;
  if (!fAliasName.empty()) {
    if (!fSession->IsAlias(fAliasName))
      throw EDBEngineError(DBIERR_UNKNOWNDB, "Unknown alias: " + fAliasName + " (database " + fDatabaseName + ")");
    driverName = fSession->GetAliasDriverName(fAliasName);
    TStringList aliasParams;
    fSession->GetAliasParams(fAliasName, aliasParams);
    AddParams(params, aliasParams);
  } else if (driverName.empty()) {
    if (fSession->IsAlias(fDatabaseName)) {
      driverName = fSession->GetAliasDriverName(fDatabaseName);
      TStringList aliasParams;
      fSession->GetAliasParams(fDatabaseName, aliasParams);
      AddParams(params, aliasParams);
    } else if (IsDirectory(fDatabaseName) || fDatabaseName.find('/') != std::string::npos) {
      driverName = StandardDriverName;
      params.SetValue("PATH", fDatabaseName);
    } else if (fDatabaseName.empty()) {
      driverName = StandardDriverName;
      params.SetValue("PATH", ".");
    } else {
      throw EDBEngineError(DBIERR_UNKNOWNDB, "Unknown database: " + fDatabaseName);
    }
  }
  TDbDriver* driver = FindDbDriver(driverName.empty() ? StandardDriverName : driverName);
  if (driver == nullptr)
    throw EDBEngineError(DBIERR_UNKNOWNDRIVER, "Unknown driver: " + driverName + " (database " + fDatabaseName + ")");
  // Parameters are layered: driver defaults, then alias or path values, then the component's own
  // Params last, so Params always win.
  TDbParams merged = driver->DefaultParams();
  for (auto& [k, v] : params.Items) merged.SetValue(k, v);
  AddParams(merged, *fParams);
  // An OnLogin handler gets the current user name and password and its lines are merged back; the
  // process-wide prompt is asked only without a handler and without a password. Neither runs for
  // the STANDARD driver.
  if (fLoginPrompt && fOnLogin && driver->Name() != StandardDriverName) {
    TStringList login;
    login.Add("USER NAME=" + merged.Value("USER NAME"));
    login.Add("PASSWORD=" + merged.Value("PASSWORD"));
    fOnLogin(this, &login);
    AddParams(merged, login);
  } else if (fLoginPrompt && driver->Name() != StandardDriverName && merged.Value("PASSWORD").empty() &&
             LoginPromptFunc() != nullptr) {
    std::string user = merged.Value("USER NAME"), password;
    if (!LoginPromptFunc()(fDatabaseName, user, password))
      throw EDatabaseError("Cannot connect to database '" + fDatabaseName + "': the login was cancelled");
    merged.SetValue("USER NAME", user);
    merged.SetValue("PASSWORD", password);
  }
  try {
    fHandle = std::make_unique<TEngineDatabase>(driver->Connect(merged));
  } catch (EDBEngineError& e) {
    // Re-raises the engine error with the database name added, or with PATH when the name is
    // empty.
    std::string name = fDatabaseName.empty() ? merged.Value("PATH") : fDatabaseName;
    throw EDBEngineError(e.ErrorCode(), e.Message() + " (database " + name + ")", e.NativeError());
  }
}

// Datasets are closed before the handle goes; an open transaction is rolled back and any rollback
// error is ignored so the handle is always released.
void TDatabase::Disconnect() {
  if (!fHandle) return;
  CloseDataSets();
  if (fHandle->Connection().InTransaction()) {
    try {
      fHandle->Connection().Rollback();
    } catch (...) {
    }
  }
  fHandle.reset();
}

// Without a connection the answer comes from DriverName or the alias's driver; an empty driver or
// STANDARD counts as not SQL-based.
bool TDatabase::IsSQLBased() const {
  if (fHandle) return fHandle->Connection().IsSQLBased();
  std::string driver = fDriverName;
  if (driver.empty() && fSession && !fAliasName.empty() && fSession->IsAlias(fAliasName))
    driver = fSession->GetAliasDriverName(fAliasName);
  return !driver.empty() && !SameText(driver, StandardDriverName);
}

bool TDatabase::InTransaction() const { return fHandle && fHandle->Connection().InTransaction(); }

void TDatabase::StartTransaction() {
  if (!fHandle) DatabaseError(std::string(dbmsg::DatabaseClosed) + " (" + fDatabaseName + ")");
  fHandle->Connection().StartTransaction(fTransIsolation);
}

void TDatabase::Commit() {
  if (!fHandle) DatabaseError(std::string(dbmsg::DatabaseClosed) + " (" + fDatabaseName + ")");
  // Each active dataset gets CheckBrowseMode before the connection commits; a raise there stops
  // before Commit is reached.
  for (TDBDataSet* ds : fDataSets)
    if (ds->Active()) ds->CheckBrowseMode();
  fHandle->Connection().Commit();
}

void TDatabase::Rollback() {
  if (!fHandle) DatabaseError(std::string(dbmsg::DatabaseClosed) + " (" + fDatabaseName + ")");
  for (TDBDataSet* ds : fDataSets)
    if (ds->Active()) ds->CheckBrowseMode();
  fHandle->Connection().Rollback();
}

void TDatabase::CloseDataSets() {
  // Works on a copy so the list may change while datasets close.
  for (TDBDataSet* ds : std::vector<TDBDataSet*>(fDataSets))
    if (ds->Active()) ds->Close();
}

TDBDataSet* TDatabase::DataSets(int index) const {
  if (index < 0 || index >= DataSetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fDataSets[static_cast<size_t>(index)];
}

// Only a connection that is not SQL-based has a directory, its Location.
std::string TDatabase::Directory() const {
  if (fHandle && !fHandle->Connection().IsSQLBased()) return fHandle->Connection().Location();
  return {};
}

void TDatabase::AddDataSet(TDBDataSet* dataSet) {
  if (std::find(fDataSets.begin(), fDataSets.end(), dataSet) == fDataSets.end()) fDataSets.push_back(dataSet);
}

void TDatabase::RemoveDataSet(TDBDataSet* dataSet) {
  // Erase-remove drops every occurrence; a pointer not in the list changes nothing.
  fDataSets.erase(std::remove(fDataSets.begin(), fDataSets.end(), dataSet), fDataSets.end());
}

}  // namespace plat
