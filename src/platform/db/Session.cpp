// Sessions: databases by name (temporary ones for aliases and directories),
// aliases in the configuration file, and the catalogue questions.
#include "platform/db/Session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Stream.h"
#include "platform/core/SysUtils.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat {

namespace {

// Recursive. A run of '*' counts as one, and a trailing '*' matches the rest of the text.
// "cust*.db" matches "CUSTOMER.DB".
bool WildMatch(const std::string& text, size_t t, const std::string& pattern, size_t p) {
  // Case-insensitive match with '*' (any run) and '?' (one character).
  while (p < pattern.size()) {
    char c = pattern[p];
    if (c == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      for (size_t k = t; k <= text.size(); ++k)
        if (WildMatch(text, k, pattern, p)) return true;
      return false;
    }
    if (t >= text.size()) return false;
    if (c != '?' && std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(text[t])))
      return false;
    ++p;
    ++t;
  }
  return t == text.size();
}

// Cuts at the last dot: "a.b.db" gives "a.b", and a name with no dot stays as it is.
std::string StripExtension(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// ---------------------------------------------------------------------------
// The alias configuration file

std::vector<TAliasConfigEntry> ParseAliasConfig(const std::string& text) {
  std::vector<TAliasConfigEntry> out;
  size_t pos = 0;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    throw EDBEngineError(DBIERR_INVALIDCONFIG, "Invalid alias configuration, line " + std::to_string(lineNo) + ": " +
                                                   why);
  };
  // Runs once per line; the break on the last line also handles text that does not end in a
  // newline. A final newline leaves an empty line, which is skipped as blank. lineNo starts at 1
  // for the messages.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    if (t[0] == '[') {
      if (t.back() != ']') fail("a section name must end with ']'");
      std::string name = Trim(t.substr(1, t.size() - 2));
      if (name.empty()) fail("empty alias name");
      for (auto& e : out)
        if (SameText(e.Name, name)) fail("duplicate alias " + name);
      out.push_back({name, {}});
    } else {
      auto eq = t.find('=');
      if (eq == std::string::npos) fail("expected NAME=VALUE");
      if (out.empty()) fail("a parameter outside of an alias section");
      std::string key = Trim(t.substr(0, eq));
      if (key.empty()) fail("empty parameter name");
      std::string value = Trim(t.substr(eq + 1));
      auto& params = out.back().Params;
      // A repeated key within a section (compared ignoring case) keeps its first position and
      // takes the last value.
      auto it = std::find_if(params.begin(), params.end(), [&](auto& kv) { return SameText(kv.first, key); });
      if (it != params.end())
        it->second = value;
      else
        params.emplace_back(key, value);
    }
    if (end == text.size()) break;
  }
  return out;
}

// Puts a blank line between sections. Comments from a parsed file are not kept.
std::string FormatAliasConfig(const std::vector<TAliasConfigEntry>& entries) {
  std::string s;
  for (auto& e : entries) {
    if (!s.empty()) s += "\n";
    s += "[" + e.Name + "]\n";
    for (auto& [k, v] : e.Params) s += k + "=" + v + "\n";
  }
  return s;
}

// ---------------------------------------------------------------------------
// TSession

KIV_BEGIN_CLASS(TSession)
  b.Prop("KeepConnections", &TSession::KeepConnections, &TSession::SetKeepConnections).Default(true);
  b.Prop("NetFileDir", &TSession::NetFileDir, &TSession::SetNetFileDir);
  b.Prop("PrivateDir", &TSession::PrivateDir, &TSession::SetPrivateDir);
  b.Prop("SessionName", &TSession::SessionName, &TSession::SetSessionName);
KIV_END_CLASS

TSession::TSession(TComponent* owner) : TComponent(owner) { Sessions()->fSessions.push_back(this); }

TSession::~TSession() { FinishDestruction(); }

void TSession::BeforeDestruction() {
  // Loops over a copy of the list, so the loop is not affected if Close changes fDatabases.
  // Databases owned by this session are left to be freed along with its components.
  for (TDatabase* db : std::vector<TDatabase*>(fDatabases)) {
    if (db->Owner() == this) continue;  // freed with the session's components
    try {
      db->Close();
    } catch (...) {
    }
    db->fSession = nullptr;
  }
  // Afterwards the list holds only the databases this session owns.
  fDatabases.erase(std::remove_if(fDatabases.begin(), fDatabases.end(), [this](TDatabase* d) { return d->Owner() != this; }),
                   fDatabases.end());
  auto& list = Sessions()->fSessions;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (Sessions()->fCurrent == this) Sessions()->fCurrent = nullptr;
  TComponent::BeforeDestruction();
}

