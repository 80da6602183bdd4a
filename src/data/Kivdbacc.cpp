// Kivdbacc: the local datasets and database, and the idle flush.
#include "data/Kivdbacc.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace kiv {

using namespace plat;

namespace {
TProjectFileNameSource& ProjectSource() {
  static TProjectFileNameSource source;
  return source;
}

// The idle flushers that hooked the application, so that one freed while
// another sits on top of it can hand its replaced handler on. Never
// destroyed: flushers owned by forms may go after this library's statics.
std::vector<TDBIdleTime*>& HookedIdleTimes() {
  static auto* list = new std::vector<TDBIdleTime*>();
  return *list;
}
}  // namespace

TProjectFileNameSource SetProjectFileNameSource(TProjectFileNameSource source) {
  TProjectFileNameSource old = std::move(ProjectSource());
  ProjectSource() = std::move(source);
  return old;
}

std::string kivLocalDirectory(const TComponent* component) {
  std::string fileName;
  const TComponent* owner = component ? component->Owner() : nullptr;
  if (owner != nullptr && owner->Designing()) {
    if (ProjectSource()) fileName = ProjectSource()();
  } else if (Application != nullptr) {
    fileName = Application->ExeName();
  } else {
    fileName = ExeName();
  }
  std::string dir = ExtractFilePath(fileName);
  if (!dir.empty()) dir.pop_back();
  return dir;
}

// ---------------------------------------------------------------------------

KIV_BEGIN_CLASS(TLocalTable)
  b.Prop("LocalPath", &TLocalTable::LocalPath, &TLocalTable::SetLocalPath).Default(true);
  b.Publish("DatabaseName").Stored(&TLocalTable::DatabaseNameStored);
KIV_END_CLASS

TLocalTable::TLocalTable(TComponent* owner) : TTable(owner) { SetLocalPath(true); }

void TLocalTable::SetLocalPath(bool value) {
  if (value == fLocalPath) return;
  fLocalPath = value;
  if (!value) return;
  TTable::SetDatabaseName(kivLocalDirectory(this));
}

void TLocalTable::SetDatabaseName(const std::string& value) {
  if (value == DatabaseName()) return;
  TTable::SetDatabaseName(value);
  fLocalPath = false;
}

KIV_BEGIN_CLASS(TLocalQuery)
  b.Prop("LocalPath", &TLocalQuery::LocalPath, &TLocalQuery::SetLocalPath).Default(true);
  b.Publish("DatabaseName").Stored(&TLocalQuery::DatabaseNameStored);
KIV_END_CLASS

TLocalQuery::TLocalQuery(TComponent* owner) : TQuery(owner) { SetLocalPath(true); }

void TLocalQuery::SetLocalPath(bool value) {
  if (value == fLocalPath) return;
  fLocalPath = value;
  if (!value) return;
  TQuery::SetDatabaseName(kivLocalDirectory(this));
}

void TLocalQuery::SetDatabaseName(const std::string& value) {
  if (value == DatabaseName()) return;
  TQuery::SetDatabaseName(value);
  fLocalPath = false;
}

KIV_BEGIN_CLASS(TLocalDatabase)
  b.Prop("LocalPath", &TLocalDatabase::LocalPath, &TLocalDatabase::SetLocalPath).Default(true);
KIV_END_CLASS

TLocalDatabase::TLocalDatabase(TComponent* owner) : TDatabase(owner) { SetLocalPath(true); }

void TLocalDatabase::SetLocalPath(bool value) {
  if (value == fLocalPath) return;
  fLocalPath = value;
  if (!value) return;
  std::string dir = kivLocalDirectory(this);
  SetDriverName(StandardDriverName);
  Params()->Clear();
  Params()->Add("Path=" + dir);
}

void TLocalDatabase::Loaded() {
  if (fLocalPath) {
    std::string line = "Path=" + kivLocalDirectory(this);
    bool found = false;
    TStrings* params = Params();
    for (int i = 0; i < params->Count(); ++i)
      if (params->Strings(i).compare(0, 5, "Path=") == 0) {
        params->SetStrings(i, line);
        found = true;
      }
    if (!found) params->Add(line);
  }
  TDatabase::Loaded();
}

// ---------------------------------------------------------------------------

KIV_BEGIN_CLASS(TDBIdleTime)
  b.Prop("OnIdle", &TDBIdleTime::OnIdle, &TDBIdleTime::SetOnIdle);
KIV_END_CLASS

TDBIdleTime::TDBIdleTime(TComponent* owner) : TComponent(owner) {
  bool designing = owner != nullptr && owner->Designing();
  if (!designing && Application != nullptr) {
    fReplaced = Application->OnIdle();
    Application->SetOnIdle(TIdleEvent(this, &TDBIdleTime::DoIdle));
    fHooked = true;
    HookedIdleTimes().push_back(this);
  }
}

TDBIdleTime::~TDBIdleTime() { FinishDestruction(); }

void TDBIdleTime::BeforeDestruction() {
  // The application must never call into a freed component: take the
  // handler back, and restore the one replaced if ours is still in place.
  // A flusher made after this one remembers this one's handler as the one
  // it replaced: it gets this one's replaced handler instead.
  if (fHooked) {
    const TIdleEvent mine(this, &TDBIdleTime::DoIdle);
    if (Application != nullptr && Application->OnIdle() == mine) Application->SetOnIdle(fReplaced);
    auto& hooked = HookedIdleTimes();
    hooked.erase(std::remove(hooked.begin(), hooked.end(), this), hooked.end());
    for (TDBIdleTime* other : hooked)
      if (other->fReplaced == mine) other->fReplaced = fReplaced;
  }
  fHooked = false;
  TComponent::BeforeDestruction();
}

void TDBIdleTime::DoIdle(TObject* sender, bool& done) {
  FlushBDE();
  if (fOnIdle) fOnIdle(sender, done);
}

void TDBIdleTime::FlushBDE() {
  TSessionList* sessions = Sessions();
  for (int s = 0; s < sessions->Count(); ++s) {
    TSession* session = sessions->Sessions(s);
    for (int d = 0; d < session->DatabaseCount(); ++d) {
      TDatabase* db = session->Databases(d);
      for (int i = 0; i < db->DataSetCount(); ++i) {
        TDBDataSet* ds = db->DataSets(i);
        if (ds->Handle() != nullptr && ds->CanModify()) (void)DbiSaveChanges(ds->Handle());
      }
    }
  }
}

// Module steps: the components a form file may name are registered while
// the package is loaded. Built on first use, because the steps run from the
// library's constructor.
static std::array<const TClassInfo*, 4> StreamedComponents() {
  return {&TLocalTable::StaticClass(), &TLocalQuery::StaticClass(), &TLocalDatabase::StaticClass(),
          &TDBIdleTime::StaticClass()};
}

void KivdbaccStartUp() {
  for (const TClassInfo* cls : StreamedComponents()) plat::RegisterClass(*cls);
}

void KivdbaccShutDown() {
  for (const TClassInfo* cls : StreamedComponents()) plat::UnRegisterClass(*cls);
}

}  // namespace kiv
