// Kivfiltr: the filter components. Preparing installs the expression (through
// the filter expression parser) and the record callback as engine filters on
// the dataset's cursor; switching on and off activates them and refreshes
// the dataset. See the design note in Kivfiltr.h.
#include "filters/Kivfiltr.h"

#include <utility>

#include "filters/Kivfflds.h"
#include "filters/Kivffltr.h"
#include "foundation/Kivconst.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/Engine.h"
#include "platform/db/ExprParser.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"

namespace kiv {

using namespace plat;

namespace {

// Resource identifiers looked up with LoadStr for the messages of EInvalidFilterOperation.
constexpr int32_t SDataSetRequired = 16024;
constexpr int32_t SDataSetNotActive = 16025;
constexpr int32_t SInvalidFilterHandle = 16026;
constexpr int32_t SFilterExpressionEmpty = 16027;

constexpr uint8_t kShortString = 6;  // vaString: 1-byte length
constexpr uint8_t kLongString = 12;  // vaLString: 4-byte little-endian length

// Every format error becomes an EReadError with this prefix; LoadFromFile wraps it again with the
// file name.
[[noreturn]] void BadFilterStream(const std::string& why) { throw EReadError("Not a filter definition: " + why); }

}  // namespace

// Declares the streamed properties with their accessors; the defaults match the field initialisers
// (AutoActivate and GoToFirst true, HelpContext 0, no options).
KIV_BEGIN_CLASS(TCustomDBFilter)
  b.Declare("AutoActivate", &TCustomDBFilter::AutoActivate, &TCustomDBFilter::SetAutoActivate).Default(true);
  b.Declare("Filter", &TCustomDBFilter::Filter, &TCustomDBFilter::SetFilter);
  b.Declare("FilterOptions", &TCustomDBFilter::FilterOptions, &TCustomDBFilter::SetFilterOptions)
      .Default(TFilterOptions());
  b.Declare("GoToFirst", &TCustomDBFilter::GoToFirst, &TCustomDBFilter::SetGoToFirst).Default(true);
  b.Declare("HelpContext", &TCustomDBFilter::HelpContext, &TCustomDBFilter::SetHelpContext).Default(0);
  b.Declare("OnActivate", &TCustomDBFilter::OnActivate, &TCustomDBFilter::SetOnActivate);
  b.Declare("OnDeactivate", &TCustomDBFilter::OnDeactivate, &TCustomDBFilter::SetOnDeactivate);
  b.Declare("OnFilterRecord", &TCustomDBFilter::OnFilterRecord, &TCustomDBFilter::SetOnFilterRecord);
KIV_END_CLASS

KIV_IMPLEMENT_CLASS(TDBDataSetFilter)
KIV_IMPLEMENT_CLASS(TFilterDataLink)

KIV_BEGIN_CLASS(TCustomDBDataLinkFilter)
  b.Declare("DataSource", &TCustomDBDataLinkFilter::DataSource, &TCustomDBDataLinkFilter::SetDataSource);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDBFilter)
  b.Publish("AutoActivate");
  // TDBFilter publishes the inherited properties together with DataSource from
  // TCustomDBDataLinkFilter.
  b.Publish("DataSource");
  b.Publish("Filter");
  b.Publish("FilterOptions");
  b.Publish("GoToFirst");
  b.Publish("HelpContext");
  b.Publish("OnActivate");
  b.Publish("OnDeactivate");
  b.Publish("OnFilterRecord");
KIV_END_CLASS

// -- TCustomDBFilter ---------------------------------------------------------

TCustomDBFilter::TCustomDBFilter(TComponent* owner) : TComponent(owner), fParam(std::make_unique<TParam>("")) {}

TCustomDBFilter::~TCustomDBFilter() {
  *fAlive = false;
  // The engine is called only while the handles belong to the current open cursor; in every case
  // the stored handles are then forgotten.
  if (HandleAllocated() && !fDataSet->Destroyed() && fDataSet->Active()) {
    try {
      // No events from a component that is going away.
      fOnActivate = {};
      fOnDeactivate = {};
      DropFilters();
    } catch (...) {
      // The cursor refused; it goes with its dataset. Nothing is thrown from here.
    }
  }
  ForgetHandles();
  if (fDataSet != nullptr) fDataSet->RemoveFreeNotification(this);
}

