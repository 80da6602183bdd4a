// The form saver, the form hooks and the form sizer: the exact INI lines
// written, restoring (missing keys, styles only added, bounds only in the
// normal state), savers made in code and savers freed with their forms, the
// default INI file, hooks in the form's window chain removed in any order,
// the sizer's limits through the size and position messages and when
// maximized, the initial placement, the designer, and streaming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Stream.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TextForm.h"
#include "platform/core/Filer.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "services/Kivcompf.h"
#include "support/TestSupport.h"

using namespace kiv;
using plat::Application;
using plat::TRect;

namespace {

// A private message number; TProbeForm answers it with 7 and counts it in Probes, so tests can
// tell whether the form's own processing ran.
constexpr uint32_t WM_PROBE = plat::WM_USER + 31;

// A form that counts the bounds set on it, answers WM_PROBE and has methods
// that form files bind events to.
class TProbeForm : public plat::TForm {
  KIV_CLASS(TProbeForm, TForm)
public:
  explicit TProbeForm(plat::TComponent* owner) : TForm(owner) {}
  // Counts every SetBounds call, which the sizer tests use to see whether a limit change set the
  // bounds again.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    ++BoundsSet;
    TForm::SetBounds(left, top, width, height);
  }
  // The streaming test binds this as both OnRestore and OnSave.
  void SaverRestored(plat::TObject*) { ++Restores; }
  void HookMessage(plat::TObject*, plat::TMessage&, bool&) {}

  int BoundsSet = 0;
  int Probes = 0;
  int Restores = 0;

protected:
  void WMProbe(plat::TMessage& m) {
    ++Probes;
    m.Result = 7;
  }
};

// Registers both methods under their names, so streamed event bindings can find them, and routes
// WM_PROBE to WMProbe.
KIV_BEGIN_CLASS(TProbeForm)
  b.Method("SaverRestored", &TProbeForm::SaverRestored);
  b.Method("HookMessage", &TProbeForm::HookMessage);
  b.Message(WM_PROBE, &TProbeForm::WMProbe);
KIV_END_CLASS

const TFormSaverOptions kAllOptions{fsoCaption, fsoColor,       fsoCtl3D,  fsoCursor, fsoFont,
                                    fsoLeft,    fsoTop,         fsoWidth,  fsoHeight, fsoHelpContext,
                                    fsoHint,    fsoShowHint,    fsoTag,    fsoVisible, fsoWindowState};

class KivcompfTest : public ::testing::Test {
protected:
  // The default INI file is derived from this name, which is why it is prog.INI in the test
  // folder.
  void SetUp() override { Application->SetExeName(kivtest::TestPath("prog")); }
  void TearDown() override {
    // Forms are freed newest first.
    for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
    plat::input::Settle();
    Application->SetExeName("");
  }

  // A form at (100, 100), 400 x 300, freed after the test unless the test frees it.
  TProbeForm* NewForm(const std::string& name = "ProbeForm", bool show = true) {
    auto* form = new TProbeForm(nullptr);
    form->SetName(name);
    // 400 x 300 at (100, 100) gives BoundsRect {100, 100, 500, 400}, the rectangle many tests
    // expect untouched.
    form->SetBounds(100, 100, 400, 300);
    if (show) form->Show();
    fForms.push_back(form);
    // Reset so only the calls made by the test itself are counted.
    form->BoundsSet = 0;
    return form;
  }
  // For a test that frees a form itself, so TearDown does not free it a second time.
  void Forget(plat::TForm* form) { fForms.erase(std::remove(fForms.begin(), fForms.end(), form), fForms.end()); }

  // A form whose every saved property differs from a new form's.
  TProbeForm* DressedForm(const std::string& name) {
    TProbeForm* form = NewForm(name);
    form->SetCaption("Saved form");
    form->SetColor(plat::clBtnFace);
    form->SetCtl3D(false);
    form->SetCursor(plat::crHourGlass);
    form->Font()->SetName("Arial");
    form->Font()->SetSize(10);
    form->Font()->SetColor(plat::clRed);
    form->Font()->SetStyle({plat::fsBold, plat::fsStrikeOut});
    form->SetBounds(120, 130, 420, 310);
    form->SetHelpContext(7);
    form->SetHint("A hint");
    form->SetShowHint(true);
    form->SetTag(42);
    return form;
  }

  static std::string IniText(const std::string& path) {
    return kivtest::FileExists(path) ? kivtest::ReadFile(path) : std::string("<none>");
  }

  std::vector<plat::TForm*> fForms;
};

// -- Ownership ------------------------------------------------------------------

TEST_F(KivcompfTest, AnOwnerThatIsNoFormIsRefused) {
  // Each of the three components must be constructed with a form as owner.
  const std::vector<std::pair<const char*, std::function<void(plat::TComponent*)>>> makers = {
      {"saver", [](plat::TComponent* o) { new TFormSaver(o); }},
      {"message hook", [](plat::TComponent* o) { new TFormMessageHook(o); }},
      {"sizer", [](plat::TComponent* o) { new TFormSizer(o); }},
  };
  plat::TComponent plain(nullptr);
  for (const auto& [name, make] : makers) {
    // Both a null owner and a component that is not a form must be refused with EComponentError.
    for (plat::TComponent* owner : {static_cast<plat::TComponent*>(nullptr), &plain}) {
      try {
        make(owner);
        ADD_FAILURE() << name << " accepted an owner that is no form";
      } catch (const plat::EComponentError& e) {
        EXPECT_EQ(e.Message(), "Owner must be a form") << name;
      }
    }
    // A refused construction leaves no child under the plain component.
    EXPECT_EQ(plain.ComponentCount(), 0) << name;
  }
}

// -- Saving ---------------------------------------------------------------------

