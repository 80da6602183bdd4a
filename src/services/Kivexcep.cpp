// Kivexcep: the application exception handler (TAppException), the ways it
// shows an exception (TExcepMsg), the comma-separated log it appends to
// (TExcepLog) and the exception that stands in for a system one
// (EOverrideSysError). The handler hooks the application's exception chain
// (platform/ui/Application.h); the database variants build on these classes.
#include "services/Kivexcep.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <vector>

#include "foundation/Kivutilf.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Stream.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using plat::Exception;
using plat::TObject;

// Install sets this to the newest installed handler, and Uninstall hands it back to the one
// installed before; it is nullptr while no handler is installed.
TAppException* AppException = nullptr;

namespace {

// The handlers that are installed, in the order they were created; the last
// one is called and is AppException. Never destroyed: handlers owned by the
// application's forms go when the ui library unloads, after this library's
// statics.
std::vector<TAppException*>& InstalledHandlers() {
  // A function-local static is built on first use, so the list exists whichever handler installs
  // first, whatever the static initialisation order across files.
  static auto* handlers = new std::vector<TAppException*>();
  return *handlers;
}

// Beep sound and message-box icon of a dialog type (the classic MB_ICON values).
uint32_t SoundOf(plat::TMsgDlgType type) {
  // Any dialog type other than these four gives 0, so no icon flag is added to the box.
  switch (type) {
    case plat::mtWarning: return plat::MB_ICONEXCLAMATION;
    case plat::mtError: return plat::MB_ICONHAND;
    case plat::mtInformation: return plat::MB_ICONASTERISK;
    case plat::mtConfirmation: return plat::MB_ICONQUESTION;
    default: return 0;
  }
}

// Empty when there is no application object; the caption or the log column is then empty too.
std::string ApplicationTitle() { return plat::Application != nullptr ? plat::Application->Title() : std::string(); }

// Falls back to the platform's own executable path when there is no application or it reports an
// empty name, so the default log name can still be derived.
std::string ApplicationExeName() {
  std::string exe = plat::Application != nullptr ? plat::Application->ExeName() : std::string();
  return exe.empty() ? plat::ExeName() : exe;
}

// Without an application object the box has no owner window (handle 0); the box's result is
// returned, and no caller here reads it.
int ShowBox(const std::string& text, const std::string& caption, uint32_t flags) {
  if (plat::Application != nullptr) return plat::Application->MessageBox(text, caption, flags);
  return plat::MessageBox(0, text, caption, flags);
}

// Turns the mangled typeid name into a readable C++ type name; on any demangling failure (non-zero
// status) the raw name is kept. __cxa_demangle allocates its result with malloc, hence the free,
// which is harmless on nullptr.
std::string DemangledName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return result;
}

// A log file opened for appending: every write lands at the end of the file
// whatever the position, also with other writers on the same file.
class TLogFileStream final : public plat::TStream {
public:
  // The destructor closes the descriptor, so the stream owns it from here on; the file name is
  // used only in error messages.
  TLogFileStream(int handle, std::string fileName) : fHandle(handle), fFileName(std::move(fileName)) {}
  ~TLogFileStream() override { ::close(fHandle); }