bool TCustomDBFilter::HandlesLive() const {
  // Returns false at once when there are no handles, without touching the dataset.
  if (fExprHandle == 0 && fFuncHandle == 0) return false;
  TEngineCursor* cursor = fDataSet != nullptr ? fDataSet->Handle() : nullptr;
  // For example, handles issued under cursor serial 7 are stale once the dataset reopens with
  // serial 8, even if the new cursor has the same address.
  return cursor != nullptr && cursor->Serial() == fCursorSerial;
}

void TCustomDBFilter::ForgetHandles() {
  fExprHandle = fFuncHandle = 0;
  fCursorSerial = 0;
  fActive = false;
}

void TCustomDBFilter::ForgetStaleHandles() {
  // Makes no engine call, so it can run after the cursor is gone.
  if ((fExprHandle != 0 || fFuncHandle != 0 || fActive) && !HandlesLive()) ForgetHandles();
}

bool TCustomDBFilter::HandleAllocated() const { return HandlesLive(); }

// fActive alone can be stale; combined with HandlesLive the result turns false at once when the
// cursor changes, before the stored state is cleared.
bool TCustomDBFilter::Active() const { return fActive && HandlesLive(); }

bool TCustomDBFilter::CanActivate() const {
  // This is the condition under which the setters prepare and auto-activate: an open cursor, plus
  // a non-empty expression or a record handler.
  return fDataSet != nullptr && fDataSet->Handle() != nullptr && fDataSet->Active() &&
         (!fFilter.empty() || static_cast<bool>(fOnFilterRecord));
}

void TCustomDBFilter::SetActive(bool value) {
  // Runs first, so a stale fActive from a closed cursor does not make SetActive(true) return
  // early.
  ForgetStaleHandles();
  if (value == fActive) return;
  if (value) {
    if (!HandleAllocated()) Prepare();
    SwitchOn();
  } else {
    SwitchOff();
  }
  // Reached only when no exception occurred; SwitchOn and SwitchOff already set fActive before
  // refreshing.
  fActive = value;
}

void TCustomDBFilter::SetDataSet(TDBDataSet* value) {
  // While loading, only the pointer and its free notification change; Loaded calls back with the
  // same dataset to install the filters.
  if (Loading()) {
    if (fDataSet != value) {
      if (fDataSet != nullptr) fDataSet->RemoveFreeNotification(this);
      fDataSet = value;
      if (fDataSet != nullptr) fDataSet->FreeNotification(this);
    }
    return;
  }
  ForgetStaleHandles();
  // Handles on the old dataset are dropped through the engine only while its cursor is open;
  // otherwise they are just forgotten. This also happens when value is the same dataset, as from
  // Loaded or the data link.
  if (HandleAllocated()) {
    if (!fDataSet->Destroyed() && fDataSet->Active())
      DropFilters();
    else
      ForgetHandles();  // the cursor goes with its dataset
  }
  if (fDataSet != value) {
    if (fDataSet != nullptr) fDataSet->RemoveFreeNotification(this);
    fDataSet = value;
    if (fDataSet != nullptr) fDataSet->FreeNotification(this);
  }
  // The handles are gone by now, so Activate reaches Prepare and installs the filters on the
  // current cursor.
  if (fAutoActivate && CanActivate()) Activate();
}

void TCustomDBFilter::SetFilter(const std::string& value) {
  // Stored before any check, so Prepare uses the new text.
  fFilter = value;
  ForgetStaleHandles();
  // Whenever handles exist, not only while active: an inactive expression
  // must not come back with the next Activate.
  if (value.empty() && HandleAllocated()) DropFilters();
  // A non-empty text re-prepares even with AutoActivate false; because Prepare drops and switches
  // off what was installed, an active filter then ends up inactive.
  if (!Loading() && CanActivate()) {
    Prepare();
    if (fAutoActivate) Activate();
  }
}

void TCustomDBFilter::SetFilterOptions(TFilterOptions value) {
  fFilterOptions = value;
  // Re-prepares like SetFilter, since the options are passed to the expression parser.
  if (!Loading() && CanActivate()) {
    Prepare();
    if (fAutoActivate) Activate();
  }
}

void TCustomDBFilter::SetOnFilterRecord(TkivFilterRecordEvent value) {
  // Switches off only when a handler was set and the filter is active; the new handler is
  // installed at the next Prepare.
  if (fOnFilterRecord && Active()) SetActive(false);
  fOnFilterRecord = std::move(value);
}

void TCustomDBFilter::SetPriority(uint16_t value) {
  if (value == fPriority) return;
  fPriority = value;
  ForgetStaleHandles();
  // Both branches drop the installed filters; only an active filter is then re-prepared at the new
  // priority through Activate.
  if (!fActive) {
    DropFilters();
  } else {
    DropFilters();
    Activate();
  }
}