TEST_F(KivcompfTest, SaveWritesTheChosenKeysInOrder) {
  TProbeForm* form = DressedForm("SaveForm");
  // The section is the form's class and the saver's name; the form's name plays no part, as the
  // next test shows.
  const std::string section = "[TProbeForm.Saver Form Properties]\n";
  // Font keys in a fixed order; Font.Color=255 is how clRed is written, and all four style flags
  // appear as 0 or 1.
  const std::string font =
      "Font.Name=Arial\nFont.Size=10\nFont.Color=255\nFont.Style.Bold=1\nFont.Style.Italic=0\n"
      "Font.Style.Underline=0\nFont.Style.Strikeout=1\n";
  const struct {
    TFormSaverOptions options;
    std::string lines;
  } cases[] = {
      {{fsoCaption}, "Caption=Saved form\n"},
      // A system colour is negative (0x8000000F).
      {{fsoColor}, "Color=-2147483633\n"},
      {{fsoCtl3D, fsoCursor}, "Ctl3D=0\nCursor=-11\n"},
      {{fsoFont}, font},
      {{fsoTop, fsoHeight}, "Top=130\nHeight=310\n"},
      {{fsoHelpContext, fsoHint, fsoShowHint, fsoTag}, "HelpContext=7\nHint=A hint\nShowHint=1\nTag=42\n"},
      {{fsoVisible, fsoWindowState}, "Visible=1\nWindowState=0\n"},
      {DefaultFormSaverOptions(),
       "Color=-2147483633\nCtl3D=0\n" + font + "Left=120\nTop=130\nWidth=420\nHeight=310\nShowHint=1\nWindowState=0\n"},
      {kAllOptions, "Caption=Saved form\nColor=-2147483633\nCtl3D=0\nCursor=-11\n" + font +
                        "Left=120\nTop=130\nWidth=420\nHeight=310\nHelpContext=7\nHint=A hint\nShowHint=1\nTag=42\n"
                        "Visible=1\nWindowState=0\n"},
  };
  const std::string path = kivtest::TestPath("save.ini");
  for (const auto& c : cases) {
    // Each case starts with no file, so the exact text compared is all that this save wrote.
    std::remove(path.c_str());
    auto* saver = new TFormSaver(form);
    saver->SetName("Saver");
    saver->SetIniFileName(path);
    // AutoSave off so only the explicit Save writes; the check after the delete relies on this.
    saver->SetAutoSave(false);
    saver->SetOptions(c.options);
    int saves = 0;
    // The save event runs once per Save, with the saver as sender.
    saver->SetOnSave([&](plat::TObject* sender) {
      EXPECT_EQ(sender, saver);
      ++saves;
    });
    saver->Save();
    EXPECT_EQ(IniText(path), section + c.lines);
    EXPECT_EQ(saves, 1);
    delete saver;
    EXPECT_EQ(IniText(path), section + c.lines) << "a saver without AutoSave wrote when freed";
  }
}

TEST_F(KivcompfTest, SavedPropertiesComeBackOnAnotherForm) {
  TProbeForm* source = DressedForm("Twin");
  auto* saver = new TFormSaver(source);
  saver->SetName("Saver");
  saver->SetOptions(kAllOptions);
  saver->Save();

  // The same class and names read the same section.
  auto* target = new TProbeForm(nullptr);
  target->SetName("Twin2");
  target->SetBounds(10, 10, 200, 150);
  // Italic is set beforehand to show that the restored styles are added to it rather than put in
  // its place.
  target->Font()->SetStyle({plat::fsItalic});
  fForms.push_back(target);
  auto* reader = new TFormSaver(target);
  reader->SetName("Saver");
  reader->SetOptions(kAllOptions);
  reader->SetAutoSave(false);
  int restores = 0;
  reader->SetOnRestore([&](plat::TObject*) {
    // Last: everything is in place when the event runs.
    EXPECT_EQ(target->BoundsRect(), (TRect{120, 130, 540, 440}));
    ++restores;
  });
  reader->Restore();
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(target->Caption(), "Saved form");
  EXPECT_EQ(target->Color(), plat::clBtnFace);
  EXPECT_FALSE(target->Ctl3D());
  EXPECT_EQ(target->Cursor(), plat::crHourGlass);
  EXPECT_EQ(target->Font()->Name(), "Arial");
  EXPECT_EQ(target->Font()->Size(), 10);
  EXPECT_EQ(target->Font()->Color(), plat::clRed);
  // The stored styles are added to the font's own.
  EXPECT_EQ(target->Font()->Style(), (plat::TFontStyles{plat::fsBold, plat::fsItalic, plat::fsStrikeOut}));
  EXPECT_EQ(target->HelpContext(), 7);
  EXPECT_EQ(target->Hint(), "A hint");
  EXPECT_TRUE(target->ShowHint());
  EXPECT_EQ(target->Tag(), 42);
  // Visible comes back from the stored Visible=1 although target was never shown.
  EXPECT_TRUE(target->Visible());
  EXPECT_EQ(target->WindowState(), plat::wsNormal);
}

// -- Restoring ------------------------------------------------------------------

TEST_F(KivcompfTest, RestoreFromAMissingFileChangesNothingButRaisesTheEvent) {
  TProbeForm* form = DressedForm("Fresh");
  auto* saver = new TFormSaver(form);
  saver->SetName("Saver");
  saver->SetAutoSave(false);
  saver->SetOptions(kAllOptions);
  saver->SetIniFileName(kivtest::TestPath("missing.ini"));
  // The form's whole streamed text, so any property the restore touched would show as a
  // difference.
  const std::string before = plat::ComponentToText(form);
  int restores = 0;
  saver->SetOnRestore([&](plat::TObject*) { ++restores; });
  saver->Restore();
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(plat::ComponentToText(form), before);
  // Restoring never creates the file.
  EXPECT_FALSE(kivtest::FileExists(kivtest::TestPath("missing.ini")));

  // An empty caption is no caption; keys that read as something else keep the current value.
  kivtest::WriteFile(kivtest::TestPath("missing.ini"),
                     "[TProbeForm.Saver Form Properties]\nCaption=\nCursor=70000\nWindowState=9\nTag=x\n");
  saver->Restore();
  // The event is raised again though every stored value is rejected.
  EXPECT_EQ(restores, 2);
  EXPECT_EQ(plat::ComponentToText(form), before);
}

