// Kivfiltr: dataset filters on the engine's filter stack.
//
// A filter component restricts the records of an engine dataset without
// touching the dataset's own Filter, Filtered and OnFilterRecord: it installs
// its expression and its record callback as engine filters on the dataset's
// cursor, each with its own handle, and switches them on and off. Several
// filter components may sit on one dataset; the engine asks them by
// priority (the expression at Priority, the callback at Priority + 1).
// TDBFilter finds its dataset through a data source, TDBDataSetFilter is
// given it by code.
//
// Design note
// -----------
// * Handles belong to one cursor. The filter keeps the serial of the cursor
//   that issued its handles (TEngineCursor::Serial) and, before any engine
//   call, compares it with the dataset's current cursor: when the dataset
//   was closed, reopened, replaced or freed the handles are simply forgotten
//   (0, Active False) without an engine call, so a handle never reaches a
//   cursor that did not issue it, even one made later at the same address.
//   Active() and HandleAllocated() report the live state at once; the stored
//   handles are cleared at the next operation. A TDBFilter hears the
//   dataset close and open through its data link and, with AutoActivate,
//   prepares anew on the new cursor.
// * Setting Filter to an empty text drops the installed filters whenever
//   handles exist (not only while active), so an old expression cannot come
//   back with the next Activate.
// * ParamByName reads the candidate record the engine passed to the record
//   callback; outside OnFilterRecord there is no such record and it raises
//   EInvalidFilterOperation instead of reading a stale one. Values of any
//   size come through DbiGetField (the tables hold UTF-8, so no character
//   set conversion is needed).
// * An exception in OnFilterRecord never reaches the engine: the
//   application shows it and the record stays in. Active turns True as soon
//   as the engine filters are on, before the dataset is refreshed, so a
//   failing refresh cannot leave the engine filtering behind Active False.
// * The filter file holds the expression alone as one string value of the
//   component streams: the byte 6, a length byte and the text for up to 255
//   bytes, else the byte 12, a 4-byte little-endian length and the text.
//   Reading refuses any other first byte and a length that runs past the
//   end, naming the file, and leaves Filter as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DataSource.h"

namespace plat {
class TDBDataSet;
class TDataSource;
class TParam;
class TStream;
struct TCursorRow;
}  // namespace plat

namespace kiv {

using plat::Exception;
KIV_DECLARE_EXCEPTION(EInvalidFilterOperation, Exception);

using TkivFilterRecordEvent = plat::TEvent<void(plat::TObject* Sender, bool& Accept)>;

class TCustomDBFilter : public plat::TComponent {
  KIV_CLASS(TCustomDBFilter, plat::TComponent)
public:
  explicit TCustomDBFilter(plat::TComponent* owner);
  ~TCustomDBFilter() override;

  // Whether the filters are switched on (on the dataset's current cursor).
  bool Active() const;
  void SetActive(bool value);
  bool AutoActivate() const { return fAutoActivate; }
  void SetAutoActivate(bool value);
  plat::TDBDataSet* DataSet() const { return fDataSet; }
  void SetDataSet(plat::TDBDataSet* value);
  const std::string& Filter() const { return fFilter; }
  void SetFilter(const std::string& value);
  plat::TFilterOptions FilterOptions() const { return fFilterOptions; }
  void SetFilterOptions(plat::TFilterOptions value);
  bool GoToFirst() const { return fGoToFirst; }
  void SetGoToFirst(bool value) { fGoToFirst = value; }
  int32_t HelpContext() const { return fHelpContext; }
  void SetHelpContext(int32_t value) { fHelpContext = value; }
  uint16_t Priority() const { return fPriority; }
  void SetPriority(uint16_t value);

  // True when an engine filter of this component is installed on the
  // dataset's current cursor.
  bool HandleAllocated() const;
  // A dataset with an open cursor and something to filter.
  bool CanActivate() const;
  void Activate() { SetActive(true); }
  void Deactivate() { SetActive(false); }
  // Inside OnFilterRecord: the value of the named field in the record being
  // filtered, as one parameter object shared by every call (valid until the
  // next call); a NULL value reads as null.
  plat::TParam* ParamByName(const std::string& fieldName);

  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  virtual void LoadFromStream(plat::TStream& stream);
  virtual void SaveToStream(plat::TStream& stream);

