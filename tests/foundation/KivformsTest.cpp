// Kivforms and Kivhandl: the base forms' fonts after their resource, the
// showing rule of the popup form styles, and the hidden window component.
#include <gtest/gtest.h>

#include "foundation/Kivforms.h"
#include "foundation/Kivhandl.h"
#include "platform/core/Modules.h"
#include "platform/core/Resources.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/WindowManager.h"

using namespace plat;
using namespace kiv;

namespace {

// A control of the dialogs below, registered for streaming.
class TFontProbe : public TCustomControl {
  KIV_CLASS(TFontProbe, TCustomControl)
public:
  explicit TFontProbe(TComponent* owner) : TCustomControl(owner) {}
};
// Publishing Font and ParentFont gives the dialog text's Font.Name and ParentFont lines under the
// Own probe a property to set when the resource is streamed.
KIV_BEGIN_CLASS(TFontProbe)
  b.Publish("Font");
  b.Publish("ParentFont");
KIV_END_CLASS

#define DIALOG_TEXT(Class, Name)                        \
  "object " Name ": " Class "\n"                        \
  "  Caption = 'Dialog'\n"                              \
  "  Font.Name = 'Arial'\n"                             \
  "  Font.Height = -13\n"                               \
  "  Font.Style = [fsBold, fsItalic]\n"                 \
  "  object Follows: TFontProbe\n"                      \
  "  end\n"                                             \
  "  object Own: TFontProbe\n"                          \
  "    Font.Name = 'Courier New'\n"                     \
  "    ParentFont = False\n"                            \
  "  end\n"                                             \
  "end\n"

const char kSystemText[] = DIALOG_TEXT("TkivsfTestDialog", "kivsfTestDialog");
// All four resources share one text and differ only in class and object name, so each form's font
// can be compared against the same streamed values.
const char kApplicationText[] = DIALOG_TEXT("TkivafTestDialog", "kivafTestDialog");
const char kNavText[] = DIALOG_TEXT("TkivnfTestView", "kivnfTestView");
const char kPlainText[] = DIALOG_TEXT("TkivsfPlainDialog", "kivsfPlainDialog");

// Sorted by name, as the resource compiler writes them.
const TResourceEntry kEntries[] = {
    {"TKIVAFTESTDIALOG", rkForm, "", reinterpret_cast<const unsigned char*>(kApplicationText),
     static_cast<uint32_t>(sizeof kApplicationText - 1)},
    {"TKIVNFTESTVIEW", rkForm, "", reinterpret_cast<const unsigned char*>(kNavText),
     static_cast<uint32_t>(sizeof kNavText - 1)},
    {"TKIVSFPLAINDIALOG", rkForm, "", reinterpret_cast<const unsigned char*>(kPlainText),
     static_cast<uint32_t>(sizeof kPlainText - 1)},
    {"TKIVSFTESTDIALOG", rkForm, "", reinterpret_cast<const unsigned char*>(kSystemText),
     static_cast<uint32_t>(sizeof kSystemText - 1)},
};
// The table holds the four form entries and no strings (null pointer, count 0); the count must
// match the length of kEntries.
const TResourceTable kTable = {kEntries, 4, nullptr, 0};

class TkivsfTestDialog : public TkivSystemForm {
  KIV_CLASS(TkivsfTestDialog, TkivSystemForm)
public:
  // Passing its own class to the base constructor makes the form read the TKIVSFTESTDIALOG entry;
  // a base form built on its own class finds no entry and throws EResNotFound, as a later test
  // checks.
  explicit TkivsfTestDialog(TComponent* owner) : TkivSystemForm(owner, StaticClass()) {}
};
KIV_IMPLEMENT_CLASS(TkivsfTestDialog)

class TkivafTestDialog : public TkivApplicationForm {
  KIV_CLASS(TkivafTestDialog, TkivApplicationForm)
public:
  explicit TkivafTestDialog(TComponent* owner) : TkivApplicationForm(owner, StaticClass()) {}
};
KIV_IMPLEMENT_CLASS(TkivafTestDialog)

class TkivnfTestView : public TnpApplicationForm {
  KIV_CLASS(TkivnfTestView, TnpApplicationForm)
public:
  explicit TkivnfTestView(TComponent* owner) : TnpApplicationForm(owner, StaticClass()) {}
};
KIV_IMPLEMENT_CLASS(TkivnfTestView)

// A system form deriving from the platform form directly keeps its resource's font.
class TkivsfPlainDialog : public TForm {
  KIV_CLASS(TkivsfPlainDialog, TForm)
public:
  explicit TkivsfPlainDialog(TComponent* owner) : TForm(owner, StaticClass()) {}
};
KIV_IMPLEMENT_CLASS(TkivsfPlainDialog)

class KivformsTest : public ::testing::Test {
protected:
  // The probe class is registered before any dialog is built so the streamed 'TFontProbe' objects
  // can be created, and the module makes kTable's form entries findable for the whole suite.
  static void SetUpTestSuite() {
    RegisterClass(TFontProbe::StaticClass());
    gModule = RegisterModule("kivforms-test", mkLibrary, &kTable, &kTable);
  }
  static void TearDownTestSuite() { UnregisterModule(gModule); }
  // Automation is reset before and after each test so a modal-form handler set in one test never
  // answers a dialog in another.
  void SetUp() override { Automation().Reset(); }
  void TearDown() override { Automation().Reset(); }
  static HMODULE gModule;
};
HMODULE KivformsTest::gModule = nullptr;

// Builds the form without an owner from its resource and checks that the caption comes from the
// resource while the font is the expected forced one.
template <class F>
void ExpectFont(const char* name, int size) {
  F form(nullptr);
  EXPECT_EQ(form.Caption(), "Dialog");
  EXPECT_EQ(form.Font()->Name(), name);
  EXPECT_EQ(form.Font()->Size(), size);
  // The resource asks for fsBold and fsItalic, so an empty style shows the forced font replaces
  // the style as well as the name and size.
  EXPECT_TRUE(form.Font()->Style().Empty());
  auto* follows = form.template FindComponentOf<TFontProbe>("Follows");
  auto* own = form.template FindComponentOf<TFontProbe>("Own");
  ASSERT_TRUE(follows && own);
  // Controls that follow the form's font take the forced one over.
  EXPECT_EQ(follows->Font()->Name(), name);
  EXPECT_EQ(follows->Font()->Size(), size);
  EXPECT_TRUE(follows->Font()->Style().Empty());
  // Own sets ParentFont = False, so it keeps its resource font and is untouched by the forcing.
  EXPECT_EQ(own->Font()->Name(), "Courier New");
}

}  // namespace

