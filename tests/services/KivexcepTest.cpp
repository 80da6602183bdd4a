// The application exception handler: taking over the application's
// exceptions, the two display styles through the automation interface, the
// comma-separated log (appending, quoting, failures taken back and
// reported), several handlers at once, and terminating the application.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Kivutilf.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "services/Kivexcep.h"
#include "support/TestSupport.h"

using namespace kiv;
using plat::Application;
using plat::Automation;
using plat::Exception;
using plat::TObject;
using plat::TQuestion;

namespace {

// A private message number above plat::WM_USER. Only TRaisingPanel handles it, so posting it
// raises from a message handler instead of from a click.
constexpr uint32_t WM_RAISE = plat::WM_USER + 77;

// A window control whose click and whose WM_RAISE message run a handler
// that raises; exceptions reach the application through its window procedure.
class TRaisingPanel : public plat::TCustomControl {
  KIV_CLASS(TRaisingPanel, TCustomControl)
public:
  // The mouse-capture and click-event styles are set so the simulated click from
  // plat::input::ClickControl reaches the panel's OnClick, which ClickRaising depends on.
  explicit TRaisingPanel(plat::TComponent* owner) : TCustomControl(owner) {
    SetControlStyle({plat::csCaptureMouse, plat::csClickEvents});
  }
  // WMRaise runs this on each WM_RAISE. If it is left empty, the message does nothing. Tests
  // assign it before posting WM_RAISE.
  std::function<void()> Raise;

  // An exception thrown by Raise leaves through the window procedure. The application's exception
  // handling therefore receives it as it would any event exception, with the panel as sender.
  void WMRaise(plat::TMessage&) {
    if (Raise) Raise();
  }
};

// This is the message-table entry that sends WM_RAISE to WMRaise. Without it, a posted WM_RAISE
// would never reach Raise.
KIV_BEGIN_CLASS(TRaisingPanel)
  b.Message(WM_RAISE, &TRaisingPanel::WMRaise);
KIV_END_CLASS

// Rows of an RFC 4180 text: fields split at commas, quoted fields may hold
// commas, doubled quotes and line breaks; rows end with CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  // `quoted` is true while inside a quoted field. Every character sets `any`, and only a CR LF
  // clears it, so after the loop it shows whether text followed the last row end.
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    any = true;
    if (quoted) {
      // Inside quotes, a doubled quote gives one literal quote and a single quote ends the
      // quoting. A quote inside an unquoted field also starts quoting (next branch). Example:
      // ab"c,d"e traces to one field abc,de.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
      any = false;
      ++i;
    } else {
      field += c;
    }
  }
  // Malformed input only adds a test failure. The rows parsed so far are still returned, and text
  // after the last CR LF is dropped.
  EXPECT_FALSE(quoted) << "unterminated quoted field";
  EXPECT_FALSE(any) << "last row has no line end";
  return rows;
}

// The appended CR LF makes the header a complete row. Its fields can then be compared with row 0
// of any parsed log.
std::vector<std::string> HeaderFields() { return ParseCsv(std::string(TExcepLog::HeaderLine()) + "\r\n").at(0); }

// Accepts only a non-empty run of 0-9 and A-F, so lower-case hex fails. Tests use this to check
// that the address is written in upper case.
bool IsUpperHex(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'); });
}

class KivexcepTest : public ::testing::Test {
protected:
  // The assertion stops a test from running on top of a global handler left by an earlier one.
  // Answers, recorded questions, beeps and the terminated flag are cleared. The title is set to
  // "Exception Test", which log column 5 and default captions are compared with.
  void SetUp() override {
    ASSERT_EQ(AppException, nullptr) << "a handler survived another test";
    Automation().Reset();
    plat::ClearMessageBeepLog();
    Application->ResetTerminated();
    Application->SetTitle("Exception Test");
    // The form has no owner and TearDown deletes it. Handlers from NewHandler are owned by it, so
    // TearDown can expect AppException to be null again afterwards.
    fForm = new plat::TForm(nullptr);
    fForm->SetName("MainForm");
    fForm->SetBounds(100, 100, 300, 200);
    fPanel = new TRaisingPanel(fForm);
    fPanel->SetName("Panel1");
    fPanel->SetParent(fForm);
    fPanel->SetBounds(10, 10, 120, 60);
    fForm->Show();
    plat::input::Settle();
  }
  // Deleting the form also frees the panel and every handler it owns. Capture is released in case
  // a click left it set. The exe name is reset because one test changes it. The last check catches
  // a handler that outlived its owner.
  void TearDown() override {
    delete fForm;
    plat::input::Settle();
    plat::ReleaseCapture();
    Automation().Reset();
    Application->ResetTerminated();
    Application->SetExeName("");
    EXPECT_EQ(AppException, nullptr);
  }