void TSession::SetSessionName(const std::string& value) {
  if (value == fSessionName) return;
  TSession* other = Sessions()->FindSession(value);
  // FindSession maps "" and "Default" to the default session, so giving another session either
  // name is reported as a duplicate.
  if (other && other != this) DatabaseError(dbmsg::DuplicateName("session", value));
  fSessionName = value;
}

void TSession::SetKeepConnections(bool value) {
  fKeepConnections = value;
  // Turning this off at once frees the idle temporary databases.
  if (!value) DropConnections();
}

TDatabase* TSession::Databases(int index) const {
  if (index < 0 || index >= DatabaseCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fDatabases[static_cast<size_t>(index)];
}

TDatabase* TSession::FindDatabase(const std::string& databaseName) const {
  for (TDatabase* db : fDatabases)
    if (SameText(db->DatabaseName(), databaseName)) return db;
  return nullptr;
}

// Reuses a database with that name; otherwise creates a temporary one owned by this session. A
// database made here is deleted if setting it up or opening it fails. Every successful call adds a
// reference that CloseDatabase releases.
TDatabase* TSession::OpenDatabase(const std::string& databaseName) {
  TDatabase* db = FindDatabase(databaseName);
  bool made = false;
  if (db == nullptr) {
    db = new TDatabase(this);
    made = true;
    try {
      if (this != Session()) db->SetSessionName(fSessionName);
      db->SetDatabaseName(databaseName);
      db->SetTemporary(true);
    } catch (...) {
      delete db;
      throw;
    }
  }
  try {
    db->Open();
  } catch (...) {
    if (made) delete db;
    throw;
  }
  ++db->fRefCount;
  return db;
}

void TSession::CloseDatabase(TDatabase* database) {
  if (database == nullptr) return;
  // The count never drops below 0. A database still referenced or with datasets attached stays as
  // it is.
  if (database->fRefCount > 0) --database->fRefCount;
  if (database->fRefCount > 0 || !database->fDataSets.empty()) return;
  // A temporary database is deleted only when the session does not keep connections. Otherwise it
  // is closed, unless it keeps its own connection.
  if (database->Temporary() && !fKeepConnections) {
    delete database;
  } else if (!database->KeepConnection()) {
    database->Close();
  }
}

void TSession::DropConnections() {
  // Loops over a copy, so deleting databases during the loop cannot disturb the iteration.
  for (TDatabase* db : std::vector<TDatabase*>(fDatabases))
    if (db->Temporary() && db->fDataSets.empty() && db->fRefCount == 0) delete db;
}

void TSession::AddDatabase(TDatabase* database) {
  if (std::find(fDatabases.begin(), fDatabases.end(), database) == fDatabases.end()) fDatabases.push_back(database);
}

void TSession::RemoveDatabase(TDatabase* database) {
  fDatabases.erase(std::remove(fDatabases.begin(), fDatabases.end(), database), fDatabases.end());
}

void TSession::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove)
    if (auto* db = ObjectCast<TDatabase>(component)) RemoveDatabase(db);
}

std::string TSession::ConfigFile() const {
  // The order of lookup: an explicit file, then KIV_DB_CONFIG, then XDG_CONFIG_HOME, then
  // $HOME/.config, then the current directory, each ending in kiv/dbaliases.cfg.
  if (!fConfigFile.empty()) return fConfigFile;
  if (const char* env = std::getenv("KIV_DB_CONFIG"); env && *env) return env;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.config";
  else
    base = ".";
  return base + "/kiv/dbaliases.cfg";
}

void TSession::SetConfigFile(const std::string& fileName) {
  fConfigFile = fileName;
  ReloadConfig();
}

// Discards the aliases in memory, including any added or changed and not saved; the next lookup
// reads the file again.
void TSession::ReloadConfig() {
  fConfigLoaded = false;
  fAliases.clear();
}

// Loads the file lazily, once. A missing file means no aliases. A parse error throws before
// fConfigLoaded is set, so the next call tries again.
void TSession::LoadConfig() {
  if (fConfigLoaded) return;
  fAliases.clear();
  std::string file = ConfigFile();
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    for (auto& e : ParseAliasConfig(ReadFileBytes(file))) fAliases.push_back({e.Name, e.Params});
  }
  fConfigLoaded = true;
}