TEST_F(KivformsTest, ASystemFormShowsMsSansSerif8WhateverItsResourceSays) {
  // The resource says Arial, height -13, bold italic, yet the system form must show MS Sans Serif
  // 8.
  ExpectFont<TkivsfTestDialog>("MS Sans Serif", 8);
}

TEST_F(KivformsTest, ApplicationFormsShowArial10) {
  ExpectFont<TkivafTestDialog>("Arial", 10);
  ExpectFont<TkivnfTestView>("Arial", 10);
}

TEST_F(KivformsTest, AFormDerivedFromThePlatformFormKeepsTheResourceFont) {
  // The resource text is the same as for the Kivforms dialogs, so the forcing comes from the
  // Kivforms base classes and not from the class name.
  TkivsfPlainDialog form(nullptr);
  EXPECT_EQ(form.Font()->Name(), "Arial");
  EXPECT_EQ(form.Font()->Height(), -13);
  EXPECT_EQ(form.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
}

TEST_F(KivformsTest, BaseFormsWithoutAResourceCannotBeBuilt) {
  EXPECT_THROW(TkivSystemForm form(nullptr), EResNotFound);
  EXPECT_THROW(TnpForm form(nullptr), EResNotFound);
}

TEST_F(KivformsTest, PopupFormStylesInTheirOrder) {
  // The null pointer only selects the enum type; the count and each name are checked against its
  // position.
  const TEnumInfo& info = EnumInfoOf(static_cast<TkivPopupFormStyle*>(nullptr));
  ASSERT_EQ(info.Count(), 4);
  EXPECT_EQ(info.Name(pfsNormal), "pfsNormal");
  EXPECT_EQ(info.Name(pfsModal), "pfsModal");
  EXPECT_EQ(info.Name(pfsMDIChild), "pfsMDIChild");
  EXPECT_EQ(info.Name(pfsStayOnTop), "pfsStayOnTop");
}

TEST_F(KivformsTest, TheShowingRuleOfThePopupFormStyles) {
  // The current main form is saved and cleared so the first cases see no main form; it is put back
  // at the end.
  TCustomForm* saved = Application->MainForm();
  Application->SetMainForm(nullptr);
  struct Case {
    TkivPopupFormStyle Style;
    TFormStyle Expected;
  } cases[] = {{pfsNormal, fsNormal}, {pfsModal, fsNormal}, {pfsMDIChild, fsNormal}, {pfsStayOnTop, fsStayOnTop}};
  // Without a main form, an MDI child is an ordinary form, not an error.
  for (const Case& c : cases) EXPECT_EQ(kivFormStyleFor(c.Style), c.Expected) << c.Style;
  // main lives until the end of the function, after the saved main form has been restored.
  TForm main(nullptr);
  Application->SetMainForm(&main);
  EXPECT_EQ(kivFormStyleFor(pfsMDIChild), fsNormal);  // a main form that is no MDI parent
  // Only once the main form is an MDI parent does pfsMDIChild map to fsMDIChild; pfsModal stays
  // fsNormal either way.
  main.SetFormStyle(fsMDIForm);
  EXPECT_EQ(kivFormStyleFor(pfsMDIChild), fsMDIChild);
  EXPECT_EQ(kivFormStyleFor(pfsModal), fsNormal);
  main.Show();
  {
    // The child sits in its own block so it is destroyed while main is still the main form.
    TkivsfTestDialog child(nullptr);
    // An MDI child is shown without waiting, so the result is mrNone and the child's window hangs
    // off main's client window.
    EXPECT_EQ(kivShowPopupForm(child, pfsMDIChild), mrNone);
    EXPECT_EQ(child.FormStyle(), fsMDIChild);
    EXPECT_TRUE(child.Visible());
    EXPECT_EQ(GetParent(child.Handle()), main.ClientHandle());
  }
  Application->SetMainForm(saved);
}

TEST_F(KivformsTest, APopupFormShownModallyWaitsForItsResult) {
  TkivafTestDialog dialog(nullptr);
  // The handler answers the dialog's modal loop with mrOk, so showing it modally returns without
  // user input.
  Automation().OnModalForm("TkivafTestDialog", [](TCustomForm& f) { f.SetModalResult(mrOk); });
  EXPECT_EQ(kivShowPopupForm(dialog, pfsModal), mrOk);
  EXPECT_FALSE(dialog.Visible());
  // The same form, once hidden by the modal close, can be shown again stay-on-top; that returns at
  // once with mrNone and leaves it visible.
  EXPECT_EQ(kivShowPopupForm(dialog, pfsStayOnTop), mrNone);
  EXPECT_TRUE(dialog.Visible());
  EXPECT_EQ(dialog.FormStyle(), fsStayOnTop);
}

namespace {

// A private message number above WM_USER, routed to the same handler as MM_MCINOTIFY.
constexpr uint32_t kNotify = WM_USER + 77;

class TNotifiedHandle : public TWindowHandle {
  KIV_CLASS(TNotifiedHandle, TWindowHandle)
public:
  using TWindowHandle::TWindowHandle;
  // WParam of each handled message in arrival order.
  std::vector<uintptr_t> Seen;

protected:
  void Notified(TMessage& m) {
    Seen.push_back(m.WParam);
    // The value set in Result is what SendMessage returns to the sender.
    m.Result = 5;
  }
};
KIV_BEGIN_CLASS(TNotifiedHandle)
  b.Message(kNotify, &TNotifiedHandle::Notified);
  b.Message(MM_MCINOTIFY, &TNotifiedHandle::Notified);
KIV_END_CLASS

}  // namespace

TEST_F(KivformsTest, WindowHandleDispatchesToItsClassAndDefaultsToDefWindowProc) {
  // Created with new because it is deleted below through a TComponent pointer, which must still
  // remove its window.
  auto* handle = new TNotifiedHandle(nullptr);
  HWND h = handle->Handle();
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, kNotify, 3, 0), 5);
  // A posted message reaches the handler only when ProcessMessages runs, so Seen ends as {3, 1}:
  // the sent one first.
  PostMessage(h, MM_MCINOTIFY, 1, 0);
  Application->ProcessMessages();
  EXPECT_EQ(handle->Seen, (std::vector<uintptr_t>{3, 1}));
  // A message without a handler gets the default processing's result.
  EXPECT_EQ(SendMessage(h, WM_MOUSEACTIVATE, 0, 0), DefWindowProc(h, WM_MOUSEACTIVATE, 0, 0));
  EXPECT_EQ(SendMessage(h, WM_MOUSEACTIVATE, 0, 0), 1);
  // The window goes at destruction; what was posted to it is dropped.
  PostMessage(h, kNotify, 9, 0);
  TComponent* component = handle;
  delete component;
  EXPECT_FALSE(IsWindow(h));
  Application->ProcessMessages();
}
