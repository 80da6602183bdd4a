// TDataSet and its controls and fields: disabling and enabling the controls,
// the field list, calculated and lookup fields, and the notifications to the
// data sources.
#include <algorithm>
#include <cctype>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace plat {

// --- controls ---------------------------------------------------------------------

void TDataSet::DisableControls() {
  // Only the outermost DisableControls saves the state and resets the pending event. Nested calls
  // only count, so EnableControls compares against the state at the first disable.
  if (fDisableCount == 0) {
    fDisableState = fState;
    fEnableEvent = deDataSetChange;
  }
  ++fDisableCount;
}

void TDataSet::EnableControls() {
  // An EnableControls without a matching DisableControls is ignored, so the count never goes
  // negative.
  if (fDisableCount == 0) return;
  if (--fDisableCount == 0) {
    if (fDisableState != fState) DataEvent(deUpdateState, 0);
    // The change or layout event goes out only if the dataset was open at the first disable and is
    // open now. A dataset opened while disabled hears only deUpdateState.
    if (fDisableState != dsInactive && fState != dsInactive) DataEvent(fEnableEvent, 0);
  }
}

// --- fields -----------------------------------------------------------------------

bool TDataSet::IsIndexField(const TField*) const { return false; }

void TDataSet::CalculateFields(TRecordBuffer& buffer) {
  // Without calculated or lookup fields there is no Calc storage, and OnCalcFields does not run.
  if (fCalcCount == 0) return;
  // Calc is refilled with fCalcCount nulls, so values from the last calculation do not survive.
  // Each field reaches its slot by fOffset.
  buffer.Calc.assign(static_cast<size_t>(fCalcCount), TDbValue());
  // The calc-fields state lets SetFieldValue write calculated and lookup fields. The state and
  // fCalcTarget are saved, so a nested calculation gives back the outer one's.
  TDataSetState saved = SetTempState(dsCalcFields);
  TRecordBuffer* savedTarget = fCalcTarget;
  fCalcTarget = &buffer;
  try {
    for (TField* f : fFields->fList) {
      // A lookup field whose lookup dataset is missing or closed stays null.
      if (f->FieldKind() != fkLookup || f->LookupDataSet() == nullptr || !f->LookupDataSet()->Active()) continue;
      std::vector<TDbValue> keys;
      // Key values come from this dataset's KeyFields in order and are sought in the lookup
      // dataset's LookupKeyFields. Only the first result value is stored, and a miss leaves null.
      for (TField* k : FieldList(f->KeyFields())) {
        TDbValue v;
        k->GetData(v);
        keys.push_back(v);
      }
      std::vector<TDbValue> found;
      if (f->LookupDataSet()->LookupValues(f->LookupKeyFields(), keys, f->LookupResultField(), found) && !found.empty())
        buffer.Calc[static_cast<size_t>(f->fOffset)] = found[0];
    }
    DoOnCalcFields();
  } catch (...) {
    // Both paths restore the target and state, so an exception from a lookup or from OnCalcFields
    // cannot leave the dataset in calc-fields state.
    fCalcTarget = savedTarget;
    RestoreState(saved);
    throw;
  }
  fCalcTarget = savedTarget;
  RestoreState(saved);
}

bool TDataSet::GetFieldValue(const TField* field, TDbValue& value) const {
  TRecordBuffer* buf = CurrentRecBuf();
  if (buf == nullptr) {
    value = TDbValue();
    return false;
  }
  // Data fields read Values at FieldNo - 1, so FieldNo 3 reads index 2. Other kinds read Calc at
  // fOffset. The result is false both for a missing slot and for a null value.
  if (field->FieldKind() == fkData) {
    size_t i = static_cast<size_t>(field->FieldNo() - 1);
    if (field->FieldNo() <= 0 || i >= buf->Values.size()) {
      value = TDbValue();
      return false;
    }
    value = buf->Values[i];
  } else {
    if (field->fOffset < 0 || static_cast<size_t>(field->fOffset) >= buf->Calc.size()) {
      value = TDbValue();
      return false;
    }
    value = buf->Calc[static_cast<size_t>(field->fOffset)];
  }
  return !value.IsNull();
}

