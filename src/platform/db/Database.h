// TDatabase: one connection to a database through a driver, with its
// parameters, transactions and the datasets that use it.
//
// A database is named by DatabaseName, which datasets give as their
// DatabaseName. It connects through DriverName with Params, or through an
// alias of the session (AliasName, whose parameters its own Params
// override). A DatabaseName that is no database component and no alias but
// a directory opens a temporary database of the STANDARD driver on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Strings.h"
#include "platform/db/Cursor.h"
#include "platform/db/DBTypes.h"

namespace plat {

class TDBDataSet;
class TDataSet;
class TSession;

using TLoginEvent = TEvent<void(TObject* Database, TStrings* LoginParams)>;

// The login prompt of the process: asks a person for the user name and
// password of a database (the user name comes filled in); false when they
// cancel. A database asks it when LoginPrompt is set, no password is given
// and no OnLogin handler answers. The standard controls install their login
// dialog when they load; nullptr (the default) asks nobody.
using TLoginPromptFunc = bool (*)(const std::string& databaseName, std::string& userName, std::string& password);
void SetLoginPromptFunc(TLoginPromptFunc func);
TLoginPromptFunc LoginPromptFunc();

class TDatabase : public TComponent {
  KIV_CLASS(TDatabase, TComponent)
public:
  explicit TDatabase(TComponent* owner);
  ~TDatabase() override;
  void BeforeDestruction() override;

  const std::string& DatabaseName() const { return fDatabaseName; }
  void SetDatabaseName(const std::string& value);
  const std::string& AliasName() const { return fAliasName; }
  void SetAliasName(const std::string& value);
  const std::string& DriverName() const { return fDriverName; }
  void SetDriverName(const std::string& value);
  TStrings* Params() const { return fParams.get(); }
  void SetParams(TStrings* value);
  bool Connected() const { return fHandle != nullptr; }
  void SetConnected(bool value);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  bool LoginPrompt() const { return fLoginPrompt; }
  void SetLoginPrompt(bool value) { fLoginPrompt = value; }
  bool KeepConnection() const { return fKeepConnection; }
  void SetKeepConnection(bool value);
  // Made by the session for a dataset whose DatabaseName named no database
  // component; freed when no dataset uses it any more (unless kept).
  bool Temporary() const { return fTemporary; }
  void SetTemporary(bool value) { fTemporary = value; }
  bool IsSQLBased() const;
  TTransIsolation TransIsolation() const { return fTransIsolation; }
  void SetTransIsolation(TTransIsolation value) { fTransIsolation = value; }
  bool InTransaction() const;
  void StartTransaction();
  void Commit();
  void Rollback();
  // Closes every dataset that uses this database.
  void CloseDataSets();
  int DataSetCount() const { return static_cast<int>(fDataSets.size()); }
  TDBDataSet* DataSets(int index) const;
  // The directory of a STANDARD database ("" for others).
  std::string Directory() const;
  const std::string& SessionName() const { return fSessionName; }
  void SetSessionName(const std::string& value);
  TSession* Session() const;
  // The engine's database handle; nullptr while not connected.
  TEngineDatabase* Handle() const { return fHandle.get(); }

  TLoginEvent OnLogin() const { return fOnLogin; }
  void SetOnLogin(TLoginEvent value) { fOnLogin = value; }

protected:
  void Loaded() override;

private:
  friend class TSession;
  friend class TDBDataSet;
  void CheckInactive() const;
  void AddDataSet(TDBDataSet* dataSet);
  void RemoveDataSet(TDBDataSet* dataSet);
  void Connect();
  void Disconnect();

  std::string fDatabaseName, fAliasName, fDriverName, fSessionName;
  std::unique_ptr<TStringList> fParams;
  bool fLoginPrompt = true;
  bool fKeepConnection = true;
  bool fTemporary = false;
  bool fStreamedConnected = false;
  TTransIsolation fTransIsolation = tiReadCommitted;
  std::unique_ptr<TEngineDatabase> fHandle;
  std::vector<TDBDataSet*> fDataSets;
  int fRefCount = 0;  // datasets opened through the session
  TSession* fSession = nullptr;
  TLoginEvent fOnLogin;
};

}  // namespace plat
