// TDataSet: filtering. Filter, FilterOptions and OnFilterRecord become
// cursor filters through UpdateRecordFilter (TBDEDataSet installs them as
// engine filters); OnFilterRecord runs in the filter state on the record
// being asked about.
#include "platform/db/DataSet.h"

#include <functional>

namespace plat {

// Turning filtering off or on when the dataset is closed only records the flag; the cursor filters
// are built when it opens.
void TDataSet::SetFiltered(bool value) {
  if (fFiltered == value) return;
  if (!Active()) {
    fFiltered = value;
    return;
  }
  CheckBrowseMode();
  fFiltered = value;
  // If rebuilding the filters throws, the lambda puts fFiltered back, so the flag never disagrees
  // with the filters the cursor holds.
  ReinstallFilters([&] { fFiltered = !value; });
}

void TDataSet::SetFilter(const std::string& value) {
  if (fFilterText == value) return;
  std::string old = fFilterText;
  fFilterText = value;
  if (Active() && fFiltered) {
    CheckBrowseMode();
    ReinstallFilters([&] { fFilterText = old; });
  }
}

void TDataSet::SetFilterOptions(TFilterOptions value) {
  if (fFilterOptions == value) return;
  TFilterOptions old = fFilterOptions;
  fFilterOptions = value;
  if (Active() && fFiltered) {
    CheckBrowseMode();
    ReinstallFilters([&] { fFilterOptions = old; });
  }
}

// The caller's undo runs only when UpdateRecordFilter throws, and the exception is then rethrown.
// First() runs only after a successful rebuild, so a failed change leaves the position alone.
void TDataSet::ReinstallFilters(const std::function<void()>& undo) {
  try {
    UpdateRecordFilter();
  } catch (...) {
    undo();
    throw;
  }
  First();
}

// Both arguments are ignored: this clears Found and reports no record for every call.
bool TDataSet::FindFilteredRecord(bool, bool) {
  CheckBrowseMode();
  SetFound(false);
  return false;
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent v) {
  fOnFilterRecord = v;
  if (Active() && fFiltered) {
    CheckBrowseMode();
    UpdateRecordFilter();
    First();
  }
}

// With no OnFilterRecord handler every row is accepted. Otherwise the row's values, row id and
// empty calculated slots are copied into fFilterBuffer, and the handler's field reads see that
// buffer while the state is dsFilter.
bool TDataSet::FilterRow(const TCursorRow& row) {
  if (!fOnFilterRecord) return true;
  fFilterBuffer.Values = row.Values;
  fFilterBuffer.Calc.assign(static_cast<size_t>(fCalcCount), TDbValue());
  fFilterBuffer.Bookmark.RowId = row.RowId;
  TDataSetState saved = SetTempState(dsFilter);
  bool accept = true;
  try {
    if (fCalcCount > 0) {
      TDataSetState inner = SetTempState(dsFilter);
      CalculateFields(fFilterBuffer);
      RestoreState(inner);
    }
    fOnFilterRecord(this, accept);
  } catch (...) {
    // The saved state is put back before rethrowing, so a throwing handler does not leave the
    // dataset in dsFilter.
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return accept;
}

}  // namespace plat