TEST_F(KivcompfTest, RestoreAppliesOnlyTheChosenBounds) {
  const std::string path = kivtest::TestPath("bounds.ini");
  kivtest::WriteFile(path, "[TProbeForm.Saver Form Properties]\nLeft=5\nTop=6\nWidth=250\nHeight=180\n");
  // Unchosen bounds keep the form's values: width and height alone give (100, 100) plus 250 x 180,
  // so {100, 100, 350, 280}; left and height give left 5 with width 400 (right 405) and top 100
  // with height 180 (bottom 280).
  const struct {
    TFormSaverOptions options;
    TRect expected;
  } cases[] = {
      {{fsoWidth, fsoHeight}, {100, 100, 350, 280}},
      {{fsoLeft, fsoTop}, {5, 6, 405, 306}},
      {{fsoLeft, fsoHeight}, {5, 100, 405, 280}},
      {{fsoLeft, fsoTop, fsoWidth, fsoHeight}, {5, 6, 255, 186}},
  };
  for (const auto& c : cases) {
    // &c - cases is the case's index, giving each form its own name.
    TProbeForm* form = NewForm("Bounds" + std::to_string(&c - cases));
    auto* saver = new TFormSaver(form);
    saver->SetName("Saver");
    saver->SetAutoSave(false);
    saver->SetIniFileName(path);
    saver->SetOptions(c.options);
    saver->Restore();
    EXPECT_EQ(form->BoundsRect(), c.expected);
  }
}

TEST_F(KivcompfTest, AStoredMaximizedStateLeavesTheStoredBoundsUnused) {
  const std::string path = kivtest::TestPath("state.ini");
  kivtest::WriteFile(path,
                     "[TProbeForm.Saver Form Properties]\nLeft=5\nTop=6\nWidth=250\nHeight=180\nWindowState=2\n");
  TProbeForm* form = NewForm();
  auto* saver = new TFormSaver(form);
  saver->SetName("Saver");
  saver->SetAutoSave(false);
  saver->SetIniFileName(path);
  saver->Restore();
  EXPECT_EQ(form->WindowState(), plat::wsMaximized);
  EXPECT_TRUE(plat::IsZoomed(form->Handle()));
  // Back to normal: the bounds from before, not the stored ones.
  form->SetWindowState(plat::wsNormal);
  // The normal state gives back the form's own (100, 100), 400 x 300, so the stored 5, 6, 250 x
  // 180 were never applied.
  EXPECT_EQ(form->BoundsRect(), (TRect{100, 100, 500, 400}));

  // Stored normal state: the bounds apply (also to a form that was maximized).
  form->SetWindowState(plat::wsMaximized);
  kivtest::WriteFile(path,
                     "[TProbeForm.Saver Form Properties]\nLeft=5\nTop=6\nWidth=250\nHeight=180\nWindowState=0\n");
  saver->Restore();
  EXPECT_FALSE(plat::IsZoomed(form->Handle()));
  // {5, 6, 255, 186}: left 5 plus 250, top 6 plus 180.
  EXPECT_EQ(form->BoundsRect(), (TRect{5, 6, 255, 186}));
}

TEST_F(KivcompfTest, AStyleStoredAsOffLeavesTheFontsOwnStyle) {
  const std::string path = kivtest::TestPath("style.ini");
  kivtest::WriteFile(path,
                     "[TProbeForm.Saver Form Properties]\nFont.Style.Bold=0\nFont.Style.Italic=1\n"
                     "Font.Style.Underline=0\nFont.Style.Strikeout=0\n");
  TProbeForm* form = NewForm();
  // Bold is on before restoring and stays, though the file stores Bold=0.
  form->Font()->SetStyle({plat::fsBold});
  auto* saver = new TFormSaver(form);
  saver->SetName("Saver");
  saver->SetAutoSave(false);
  saver->SetIniFileName(path);
  saver->SetOptions({fsoFont});
  saver->Restore();
  EXPECT_EQ(form->Font()->Style(), (plat::TFontStyles{plat::fsBold, plat::fsItalic}));
}

// -- Life cycle and files -----------------------------------------------------------

TEST_F(KivcompfTest, TwoSaversOnTheDefaultFileKeepBothSections) {
  TProbeForm* first = NewForm("First");
  TProbeForm* second = NewForm("Second");
  second->SetBounds(300, 200, 250, 150);
  auto* a = new TFormSaver(first);
  a->SetName("SaverA");
  auto* b = new TFormSaver(second);
  b->SetName("SaverB");
  const std::string file = kivtest::TestPath("prog.INI");
  // Without a file name both savers resolve to the same default path.
  EXPECT_EQ(a->IniPath(), file);
  EXPECT_EQ(b->IniPath(), file);
  a->Save();
  b->Save();
  // Saving A again after B rewrites A's section only; B's stays beside it.
  a->Save();
  plat::TIniFile ini(file);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"TProbeForm.SaverA Form Properties",
                                                           "TProbeForm.SaverB Form Properties"}));
  EXPECT_EQ(ini.ReadInteger("TProbeForm.SaverA Form Properties", "Width", 0), 400);
  EXPECT_EQ(ini.ReadInteger("TProbeForm.SaverB Form Properties", "Width", 0), 250);
}

TEST_F(KivcompfTest, TheDefaultFileSitsNextToTheProgramWhateverItsFolderIsCalled) {
  ASSERT_TRUE(plat::ForceDirectories(kivtest::TestPath("my.app")));
  // The dot in the folder name "my.app" is not taken as the program's extension; "prog.bin.x" and
  // "prog.exe" both give prog.INI.
  const struct {
    std::string exe, ini;
  } cases[] = {
      {kivtest::TestPath("my.app/prog"), kivtest::TestPath("my.app/prog.INI")},
      {kivtest::TestPath("my.app/prog.bin.x"), kivtest::TestPath("my.app/prog.INI")},
      {kivtest::TestPath("my.app/prog.exe"), kivtest::TestPath("my.app/prog.INI")},
  };
  TProbeForm* form = NewForm();
  for (const auto& c : cases) {
    Application->SetExeName(c.exe);
    // A new saver each case on the same form; freeing it writes the file at the path it resolved.
    auto* saver = new TFormSaver(form);
    saver->SetName("Saver");
    EXPECT_EQ(saver->IniPath(), c.ini);
    delete saver;  // saves on the way
    EXPECT_TRUE(kivtest::FileExists(c.ini)) << c.exe;
    std::remove(c.ini.c_str());
  }
  // An explicit file name replaces the default; this saver stays with the form and goes when the
  // form is freed.
  auto* saver = new TFormSaver(form);
  saver->SetIniFileName(kivtest::TestPath("named.ini"));
  EXPECT_EQ(saver->IniPath(), kivtest::TestPath("named.ini"));
}