  // Retries a read interrupted by a signal; returns 0 at end of file and raises on any other
  // error.
  int64_t Read(void* buffer, int64_t count) override {
    ssize_t n;
    do n = ::read(fHandle, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n < 0) Fail("read from");
    return n;
  }
  // Loops because write may take fewer bytes than asked; EINTR retries without advancing. A
  // zero-byte write ends the loop, and the count actually written is returned.
  int64_t Write(const void* buffer, int64_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      ssize_t n = ::write(fHandle, bytes + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("write to");
      if (n == 0) break;
      done += n;
    }
    return done;
  }
  // Any origin other than beginning or current is treated as from the end. Because the file is
  // open with O_APPEND, writes still land at the end whatever position this sets.
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override {
    int whence = origin == plat::soBeginning ? SEEK_SET : origin == plat::soCurrent ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(fHandle, offset, whence);
    if (result < 0) Fail("seek in");
    return result;
  }
  // Taken from fstat at the time of the call, so it includes what other writers have appended
  // meanwhile.
  int64_t Size() override {
    struct stat st;
    if (::fstat(fHandle, &st) != 0) Fail("read the size of");
    return st.st_size;
  }
  // LogException uses this to cut a failed record back off the file.
  void SetSize(int64_t size) override {
    if (::ftruncate(fHandle, size) != 0) Fail("resize");
  }
  // Not an override; LogException reaches it through a downcast. EINVAL and EROFS are passed over
  // because a file that cannot be synced, such as a special file or one on a read-only file
  // system, is not a write failure.
  void Flush() {
    if (::fdatasync(fHandle) != 0 && errno != EINVAL && errno != EROFS) Fail("flush");
  }

private:
  // errno is read first, before the string building can change it. Example text: Cannot write to
  // the exception log "app.LOG": followed by the system's message, with the code attached.
  [[noreturn]] void Fail(const char* what) const {
    int code = errno;
    throw plat::EInOutError("Cannot " + std::string(what) + " the exception log \"" + fFileName + "\": " +
                                plat::SysErrorMessage(code),
                            code);
  }

  int fHandle;
  std::string fFileName;
};

}  // namespace

// -- EOverrideSysError --------------------------------------------------------

EOverrideSysError::EOverrideSysError(const Exception& E, const std::string& Msg, const void* Addr)
    : Exception(Msg), fSysClass(E.ClassName()), fSysMsg(E.Message()), fSysAddr(plat::Format("%p", Addr)) {}

// When E is in fact a platform Exception, its ClassName and Message replace the demangled type
// name and what(), so both constructors record the same values for the same exception.
EOverrideSysError::EOverrideSysError(const std::exception& E, const std::string& Msg, const void* Addr)
    : Exception(Msg), fSysClass(DemangledName(typeid(E))), fSysMsg(E.what()), fSysAddr(plat::Format("%p", Addr)) {
  if (const auto* platform = dynamic_cast<const Exception*>(&E)) {
    fSysClass = platform->ClassName();
    fSysMsg = platform->Message();
  }
}

// -- TExcepMsg ----------------------------------------------------------------

KIV_BEGIN_CLASS(TExcepMsg)
  b.Prop("Enabled", &TExcepMsg::Enabled, &TExcepMsg::SetEnabled).Default(true);
  b.Prop("Beep", &TExcepMsg::Beep, &TExcepMsg::SetBeep).Default(false);
  b.Prop("MsgBox", &TExcepMsg::MsgBox, &TExcepMsg::SetMsgBox).Default(mbWinAPI);
  b.Prop("Title", &TExcepMsg::Title, &TExcepMsg::SetTitle);
  b.Prop("Lines", &TExcepMsg::Lines, &TExcepMsg::SetLines);
  b.Prop("ShowDebug", &TExcepMsg::ShowDebug, &TExcepMsg::SetShowDebug).Default(false);
  b.Prop("ShowExcMsg", &TExcepMsg::ShowExcMsg, &TExcepMsg::SetShowExcMsg).Default(true);
  // These defaults equal the member initialisers in the header.
  b.Prop("MsgType", &TExcepMsg::MsgType, &TExcepMsg::SetMsgType).Default(plat::mtWarning);
KIV_END_CLASS

TExcepMsg::TExcepMsg(TAppException* handler) : fHandler(handler), fLines(std::make_unique<plat::TStringList>()) {}

TExcepMsg::~TExcepMsg() = default;

// Copies every setting except the handler, so a copy keeps reporting its own handler's address;
// the lines are copied item by item, not shared. Any other source goes to TPersistent::Assign.
void TExcepMsg::Assign(plat::TPersistent* source) {
  auto* other = plat::ObjectCast<TExcepMsg>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  fEnabled = other->fEnabled;
  fBeep = other->fBeep;
  fMsgBox = other->fMsgBox;
  fTitle = other->fTitle;
  fLines->Assign(other->fLines.get());
  fShowDebug = other->fShowDebug;
  fShowExcMsg = other->fShowExcMsg;
  fMsgType = other->fMsgType;
}

// Copies the items; the caller keeps its own list.
void TExcepMsg::SetLines(plat::TStrings* value) { fLines->Assign(value); }