  plat::TNotifyEvent OnActivate() const { return fOnActivate; }
  void SetOnActivate(plat::TNotifyEvent value) { fOnActivate = std::move(value); }
  plat::TNotifyEvent OnDeactivate() const { return fOnDeactivate; }
  void SetOnDeactivate(plat::TNotifyEvent value) { fOnDeactivate = std::move(value); }
  TkivFilterRecordEvent OnFilterRecord() const { return fOnFilterRecord; }
  void SetOnFilterRecord(TkivFilterRecordEvent value);

protected:
  void Loaded() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  // Installs the filters on the cursor (inactive), replacing any there.
  void Prepare();

private:
  void SwitchOn();
  void SwitchOff();
  void DropFilters();
  // Whether the stored handles were issued by the dataset's current cursor.
  bool HandlesLive() const;
  // Clears handles a gone cursor issued (no engine call).
  void ForgetStaleHandles();
  void ForgetHandles();
  static int16_t FilterRecordCallback(uintptr_t clientData, const plat::TCursorRow* record, int32_t phyRecNum);

  bool fActive = false;
  bool fAutoActivate = true;
  plat::TDBDataSet* fDataSet = nullptr;
  std::string fFilter;
  bool fGoToFirst = true;
  plat::TFilterOptions fFilterOptions;
  // The record the engine is filtering, only while OnFilterRecord runs.
  const plat::TCursorRow* fRecord = nullptr;
  std::unique_ptr<plat::TParam> fParam;
  intptr_t fExprHandle = 0;
  intptr_t fFuncHandle = 0;
  uint64_t fCursorSerial = 0;  // of the cursor that issued the handles
  int32_t fHelpContext = 0;
  plat::TNotifyEvent fOnActivate, fOnDeactivate;
  TkivFilterRecordEvent fOnFilterRecord;
  uint16_t fPriority = 1;
  // Cleared by the destructor: a callback whose handler freed the filter
  // touches nothing more.
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

// A filter given its dataset by code (the navigation panel's filter button).
class TDBDataSetFilter : public TCustomDBFilter {
  KIV_CLASS(TDBDataSetFilter, TCustomDBFilter)
public:
  explicit TDBDataSetFilter(plat::TComponent* owner) : TCustomDBFilter(owner) {}
  // The modal filter dialog on the dataset; on OK the edited expression and
  // options are applied and the result is True.
  bool Edit();
};

// The link of a TCustomDBDataLinkFilter: hands the filter the dataset of
// its data source whenever the link's active state changes (an engine
// dataset; nullptr for any other).
class TFilterDataLink : public plat::TDataLink {
  KIV_CLASS(TFilterDataLink, plat::TDataLink)
public:
  explicit TFilterDataLink(TCustomDBFilter* filter) : fFilter(filter) {}
  // Stops passing the news on (the filter is going away).
  void Detach() { fFilter = nullptr; }

protected:
  void ActiveChanged() override;

private:
  TCustomDBFilter* fFilter;
};

// A filter that takes its dataset from a data source.
class TCustomDBDataLinkFilter : public TCustomDBFilter {
  KIV_CLASS(TCustomDBDataLinkFilter, TCustomDBFilter)
public:
  explicit TCustomDBDataLinkFilter(plat::TComponent* owner);
  ~TCustomDBDataLinkFilter() override;

  plat::TDataSource* DataSource() const;
  void SetDataSource(plat::TDataSource* value);

protected:
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

private:
  std::unique_ptr<TFilterDataLink> fDataLink;
};

class TDBFilter : public TCustomDBDataLinkFilter {
  KIV_CLASS(TDBFilter, TCustomDBDataLinkFilter)
public:
  explicit TDBFilter(plat::TComponent* owner) : TCustomDBDataLinkFilter(owner) {}
  // Opens the filter dialog on this filter, modally or not, with or without
  // its Help button.
  void Edit(bool modal, bool showHelp);
};

}  // namespace kiv