TDbValue* TDataSet::FieldValueSlot(const TField* field) {
  TRecordBuffer* buf = CurrentRecBuf();
  if (buf == nullptr) return nullptr;
  if (field->FieldKind() == fkData) {
    size_t i = static_cast<size_t>(field->FieldNo() - 1);
    if (field->FieldNo() <= 0) return nullptr;
    // Unlike GetFieldValue, this grows the vectors on demand. FieldNo 5 on a buffer holding 3
    // values resizes Values to 5 and returns index 4.
    if (i >= buf->Values.size()) buf->Values.resize(i + 1);
    return &buf->Values[i];
  }
  if (field->fOffset < 0) return nullptr;
  if (static_cast<size_t>(field->fOffset) >= buf->Calc.size())
    buf->Calc.resize(static_cast<size_t>(field->fOffset) + 1);
  return &buf->Calc[static_cast<size_t>(field->fOffset)];
}

void TDataSet::SetFieldValue(TField* field, const TDbValue& value) {
  // In calc-fields state only calculated and lookup fields may be set; in other writable states
  // only data fields. Set-key state accepts only index fields, and ReadOnly is ignored there and
  // in calc-fields state.
  bool writable = fState == dsEdit || fState == dsInsert || fState == dsSetKey || fState == dsCalcFields;
  if (!writable) DatabaseError(dbmsg::NotEditing);
  if (fState == dsCalcFields && field->FieldKind() == fkData) DatabaseError(dbmsg::NotEditing);
  if (fState != dsCalcFields && field->FieldKind() != fkData) DatabaseError(dbmsg::FieldReadOnly(field->DisplayName()));
  if (fState == dsSetKey && !IsIndexField(field))
    DatabaseError("Field '" + field->DisplayName() + "' is not indexed and cannot be modified");
  if (fState != dsSetKey && fState != dsCalcFields && field->ReadOnly())
    DatabaseError(dbmsg::FieldReadOnly(field->DisplayName()));
  // OnValidate sees the pending value through fValidateValue before it is stored, and raising
  // rejects it. If the handler destroys the field, the write is dropped.
  if (fState != dsCalcFields && field->OnValidate()) {
    TObjectGuard guard(field);
    field->fValidating = true;
    field->fValidateValue = value;
    try {
      field->OnValidate()(field);
    } catch (...) {
      if (!guard.Destroyed()) field->fValidating = false;
      throw;
    }
    if (guard.Destroyed()) return;
    field->fValidating = false;
  }
  TDbValue* slot = FieldValueSlot(field);
  if (slot == nullptr) DatabaseError(dbmsg::NotEditing);
  *slot = value;
  // Writes during calculation send no deFieldChange, so they neither recurse nor set Modified.
  if (fState != dsCalcFields) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

// --- events to the data sources ------------------------------------------------------

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deFieldChange) {
    auto* field = reinterpret_cast<TField*>(info);
    if (field->FieldKind() == fkData) fModified = true;
    if (fState != dsSetKey) {
      // A data field change recalculates the active record when AutoCalcFields is set, then runs
      // the field's Change. Set-key state skips both.
      if (fCalcCount > 0 && fAutoCalcFields && field->FieldKind() == fkData && ActiveBuffer())
        CalculateFields(*ActiveBuffer());
      TObjectGuard guard(field);
      field->Change();
      if (guard.Destroyed()) return;
    }
  } else if (event == deLayoutChange) {
    fEnableEvent = deLayoutChange;
  }
  if (fDisableCount == 0) {
    TObjectGuard guard(this);
    // The loop walks a copy, because handlers may add or remove sources. Removed sources are
    // skipped, and the loop stops if the dataset is destroyed.
    for (TDataSource* s : std::vector<TDataSource*>(fDataSources)) {
      if (guard.Destroyed()) return;
      if (std::find(fDataSources.begin(), fDataSources.end(), s) == fDataSources.end()) continue;
      s->DataEvent(event, info);
    }
  } else if ((event == deUpdateState && fState == dsInactive) || event == deLayoutChange) {
    fEnableEvent = deLayoutChange;
  }
}

void TDataSet::AddDataSource(TDataSource* source) {
  fDataSources.push_back(source);
  // A new or removed source may change the window size the links need. During destruction the
  // window is left as it is.
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  fDataSources.erase(std::remove(fDataSources.begin(), fDataSources.end(), source), fDataSources.end());
  if (!Destroyed()) UpdateBufferCount();
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove) {
    // A field of this dataset that is being freed is taken off the field list and unlinked.
    if (auto* f = ObjectCast<TField>(component); f && f->fDataSet == this) {
      fFields->Remove(f);
      f->fDataSet = nullptr;
    }
  }
}

}  // namespace plat
