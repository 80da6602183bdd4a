// Kivexcep: the application exception handler, its message and its log.
//
// Design note
// -----------
// * TAppException, dropped on a form, takes over every exception that reaches
//   the application's message loop. At creation (not while designing) it adds
//   a hook on top of the application's exception hook chain and becomes the
//   installed handler (`AppException`); the hook handles the exception and
//   does not pass it on. Hooks are removed by id, so handlers and other
//   components may hook and unhook in any order: the handler created last is
//   the one called, and when it goes the one created before it (if it still
//   exists) takes over again and becomes `AppException`.
// * Handling one exception: note its address, let OnException cancel, show
//   it (ExcepMsg), append one record to the log (ExcepLog), then terminate
//   the application when Terminate is set. The message and the log read the
//   address from the handler that owns them, so a handler that is not the
//   installed one (or not installed at all) shows and logs correctly.
// * A raised C++ exception carries no code address on this platform; the
//   handler's ExceptionAddress is the address of the exception object being
//   handled, as upper-case hexadecimal of the pointer's width (the
//   platform's Format "%p": 16 digits on a 64-bit system).
// * The log never loses records: an existing log is only ever appended to; a
//   new file with the header line is made only when there is none (never
//   over an existing one); a record is built whole and then written, and
//   when writing fails part-way the file is cut back to its size before the
//   record and the failure is raised. Fields that contain a comma, a double
//   quote or a line break are written between double quotes with inner
//   quotes doubled (the standard CSV rule), so every record stays one
//   parseable CSV row even though a message may span several lines. When the
//   log cannot be written, the handler reports that in a message box; the
//   failure never escapes from the handling of the original exception.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Persistent.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Dialogs.h"

namespace plat {
class TStream;
class TStrings;
}  // namespace plat

namespace kiv {

class TAppException;

KIV_ENUM(TErrMsgBoxType, mbPelor, mbWinAPI)

// OnException of the handler: set Cancel to skip showing, logging and terminating.
using TExceptionEvent = plat::TEvent<void(plat::TObject* Sender, const plat::Exception& E, bool& Cancel)>;
// Adds extra trailing values to a log record, one per entry of Fields.
using TLogAppendEvent = plat::TEvent<void(plat::TObject* Sender, plat::TStrings* Fields)>;

// Raised by application code in place of a system exception: a friendly
// message for the user, with the system exception's class, message and a
// code address kept for the debug display and the log.
class EOverrideSysError : public plat::Exception {
public:
  EOverrideSysError(const plat::Exception& E, const std::string& Msg, const void* Addr);
  // The same for an exception from outside the platform (its C++ type name
  // is the class).
  EOverrideSysError(const std::exception& E, const std::string& Msg, const void* Addr);

  const std::string& SysClass() const { return fSysClass; }
  const std::string& SysMsg() const { return fSysMsg; }
  // The address given at construction (Format "%p").
  const std::string& SysAddr() const { return fSysAddr; }

  const char* ClassName() const override { return "EOverrideSysError"; }

protected:
  const char* ParentClassName(int depth) const override {
    return depth == 0 ? "EOverrideSysError" : plat::Exception::ParentClassName(depth - 1);
  }

private:
  std::string fSysClass;
  std::string fSysMsg;
  std::string fSysAddr;
};

// How the handler shows an exception.
class TExcepMsg : public plat::TPersistent {
  KIV_CLASS(TExcepMsg, TPersistent)
public:
  // `handler` is the handler whose ExceptionAddress the debug text shows
  // (none: the address is left empty).
  explicit TExcepMsg(TAppException* handler = nullptr);
  ~TExcepMsg() override;
  void Assign(plat::TPersistent* source) override;

  // When false nothing is shown and no beep sounds.
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value) { fEnabled = value; }
  bool Beep() const { return fBeep; }
  void SetBeep(bool value) { fBeep = value; }
  TErrMsgBoxType MsgBox() const { return fMsgBox; }
  void SetMsgBox(TErrMsgBoxType value) { fMsgBox = value; }
  // Caption of the one message box (mbWinAPI); empty: the application's title.
  const std::string& Title() const { return fTitle; }
  void SetTitle(const std::string& value) { fTitle = value; }
  // Fixed lines shown before the exception's own message; setting copies them.
  plat::TStrings* Lines() const { return fLines.get(); }
  void SetLines(plat::TStrings* value);
  bool ShowDebug() const { return fShowDebug; }
  void SetShowDebug(bool value) { fShowDebug = value; }
  bool ShowExcMsg() const { return fShowExcMsg; }
  void SetShowExcMsg(bool value) { fShowExcMsg = value; }
  plat::TMsgDlgType MsgType() const { return fMsgType; }
  void SetMsgType(plat::TMsgDlgType value) { fMsgType = value; }

  TAppException* Handler() const { return fHandler; }

  // A series of message dialogs, one per line, message and debug item.
  virtual void ShowExceptionPelor(const plat::Exception& E);
  // One message box with everything.
  virtual void ShowExceptionWinAPI(const plat::Exception& E);
  // Beeps when asked, then shows in the configured style (nothing when disabled).
  virtual void ShowExceptionMsg(const plat::Exception& E);

protected:
  plat::TPersistent* GetOwner() const override;

private:
  std::string HandlerAddress() const;