// nullptr when the object was built without a handler.
plat::TPersistent* TExcepMsg::GetOwner() const { return fHandler; }

// Empty without a handler, so the debug text then shows the address label with nothing after it.
std::string TExcepMsg::HandlerAddress() const { return fHandler != nullptr ? fHandler->ExceptionAddress() : ""; }

// The beep comes before either style, and Enabled false stops both. Any box type other than
// mbPelor uses the single box.
void TExcepMsg::ShowExceptionMsg(const Exception& E) {
  if (!fEnabled) return;
  if (fBeep) plat::MessageBeep(SoundOf(fMsgType));
  if (fMsgBox == mbPelor)
    ShowExceptionPelor(E);
  else
    ShowExceptionWinAPI(E);
}

void TExcepMsg::ShowExceptionPelor(const Exception& E) {
  // Each dialog runs a modal loop, in which the owner of these settings may
  // be freed; the series then stops.
  plat::TObjectGuard guard(this);
  // Each call shows one OK dialog and reports whether this object survived it; false ends the
  // series at once, since members can no longer be read.
  auto show = [&](const std::string& text) {
    plat::MessageDlg(text, fMsgType, plat::TMsgDlgButtons{plat::mbOK}, 0);
    return !guard.Destroyed();
  };
  // Order: the fixed lines, then the message if ShowExcMsg, then with ShowDebug the address and
  // each non-empty system field. Two lines with ShowExcMsg and no debug give three dialogs.
  for (int i = 0; i < fLines->Count(); ++i)
    if (!show(fLines->Strings(i))) return;
  if (fShowExcMsg && !show(E.Message())) return;
  if (!fShowDebug) return;
  if (!show("Exception occured at: " + HandlerAddress())) return;
  if (const auto* sys = dynamic_cast<const EOverrideSysError*>(&E)) {
    if (!sys->SysClass().empty() && !show("SysClass: " + sys->SysClass())) return;
    if (!sys->SysMsg().empty() && !show("SysMsg: " + sys->SysMsg())) return;
    if (!sys->SysAddr().empty() && !show("SysAddr: " + sys->SysAddr())) return;
  }
}

// Builds one text: the fixed lines, then the message when ShowExcMsg is set and it is non-empty,
// then the debug items, each starting on a new CRLF line.
void TExcepMsg::ShowExceptionWinAPI(const Exception& E) {
  std::string text = fLines->Text();
  if (fShowExcMsg && !E.Message().empty()) text += E.Message();
  if (fShowDebug) {
    text += "\r\nAddress: " + HandlerAddress();
    if (const auto* sys = dynamic_cast<const EOverrideSysError*>(&E)) {
      if (!sys->SysClass().empty()) text += "\r\nSysClass: " + sys->SysClass();
      if (!sys->SysMsg().empty()) text += "\r\nSysMsg: " + sys->SysMsg();
      if (!sys->SysAddr().empty()) text += "\r\nSysAddr: " + sys->SysAddr();
    }
  }
  // Reached only when there are no lines, no message is shown and ShowDebug is off, because the
  // debug part always adds the address label.
  if (text.empty()) text = "An exception occured in your application.";
  std::string caption = fTitle.empty() ? ApplicationTitle() : fTitle;
  // The MsgType icon goes into the flags as well.
  ShowBox(text, caption, plat::MB_OK | SoundOf(fMsgType));
}

// -- TExcepLog ----------------------------------------------------------------

KIV_BEGIN_CLASS(TExcepLog)
  b.Prop("Enabled", &TExcepLog::Enabled, &TExcepLog::SetEnabled).Default(true);
  b.Prop("FileName", &TExcepLog::FileName, &TExcepLog::SetFileName);
  b.Prop("UserName", &TExcepLog::UserName, &TExcepLog::SetUserName);
  b.Prop("LogExeName", &TExcepLog::LogExeName, &TExcepLog::SetLogExeName).Default(true);
  b.Prop("LogAppTitle", &TExcepLog::LogAppTitle, &TExcepLog::SetLogAppTitle).Default(true);
  b.Prop("LogSender", &TExcepLog::LogSender, &TExcepLog::SetLogSender).Default(true);
  b.Prop("LogDebug", &TExcepLog::LogDebug, &TExcepLog::SetLogDebug).Default(true);
  b.Prop("LogExtraInfo", &TExcepLog::LogExtraInfo, &TExcepLog::SetLogExtraInfo);