  // Every handler made by NewHandler writes here, so LogRows, ReadFile and FileExists all look at
  // the same file.
  std::string LogPath() const { return kivtest::TestPath("app.log"); }
  // The owner defaults to fForm so TearDown frees the handler. The file name is set right after
  // construction, before any exception can be logged.
  TAppException* NewHandler(plat::TComponent* owner = nullptr) {
    auto* handler = new TAppException(owner != nullptr ? owner : fForm);
    handler->ExcepLog()->SetFileName(LogPath());
    return handler;
  }
  // Clicks the panel, whose OnClick raises `raise`.
  template <class E>
  void ClickRaising(const E& raise) {
    // The exception is captured by value and thrown with its static type E, so handlers see e.g.
    // plat::EConvertError rather than a sliced base. Each call replaces the previous OnClick.
    fPanel->SetOnClick([raise](TObject*) { throw raise; });
    plat::input::ClickControl(fPanel);
  }
  // Parses the whole log including the header row, so a log holding one record gives 2 rows.
  std::vector<std::vector<std::string>> LogRows() const { return ParseCsv(kivtest::ReadFile(LogPath())); }

  plat::TForm* fForm = nullptr;
  TRaisingPanel* fPanel = nullptr;
};

// -- Showing -------------------------------------------------------------------

TEST_F(KivexcepTest, OneBoxInTheConfiguredStyleThenOneLogRecord) {
  // Constructing the handler installs it at once and makes it the global AppException.
  TAppException* handler = NewHandler();
  EXPECT_TRUE(handler->Installed());
  EXPECT_EQ(AppException, handler);
  TExcepMsg* msg = handler->ExcepMsg();
  msg->Lines()->Add("Something went wrong.");
  msg->Lines()->Add("Please call support.");
  msg->SetShowDebug(true);
  msg->SetMsgType(plat::mtError);
  msg->SetBeep(true);
  msg->SetTitle("Oops");
  handler->ExcepLog()->SetUserName("tester");
  bool logExistedWhileShowing = true;
  // The callback runs while the message form is modal, so it sees the log file before the record
  // is written. mrOk then closes the form.
  Automation().OnModalForm("TMessageForm", [&](plat::TCustomForm& form) {
    logExistedWhileShowing = kivtest::FileExists(LogPath());
    form.SetModalResult(plat::mrOk);
  });

  ClickRaising(plat::EConvertError("'abc' is not a valid integer value"));

  // The test expects upper-case hex with two digits per pointer byte, for example 16 characters on
  // a 64-bit build.
  const std::string address = handler->ExceptionAddress();
  EXPECT_TRUE(IsUpperHex(address)) << address;
  EXPECT_EQ(address.size(), sizeof(void*) * 2);
  ASSERT_EQ(Automation().Questions().size(), 1u);
  const TQuestion& q = Automation().Questions()[0];
  EXPECT_EQ(q.Kind, plat::qkMessageBox);
  EXPECT_EQ(q.Caption, "Oops");
  // With the mbWinAPI style, one box holds the Lines, then the exception message, then (because of
  // ShowDebug) an "Address:" line, all joined by CR LF.
  EXPECT_EQ(q.Text, "Something went wrong.\r\nPlease call support.\r\n'abc' is not a valid integer value\r\nAddress: " +
                        address);
  EXPECT_EQ(q.DialogType, "Error");
  EXPECT_EQ(q.Buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(plat::MessageBeepLog(), std::vector<uint32_t>{16});
  EXPECT_FALSE(logExistedWhileShowing) << "the record must follow the message";

  std::string text = kivtest::ReadFile(LogPath());
  // rfind with position 0 returns 0 only when the text begins with the header and CR LF, so the
  // header must be the file's first line.
  EXPECT_EQ(text.rfind(std::string(TExcepLog::HeaderLine()) + "\r\n", 0), 0u);
  auto rows = ParseCsv(text);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], HeaderFields());
  const auto& r = rows[1];
  // Each record has 12 fixed columns: time, user, class, message, exe name, title, sender class,
  // sender name, address, and three columns for a wrapped exception. The last three stay empty for
  // a plain exception.
  ASSERT_EQ(r.size(), 12u);
  plat::TDateTime stamp = 0;
  EXPECT_TRUE(plat::TryStrToDateTime(r[0], stamp)) << r[0];
  // TDateTime counts in days, so 2.0 / 24 / 60 allows two minutes between the stamp and now.
  EXPECT_NEAR(stamp, plat::Now(), 2.0 / 24 / 60);
  EXPECT_EQ(r[1], "tester");
  EXPECT_EQ(r[2], "EConvertError");
  EXPECT_EQ(r[3], "'abc' is not a valid integer value");
  EXPECT_EQ(r[4], Application->ExeName());
  EXPECT_EQ(r[5], "Exception Test");
  EXPECT_EQ(r[6], "TRaisingPanel");
  EXPECT_EQ(r[7], "Panel1");
  EXPECT_EQ(r[8], address);
  EXPECT_EQ(r[9], "");
  EXPECT_EQ(r[10], "");
  EXPECT_EQ(r[11], "");
}