TEST_F(KivcompfTest, ASaverMadeInCodeSavesRestoresAndIsFreed) {
  // Never loaded: the INI object is made when it is first needed.
  TProbeForm* form = NewForm();
  auto* saver = new TFormSaver(form);
  saver->SetName("Saver");
  // Restore with nothing stored leaves the bounds as they are.
  saver->Restore();
  EXPECT_EQ(form->BoundsRect(), (TRect{100, 100, 500, 400}));
  saver->Save();
  form->SetBounds(0, 0, 200, 200);
  // The saved {100, 100, 500, 400} comes back over the (0, 0), 200 x 200 set just before.
  saver->Restore();
  EXPECT_EQ(form->BoundsRect(), (TRect{100, 100, 500, 400}));
  // Another file after a change of name.
  saver->SetIniFileName(kivtest::TestPath("other.ini"));
  saver->SetOptions(kAllOptions);
  form->SetBounds(20, 30, 240, 250);
  delete saver;  // AutoSave, the form stays: Visible is written
  plat::TIniFile ini(kivtest::TestPath("other.ini"));
  EXPECT_EQ(ini.ReadString("TProbeForm.Saver Form Properties", "Width", ""), "240");
  // Width 240 from SetBounds(20, 30, 240, 250); Visible is written because the form outlives the
  // saver.
  EXPECT_EQ(ini.ReadString("TProbeForm.Saver Form Properties", "Visible", ""), "1");
}

TEST_F(KivcompfTest, AFormFreedWithItsSaverWritesItsLastStateWithoutVisible) {
  // Maximized by the program, or by the person through the window's menu.
  enum How { Normal, ByProgram, ByPerson };
  for (How how : {Normal, ByProgram, ByPerson}) {
    const bool maximized = how != Normal;
    TProbeForm* form = NewForm("Leaving");
    auto* saver = new TFormSaver(form);
    saver->SetName("Saver");
    saver->SetOptions(kAllOptions);
    // One file per case, named by the enum value, from leaving0.ini to leaving2.ini.
    const std::string path = kivtest::TestPath("leaving" + std::to_string(how) + ".ini");
    saver->SetIniFileName(path);
    form->SetBounds(33, 44, 321, 234);
    form->Font()->SetName("Courier New");
    form->Font()->SetSize(14);
    form->Font()->SetStyle({plat::fsUnderline});
    if (how == ByProgram) form->SetWindowState(plat::wsMaximized);
    // Maximizing through the system-menu command, as a person would, must be recorded just like
    // SetWindowState.
    if (how == ByPerson) plat::SendMessage(form->Handle(), plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 0);
    // When maximized these are the maximized bounds, and they are what must be written.
    TRect last = form->BoundsRect();
    Forget(form);
    // Freeing the form frees its saver, which writes then: Visible is left out while Tag and the
    // other options are still written.
    delete form;
    plat::TIniFile ini(path);
    const std::string section = "TProbeForm.Saver Form Properties";
    EXPECT_EQ(ini.ReadInteger(section, "Left", -99), last.Left) << how;
    EXPECT_EQ(ini.ReadInteger(section, "Width", -99), last.Width()) << how;
    EXPECT_EQ(ini.ReadInteger(section, "Height", -99), last.Height()) << how;
    EXPECT_EQ(ini.ReadString(section, "Font.Name", ""), "Courier New");
    EXPECT_EQ(ini.ReadInteger(section, "Font.Size", 0), 14);
    EXPECT_EQ(ini.ReadString(section, "Font.Style.Underline", ""), "1");
    EXPECT_EQ(ini.ReadInteger(section, "WindowState", -1), maximized ? 2 : 0) << how;
    EXPECT_FALSE(ini.ValueExists(section, "Visible"));
    EXPECT_TRUE(ini.ValueExists(section, "Tag"));
  }
}

TEST_F(KivcompfTest, LoadingRestoresAndFreeingSavesButNotInTheDesigner) {
  const std::string path = kivtest::TestPath("loaded.ini");
  kivtest::WriteFile(path, "[TProbeForm.Saver Form Properties]\nLeft=11\nTop=12\nWidth=333\nHeight=222\n");
  for (bool designing : {false, true}) {
    TProbeForm* form = NewForm("Loaded");
    auto* saver = new TFormSaver(form);
    saver->SetName("Saver");
    saver->SetIniFileName(path);
    saver->SetOnRestore([form](plat::TObject*) { form->SetTag(form->Tag() + 1); });
    if (designing) saver->SetDesigning(true);
    // Loaded restores unless designing; OnRestore adds one to Tag, so Tag counts the restores.
    saver->Loaded();
    // {11, 12, 344, 234} is the stored place 11, 12 with the stored size 333 x 222.
    EXPECT_EQ(form->BoundsRect(), (designing ? TRect{100, 100, 500, 400} : TRect{11, 12, 344, 234})) << designing;
    EXPECT_EQ(form->Tag(), designing ? 0 : 1);
    form->SetBounds(50, 60, 300, 200);
    delete saver;
    plat::TIniFile ini(path);
    // Freeing saves Left=50 from the bounds set above, except in the designer, where the file
    // keeps 11.
    EXPECT_EQ(ini.ReadInteger("TProbeForm.Saver Form Properties", "Left", 0), designing ? 11 : 50) << designing;
    // The file is written anew since the first pass overwrote it.
    kivtest::WriteFile(path, "[TProbeForm.Saver Form Properties]\nLeft=11\nTop=12\nWidth=333\nHeight=222\n");
  }
  // AutoRestore off: loading restores nothing.
  TProbeForm* form = NewForm("NoRestore");
  auto* saver = new TFormSaver(form);
  saver->SetName("Saver");
  saver->SetIniFileName(path);
  saver->SetAutoRestore(false);
  saver->Loaded();
  // With AutoRestore off the stored 11, 12 are ignored.
  EXPECT_EQ(form->BoundsRect(), (TRect{100, 100, 500, 400}));
}