KIV_END_CLASS

TExcepLog::TExcepLog(TAppException* handler) : fHandler(handler) {}

TExcepLog::~TExcepLog() = default;

void TExcepLog::Assign(plat::TPersistent* source) {
  auto* other = plat::ObjectCast<TExcepLog>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  fEnabled = other->fEnabled;
  fFileName = other->fFileName;
  fUserName = other->fUserName;
  fLogExeName = other->fLogExeName;
  fLogAppTitle = other->fLogAppTitle;
  fLogSender = other->fLogSender;
  fLogDebug = other->fLogDebug;
  fLogExtraInfo = other->fLogExtraInfo;
}

plat::TPersistent* TExcepLog::GetOwner() const { return fHandler; }

// Twelve column names, in the order of the twelve fixed fields LogException builds; values from
// LogExtraInfo follow them with no names in the header.
const char* TExcepLog::HeaderLine() {
  return "DateTime,User,Exception Class,Exception Message,EXE,Application,Sender Class, Sender ComponentName,"
         "Exception Address, System Class, System Msg, System Address";
}

// Example: fields a, x,y and say "hi" give: a,"x,y","say ""hi""". A field with no comma, quote, CR
// or LF goes in as it is; an empty vector gives an empty string.
std::string TExcepLog::CsvRecord(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& field = fields[i];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line += '"';
    for (char c : field) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

// Empty when no program path is known; LogException then raises rather than write anywhere.
std::string TExcepLog::LogFileName() const {
  if (!fFileName.empty()) return fFileName;
  std::string exe = ApplicationExeName();
  if (exe.empty()) return {};
  return kivReplaceFileExt(exe, ".LOG");
}

// An existing log is opened as it is first, so it is never truncated or recreated. Any error other
// than ENOENT on that first open goes straight to the raise; O_CLOEXEC keeps the descriptor out of
// child processes.
std::unique_ptr<plat::TStream> TExcepLog::OpenLogStream(const std::string& fileName, bool& created) {
  created = false;
  constexpr int kAppend = O_WRONLY | O_APPEND | O_CLOEXEC;
  int handle = ::open(fileName.c_str(), kAppend);
  if (handle < 0 && errno == ENOENT) {
    // Only a file that does not exist is made new; O_EXCL keeps a log that
    // another writer created meanwhile.
    handle = ::open(fileName.c_str(), kAppend | O_CREAT | O_EXCL, 0666);
    if (handle >= 0)
      created = true;
    else if (errno == EEXIST)
      handle = ::open(fileName.c_str(), kAppend);
  }
  // errno here comes from the last open that failed.
  if (handle < 0) {
    int code = errno;
    throw plat::EInOutError("Cannot open the exception log \"" + fileName + "\": " + plat::SysErrorMessage(code),
                            code);
  }
  return std::make_unique<TLogFileStream>(handle, fileName);
}

// The record is built whole, including the LogExtraInfo values, before the file is opened, so a
// failing event leaves the file untouched.
void TExcepLog::LogException(TObject* Sender, const Exception& E) {
  if (!fEnabled) return;
  std::string file = LogFileName();
  if (file.empty()) throw plat::EInOutError("The exception log has no file name (the program's path is unknown)", 0);

  // The system columns are filled only when LogDebug is set and E is an EOverrideSysError.
  const auto* sys = fLogDebug ? dynamic_cast<const EOverrideSysError*>(&E) : nullptr;
  const auto* component = plat::ObjectCast<plat::TComponent>(Sender);
  // A disabled option leaves its column as an empty string, so every record has the twelve columns
  // of the header, plus any extra values.
  std::vector<std::string> fields = {
      plat::DateTimeToStr(plat::Now()),
      fUserName,
      E.ClassName(),
      E.Message(),
      fLogExeName ? ApplicationExeName() : "",
      fLogAppTitle ? ApplicationTitle() : "",
      fLogSender && Sender != nullptr ? Sender->ClassName() : "",
      fLogSender && component != nullptr ? component->Name() : "",
      fLogDebug && fHandler != nullptr ? fHandler->ExceptionAddress() : "",
      sys ? sys->SysClass() : "",
      sys ? sys->SysMsg() : "",
      sys ? sys->SysAddr() : "",
  };
  // If the event frees this log object, the method returns without writing anything.
  if (fLogExtraInfo) {
    plat::TStringList extra;
    plat::TObjectGuard guard(this);
    fLogExtraInfo(this, &extra);
    if (guard.Destroyed()) return;
    for (int i = 0; i < extra.Count(); ++i) fields.push_back(extra.Strings(i));
  }
  std::string record = CsvRecord(fields) + "\r\n";

  bool created = false;
  std::unique_ptr<plat::TStream> stream = OpenLogStream(file, created);
  // Size at open; it decides the header and is the length the file is cut back to on failure.
  int64_t before = stream->Size();
  // An empty log (new, or left empty by a failed first record) starts with the header.
  if (before == 0) record = std::string(HeaderLine()) + "\r\n" + record;
  try {
    stream->WriteBuffer(record.data(), static_cast<int64_t>(record.size()));
    // Only the built-in stream is flushed; a stream from an overriding OpenLogStream is only
    // written.
    if (auto* log = dynamic_cast<TLogFileStream*>(stream.get())) log->Flush();
  } catch (const std::exception& failure) {
    // Take the partial record back, so the log keeps only whole rows.
    try {
      // A failure to cut back is swallowed, so the write error is the one raised.
      stream->SetSize(before);
    } catch (...) {
    }
    // An EInOutError that carries a code already names the file (its message comes from Fail) and
    // is raised again with the same message; anything else gets the file name in front and code 0.
    int code = 0;
    if (const auto* io = dynamic_cast<const plat::EInOutError*>(&failure)) code = io->ErrorCode;
    const auto* platform = dynamic_cast<const Exception*>(&failure);
    std::string reason = platform != nullptr ? platform->Message() : failure.what();
    if (code != 0) throw plat::EInOutError(reason, code);
    throw plat::EInOutError("Cannot append to the exception log \"" + file + "\": " + reason, code);
  }
}

// -- TAppException ------------------------------------------------------------

KIV_BEGIN_CLASS(TAppException)
  b.Prop("ExcepMsg", &TAppException::ExcepMsg, &TAppException::SetExcepMsg);
  b.Prop("ExcepLog", &TAppException::ExcepLog, &TAppException::SetExcepLog);
  b.Prop("Terminate", &TAppException::Terminate, &TAppException::SetTerminate).Default(false);
  b.Prop("OnException", &TAppException::OnException, &TAppException::SetOnException);
  b.Prop("LogExtraInfo", &TAppException::LogExtraInfo, &TAppException::SetLogExtraInfo);
KIV_END_CLASS

TAppException::TAppException(plat::TComponent* owner) : TComponent(owner) {
  // Both objects exist before Install, so the hook always finds them.
  fExcepLog = std::make_unique<TExcepLog>(this);
  fExcepMsg = std::make_unique<TExcepMsg>(this);
  // Message boxes have the 3-D look on this platform already; nothing to ask for.
  if (!Designing()) Install();
}

// Uninstall returns at once when fHookId is 0, so running it from both BeforeDestruction and the
// destructor is harmless.
TAppException::~TAppException() { Uninstall(); }

void TAppException::BeforeDestruction() {
  // Off the chain before anything of this handler goes.
  Uninstall();
  TComponent::BeforeDestruction();
}

// Does nothing without an application object or when already installed. Each install pushes this
// handler onto the list and makes it AppException, so the newest one wins.
void TAppException::Install() {
  if (plat::Application == nullptr || fHookId != 0) return;
  fHookId = plat::Application->ExceptionHooks().Add(plat::TExceptionHooks::Handler(this, &TAppException::Hook));
  InstalledHandlers().push_back(this);
  AppException = this;
}

// Example: A then B installed gives list [A,B] and AppException B. Removing B leaves [A] with
// AppException A. Removing A first leaves [B], and AppException stays B because it is not A and is
// not nullptr.
void TAppException::Uninstall() noexcept {
  if (fHookId == 0) return;
  if (plat::Application != nullptr) plat::Application->ExceptionHooks().Remove(fHookId);
  fHookId = 0;
  auto& handlers = InstalledHandlers();
  bool wasTop = !handlers.empty() && handlers.back() == this;
  handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
  // A descendant may have cleared AppException already; the handler below
  // takes over in either case.
  if (AppException == this || (AppException == nullptr && wasTop))
    AppException = handlers.empty() ? nullptr : handlers.back();
}

// The hook does not call the hook below, so the exception stops here unless a descendant calls
// PassToHandlerBelow.
void TAppException::Hook(TObject* Sender, const Exception& E) { ApplicationExceptionHandler(Sender, E); }

// Copies the settings; the handler keeps its own object, and value stays with the caller.
void TAppException::SetExcepMsg(TExcepMsg* value) { fExcepMsg->Assign(value); }

void TAppException::SetExcepLog(TExcepLog* value) { fExcepLog->Assign(value); }

// An empty event when there is no log object.
TLogAppendEvent TAppException::LogExtraInfo() const { return fExcepLog ? fExcepLog->LogExtraInfo() : nullptr; }

void TAppException::SetLogExtraInfo(TLogAppendEvent value) {
  if (fExcepLog) fExcepLog->SetLogExtraInfo(std::move(value));
}

// Stored first, so the message and the log read the same value for this exception.
void TAppException::NoteExceptionAddress(const Exception& E) {
  fExceptionAddress = plat::Format("%p", static_cast<const void*>(&E));
}

// A failure of any type becomes text for the report box; a successful append returns straight from
// the try.
void TAppException::LogGuarded(TObject* Sender, const Exception& E) {
  std::string reason;
  try {
    if (fExcepLog) fExcepLog->LogException(Sender, E);
    return;
  } catch (const Exception& failure) {
    reason = failure.Message();
  } catch (const std::exception& failure) {
    reason = failure.what();
  } catch (...) {
    reason = "Unknown failure";
  }
  // The report box can itself fail; only EUnansweredQuestion gets past it.
  try {
    ShowBox("The exception could not be written to the log.\r\n" + reason, ApplicationTitle(),
            plat::MB_OK | plat::MB_ICONHAND);
  } catch (const plat::EUnansweredQuestion&) {
    // A script that does not answer is the caller's error, as everywhere.
    throw;
  } catch (...) {
    // Nothing is left to report with.
  }
}

bool TAppException::PassToHandlerBelow(TObject* Sender, const Exception& E) {
  if (fHookId == 0 || plat::Application == nullptr) return false;
  // The result is whatever the chain's CallBelow returns.
  return plat::Application->ExceptionHooks().CallBelow(fHookId, Sender, E);
}

void TAppException::ApplicationExceptionHandler(TObject* Sender, const Exception& E) {
  NoteExceptionAddress(E);
  // Event handlers and the modal loops of the message may free this handler
  // or the sender.
  plat::TObjectGuard guard(this);
  plat::TObjectGuard senderGuard(Sender);
  // Reset on every call, so a cancel for an earlier exception does not carry over.
  fCancel = false;
  if (fOnException) {
    fOnException(Sender, E, fCancel);
    if (guard.Destroyed()) return;
  }
  if (fCancel) return;
  // The record is written even when showing fails; the failure then goes on.
  std::exception_ptr failure;
  try {
    if (fExcepMsg) fExcepMsg->ShowExceptionMsg(E);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard.Destroyed()) {
    try {
      // A Sender freed during the dialogs is logged as nullptr, so its class and name are never
      // read.
      LogGuarded(senderGuard.Destroyed() ? nullptr : Sender, E);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    // Terminate is asked for only when this handler survived, after showing and logging.
    if (!guard.Destroyed() && fTerminate && plat::Application != nullptr) plat::Application->Terminate();
  }
  // The kept failure goes on only after the log and the terminate request are done.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kiv