TEST_F(KivexcepTest, SeriesOfDialogsOnePerLineAndMessage) {
  TAppException* handler = NewHandler();
  TExcepMsg* msg = handler->ExcepMsg();
  // In this style, each of the three lines and then the message go to their own message dialog.
  // That gives four dialogs, answered in order by the four queued mrOk answers.
  msg->SetMsgBox(mbPelor);
  msg->SetMsgType(plat::mtInformation);
  plat::TStringList lines;
  lines.Add("one");
  lines.Add("two");
  lines.Add("three");
  // SetLines copies the list, so clearing the caller's list afterwards must not take the three
  // lines out of the handler.
  msg->SetLines(&lines);
  lines.Clear();  // the handler keeps its own copy
  for (int i = 0; i < 4; ++i) Automation().AnswerWith(plat::mrOk);

  ClickRaising(plat::Exception("the message"));

  const auto& qs = Automation().Questions();
  ASSERT_EQ(qs.size(), 4u);
  const char* texts[] = {"one", "two", "three", "the message"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(qs[i].Kind, plat::qkMessageDialog);
    EXPECT_EQ(qs[i].Text, texts[i]);
    EXPECT_EQ(qs[i].DialogType, "Information");
    EXPECT_EQ(qs[i].Buttons, std::vector<std::string>{"OK"});
  }
  // Beep was never switched on, and the defaults test shows it starts off, so no beep is logged.
  EXPECT_TRUE(plat::MessageBeepLog().empty());
  EXPECT_EQ(LogRows().size(), 2u);
}

TEST_F(KivexcepTest, DebugItemsShowTheWrappedSystemExceptionInBothStyles) {
  TAppException* handler = NewHandler();
  handler->ExcepMsg()->SetShowDebug(true);
  // An arbitrary address, used only to check that SysAddr is formatted with %p.
  const void* addr = reinterpret_cast<const void*>(uintptr_t{0x1234ABCD});
  // The wrapper carries a user message plus the class, message and address of the wrapped
  // exception. The handler shows the user message, puts the wrapped details into the debug items,
  // and logs them in columns 9 to 11.
  EOverrideSysError wrapped(plat::EDivByZero("Division by zero"), "Please check the amount.", addr);
  EXPECT_EQ(wrapped.SysAddr(), plat::Format("%p", addr));
  EXPECT_STREQ(wrapped.ClassName(), "EOverrideSysError");
  EXPECT_TRUE(wrapped.InheritsFrom("Exception"));

  // Five answers for the five dialogs expected in the mbPelor style: the message, the address line
  // and three Sys lines.
  for (int i = 0; i < 5; ++i) Automation().AnswerWith(plat::mrOk);
  handler->ExcepMsg()->SetMsgBox(mbPelor);
  ClickRaising(wrapped);
  std::string address = handler->ExceptionAddress();
  std::vector<std::string> texts;
  for (const TQuestion& q : Automation().Questions()) texts.push_back(q.Text);
  // The address line reads "Exception occured at:" in the dialog style but "Address:" in the box
  // style below. Both are expected exactly as written.
  EXPECT_EQ(texts, (std::vector<std::string>{"Please check the amount.", "Exception occured at: " + address,
                                             "SysClass: EDivByZero", "SysMsg: Division by zero",
                                             "SysAddr: " + wrapped.SysAddr()}));

  // Reset drops queued answers and recorded questions, so the second run's single box is counted
  // alone. The log keeps growing and reaches 3 rows.
  Automation().Reset();
  Automation().AnswerWith(plat::mrOk);
  handler->ExcepMsg()->SetMsgBox(mbWinAPI);
  ClickRaising(wrapped);
  address = handler->ExceptionAddress();
  ASSERT_EQ(Automation().Questions().size(), 1u);
  EXPECT_EQ(Automation().Questions()[0].Text, "Please check the amount.\r\nAddress: " + address +
                                                  "\r\nSysClass: EDivByZero\r\nSysMsg: Division by zero\r\nSysAddr: " +
                                                  wrapped.SysAddr());
  // No Title is set, so the caption falls back to the application title.
  EXPECT_EQ(Automation().Questions()[0].Caption, "Exception Test");

  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][2], "EOverrideSysError");
  EXPECT_EQ(rows[2][3], "Please check the amount.");
  EXPECT_EQ(rows[2][8], address);
  EXPECT_EQ(rows[2][9], "EDivByZero");
  EXPECT_EQ(rows[2][10], "Division by zero");
  EXPECT_EQ(rows[2][11], wrapped.SysAddr());

  // A standard exception can be wrapped as well. Its class is reported by its C++ name and its
  // text as SysMsg, while Message stays the user text.
  EOverrideSysError fromStd(std::runtime_error("disk on fire"), "Try again later.", addr);
  EXPECT_EQ(fromStd.SysClass(), "std::runtime_error");
  EXPECT_EQ(fromStd.SysMsg(), "disk on fire");
  EXPECT_EQ(fromStd.Message(), "Try again later.");
}

