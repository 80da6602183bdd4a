// The standard controls: labels, edits and memos, list and combo boxes,
// push buttons, check boxes, radio buttons, group boxes and scroll bars.
//
// A convenience header for users: it includes one header per control family
// (StdLabel.h, StdGroupBox.h, StdEdit.h, StdMemo.h, StdButtons.h,
// StdListBox.h, StdComboBox.h, StdScrollBar.h; OwnerDraw.h and
// ControlStyles.h with what they share) and, as it always has, Forms.h. Code
// of the library includes the family it uses.
//
// Design note
// -----------
// * Each window control here plays both parts of its classic counterpart:
//   the framework class (properties, events, the protected virtual
//   operations descendants override) and the system window class it wraps
//   (the edit, list box, button, combo box or scroll bar window). The window
//   part lives in DefaultHandler: it answers the classic BM_, EM_, LB_, CB_
//   and SBM_ messages, handles keys and the mouse after the framework's own
//   handlers ran (so OnKeyDown and OnMouseDown come in the classic order),
//   paints, and tells its parent window what happened with WM_COMMAND
//   (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, CBN_SELCHANGE, ...), which the
//   parent reflects back as CN_COMMAND; the framework part turns those into
//   Click, Change and the events. Owner-drawn items go to the parent as
//   WM_DRAWITEM / WM_MEASUREITEM and come back as CN_DRAWITEM /
//   CN_MEASUREITEM. A window style bit that a descendant adds in
//   CreateParams (LBS_USETABSTOPS, BS_OWNERDRAW, ES_...) is honoured like the
//   system class honours it.
// * Property setters go through those messages as the classic framework
//   does (ItemIndex sends LB_SETCURSEL, Items.Delete sends LB_DELETESTRING,
//   SelStart sends EM_SETSEL, ...), so a descendant that handles a message
//   sees every change, whether it comes from code or from the person.
// * The data of a window (items, text, selection, check state) is kept by
//   the control itself, so it works before a window exists and survives the
//   re-creation of the window; notifications are sent only while a window
//   exists (a control being read from a form fires no OnChange).
// * Behaviour classes (TCustom...) declare their properties; the plain
//   classes publish them with the classic defaults.
#pragma once

#include "platform/stdctrls/ControlStyles.h"
#include "platform/stdctrls/OwnerDraw.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/stdctrls/StdListBox.h"
#include "platform/stdctrls/StdMemo.h"
#include "platform/stdctrls/StdScrollBar.h"
#include "platform/ui/Forms.h"
