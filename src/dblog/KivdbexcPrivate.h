// Helpers shared by the two files of Kivdbexc: column sizes, the values of
// one log row, and the guard that turns any failure into a plat::Exception.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "dblog/Kivdbexc.h"
#include "platform/core/Exceptions.h"

namespace kiv::dbexc {

// Sizes of the log table's string columns in the Paradox and SQL layouts
// (dBase: 254 in place of 255).
inline constexpr int kLongText = 255;
inline constexpr int kDBaseLongText = 254;
inline constexpr int kName = 63;
inline constexpr int kAddress = 9;
inline constexpr int kMsgLines = 240;

// The values of one log row, in the order of the log table's columns after
// ERR_TIME.
struct TLogRow {
  double ErrTime = 0;
  std::string UserName, ErrClass, ErrMsg, ExeName, AppName, SndrClass, SndrName, ErrAddr, SysClass, SysMsg, SysAddr;
};

// The row of E as `handler`'s ExcepLog asks for it; `longText` is the size
// the 255-character columns are cut to.
TLogRow MakeLogRow(const TAppException& handler, plat::TObject* Sender, const plat::Exception& E, int longText);

// `text` cut to at most `size` bytes, never inside a UTF-8 sequence.
std::string CutText(const std::string& text, int size);

// The low 32 bits of a hexadecimal address text, as 8 upper-case digits
// ("" stays "").
std::string Low32Hex(const std::string& address);

// Runs `body`; a failure (of any kind) is given to `onFailure` as a
// plat::Exception, keeping the class of platform exceptions. A question the
// automation script does not answer is the caller's error and goes on.
// Returns true when `body` finished.
bool Guarded(const std::function<void()>& body, const std::function<void(const plat::Exception&)>& onFailure);

// Shows `text` with the platform's ShowMessage; a failure to show goes no
// further (an unanswered scripted question excepted).
void ShowNote(const std::string& text);

}  // namespace kiv::dbexc