TEST_F(KivexcepTest, BoxCaptionIconAndTheTextWhenNothingWasGathered) {
  TAppException* handler = NewHandler();
  // With ShowExcMsg off and no Lines or debug items, nothing is gathered, so each box shows the
  // fixed fallback sentence.
  handler->ExcepMsg()->SetShowExcMsg(false);
  // Each case pairs a message type with the dialog type name and the beep value the test expects.
  // mtCustom has no name.
  struct Case {
    plat::TMsgDlgType type;
    const char* dialogType;
    uint32_t beep;
  } const cases[] = {
      {plat::mtWarning, "Warning", 48},     {plat::mtError, "Error", 16},
      {plat::mtInformation, "Information", 64}, {plat::mtConfirmation, "Confirmation", 32},
      {plat::mtCustom, "", 0},
  };
  for (const Case& c : cases) {
    // Questions and beeps are cleared on each pass, so every case sees exactly one box and one
    // beep.
    Automation().Reset();
    plat::ClearMessageBeepLog();
    handler->ExcepMsg()->SetMsgType(c.type);
    handler->ExcepMsg()->SetBeep(true);
    Automation().AnswerWith(plat::mrOk);
    ClickRaising(Exception("not shown"));
    ASSERT_EQ(Automation().Questions().size(), 1u) << c.dialogType;
    const TQuestion& q = Automation().Questions()[0];
    EXPECT_EQ(q.Text, "An exception occured in your application.");
    EXPECT_EQ(q.Caption, "Exception Test");
    EXPECT_EQ(q.DialogType, c.dialogType);
    EXPECT_EQ(plat::MessageBeepLog(), std::vector<uint32_t>{c.beep});
  }
  // An empty message with ShowExcMsg adds nothing either.
  Automation().Reset();
  handler->ExcepMsg()->SetShowExcMsg(true);
  Automation().AnswerWith(plat::mrOk);
  // ShowExcMsg is on again, but an empty message adds no line, so the fallback sentence still
  // shows.
  ClickRaising(Exception(""));
  EXPECT_EQ(Automation().Questions().at(0).Text, "An exception occured in your application.");
}

TEST_F(KivexcepTest, CancelledInOnExceptionNothingHappens) {
  TAppException* handler = NewHandler();
  handler->SetTerminate(true);
  handler->ExcepMsg()->SetBeep(true);
  std::string seen;
  TObject* seenSender = nullptr;
  // Setting cancel stops all further handling. Although Beep and Terminate are on, the test
  // expects no box, no beep, no log file and no termination. The sender is the panel that raised.
  handler->SetOnException([&](TObject* sender, const Exception& e, bool& cancel) {
    seen = e.Message();
    seenSender = sender;
    cancel = true;
  });
  ClickRaising(plat::EInvalidOperation("vetoed"));
  // Lets any queued work run before Terminated is checked.
  Application->ProcessMessages();
  EXPECT_EQ(seen, "vetoed");
  EXPECT_EQ(seenSender, fPanel);
  EXPECT_TRUE(Automation().Questions().empty());
  EXPECT_TRUE(plat::MessageBeepLog().empty());
  EXPECT_FALSE(kivtest::FileExists(LogPath()));
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(KivexcepTest, DisabledMessageStillLogs) {
  TAppException* handler = NewHandler();
  // ExcepMsg's Enabled controls only the display, so the record is still written. Turning off
  // ExcepLog afterwards stops records, and the count stays at header plus one.
  handler->ExcepMsg()->SetEnabled(false);
  handler->ExcepMsg()->SetBeep(true);
  ClickRaising(Exception("quiet"));
  EXPECT_TRUE(Automation().Questions().empty());
  EXPECT_TRUE(plat::MessageBeepLog().empty());
  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][3], "quiet");

  handler->ExcepLog()->SetEnabled(false);
  ClickRaising(Exception("not logged"));
  EXPECT_EQ(LogRows().size(), 2u);
}

TEST_F(KivexcepTest, AnExceptionFromAnyEventHandlerReachesTheHandler) {
  TAppException* handler = NewHandler();
  handler->ExcepMsg()->SetEnabled(false);
  // A foreign exception from a message handler. It is posted rather than clicked, so it passes
  // through the message loop.
  fPanel->Raise = [] { throw std::runtime_error("from a message handler"); };
  plat::PostMessage(fPanel->Handle(), WM_RAISE);
  Application->ProcessMessages();
  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][2], "Exception");  // the platform hands foreign exceptions on as Exception
  EXPECT_EQ(rows[1][3], "from a message handler");
  EXPECT_EQ(rows[1][7], "Panel1");
}

// -- The log -------------------------------------------------------------------

TEST_F(KivexcepTest, AnExistingLogIsAppendedToAndNeverRewritten) {
  // Arbitrary existing content. The handler must append after it without changing a byte.
  const std::string before = "whatever was here\r\nstays here\r\n";
  kivtest::WriteFile(LogPath(), before);
  TAppException* handler = NewHandler();
  handler->ExcepMsg()->SetEnabled(false);
  ClickRaising(Exception("first"));
  ClickRaising(Exception("second"));
  std::string text = kivtest::ReadFile(LogPath());
  ASSERT_EQ(text.substr(0, before.size()), before);
  auto rows = ParseCsv(text.substr(before.size()));
  // The file existed and was not empty, so no header is written. Both parsed rows are records.
  ASSERT_EQ(rows.size(), 2u);  // no second header
  EXPECT_EQ(rows[0][3], "first");
  EXPECT_EQ(rows[1][3], "second");

  // An existing but empty log gets the header first.
  kivtest::WriteFile(LogPath(), "");
  // A zero-length existing file counts as new. The header comes before the record, giving 2 rows.
  ClickRaising(Exception("third"));
  rows = LogRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], HeaderFields());
}