TSession::TAlias* TSession::FindAlias(const std::string& name) {
  LoadConfig();
  for (auto& a : fAliases)
    if (SameText(a.Name, name)) return &a;
  return nullptr;
}

// An empty name is never an alias and does not load the file.
bool TSession::IsAlias(const std::string& name) { return !name.empty() && FindAlias(name) != nullptr; }

void TSession::GetAliasNames(TStrings& list) {
  LoadConfig();
  list.BeginUpdate();
  list.Clear();
  for (auto& a : fAliases) list.Add(a.Name);
  list.EndUpdate();
}

void TSession::GetAliasParams(const std::string& aliasName, TStrings& list) {
  TAlias* a = FindAlias(aliasName);
  if (a == nullptr) throw EDBEngineError(DBIERR_UNKNOWNDB, "Unknown alias: " + aliasName);
  list.BeginUpdate();
  list.Clear();
  for (auto& [k, v] : a->Params)
    if (!SameText(k, "DRIVER")) list.Add(k + "=" + v);
  list.EndUpdate();
}

std::string TSession::GetAliasDriverName(const std::string& aliasName) {
  TAlias* a = FindAlias(aliasName);
  if (a == nullptr) throw EDBEngineError(DBIERR_UNKNOWNDB, "Unknown alias: " + aliasName);
  for (auto& [k, v] : a->Params)
    if (SameText(k, "DRIVER")) return v.empty() ? std::string(StandardDriverName) : v;
  return StandardDriverName;
}

void TSession::AddAlias(const std::string& name, const std::string& driver, const TStrings& params) {
  // These characters would break the file's section and NAME=VALUE format.
  if (name.empty() || name.find_first_of("[]\n\r=") != std::string::npos)
    throw EDBEngineError(DBIERR_INVALIDPARAM, "Invalid alias name: " + name);
  if (FindAlias(name)) throw EDBEngineError(DBIERR_NAMENOTUNIQUE, "Alias already exists: " + name);
  if (FindDbDriver(driver) == nullptr) throw EDBEngineError(DBIERR_UNKNOWNDRIVER, "Unknown driver: " + driver);
  // DRIVER always comes first. Lines without '=' are skipped; keys are trimmed, values are not.
  // The change stays in memory until SaveConfigFile.
  TAlias a{name, {{"DRIVER", driver}}};
  for (int i = 0; i < params.Count(); ++i) {
    std::string line = params.Strings(i);
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    a.Params.emplace_back(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
  fAliases.push_back(std::move(a));
}

void TSession::AddStandardAlias(const std::string& name, const std::string& path, const std::string& defaultDriver) {
  TStringList params;
  params.Add("PATH=" + path);
  // Uses PARADOX when no default driver is given.
  params.Add("DEFAULT DRIVER=" + (defaultDriver.empty() ? std::string("PARADOX") : defaultDriver));
  AddAlias(name, StandardDriverName, params);
}

// Merges the new values: keys already present (ignoring case) get the new value, new keys are
// appended, and no key is removed.
void TSession::ModifyAlias(const std::string& name, const TStrings& params) {
  TAlias* a = FindAlias(name);
  if (a == nullptr) throw EDBEngineError(DBIERR_UNKNOWNDB, "Unknown alias: " + name);
  for (int i = 0; i < params.Count(); ++i) {
    std::string line = params.Strings(i);
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    auto it = std::find_if(a->Params.begin(), a->Params.end(), [&](auto& kv) { return SameText(kv.first, key); });
    if (it != a->Params.end())
      it->second = line.substr(eq + 1);
    else
      a->Params.emplace_back(key, line.substr(eq + 1));
  }
}

void TSession::DeleteAlias(const std::string& name) {
  LoadConfig();
  auto it = std::find_if(fAliases.begin(), fAliases.end(), [&](auto& a) { return SameText(a.Name, name); });
  if (it == fAliases.end()) throw EDBEngineError(DBIERR_UNKNOWNDB, "Unknown alias: " + name);
  fAliases.erase(it);
}

void TSession::SaveConfigFile() {
  LoadConfig();
  std::vector<TAliasConfigEntry> entries;
  for (auto& a : fAliases) entries.push_back({a.Name, a.Params});
  std::string file = ConfigFile();
  std::filesystem::path p(file);
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  // Writes to a temporary file named with the process id, then renames it over the file, so the
  // file on disk holds either the old or the new content. Errors from create_directories are
  // ignored here and show up at the write or the rename.
  std::string temp = file + ".tmp" + std::to_string(::getpid());
  WriteFileBytes(temp, FormatAliasConfig(entries));
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp);
    throw EDBEngineError(DBIERR_IO, "Cannot write the alias configuration " + file + ": " + ec.message());
  }
}

