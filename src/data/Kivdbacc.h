// Kivdbacc: datasets whose tables live next to the program, and the idle
// flush.
//
// TLocalTable, TLocalQuery and TLocalDatabase point their database at the
// directory of the running program (Application->ExeName()), or while a form
// is being designed at the directory of the project being designed, which
// the design environment supplies through SetProjectFileNameSource. They bind
// when made, when TLocalDatabase is read from a form, and when LocalPath
// turns from false to true; never on their own.
//
// TDBIdleTime makes every pending change of every open dataset durable
// (DbiSaveChanges) from the application's idle event: it takes
// Application->OnIdle when made (not while designing) and gives back the
// handler it replaced when it goes, if OnIdle still holds its own.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"

namespace kiv {

// The file name of the project being designed ("" when unknown). The design
// environment installs the source; returns the one it replaces.
using TProjectFileNameSource = std::function<std::string()>;
TProjectFileNameSource SetProjectFileNameSource(TProjectFileNameSource source);

// The directory of the program (or, for a component whose owner is being
// designed, of the project), without its trailing separator.
std::string kivLocalDirectory(const plat::TComponent* component);

class TLocalTable : public plat::TTable {
  KIV_CLASS(TLocalTable, plat::TTable)
public:
  explicit TLocalTable(plat::TComponent* owner);
  bool LocalPath() const { return fLocalPath; }
  void SetLocalPath(bool value);
  // A different name switches LocalPath off.
  void SetDatabaseName(const std::string& value) override;

private:
  bool DatabaseNameStored() const { return !fLocalPath; }
  bool fLocalPath = false;
};

class TLocalQuery : public plat::TQuery {
  KIV_CLASS(TLocalQuery, plat::TQuery)
public:
  explicit TLocalQuery(plat::TComponent* owner);
  bool LocalPath() const { return fLocalPath; }
  void SetLocalPath(bool value);
  void SetDatabaseName(const std::string& value) override;

private:
  bool DatabaseNameStored() const { return !fLocalPath; }
  bool fLocalPath = false;
};

class TLocalDatabase : public plat::TDatabase {
  KIV_CLASS(TLocalDatabase, plat::TDatabase)
public:
  explicit TLocalDatabase(plat::TComponent* owner);
  bool LocalPath() const { return fLocalPath; }
  void SetLocalPath(bool value);

protected:
  void Loaded() override;

private:
  bool fLocalPath = false;
};

// Replaces the application's idle handler at creation (outside the
// designer). Freed, it gives back the handler it replaced, or, when a later
// flusher replaced it meanwhile, hands that handler on to the later one, so
// the application never calls into a freed flusher.
class TDBIdleTime : public plat::TComponent {
  KIV_CLASS(TDBIdleTime, plat::TComponent)
public:
  explicit TDBIdleTime(plat::TComponent* owner);
  ~TDBIdleTime() override;
  void BeforeDestruction() override;

  plat::TIdleEvent OnIdle() const { return fOnIdle; }
  void SetOnIdle(plat::TIdleEvent value) { fOnIdle = value; }

  // The application's idle handler: flushes, then calls OnIdle with the same
  // arguments. Done is left as it is.
  void DoIdle(plat::TObject* sender, bool& done);
  // DbiSaveChanges on every open, modifiable dataset of every database of
  // every session, in list order; results are ignored.
  void FlushBDE();

private:
  plat::TIdleEvent fOnIdle;
  plat::TIdleEvent fReplaced;  // the application's handler before ours
  bool fHooked = false;
};

}  // namespace kiv