TEST_F(KivexcepTest, FieldsWithCommasQuotesAndLineBreaksStayOneCsvRow) {
  TAppException* handler = NewHandler();
  handler->ExcepMsg()->SetEnabled(false);
  handler->ExcepLog()->SetUserName("Smith, John");
  // The callback gets the log as sender. Fields it adds follow the 12 fixed columns, so this row
  // has 14.
  handler->SetLogExtraInfo([](TObject* sender, plat::TStrings* fields) {
    EXPECT_NE(plat::ObjectCast<TExcepLog>(sender), nullptr);
    fields->Add("order 17, line 3");
    fields->Add("plain");
  });
  EXPECT_TRUE(handler->ExcepLog()->LogExtraInfo().Assigned());
  // Contains a comma, quotes, a CR LF and a lone LF, covering each case that needs quoting.
  const std::string message = "He said \"no\", then left.\r\nSecond line\nthird";
  ClickRaising(Exception(message));
  std::string text = kivtest::ReadFile(LogPath());
  // The expected raw form: the whole field inside quotes, each inner quote doubled, line breaks
  // kept.
  EXPECT_NE(text.find("\"He said \"\"no\"\", then left.\r\nSecond line\nthird\""), std::string::npos);
  auto rows = ParseCsv(text);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].size(), 14u);
  EXPECT_EQ(rows[1][1], "Smith, John");
  EXPECT_EQ(rows[1][3], message);
  EXPECT_EQ(rows[1][12], "order 17, line 3");
  EXPECT_EQ(rows[1][13], "plain");
}

TEST_F(KivexcepTest, ColumnsLeftEmptyByTheSwitches) {
  TAppException* handler = NewHandler();
  handler->ExcepMsg()->SetEnabled(false);
  TExcepLog* log = handler->ExcepLog();
  // LogSender off empties the sender columns, and LogDebug off empties the address and wrapped
  // columns. The title in column 5 is therefore followed by six empty fields.
  log->SetLogSender(false);
  log->SetLogDebug(false);
  ClickRaising(EOverrideSysError(plat::ERangeError("range"), "friendly", nullptr));
  std::string text = kivtest::ReadFile(LogPath());
  EXPECT_NE(text.find(",Exception Test,,,,,,\r\n"), std::string::npos) << text;
  log->SetLogExeName(false);
  log->SetLogAppTitle(false);
  ClickRaising(Exception("bare"));
  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  // With the exe name and title also off, columns 4 to 11 are all empty.
  for (int i = 4; i < 12; ++i) EXPECT_EQ(rows[2][i], "") << "column " << i;
}

TEST_F(KivexcepTest, DefaultLogIsNamedAfterTheProgramInItsFolder) {
  // The dot in the folder name checks that only the program name's own extension part is replaced.
  // The extensionless "prog" becomes "prog.LOG".
  ASSERT_TRUE(plat::ForceDirectories(kivtest::TestPath("my.app")));
  Application->SetExeName(kivtest::TestPath("my.app/prog"));
  // Made without NewHandler, so the file name stays at its default.
  TAppException* handler = new TAppException(fForm);
  handler->ExcepMsg()->SetEnabled(false);
  EXPECT_EQ(handler->ExcepLog()->LogFileName(), kivtest::TestPath("my.app/prog.LOG"));
  ClickRaising(Exception("where does it go"));
  EXPECT_TRUE(kivtest::FileExists(kivtest::TestPath("my.app/prog.LOG")));
  // LogFileName is derived from the current exe name each time it is read, so "report.bin" becomes
  // "report.LOG".
  Application->SetExeName("/opt/tools/report.bin");
  EXPECT_EQ(handler->ExcepLog()->LogFileName(), "/opt/tools/report.LOG");
}

TEST_F(KivexcepTest, ALogThatCannotBeWrittenIsReportedAndKept) {
  TAppException* handler = NewHandler();
  handler->ExcepMsg()->SetEnabled(false);
  handler->SetTerminate(true);
  // Opening fails: a directory stands where the log should be.
  ASSERT_TRUE(plat::CreateDir(LogPath()));
  // One answer for the error box about the log.
  Automation().AnswerWith(plat::mrOk);
  ClickRaising(Exception("lost?"));
  ASSERT_EQ(Automation().Questions().size(), 1u);
  const TQuestion& q = Automation().Questions()[0];
  EXPECT_EQ(q.Kind, plat::qkMessageBox);
  // The report starts with this sentence and names the file. The directory standing in the way is
  // left in place.
  EXPECT_EQ(q.Text.rfind("The exception could not be written to the log.", 0), 0u) << q.Text;
  EXPECT_NE(q.Text.find(LogPath()), std::string::npos) << q.Text;
  EXPECT_EQ(q.DialogType, "Error");
  EXPECT_TRUE(plat::DirectoryExists(LogPath()));
  // The handling went on: the application is terminated as configured.
  Application->ProcessMessages();
  // Termination only happens once messages are processed, so it is checked after ProcessMessages.
  EXPECT_TRUE(Application->Terminated());

  // Creating fails: the folder does not exist; nothing is made.
  Automation().Reset();
  // The test expects the log not to create missing folders.
  handler->ExcepLog()->SetFileName(kivtest::TestPath("no/such/folder/app.log"));
  Automation().AnswerWith(plat::mrOk);
  ClickRaising(Exception("lost again?"));
  ASSERT_EQ(Automation().Questions().size(), 1u);
  EXPECT_NE(Automation().Questions()[0].Text.find("no/such/folder/app.log"), std::string::npos);
  EXPECT_FALSE(plat::DirectoryExists(kivtest::TestPath("no")));
}

