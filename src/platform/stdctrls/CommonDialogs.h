// The common dialogs: open and save, font, colour, print and printer
// set-up, find and replace.
//
// A convenience header for users: it includes one header per dialog family
// (CommonDialog.h with their shared base, OpenDialog.h, FontDialog.h,
// ColorDialog.h, PrintDialog.h, FindDialog.h). Code of the library includes
// the family it uses. The database login dialog is in LoginDialog.h.
#pragma once

#include "platform/stdctrls/ColorDialog.h"
#include "platform/stdctrls/CommonDialog.h"
#include "platform/stdctrls/FindDialog.h"
#include "platform/stdctrls/FontDialog.h"
#include "platform/stdctrls/OpenDialog.h"
#include "platform/stdctrls/PrintDialog.h"