  TAppException* fHandler = nullptr;
  bool fEnabled = true;
  bool fBeep = false;
  TErrMsgBoxType fMsgBox = mbWinAPI;
  std::string fTitle;
  std::unique_ptr<plat::TStrings> fLines;
  bool fShowDebug = false;
  bool fShowExcMsg = true;
  plat::TMsgDlgType fMsgType = plat::mtWarning;
};

// The comma-separated text log of the handler.
class TExcepLog : public plat::TPersistent {
  KIV_CLASS(TExcepLog, TPersistent)
public:
  // `handler` supplies the ExceptionAddress column (none: it stays empty).
  explicit TExcepLog(TAppException* handler = nullptr);
  ~TExcepLog() override;
  void Assign(plat::TPersistent* source) override;

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value) { fEnabled = value; }
  // Empty: the program's path with its extension replaced by ".LOG" (see LogFileName).
  const std::string& FileName() const { return fFileName; }
  void SetFileName(const std::string& value) { fFileName = value; }
  const std::string& UserName() const { return fUserName; }
  void SetUserName(const std::string& value) { fUserName = value; }
  bool LogExeName() const { return fLogExeName; }
  void SetLogExeName(bool value) { fLogExeName = value; }
  bool LogAppTitle() const { return fLogAppTitle; }
  void SetLogAppTitle(bool value) { fLogAppTitle = value; }
  bool LogSender() const { return fLogSender; }
  void SetLogSender(bool value) { fLogSender = value; }
  bool LogDebug() const { return fLogDebug; }
  void SetLogDebug(bool value) { fLogDebug = value; }
  TLogAppendEvent LogExtraInfo() const { return fLogExtraInfo; }
  void SetLogExtraInfo(TLogAppendEvent value) { fLogExtraInfo = std::move(value); }

  TAppException* Handler() const { return fHandler; }
  // The file the records go to: FileName, or the default next to the program.
  std::string LogFileName() const;

  // Appends one record (nothing when disabled). Raises EInOutError naming
  // the file when the log cannot be opened, created or written; the file is
  // then as it was before.
  virtual void LogException(plat::TObject* Sender, const plat::Exception& E);

  // The header line, without its line end.
  static const char* HeaderLine();
  // The record's fields joined by commas, each quoted by the CSV rule when it
  // needs it; no line end.
  static std::string CsvRecord(const std::vector<std::string>& fields);

protected:
  // Opens the log at its end for appending, creating it when (and only when)
  // no file of that name exists; `created` tells which. The stream must
  // support SetSize so that a failed record can be taken back. Raises
  // EInOutError on failure.
  virtual std::unique_ptr<plat::TStream> OpenLogStream(const std::string& fileName, bool& created);
  plat::TPersistent* GetOwner() const override;

private:
  TAppException* fHandler = nullptr;
  bool fEnabled = true;
  std::string fFileName;
  std::string fUserName;
  bool fLogExeName = true;
  bool fLogAppTitle = true;
  bool fLogSender = true;
  bool fLogDebug = true;
  TLogAppendEvent fLogExtraInfo;
};

class TAppException : public plat::TComponent {
  KIV_CLASS(TAppException, TComponent)
public:
  explicit TAppException(plat::TComponent* owner);
  ~TAppException() override;
  void BeforeDestruction() override;

  // Setting copies the settings into the handler's own objects.
  TExcepMsg* ExcepMsg() const { return fExcepMsg.get(); }
  void SetExcepMsg(TExcepMsg* value);
  TExcepLog* ExcepLog() const { return fExcepLog.get(); }
  void SetExcepLog(TExcepLog* value);
  // Terminate the application after showing and logging.
  bool Terminate() const { return fTerminate; }
  void SetTerminate(bool value) { fTerminate = value; }
  TExceptionEvent OnException() const { return fOnException; }
  void SetOnException(TExceptionEvent value) { fOnException = std::move(value); }
  // Reads and writes ExcepLog's LogExtraInfo.
  TLogAppendEvent LogExtraInfo() const;
  void SetLogExtraInfo(TLogAppendEvent value);

  // The address of the exception being (or last) handled; see the note.
  const std::string& ExceptionAddress() const { return fExceptionAddress; }
  // True while this handler's hook is in the application's chain.
  bool Installed() const { return fHookId != 0; }

  // Handles one exception (see the note).
  virtual void ApplicationExceptionHandler(plat::TObject* Sender, const plat::Exception& E);

protected:
  void SetExceptionAddress(const std::string& value) { fExceptionAddress = value; }
  // Notes E's address as the current ExceptionAddress.
  void NoteExceptionAddress(const plat::Exception& E);
  // Appends the record through ExcepLog; a failure is reported with a message
  // box and goes no further.
  void LogGuarded(plat::TObject* Sender, const plat::Exception& E);
  // Hands E to the hook below this handler's in the application's exception
  // chain (an older handler, or the application's own display). False when
  // this handler is not installed.
  bool PassToHandlerBelow(plat::TObject* Sender, const plat::Exception& E);

private:
  void Install();
  void Uninstall() noexcept;
  void Hook(plat::TObject* Sender, const plat::Exception& E);

  bool fCancel = false;
  std::unique_ptr<TExcepMsg> fExcepMsg;
  std::unique_ptr<TExcepLog> fExcepLog;
  bool fTerminate = false;
  TExceptionEvent fOnException;
  std::string fExceptionAddress;
  int fHookId = 0;
};

// The installed handler (the last one created outside the designer that
// still exists), or nullptr.
extern TAppException* AppException;

}  // namespace kiv