// A stream that accepts only `budget` more bytes, then reports that it
// wrote nothing (a full disk, as the stream sees it).
class TLimitedStream : public plat::TStream {
public:
  // `budget` is how many more bytes may reach the inner stream in total.
  TLimitedStream(std::unique_ptr<plat::TStream> inner, int64_t budget) : fInner(std::move(inner)), fBudget(budget) {}
  int64_t Read(void* buffer, int64_t count) override { return fInner->Read(buffer, count); }
  // Sends at most the remaining budget on and deducts what the inner stream actually took.
  // Example: with budget 30, a 50-byte write passes 30 and returns 30, and the next write returns
  // 0. The test expects the log to report this as EInOutError.
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t n = std::min(count, fBudget);
    if (n <= 0) return 0;
    n = fInner->Write(buffer, n);
    fBudget -= n;
    return n;
  }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override { return fInner->Seek(offset, origin); }
  int64_t Size() override { return fInner->Size(); }
  void SetSize(int64_t size) override { fInner->SetSize(size); }

private:
  std::unique_ptr<plat::TStream> fInner;
  int64_t fBudget;
};

class TLimitedLog : public TExcepLog {
public:
  using TExcepLog::TExcepLog;
  int64_t Budget = -1;  // < 0: no limit
  int Opened = 0;

protected:
  // The base stream and its `created` flag are kept and only wrapped. The base class's header and
  // take-back handling therefore run unchanged on a stream that fails on demand.
  std::unique_ptr<plat::TStream> OpenLogStream(const std::string& fileName, bool& created) override {
    ++Opened;
    auto stream = TExcepLog::OpenLogStream(fileName, created);
    if (Budget < 0) return stream;
    return std::make_unique<TLimitedStream>(std::move(stream), Budget);
  }
};

TEST_F(KivexcepTest, AWriteThatFailsPartWayIsTakenBack) {
  // Used on its own without an application handler. LogException is called directly.
  TLimitedLog log;
  log.SetFileName(LogPath());
  Exception e("boom");
  // A new log whose header cannot be written whole stays empty...
  log.Budget = 40;
  EXPECT_THROW(log.LogException(nullptr, e), plat::EInOutError);
  EXPECT_EQ(kivtest::ReadFile(LogPath()), "");
  // ... and gets the header with the next record.
  log.Budget = -1;
  log.LogException(nullptr, e);
  const std::string good = kivtest::ReadFile(LogPath());
  ASSERT_EQ(ParseCsv(good).size(), 2u);
  // An existing log keeps every byte it had when a record fails half-way.
  for (int64_t budget : {0, 1, 30, 80}) {
    log.Budget = budget;
    try {
      log.LogException(nullptr, e);
      ADD_FAILURE() << "no failure with " << budget << " bytes left";
    } catch (const plat::EInOutError& failure) {
      EXPECT_NE(failure.Message().find(LogPath()), std::string::npos) << failure.Message();
    }
    EXPECT_EQ(kivtest::ReadFile(LogPath()), good) << budget << " bytes left";
  }
  log.Budget = -1;
  log.LogException(nullptr, e);
  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][3], "boom");
  // The null sender leaves both sender columns empty. The address is empty because no application
  // handler caught the exception.
  EXPECT_EQ(rows[2][6], "");  // no sender
  EXPECT_EQ(rows[2][7], "");
  EXPECT_EQ(rows[2][8], "");  // no handler, no address
}

TEST_F(KivexcepTest, AFullFileSystemDuringTheRecordLeavesTheLogAsItWas) {
  TAppException* handler = NewHandler();
  handler->ExcepMsg()->SetEnabled(false);
  ClickRaising(Exception("fits"));
  const std::string good = kivtest::ReadFile(LogPath());

  // Only 25 more bytes may be written to any file: the record breaks off.
  struct rlimit old {};
  // RLIMIT_FSIZE caps the size any file of the process may reach. The old limit is saved so it can
  // be restored.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // Going past the limit normally raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with EFBIG instead, and the handler reports that.
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit limit = old;
  // The file may grow only 25 bytes past the first record, which the test expects to be too little
  // for the next record.
  limit.rlim_cur = good.size() + 25;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Automation().AnswerWith(plat::mrOk);
  ClickRaising(Exception("does not fit"));
  // Limit and signal are restored before any assertion, so a failed ASSERT cannot leave them set
  // for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_EQ(Automation().Questions().size(), 1u);
  // The report carries the system's text for the failed write.
  EXPECT_NE(Automation().Questions()[0].Text.find("File too large"), std::string::npos)
      << Automation().Questions()[0].Text;
  EXPECT_EQ(kivtest::ReadFile(LogPath()), good);
  ClickRaising(Exception("fits again"));
  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][3], "fits again");
}