void TCustomDBFilter::SetAutoActivate(bool value) {
  fAutoActivate = value;
  // Turning AutoActivate on switches the filter on at once when possible; turning it off leaves
  // the current state.
  if (value && !Active() && CanActivate() && !Loading()) SetActive(true);
}

void TCustomDBFilter::Loaded() {
  TComponent::Loaded();
  // Runs the non-loading path of SetDataSet once all streamed properties are in, so it prepares
  // with the final Filter and options.
  SetDataSet(fDataSet);
}

void TCustomDBFilter::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A freed dataset is treated as SetDataSet(nullptr); because the dataset reports Destroyed, its
  // handles are forgotten without engine calls.
  if (operation == opRemove && component != nullptr && component == fDataSet) SetDataSet(nullptr);
}

void TCustomDBFilter::Prepare() {
  // The checks run in order (no dataset, no cursor, nothing to filter), and each raises its own
  // message.
  if (fDataSet == nullptr) throw EInvalidFilterOperation(LoadStr(SDataSetRequired));
  if (fDataSet->Handle() == nullptr) throw EInvalidFilterOperation(LoadStr(SDataSetNotActive));
  if (fFilter.empty() && !fOnFilterRecord) throw EInvalidFilterOperation(LoadStr(SFilterExpressionEmpty));
  // Existing handles are dropped first, so the component never holds two sets on a cursor.
  DropFilters();
  TEngineCursor* cursor = fDataSet->Handle();
  // The serial is recorded before the engine calls, so HandlesLive recognises the handles from
  // this cursor.
  fCursorSerial = cursor->Serial();
  if (!fFilter.empty()) {
    TExprParser parser(fDataSet, fFilter, fFilterOptions);
    hDBIFilter handle = 0;
    DBIResult result = DbiAddFilter(cursor, 0, fPriority, false, parser.FilterData(), nullptr, handle);
    // The handle is kept only on success. If the callback add then fails, the expression handle
    // stays recorded, so a later DropFilters removes it.
    fExprHandle = result == DBIERR_NONE ? handle : 0;
    Check(result);
  }
  if (fOnFilterRecord) {
    hDBIFilter handle = 0;
    // The callback runs after the expression; the highest priority stays the highest.
    auto priority = static_cast<uint16_t>(fPriority < UINT16_MAX ? fPriority + 1 : fPriority);
    // The component's address is the client data that the engine hands back to
    // FilterRecordCallback.
    DBIResult result = DbiAddFilter(cursor, reinterpret_cast<uintptr_t>(this), priority, false, nullptr,
                                    &TCustomDBFilter::FilterRecordCallback, handle);
    fFuncHandle = result == DBIERR_NONE ? handle : 0;
    Check(result);
  }
}

void TCustomDBFilter::SwitchOn() {
  // Only handles on the current cursor are activated, and a stale or missing set raises.
  if (!HandleAllocated()) throw EInvalidFilterOperation(LoadStr(SInvalidFilterHandle));
  TEngineCursor* cursor = fDataSet->Handle();
  if (fExprHandle != 0) Check(DbiActivateFilter(cursor, fExprHandle));
  if (fFuncHandle != 0) Check(DbiActivateFilter(cursor, fFuncHandle));
  fActive = true;
  fDataSet->Refresh();
  if (fGoToFirst) fDataSet->First();
  if (fOnActivate) fOnActivate(this);
}

// With no live handles it returns silently and leaves fActive to the caller.
void TCustomDBFilter::SwitchOff() {
  if (!HandleAllocated()) return;
  TEngineCursor* cursor = fDataSet->Handle();
  if (fExprHandle != 0) Check(DbiDeactivateFilter(cursor, fExprHandle));
  if (fFuncHandle != 0) Check(DbiDeactivateFilter(cursor, fFuncHandle));
  fActive = false;
  fDataSet->Refresh();
  if (fGoToFirst) fDataSet->First();
  if (fOnDeactivate) fOnDeactivate(this);
}