// -- Hooks ------------------------------------------------------------------------

TEST_F(KivcompfTest, AMessageHookSeesTheFormsMessagesFirst) {
  TProbeForm* form = NewForm();
  auto* hook = new TFormMessageHook(form);
  int seen = 0;
  bool handle = false;
  hook->SetOnMessage([&](plat::TObject* sender, plat::TMessage& m, bool& handled) {
    EXPECT_EQ(sender, hook);
    ++seen;
    if (m.Msg == WM_PROBE && handle) {
      m.Result = 99;
      handled = true;
    }
  });
  EXPECT_FALSE(hook->Hooked());
  // 7 is TProbeForm's own answer, so the form handled this one alone.
  EXPECT_EQ(plat::SendMessage(form->Handle(), WM_PROBE), 7);
  EXPECT_EQ(seen, 0) << "a hook that was never loaded is not in the chain";
  hook->Loaded();
  EXPECT_TRUE(hook->Hooked());
  // Not handled: the form's own processing runs and its result is the answer.
  EXPECT_EQ(plat::SendMessage(form->Handle(), WM_PROBE), 7);
  // Probes is 2: the probe sent before Loaded and this one.
  EXPECT_EQ(form->Probes, 2);
  EXPECT_EQ(seen, 1);
  // Handled: the form never sees it.
  handle = true;
  // The handler's 99 is returned and the form's count stays at 2.
  EXPECT_EQ(plat::SendMessage(form->Handle(), WM_PROBE), 99);
  EXPECT_EQ(form->Probes, 2);
  // Other messages pass by the hook too, up to the window's end.
  form->SetBounds(110, 110, 380, 280);
  // seen was 2 before; resizing sends several more messages through the hook.
  EXPECT_GT(seen, 3);
  const int before = seen;
  Forget(form);
  delete form;
  // Destroying the form's window still passes messages through the hook.
  EXPECT_GT(seen, before);
}

TEST_F(KivcompfTest, HooksGoInAnyOrderAndAfterTheirWindow) {
  enum Order { FirstThenSecond, SecondThenFirst };
  for (Order order : {FirstThenSecond, SecondThenFirst}) {
    TProbeForm* form = NewForm("Chain");
    std::vector<std::string> log;
    auto add = [&](const char* name) {
      auto* hook = new TFormMessageHook(form);
      // log is captured by reference and name by value, since name differs for each hook.
      hook->SetOnMessage([&log, name](plat::TObject*, plat::TMessage& m, bool&) {
        if (m.Msg == WM_PROBE) log.push_back(name);
      });
      hook->Loaded();
      return hook;
    };
    TFormMessageHook* first = add("first");
    TFormMessageHook* second = add("second");
    plat::SendMessage(form->Handle(), WM_PROBE);
    // The hook loaded last sees the message first.
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
    log.clear();
    TFormMessageHook* goes = order == FirstThenSecond ? first : second;
    TFormMessageHook* stays = order == FirstThenSecond ? second : first;
    const std::string staying = order == FirstThenSecond ? "second" : "first";
    delete goes;
    // Removing either hook, the first or the last in the chain, leaves the other and the form
    // working: the answer is still 7.
    EXPECT_EQ(plat::SendMessage(form->Handle(), WM_PROBE), 7);
    EXPECT_EQ(log, (std::vector<std::string>{staying}));
    // Two probes have reached the form in this pass.
    EXPECT_EQ(form->Probes, 2);
    delete stays;
    log.clear();
    EXPECT_EQ(plat::SendMessage(form->Handle(), WM_PROBE), 7);
    // With both hooks gone nothing is logged and the form still answers.
    EXPECT_TRUE(log.empty());
  }

  // A window made again leaves its old hooks behind; freeing them touches nothing.
  TProbeForm* form = NewForm("Remade");
  std::vector<std::string> log;
  auto* old = new TFormMessageHook(form);
  old->SetOnMessage([&log](plat::TObject*, plat::TMessage& m, bool&) {
    if (m.Msg == WM_PROBE) log.push_back("old");
  });
  old->Loaded();
  plat::HWND before = form->Handle();
  form->RecreateWnd();
  // RecreateWnd must give a new handle, or the rest of this part would test nothing.
  ASSERT_NE(form->Handle(), before);
  // The hook was on the old window, so it reports itself unhooked.
  EXPECT_FALSE(old->Hooked());
  auto* fresh = new TFormMessageHook(form);
  fresh->SetOnMessage([&log](plat::TObject*, plat::TMessage& m, bool&) {
    if (m.Msg == WM_PROBE) log.push_back("fresh");
  });
  fresh->Loaded();
  // Freeing the stale hook after fresh is loaded must not take fresh out of the new window's
  // chain.
  delete old;
  plat::SendMessage(form->Handle(), WM_PROBE);
  EXPECT_EQ(log, (std::vector<std::string>{"fresh"}));
  // Its window made again once more, then the hook freed.
  form->RecreateWnd();
  // fresh was on a window that no longer exists; freeing it must not disturb the current one, and
  // nothing new is logged.
  delete fresh;
  plat::SendMessage(form->Handle(), WM_PROBE);
  EXPECT_EQ(log, (std::vector<std::string>{"fresh"}));
  // And hooks freed with their form.
  TProbeForm* last = NewForm("WithHooks");
  // Three hooks and a sizer, all loaded, left for the form to free.
  for (int i = 0; i < 3; ++i) (new TFormMessageHook(last))->Loaded();
  (new TFormSizer(last))->Loaded();
  Forget(last);
  delete last;
}