// -- Several handlers ----------------------------------------------------------

TEST_F(KivexcepTest, TheLastHandlerCreatedIsCalledAndTheOneBelowTakesOverWhenItGoes) {
  std::vector<std::string> calls;
  auto track = [&](const char* name) {
    // Each event records its name and cancels, so only the first handler reached appears in
    // `calls`.
    return TExceptionEvent([&calls, name](TObject*, const Exception&, bool& cancel) {
      calls.push_back(name);
      cancel = true;
    });
  };
  TAppException* a = NewHandler();
  a->SetOnException(track("A"));
  TAppException* b = NewHandler();
  b->SetOnException(track("B"));
  EXPECT_EQ(AppException, b);
  ClickRaising(Exception("x"));
  EXPECT_EQ(calls, std::vector<std::string>{"B"});

  // Deleting the top handler makes the one created before it AppException again.
  delete b;
  EXPECT_EQ(AppException, a);
  ClickRaising(Exception("x"));
  EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));

  delete a;
  EXPECT_EQ(AppException, nullptr);
  // Back to the application's own display.
  Automation().AnswerWith(plat::mrOk);
  ClickRaising(Exception("unhandled"));
  ASSERT_EQ(Automation().Questions().size(), 1u);
  // With no handler left, the application's own display shows the message with a period added.
  EXPECT_EQ(Automation().Questions()[0].Text, "unhandled.");
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(KivexcepTest, HooksAddedAndRemovedInAnyOrderLeaveNoStaleHandler) {
  std::vector<std::string> calls;
  auto track = [&](const char* name) {
    return TExceptionEvent([&calls, name](TObject*, const Exception&, bool& cancel) {
      calls.push_back(name);
      cancel = true;
    });
  };
  auto clickAndTake = [&] {
    calls.clear();
    ClickRaising(Exception("x"));
    return calls;
  };
  using Calls = std::vector<std::string>;
  TAppException* a = NewHandler();
  a->SetOnException(track("A"));
  // Another component hooks on top of A and passes every exception on.
  int foreign = 0;
  // The hook sits between A and B. It records itself and then passes the exception to the hook
  // below it by id. `foreign` is captured by reference because the id is known only after Add
  // returns.
  foreign = Application->ExceptionHooks().Add([&](TObject* sender, const Exception& e) {
    calls.push_back("foreign");
    Application->ExceptionHooks().CallBelow(foreign, sender, e);
  });
  TAppException* b = NewHandler();
  b->SetOnException(track("B"));
  // B is on top and cancels, so neither the foreign hook nor A runs.
  EXPECT_EQ(clickAndTake(), Calls{"B"});

  delete b;
  EXPECT_EQ(AppException, a);
  // With B gone, the foreign hook is on top and calls A through CallBelow.
  EXPECT_EQ(clickAndTake(), (Calls{"foreign", "A"}));

  TAppException* c = NewHandler();
  c->SetOnException(track("C"));
  EXPECT_EQ(clickAndTake(), Calls{"C"});
  // The earlier handler and the foreign hook go first, out of order.
  delete a;
  // A went while the foreign hook was still above it. C stays installed and on top.
  EXPECT_EQ(AppException, c);
  EXPECT_TRUE(c->Installed());
  EXPECT_EQ(clickAndTake(), Calls{"C"});
  Application->ExceptionHooks().Remove(foreign);
  EXPECT_EQ(clickAndTake(), Calls{"C"});
  delete c;
  EXPECT_EQ(AppException, nullptr);
}

TEST_F(KivexcepTest, AHandlerThatIsNotInstalledShowsAndLogsItsOwnData) {
  // A component in design state. The test expects a handler it owns not to install itself.
  auto designer = std::make_unique<plat::TComponent>(nullptr);
  designer->SetDesigning(true);
  auto* handler = new TAppException(designer.get());
  EXPECT_FALSE(handler->Installed());
  EXPECT_EQ(AppException, nullptr);
  handler->ExcepLog()->SetFileName(LogPath());
  handler->ExcepMsg()->SetShowDebug(true);
  handler->ExcepMsg()->SetShowExcMsg(false);

  // The installed handler has other data; the one called must not use it.
  TAppException* installed = NewHandler();
  installed->ExcepMsg()->SetEnabled(false);
  ClickRaising(Exception("for the installed one"));
  const std::string installedAddress = installed->ExceptionAddress();

  Automation().AnswerWith(plat::mrOk);
  Exception e("direct");
  // Called directly, the uninstalled handler uses its own settings and address. ShowExcMsg off
  // with ShowDebug on leaves an empty first line followed by the address.
  handler->ApplicationExceptionHandler(nullptr, e);
  EXPECT_NE(handler->ExceptionAddress(), installedAddress);
  ASSERT_EQ(Automation().Questions().size(), 1u);
  EXPECT_EQ(Automation().Questions()[0].Text, "\r\nAddress: " + handler->ExceptionAddress());
  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][3], "direct");
  EXPECT_EQ(rows[2][6], "");
  EXPECT_EQ(rows[2][7], "");
  EXPECT_EQ(rows[2][8], handler->ExceptionAddress());
  // Freeing the designer frees the uninstalled handler, and the installed one must stay in place.
  designer.reset();
  EXPECT_EQ(AppException, installed);
}