void TSession::GetDatabaseNames(TStrings& list) {
  TStringList names;
  // Sorted, with repeats dropped, so an alias and an open database of the same name appear once.
  // Temporary databases are left out.
  names.SetSorted(true);
  names.SetDuplicates(dupIgnore);
  LoadConfig();
  for (auto& a : fAliases) names.Add(a.Name);
  for (TDatabase* db : fDatabases)
    if (!db->DatabaseName().empty() && !db->Temporary()) names.Add(db->DatabaseName());
  list.Assign(&names);
}

void TSession::GetTableNames(const std::string& databaseName, const std::string& pattern, bool extensions, bool,
                             TStrings& list) {
  // The database is closed again on both the success path and the error path, which balances the
  // reference OpenDatabase added.
  TDatabase* db = OpenDatabase(databaseName);
  std::vector<std::string> names;
  try {
    names = db->Handle()->Connection().TableNames();
  } catch (...) {
    CloseDatabase(db);
    throw;
  }
  CloseDatabase(db);
  list.BeginUpdate();
  list.Clear();
  for (auto& n : names) {
    // The full name is tried first. A pattern with no '.' is also tried against the name without
    // its extension: "customer" matches "customer.db", while "*.db" never matches "orders.txt".
    if (!pattern.empty() && !WildMatch(n, 0, pattern, 0)) {
      // A pattern without an extension matches the names without theirs.
      if (pattern.find('.') != std::string::npos || !WildMatch(StripExtension(n), 0, pattern, 0)) continue;
    }
    list.Add(extensions ? n : StripExtension(n));
  }
  list.EndUpdate();
}

void TSession::GetStoredProcNames(const std::string& databaseName, TStrings& list) {
  TDatabase* db = OpenDatabase(databaseName);
  std::vector<std::string> names;
  try {
    names = db->Handle()->Connection().StoredProcNames();
  } catch (...) {
    CloseDatabase(db);
    throw;
  }
  CloseDatabase(db);
  list.BeginUpdate();
  list.Clear();
  for (auto& n : names) list.Add(n);
  list.EndUpdate();
}

void TSession::GetDriverNames(TStrings& list) {
  list.BeginUpdate();
  list.Clear();
  for (auto& n : DbDriverNames()) list.Add(n);
  list.EndUpdate();
}

void TSession::GetDriverParams(const std::string& driverName, TStrings& list) {
  TDbDriver* d = FindDbDriver(driverName);
  if (d == nullptr) throw EDBEngineError(DBIERR_UNKNOWNDRIVER, "Unknown driver: " + driverName);
  list.BeginUpdate();
  list.Clear();
  for (auto& [k, v] : d->DefaultParams().Items) list.Add(k + "=" + v);
  list.EndUpdate();
}

// ---------------------------------------------------------------------------
// TSessionList

KIV_IMPLEMENT_CLASS(TSessionList)

TSession* TSessionList::Sessions(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fSessions[static_cast<size_t>(index)];
}

TSession* TSessionList::FindSession(const std::string& name) const {
  // "" and "Default" (in any case) always mean the default session.
  if (name.empty() || SameText(name, "Default")) return Session();
  for (TSession* s : fSessions)
    if (SameText(s->SessionName(), name)) return s;
  return nullptr;
}

TSession* TSessionList::OpenSession(const std::string& name) {
  TSession* s = FindSession(name);
  if (s) return s;
  // The new session adds itself to fSessions in its constructor and has no owner.
  s = new TSession(nullptr);
  s->SetSessionName(name);
  return s;
}

TSession* TSessionList::CurrentSession() const { return fCurrent ? fCurrent : Session(); }

void TSessionList::GetSessionNames(TStrings& list) const {
  list.BeginUpdate();
  list.Clear();
  for (TSession* s : fSessions) list.Add(s->SessionName());
  list.EndUpdate();
}

TSessionList* Sessions() {
  // Never deleted; a function-local static is initialised once, even across threads.
  static TSessionList* list = new TSessionList();  // lives for the whole process
  return list;
}

TSession* Session() {
  static TSession* session = [] {
    auto* s = new TSession(nullptr);  // lives for the whole process
    // Assigned directly rather than through SetSessionName, whose FindSession lookup maps
    // "Default" back to this very function.
    s->fSessionName = "Default";
    return s;
  }();
  return session;
}

}  // namespace plat