TEST_F(KivcompfTest, AHookFreedByItsOwnHandlerLeavesTheMessageToTheForm) {
  TProbeForm* form = NewForm();
  auto* hook = new TFormMessageHook(form);
  // hook is captured by reference so the handler can null it and later messages skip the delete.
  hook->SetOnMessage([&hook](plat::TObject*, plat::TMessage& m, bool&) {
    if (m.Msg == WM_PROBE && hook != nullptr) {
      delete hook;
      hook = nullptr;
    }
  });
  hook->Loaded();
  // The hook deletes itself mid-message, and the form still processes the message and answers 7.
  EXPECT_EQ(plat::SendMessage(form->Handle(), WM_PROBE), 7);
  EXPECT_EQ(hook, nullptr);
  EXPECT_EQ(plat::SendMessage(form->Handle(), WM_PROBE), 7);
  // Both probes reached the form.
  EXPECT_EQ(form->Probes, 2);
}

// -- Sizer ------------------------------------------------------------------------

TEST_F(KivcompfTest, LimitSettersKeepEachPairConsistent) {
  // On a form at (100, 100), 400 x 300. Each step: setter, value; then the
  // expected minimum and maximum of that pair and whether the form's bounds
  // were set again.
  enum Limit { LeftMin, LeftMax, TopMin, TopMax, WidthMin, WidthMax, HeightMin, HeightMax };
  // One call to a limit setter: the value given, the pair's minimum and maximum expected
  // afterwards, and whether the bounds were set again.
  struct Step {
    Limit limit;
    int32_t value;
    int32_t min, max;
    bool update;
  };
  // On the form at (100, 100), 400 x 300, with -1 for no limit: in "min above max" LeftMax 150
  // leaves left 100 alone, then LeftMin 200 is lowered to the maximum 150, and left 100 is now
  // below it, so the bounds are set; "equal value" sets them only the first time, since 300 is
  // already the maximum.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"min above max", {{LeftMax, 150, -1, 150, false}, {LeftMin, 200, 150, 150, true}}},
      {"max below min", {{LeftMin, 50, 50, -1, false}, {LeftMax, 20, 50, 50, true}}},
      {"max below the form", {{TopMax, 50, -1, 50, true}, {TopMax, 200, -1, 200, false}}},
      {"min above the form", {{TopMin, 150, 150, -1, true}, {TopMin, 50, 50, -1, false}}},
      {"equal value", {{WidthMax, 300, -1, 300, true}, {WidthMax, 300, -1, 300, false}}},
      {"-1 removes", {{HeightMin, 500, 500, -1, true}, {HeightMin, -1, -1, -1, false},
                      {HeightMax, 100, -1, 100, true}, {HeightMax, -1, -1, -1, false}}},
      {"within the form", {{WidthMin, 200, 200, -1, false}, {WidthMax, 600, 200, 600, false}}},
  };
  for (const auto& c : cases) {
    TProbeForm* form = NewForm(std::string("Limits") + std::to_string(&c - cases));
    auto* sizer = new TFormSizer(form);
    sizer->Loaded();
    for (const Step& s : c.steps) {
      form->BoundsSet = 0;
      using Setter = void (TFormSizer::*)(int32_t);
      using Getter = int32_t (TFormSizer::*)() const;
      // Indexed by Limit, so both arrays keep the enum's order.
      const Setter setters[] = {&TFormSizer::SetLeftMin,  &TFormSizer::SetLeftMax,  &TFormSizer::SetTopMin,
                                &TFormSizer::SetTopMax,   &TFormSizer::SetWidthMin, &TFormSizer::SetWidthMax,
                                &TFormSizer::SetHeightMin, &TFormSizer::SetHeightMax};
      const Getter getters[] = {&TFormSizer::LeftMin,  &TFormSizer::LeftMax,  &TFormSizer::TopMin,
                                &TFormSizer::TopMax,   &TFormSizer::WidthMin, &TFormSizer::WidthMax,
                                &TFormSizer::HeightMin, &TFormSizer::HeightMax};
      (sizer->*setters[s.limit])(s.value);
      // The pair's first member: halving and doubling rounds down to even, so LeftMax (1) gives 0
      // and HeightMax (7) gives 6.
      const int pair = s.limit / 2 * 2;
      EXPECT_EQ((sizer->*getters[pair])(), s.min) << c.name << ", value " << s.value;
      EXPECT_EQ((sizer->*getters[pair + 1])(), s.max) << c.name << ", value " << s.value;
      EXPECT_EQ(form->BoundsSet, s.update ? 1 : 0) << c.name << ", value " << s.value;
    }
  }
}

TEST_F(KivcompfTest, ANewLimitTakesEffectFromTheNextChange) {
  TProbeForm* form = NewForm();
  auto* sizer = new TFormSizer(form);
  sizer->Loaded();
  sizer->SetWidthMax(300);
  // The limit change sets the bounds once, yet the width stays 400.
  EXPECT_EQ(form->BoundsSet, 1);
  EXPECT_EQ(form->Width(), 400);
  form->SetBounds(100, 100, 500, 300);
  // The next change, asking for 500, is held to the 300 maximum.
  EXPECT_EQ(form->Width(), 300);
}

TEST_F(KivcompfTest, BatchesSetTheBoundsOnceAtTheirEnd) {
  TProbeForm* form = NewForm();
  auto* sizer = new TFormSizer(form);
  sizer->Loaded();
  // All four minimums break the form's (100, 100), 400 x 300, yet the bounds are set once.
  sizer->SetMinBounds(150, 160, 500, 400);
  EXPECT_EQ(form->BoundsSet, 1);
  EXPECT_EQ((std::vector<int32_t>{sizer->LeftMin(), sizer->TopMin(), sizer->WidthMin(), sizer->HeightMin()}),
            (std::vector<int32_t>{150, 160, 500, 400}));
  form->BoundsSet = 0;
  // Nothing broken: no update at all.
  sizer->SetMinBounds(-1, -1, -1, -1);
  EXPECT_EQ(form->BoundsSet, 0);
  // All four broken by the form, still one update.
  sizer->SetMaxBounds(50, 60, 300, 200);
  EXPECT_EQ(form->BoundsSet, 1);
  EXPECT_EQ((std::vector<int32_t>{sizer->LeftMax(), sizer->TopMax(), sizer->WidthMax(), sizer->HeightMax()}),
            (std::vector<int32_t>{50, 60, 300, 200}));
  form->BoundsSet = 0;
  // 900 is above every one of the form's values, so no maximum is broken.
  sizer->SetMaxBounds(900, 900, 900, 900);
  EXPECT_EQ(form->BoundsSet, 0);
}