void TCustomDBFilter::DropFilters() {
  ForgetStaleHandles();
  if (!HandleAllocated()) return;
  if (fActive) SwitchOff();
  if (!HandleAllocated()) return;  // an OnDeactivate handler closed the dataset
  TEngineCursor* cursor = fDataSet->Handle();
  DBIResult exprResult = DBIERR_NONE, funcResult = DBIERR_NONE;
  // Both drops are attempted and both handles are cleared before any result is checked, so a
  // failure on one still removes the other; the expression's error is raised first.
  if (fExprHandle != 0) exprResult = DbiDropFilter(cursor, fExprHandle);
  fExprHandle = 0;
  if (fFuncHandle != 0) funcResult = DbiDropFilter(cursor, fFuncHandle);
  fFuncHandle = 0;
  ForgetHandles();
  Check(exprResult);
  Check(funcResult);
}

// Returns 1 to keep the record and 0 to reject it; with no handler every record is kept.
int16_t TCustomDBFilter::FilterRecordCallback(uintptr_t clientData, const TCursorRow* record, int32_t) {
  auto* self = reinterpret_cast<TCustomDBFilter*>(clientData);
  if (!self->fOnFilterRecord) return 1;
  // A stack copy of the flag, still readable after a handler has freed the filter.
  std::shared_ptr<bool> alive = self->fAlive;
  // The outer record is saved and restored, so a nested filtering pass started from inside the
  // handler leaves ParamByName on the right record.
  const TCursorRow* outer = self->fRecord;
  self->fRecord = record;
  bool accept = true;
  try {
    // The handler is copied, so replacing OnFilterRecord inside it does not destroy the function
    // that is running.
    TkivFilterRecordEvent handler = self->fOnFilterRecord;
    handler(self, accept);
  } catch (...) {
    // Never into the engine: shown, and the record stays in.
    accept = true;
    if (Application != nullptr) {
      try {
        // Passes nullptr as the sender once the filter is freed, and swallows anything thrown
        // while reporting.
        Application->HandleException(*alive ? self : nullptr);
      } catch (...) {
      }
    }
  }
  if (*alive) self->fRecord = outer;
  return accept ? 1 : 0;
}

TParam* TCustomDBFilter::ParamByName(const std::string& fieldName) {
  // Requires a callback handle on the current cursor and a record set by FilterRecordCallback.
  if (fFuncHandle == 0 || !HandlesLive()) throw EInvalidFilterOperation(LoadStr(SInvalidFilterHandle));
  if (fRecord == nullptr) throw EInvalidFilterOperation("ParamByName can only be used inside OnFilterRecord");
  TField* field = fDataSet->FieldByName(fieldName);
  TDbValue value;
  bool blank = false;
  // The field is read straight from the engine's candidate record, by the field's number.
  Check(DbiGetField(fDataSet->Handle(), static_cast<uint16_t>(field->FieldNo()), *fRecord, value, blank));
  // The same TParam is renamed and overwritten on every call, so a pointer kept from an earlier
  // call shows the latest field.
  fParam->SetName(field->FieldName());
  fParam->SetRawValue(value, field->DataType());
  // A blank field overrides the raw value and leaves the parameter null.
  if (blank) fParam->Clear();
  return fParam.get();
}

void TCustomDBFilter::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  try {
    // Errors from opening the file pass through unchanged; only EReadError format errors are
    // rewrapped with the file name.
    LoadFromStream(stream);
  } catch (EReadError& e) {
    throw EReadError("Cannot load the filter from '" + fileName + "': " + e.Message());
  }
}

