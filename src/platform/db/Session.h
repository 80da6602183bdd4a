// TSession: the databases of one application thread of work, the aliases,
// and the catalogue questions (table names, drivers).
//
// Aliases are kept in a plain text configuration file, one section per
// alias:
//
//   [DBDEMOS]
//   DRIVER=STANDARD
//   PATH=/srv/data/demos
//
// Its name is ConfigFile(): the KIV_DB_CONFIG environment variable when set,
// else $XDG_CONFIG_HOME/kiv/dbaliases.cfg (~/.config/... without it). The
// file is read when the session first needs it and written back by
// SaveConfigFile (atomically, through a temporary file).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Strings.h"
#include "platform/db/Database.h"

namespace plat {

class TSession;
TSession* Session();

class TSession : public TComponent {
  KIV_CLASS(TSession, TComponent)
public:
  explicit TSession(TComponent* owner);
  ~TSession() override;
  void BeforeDestruction() override;

  const std::string& SessionName() const { return fSessionName; }
  void SetSessionName(const std::string& value);
  bool KeepConnections() const { return fKeepConnections; }
  void SetKeepConnections(bool value);
  const std::string& NetFileDir() const { return fNetFileDir; }
  void SetNetFileDir(const std::string& value) { fNetFileDir = value; }
  const std::string& PrivateDir() const { return fPrivateDir; }
  void SetPrivateDir(const std::string& value) { fPrivateDir = value; }

  int DatabaseCount() const { return static_cast<int>(fDatabases.size()); }
  TDatabase* Databases(int index) const;
  // By DatabaseName, case-insensitive; nullptr when none.
  TDatabase* FindDatabase(const std::string& databaseName) const;
  // The database of that name, connected; made temporary when there is none.
  // Raises EDBEngineError (DBIERR_UNKNOWNDB) naming an unknown database.
  TDatabase* OpenDatabase(const std::string& databaseName);
  void CloseDatabase(TDatabase* database);
  // Frees temporary databases that no dataset uses.
  void DropConnections();

  // Catalogue.
  void GetDatabaseNames(TStrings& list);
  // Table names of a database matching `pattern` ("*.DB"; "" = all),
  // case-insensitive, with or without extensions; `systemTables` adds the
  // engine's own tables.
  void GetTableNames(const std::string& databaseName, const std::string& pattern, bool extensions,
                     bool systemTables, TStrings& list);
  void GetStoredProcNames(const std::string& databaseName, TStrings& list);
  void GetAliasNames(TStrings& list);
  void GetAliasParams(const std::string& aliasName, TStrings& list);
  std::string GetAliasDriverName(const std::string& aliasName);
  bool IsAlias(const std::string& name);
  void GetDriverNames(TStrings& list);
  void GetDriverParams(const std::string& driverName, TStrings& list);
  void AddAlias(const std::string& name, const std::string& driver, const TStrings& params);
  void AddStandardAlias(const std::string& name, const std::string& path, const std::string& defaultDriver);
  void ModifyAlias(const std::string& name, const TStrings& params);
  void DeleteAlias(const std::string& name);
  void SaveConfigFile();
  std::string ConfigFile() const;
  void SetConfigFile(const std::string& fileName);
  // Forgets the aliases read, so the next question reads the file again.
  void ReloadConfig();

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TDatabase;
  friend TSession* Session();
  struct TAlias {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Params;  // DRIVER first
  };
  void AddDatabase(TDatabase* database);
  void RemoveDatabase(TDatabase* database);
  void LoadConfig();
  TAlias* FindAlias(const std::string& name);

  std::string fSessionName;
  bool fKeepConnections = true;
  std::string fNetFileDir, fPrivateDir;
  std::vector<TDatabase*> fDatabases;
  std::vector<TAlias> fAliases;
  bool fConfigLoaded = false;
  std::string fConfigFile;
};

// Parses the alias configuration text; raises EDBEngineError
// (DBIERR_INVALIDCONFIG) naming the line of malformed input.
struct TAliasConfigEntry {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Params;
};
std::vector<TAliasConfigEntry> ParseAliasConfig(const std::string& text);
std::string FormatAliasConfig(const std::vector<TAliasConfigEntry>& entries);

class TSessionList : public TObject {
  KIV_CLASS(TSessionList, TObject)
public:
  int Count() const { return static_cast<int>(fSessions.size()); }
  TSession* Sessions(int index) const;
  TSession* FindSession(const std::string& name) const;
  // The session of that name, made when there is none ("" = the default).
  TSession* OpenSession(const std::string& name);
  TSession* CurrentSession() const;
  void SetCurrentSession(TSession* value) { fCurrent = value; }
  void GetSessionNames(TStrings& list) const;

private:
  friend class TSession;
  std::vector<TSession*> fSessions;
  TSession* fCurrent = nullptr;
};

// The default session ("Default") and the list of all sessions.
TSession* Session();
TSessionList* Sessions();

}  // namespace plat