TEST_F(KivcompfTest, PositionAndSizeChangesAreClamped) {
  // Minimums are place (50, 40) and size 200 x 100, maximums place (500, 400) and size 600 x 450;
  // a move keeps the size, so 400 x 300 asked at (20, 10) lands at (50, 40), giving {50, 40, 450,
  // 340}; a size of 150 x 60 grows to 200 x 100 and one of 700 x 600 shrinks to 600 x 450.
  const struct {
    TRect request, expected;
  } cases[] = {
      {{20, 10, 420, 310}, {50, 40, 450, 340}},       // moved above the minimum place
      {{700, 600, 1100, 900}, {500, 400, 900, 700}},  // moved beyond the maximum place
      {{100, 100, 250, 160}, {100, 100, 300, 200}},   // made smaller than the minimum size
      {{100, 100, 800, 700}, {100, 100, 700, 550}},   // made larger than the maximum size
      {{200, 150, 600, 450}, {200, 150, 600, 450}},   // within every limit
  };
  for (bool enabled : {true, false}) {
    for (const auto& c : cases) {
      TProbeForm* form = NewForm("Clamp");
      auto* sizer = new TFormSizer(form);
      // Limits are set before Loaded, on a sizer not yet hooked.
      sizer->SetMinBounds(50, 40, 200, 100);
      sizer->SetMaxBounds(500, 400, 600, 450);
      sizer->SetEnabled(enabled);
      sizer->Loaded();
      form->SetBoundsRect(c.request);
      // A disabled sizer leaves every request as asked.
      EXPECT_EQ(form->BoundsRect(), enabled ? c.expected : c.request) << c.request.Left << "," << c.request.Top;
      Forget(form);
      delete form;
    }
  }
}

TEST_F(KivcompfTest, AMaximizedFormTakesTheMaximumPlaceAndSize) {
  TProbeForm* form = NewForm();
  auto* sizer = new TFormSizer(form);
  sizer->SetMaxBounds(20, 30, 500, 350);
  sizer->Loaded();
  form->SetWindowState(plat::wsMaximized);
  ASSERT_TRUE(plat::IsZoomed(form->Handle()));
  TRect r;
  ASSERT_TRUE(plat::GetWindowRect(form->Handle(), r));
  // {20, 30, 520, 380}: the maximum place (20, 30) with the maximum size 500 x 350.
  EXPECT_EQ(r, (TRect{20, 30, 520, 380}));
  // Without limits the form fills the screen.
  form->SetWindowState(plat::wsNormal);
  sizer->SetMaxBounds(-1, -1, -1, -1);
  form->SetWindowState(plat::wsMaximized);
  ASSERT_TRUE(plat::GetWindowRect(form->Handle(), r));
  // Cleared limits leave the maximized size and place to the system, so it differs from the
  // earlier one.
  EXPECT_GT(r.Width(), 500);
  EXPECT_LT(r.Left, 20);
}

TEST_F(KivcompfTest, InitialPlacementAfterLoading) {
  // With LeftMin 10, WidthMin 200 and the maximums place (600, 500), size 600 x 450: ipsMin moves
  // the form to left 10, ipsMax to (600, 500); a minimum size makes the width 200; an unset limit
  // keeps the form's value, so top stays 100 and height 300. Max place with min size gives 600 +
  // 200 and 500 + 300.
  const struct {
    TInitialPosSize pos, size;
    TRect expected;
  } cases[] = {
      {ipsMin, ipsDefault, {10, 100, 410, 400}},  // TopMin is not set
      {ipsMax, ipsDefault, {600, 500, 1000, 800}},
      {ipsDefault, ipsMin, {100, 100, 300, 400}},  // HeightMin is not set
      {ipsDefault, ipsMax, {100, 100, 700, 550}},
      {ipsMax, ipsMin, {600, 500, 800, 800}},
      {ipsDefault, ipsDefault, {100, 100, 500, 400}},
  };
  for (const auto& c : cases) {
    for (bool designing : {false, true}) {
      TProbeForm* form = NewForm("Placed");
      auto* sizer = new TFormSizer(form);
      sizer->SetLeftMin(10);
      sizer->SetWidthMin(200);
      sizer->SetMaxBounds(600, 500, 600, 450);
      sizer->SetInitialFormPos(c.pos);
      sizer->SetInitialFormSize(c.size);
      if (designing) sizer->SetDesigning(true);
      sizer->Loaded();
      // In the designer the form keeps {100, 100, 500, 400} whatever the settings.
      EXPECT_EQ(form->BoundsRect(), (designing ? TRect{100, 100, 500, 400} : c.expected))
          << int(c.pos) << " " << int(c.size) << " designing " << designing;
      Forget(form);
      delete form;
    }
  }
}

TEST_F(KivcompfTest, InTheDesignerTheSizerNeitherHooksNorUpdates) {
  TProbeForm* form = NewForm();
  auto* sizer = new TFormSizer(form);
  sizer->SetDesigning(true);
  sizer->Loaded();
  EXPECT_FALSE(sizer->Hooked());
  sizer->SetMaxBounds(20, 30, 200, 100);
  // Not even the single SetBounds call a broken maximum causes outside the designer.
  EXPECT_EQ(form->BoundsSet, 0);
  form->SetBounds(90, 95, 450, 320);
  // The form takes 450 x 320 at (90, 95) unclamped: 90 + 450, 95 + 320.
  EXPECT_EQ(form->BoundsRect(), (TRect{90, 95, 540, 415}));
  auto* hook = new TFormMessageHook(form);
  hook->SetDesigning(true);
  hook->Loaded();
  EXPECT_FALSE(hook->Hooked());
}