void TCustomDBFilter::SaveToFile(const std::string& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TCustomDBFilter::LoadFromStream(TStream& stream) {
  // Reads from the current position; rest counts the bytes left, so each length is checked before
  // it is read.
  int64_t rest = stream.Size() - stream.Position();
  uint8_t tag = 0;
  if (rest < 1) BadFilterStream("the stream is empty");
  stream.ReadBuffer(&tag, 1);
  --rest;
  int64_t length = 0;
  if (tag == kShortString) {
    if (rest < 1) BadFilterStream("the length is missing");
    uint8_t n = 0;
    stream.ReadBuffer(&n, 1);
    --rest;
    length = n;
  } else if (tag == kLongString) {
    if (rest < 4) BadFilterStream("the length is missing");
    uint8_t b[4];
    stream.ReadBuffer(b, 4);
    rest -= 4;
    // For example, the bytes 12, 44, 1, 0, 0 give 44 + 1·256 = 300.
    length = static_cast<int64_t>(b[0]) | static_cast<int64_t>(b[1]) << 8 | static_cast<int64_t>(b[2]) << 16 |
             static_cast<int64_t>(b[3]) << 24;
  } else {
    BadFilterStream("it starts with the byte " + std::to_string(tag) + " instead of 6 or 12");
  }
  // For example, a length of 300 with 120 bytes left raises before SetFilter, so Filter stays as
  // it was.
  if (length > rest)
    BadFilterStream("the text of " + std::to_string(length) + " bytes runs past the end (" + std::to_string(rest) +
                    " bytes left)");
  std::string text(static_cast<size_t>(length), '\0');
  if (length > 0) stream.ReadBuffer(text.data(), length);
  // Applied through SetFilter, so it may prepare and auto-activate.
  SetFilter(text);
}

void TCustomDBFilter::SaveToStream(TStream& stream) {
  TWriter writer(stream);
  writer.WriteString(fFilter);
  // Writes out what the writer has buffered before it goes out of scope.
  writer.FlushBuffer();
}

// -- TDBDataSetFilter --------------------------------------------------------

bool TDBDataSetFilter::Edit() {
  // The dialog works on copies, so the filter changes only after OK.
  std::string expression = Filter();
  bool caseInsensitive = FilterOptions().Contains(foCaseInsensitive);
  bool partialCompare = !FilterOptions().Contains(foNoPartialCompare);
  // Masked to 16 bits, so 70000 becomes 4464; help is shown for any non-zero HelpContext, and
  // 65536 therefore shows help with context 0.
  auto help = static_cast<uint16_t>(HelpContext() & 0xFFFF);
  if (!ExeckivafDatasetFilter(DataSet(), expression, caseInsensitive, partialCompare, HelpContext() != 0, help))
    return false;
  // The same order as the dialog's Set Filter: the text first, then each option separately.
  SetFilter(expression);
  TFilterOptions options = FilterOptions();
  if (caseInsensitive)
    options.Include(foCaseInsensitive);
  else
    options.Exclude(foCaseInsensitive);
  SetFilterOptions(options);
  options = FilterOptions();
  if (partialCompare)
    options.Exclude(foNoPartialCompare);
  else
    options.Include(foNoPartialCompare);
  SetFilterOptions(options);
  return true;
}

// -- TFilterDataLink ---------------------------------------------------------

void TFilterDataLink::ActiveChanged() {
  // Called on each change of the link's active state: an open dataset makes SetDataSet re-prepare,
  // and a closed one drops or forgets the handles. After Detach nothing is passed on.
  if (fFilter != nullptr) fFilter->SetDataSet(ObjectCast<TDBDataSet>(DataSet()));
}

// -- TCustomDBDataLinkFilter -------------------------------------------------

TCustomDBDataLinkFilter::TCustomDBDataLinkFilter(TComponent* owner)
    : TCustomDBFilter(owner), fDataLink(std::make_unique<TFilterDataLink>(this)) {}

TCustomDBDataLinkFilter::~TCustomDBDataLinkFilter() {
  // The link first: its last news must not reach a filter that is going.
  fDataLink->Detach();
  // Freed here, so fDataLink is nullptr for any notification during the base destructor.
  fDataLink.reset();
}

TDataSource* TCustomDBDataLinkFilter::DataSource() const { return fDataLink->DataSource(); }

void TCustomDBDataLinkFilter::SetDataSource(TDataSource* value) {
  // Switches the filter off before anything else, also when value is the current source.
  Deactivate();
  TDataSource* old = fDataLink->DataSource();
  if (old == value) return;
  if (old != nullptr) old->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value != nullptr) value->FreeNotification(this);
}

void TCustomDBDataLinkFilter::Notification(TComponent* component, TOperation operation) {
  TCustomDBFilter::Notification(component, operation);
  // Skipped once the destructor has reset the link.
  if (operation == opRemove && fDataLink != nullptr && component != nullptr && component == fDataLink->DataSource())
    SetDataSource(nullptr);
}

// -- TDBFilter ---------------------------------------------------------------

void TDBFilter::Edit(bool modal, bool showHelp) {
  // At design time Application owns the dialog and the help context is 0; at run time the filter
  // itself is the owner.
  if (Designing())
    ExeckivafFilter(Application, this, modal, showHelp, 0);
  else
    ExeckivafFilter(this, this, modal, showHelp, static_cast<uint16_t>(HelpContext() & 0xFFFF));
}

}  // namespace kiv

namespace kiv {

// Module steps: forms that hold a TDBFilter can be read from their text.
void KivfiltrStartUp() { plat::RegisterClass(TDBFilter::StaticClass()); }

// Undoes KivfiltrStartUp.
void KivfiltrShutDown() { plat::UnRegisterClass(TDBFilter::StaticClass()); }

}  // namespace kiv
