// Pieces every data-aware control of this folder shares: binding its field
// link to a data source, answering CM_GETDATALINK, forgetting a data source
// that is freed, and the value lists of check boxes.
#pragma once

#include <string>

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"

namespace plat::dbctrls {

// Makes `link` serve `control`: the control takes the focus for its field
// and hears of data, editing and update requests.
void WireLink(TFieldDataLink& link, TComponent* control, TNotifyEvent dataChange, TNotifyEvent editingChange,
              TNotifyEvent updateData);
// Cuts the link off its control before the control goes.
void UnwireLink(TFieldDataLink& link);
// Points `link` at `value` and asks to hear when `value` is freed.
void SetLinkSource(TFieldDataLink& link, TComponent* control, TDataSource* value);
// Drops the link's data source when that source is being freed.
void ForgetLinkSource(TFieldDataLink& link, TComponent* component, TOperation operation);
// The answer to CM_GETDATALINK: the control's field link.
void AnswerDataLink(TMessage& message, TDataLink* link);
// Writes the control's pending change (UpdateRecord) as the focus leaves
// it; a value the field refuses gives `control` the focus back and the
// error goes on to the caller. False when the control was freed meanwhile.
bool UpdateOnExit(TWinControl* control, TFieldDataLink& link);
// True when `value` equals one of the ';'-separated entries of `list`
// (letter case ignored).
bool ValueMatch(const std::string& list, const std::string& value);
// The first entry of a ';'-separated list.
std::string FirstValue(const std::string& list);
// True for characters that change a text (printable ones and the editing
// control keys Backspace, Ctrl+V and Ctrl+X).
bool IsEditingChar(char32_t key);

}  // namespace plat::dbctrls