// -- Streaming --------------------------------------------------------------------

void CheckStreamed(TProbeForm* copy, const std::string& context) {
  // The expected values mirror the setup in the round-trip test below.
  auto* saver = copy->FindComponentOf<TFormSaver>("Saver");
  ASSERT_NE(saver, nullptr) << context;
  EXPECT_FALSE(saver->AutoRestore()) << context;
  EXPECT_FALSE(saver->AutoSave()) << context;
  EXPECT_EQ(saver->IniFileName(), kivtest::TestPath("streamed.ini")) << context;
  EXPECT_EQ(saver->Options(), (TFormSaverOptions{fsoCaption, fsoTag, fsoWindowState})) << context;
  // The bindings must point at the copy's own method, not the original form's.
  EXPECT_TRUE(saver->OnRestore() == plat::TNotifyEvent(copy, &TProbeForm::SaverRestored)) << context;
  EXPECT_TRUE(saver->OnSave() == plat::TNotifyEvent(copy, &TProbeForm::SaverRestored)) << context;
  auto* hook = copy->FindComponentOf<TFormMessageHook>("Hook");
  ASSERT_NE(hook, nullptr) << context;
  EXPECT_TRUE(hook->OnMessage() == TMessageEvent(copy, &TProbeForm::HookMessage)) << context;
  // The copy's hook is in the chain once reading is done.
  EXPECT_TRUE(hook->Hooked()) << context;
  auto* sizer = copy->FindComponentOf<TFormSizer>("Sizer");
  ASSERT_NE(sizer, nullptr) << context;
  EXPECT_FALSE(sizer->Enabled()) << context;
  // The values of SetMinBounds(10, 30, 150, 100) and SetMaxBounds(20, 40, 600, 500), listed here
  // pair by pair.
  EXPECT_EQ((std::vector<int32_t>{sizer->LeftMin(), sizer->LeftMax(), sizer->TopMin(), sizer->TopMax(),
                                  sizer->WidthMin(), sizer->WidthMax(), sizer->HeightMin(), sizer->HeightMax()}),
            (std::vector<int32_t>{10, 20, 30, 40, 150, 600, 100, 500}))
      << context;
  EXPECT_EQ(sizer->InitialFormPos(), ipsMax) << context;
  EXPECT_EQ(sizer->InitialFormSize(), ipsMin) << context;
  auto* plain = copy->FindComponentOf<TFormSizer>("PlainSizer");
  ASSERT_NE(plain, nullptr) << context;
  EXPECT_TRUE(plain->Enabled()) << context;
  EXPECT_EQ(plain->LeftMax(), -1) << context;
  EXPECT_EQ(plain->InitialFormPos(), ipsDefault) << context;
  auto* plainSaver = copy->FindComponentOf<TFormSaver>("PlainSaver");
  ASSERT_NE(plainSaver, nullptr) << context;
  EXPECT_EQ(plainSaver->Options(), DefaultFormSaverOptions()) << context;
  EXPECT_TRUE(plainSaver->AutoSave()) << context;
}

TEST_F(KivcompfTest, PublishedPropertiesRoundTripInTextAndBinary) {
  TProbeForm* form = NewForm("Streamed", false);
  auto* saver = new TFormSaver(form);
  saver->SetName("Saver");
  saver->SetAutoRestore(false);
  saver->SetAutoSave(false);
  saver->SetIniFileName(kivtest::TestPath("streamed.ini"));
  saver->SetOptions({fsoCaption, fsoTag, fsoWindowState});
  saver->SetOnRestore(plat::TNotifyEvent(form, &TProbeForm::SaverRestored));
  saver->SetOnSave(plat::TNotifyEvent(form, &TProbeForm::SaverRestored));
  auto* hook = new TFormMessageHook(form);
  hook->SetName("Hook");
  hook->SetOnMessage(TMessageEvent(form, &TProbeForm::HookMessage));
  auto* sizer = new TFormSizer(form);
  sizer->SetName("Sizer");
  sizer->SetEnabled(false);
  sizer->SetMinBounds(10, 30, 150, 100);
  sizer->SetMaxBounds(20, 40, 600, 500);
  sizer->SetInitialFormPos(ipsMax);
  sizer->SetInitialFormSize(ipsMin);
  (new TFormSizer(form))->SetName("PlainSizer");
  (new TFormSaver(form))->SetName("PlainSaver");

  const std::string text = plat::ComponentToText(form);
  EXPECT_NE(text.find("Options = [fsoCaption, fsoTag, fsoWindowState]"), std::string::npos) << text;
  const size_t plainSizer = text.find("object PlainSizer: TFormSizer");
  const size_t plainSaver = text.find("object PlainSaver: TFormSaver");
  ASSERT_NE(plainSizer, std::string::npos) << text;
  ASSERT_NE(plainSaver, std::string::npos) << text;
  // Defaults are not written.
  const std::string plainSizerText = text.substr(plainSizer, text.find("end", plainSizer) - plainSizer);
  const std::string plainSaverText = text.substr(plainSaver, text.find("end", plainSaver) - plainSaver);
  EXPECT_EQ(plainSizerText.find('='), std::string::npos) << plainSizerText;
  EXPECT_EQ(plainSaverText.find('='), std::string::npos) << plainSaverText;

  auto* fromText = new TProbeForm(nullptr);
  fForms.push_back(fromText);
  // Read into a fresh TProbeForm, which TearDown frees.
  plat::TextToComponent(text, fromText);
  CheckStreamed(fromText, "text");

  plat::TMemoryStream binary;
  plat::WriteComponentToStream(binary, form);
  // Rewound so reading starts where the component was written.
  binary.SetPosition(0);
  auto* fromBinary = new TProbeForm(nullptr);
  fForms.push_back(fromBinary);
  plat::ReadComponentFromStream(binary, fromBinary);
  CheckStreamed(fromBinary, "binary");
}

}  // namespace