TEST_F(KivexcepTest, AHandlerFreedByItsOwnEventStopsSafely) {
  TAppException* handler = NewHandler();
  // The handler deletes itself inside its own event. The test expects handling to stop there, with
  // no box, no log and AppException cleared.
  handler->SetOnException([handler](TObject*, const Exception&, bool&) { delete handler; });
  ClickRaising(Exception("gone"));
  EXPECT_EQ(AppException, nullptr);
  EXPECT_TRUE(Automation().Questions().empty());
  EXPECT_FALSE(kivtest::FileExists(LogPath()));
}

// -- Terminating ---------------------------------------------------------------

TEST_F(KivexcepTest, TerminateEndsTheRunningApplicationAfterTheRecord) {
  TAppException* handler = NewHandler();
  handler->SetTerminate(true);
  Automation().AnswerWith(plat::mrOk);
  // Raised from a posted message, so it happens inside Application->Run's loop.
  fPanel->Raise = [] { throw plat::EInvalidOperation("fatal"); };
  // Should the handler not terminate, the idle step ends the loop instead of
  // letting the test wait for ever.
  int idles = 0;
  bool fallback = false;
  // A fallback: after more than 50 idle calls it ends Run itself and sets `fallback`. A handler
  // that does not terminate then fails the check below instead of hanging the test.
  int idleHook = Application->IdleHooks().Add([&](TObject*, bool&) {
    if (++idles > 50 && !fallback) {
      fallback = true;
      Application->Terminate();
    }
  });
  Application->SetMainForm(fForm);
  plat::PostMessage(fPanel->Handle(), WM_RAISE);
  Application->Run();
  Application->IdleHooks().Remove(idleHook);
  EXPECT_FALSE(fallback);
  EXPECT_TRUE(Application->Terminated());
  ASSERT_EQ(Automation().Questions().size(), 1u);
  // Even with Terminate on, the message is shown and the record is written before Run ends.
  EXPECT_EQ(Automation().Questions()[0].Text, "fatal");
  auto rows = LogRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][3], "fatal");

  // Without Terminate the application goes on.
  Application->ResetTerminated();
  handler->SetTerminate(false);
  Automation().AnswerWith(plat::mrOk);
  plat::PostMessage(fPanel->Handle(), WM_RAISE);
  Application->ProcessMessages();
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(LogRows().size(), 3u);
}

// -- Streaming -----------------------------------------------------------------

TEST_F(KivexcepTest, PublishedSettingsWithTheirDefaults) {
  TAppException* handler = NewHandler();
  // These are the properties expected to be published on the handler.
  const char* published[] = {"ExcepMsg", "ExcepLog", "Terminate", "OnException", "LogExtraInfo"};
  for (const char* name : published) EXPECT_NE(plat::GetPropInfo(handler, name), nullptr) << name;
  TExcepMsg* msg = handler->ExcepMsg();
  EXPECT_TRUE(msg->Enabled());
  EXPECT_FALSE(msg->Beep());
  EXPECT_EQ(msg->MsgBox(), mbWinAPI);
  EXPECT_FALSE(msg->ShowDebug());
  EXPECT_TRUE(msg->ShowExcMsg());
  EXPECT_EQ(msg->MsgType(), plat::mtWarning);
  std::vector<std::string> names;
  for (const plat::TPropInfo* p : plat::GetPropList(TExcepMsg::StaticClass())) names.push_back(p->Name);
  // The published properties must appear in exactly this order.
  EXPECT_EQ(names, (std::vector<std::string>{"Enabled", "Beep", "MsgBox", "Title", "Lines", "ShowDebug",
                                             "ShowExcMsg", "MsgType"}));
  names.clear();
  for (const plat::TPropInfo* p : plat::GetPropList(TExcepLog::StaticClass())) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Enabled", "FileName", "UserName", "LogExeName", "LogAppTitle",
                                             "LogSender", "LogDebug", "LogExtraInfo"}));
  // The property text of MsgBox is the enum name.
  EXPECT_EQ(plat::GetPropValueText(msg, *plat::GetPropInfo(msg, "MsgBox")), "mbWinAPI");

  // Writing a sub-object property copies into the handler's own object.
  TExcepMsg other;
  other.SetMsgBox(mbPelor);
  other.Lines()->Add("copied");
  // SetExcepMsg copies the settings into the existing object. The pointer stays the same and its
  // Handler still points back to the handler.
  handler->SetExcepMsg(&other);
  EXPECT_EQ(handler->ExcepMsg(), msg);
  EXPECT_EQ(msg->MsgBox(), mbPelor);
  EXPECT_EQ(msg->Lines()->Text(), "copied\r\n");
  EXPECT_EQ(msg->Handler(), handler);
}

}  // namespace
