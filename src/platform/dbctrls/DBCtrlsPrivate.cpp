// Shared helpers of the data-aware controls (see DBCtrlsPrivate.h).
#include "platform/dbctrls/DBCtrlsPrivate.h"

#include "platform/core/SysUtils.h"

namespace plat::dbctrls {

void WireLink(TFieldDataLink& link, TComponent* control, TNotifyEvent dataChange, TNotifyEvent editingChange,
              TNotifyEvent updateData) {
  link.SetControl(control);
  link.SetOnDataChange(dataChange);
  link.SetOnEditingChange(editingChange);
  link.SetOnUpdateData(updateData);
}

// All four handlers are cleared, the active-change one included, before the control is detached,
// so no late notification reaches the control.
void UnwireLink(TFieldDataLink& link) {
  link.SetOnDataChange({});
  link.SetOnEditingChange({});
  link.SetOnUpdateData({});
  link.SetOnActiveChange({});
  link.SetControl(nullptr);
}

void SetLinkSource(TFieldDataLink& link, TComponent* control, TDataSource* value) {
  // Setting the same source again is a no-op, so each FreeNotification stays paired with one
  // RemoveFreeNotification.
  if (link.DataSource() == value) return;
  if (TDataSource* old = link.DataSource()) old->RemoveFreeNotification(control);
  link.SetDataSource(value);
  if (value != nullptr) value->FreeNotification(control);
}

void ForgetLinkSource(TFieldDataLink& link, TComponent* component, TOperation operation) {
  // Only the removal of the exact source the link uses drops it; the removal of any other
  // component is ignored.
  if (operation == opRemove && component != nullptr && component == link.DataSource()) link.SetDataSource(nullptr);
}

void AnswerDataLink(TMessage& message, TDataLink* link) { message.Result = reinterpret_cast<LRESULT>(link); }

bool UpdateOnExit(TWinControl* control, TFieldDataLink& link) {
  TObjectGuard guard(control);
  try {
    link.UpdateRecord();
  } catch (...) {
    // The focus goes back only if the control survived and can take it. The error is rethrown
    // either way.
    if (!guard.Destroyed() && control->CanFocus()) control->SetFocus();
    throw;
  }
  return !guard.Destroyed();
}

bool ValueMatch(const std::string& list, const std::string& value) {
  size_t start = 0;
  // For the list "Yes; Y" and the value "y", the entries "Yes" and " Y" are trimmed and compared
  // regardless of letter case, and "Y" matches. An empty list matches nothing, and a trailing ';'
  // adds no entry.
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (AnsiCompareText(Trim(list.substr(start, end - start)), value) == 0) return true;
    start = end + 1;
  }
  return false;
}

// With no ';', find returns npos and substr takes the whole list; "Yes;Y" gives "Yes".
std::string FirstValue(const std::string& list) { return Trim(list.substr(0, list.find(';'))); }

bool IsEditingChar(char32_t key) { return key >= 32 || key == 8 || key == 22 || key == 24; }

}  // namespace plat::dbctrls
