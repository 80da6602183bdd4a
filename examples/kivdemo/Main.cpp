// The demo application: loads the packages, streams a small component tree
// through the binary form and back, then shows its forms. Headless (the
// default without a display) it plays a click on the main form, writes one
// PNG per form into demo-output/ and exits; with a display it shows each form
// in a window for a moment on the way. With --interactive the message loop
// keeps running until the main form is closed.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoControls.h"
#include "Gallery.h"
#include "foundation/Kivforms.h"
#include "platform/backends/Backend.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Modules.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace kivdemo;

namespace {

// The About dialog: built from its form resource TDEMOABOUTFORM.
class TDemoAboutForm : public kiv::TkivApplicationForm {
  KIV_CLASS(TDemoAboutForm, kiv::TkivApplicationForm)
public:
  explicit TDemoAboutForm(TComponent* owner) : TkivApplicationForm(owner, StaticClass()) {
    BindComponent(OkButton, "OkButton");
  }
  TDemoButton* OkButton = nullptr;
  void OkButtonClick(TObject*) { SetModalResult(mrOk); }
};

KIV_BEGIN_CLASS(TDemoAboutForm)
  b.Method("OkButtonClick", &TDemoAboutForm::OkButtonClick);
KIV_END_CLASS

// The main form, built in code.
class TDemoMainForm : public TForm {
  KIV_CLASS(TDemoMainForm, TForm)
public:
  explicit TDemoMainForm(TComponent* owner) : TForm(owner) {
    SetName("MainForm");
    SetCaption("KIV component library - demo");
    SetBounds(60, 40, 480, 330);

    auto* menu = new TMainMenu(this);
    auto* file = AddItem(menu->Items(), "&File", nullptr);
    AddItem(file, "&About...", [this](TObject*) { ShowAbout(); })->SetShortCut(ShortCut(VK_F1, {}));
    AddItem(file, "-", nullptr);
    AddItem(file, "E&xit", [this](TObject*) { Close(); });
    SetMenu(menu);

    auto* header = new TDemoPanel(this);
    header->SetName("Header");
    header->SetParent(this);
    header->SetAlign(alTop);
    header->SetHeight(41);
    header->SetCaption("Windows, messages, controls and forms");
    header->Font()->SetStyle({fsBold});

    auto* status = new TDemoPanel(this);
    status->SetName("StatusBar");
    status->SetParent(this);
    status->SetAlign(alBottom);
    status->SetHeight(24);
    status->SetLowered(true);
    status->SetCaption("Backend: " + Backend().Name());
    fStatus = status;

    auto* intro = new TDemoLabel(this);
    intro->SetName("Intro");
    intro->SetParent(this);
    intro->SetBounds(16, 56, 440, 34);
    intro->SetCaption(
        "A form with a panel, labels, a button and shapes, all painted by their own Paint "
        "through the window manager's paint pass.");

    fButton = new TDemoButton(this);
    fButton->SetName("ClickButton");
    fButton->SetParent(this);
    fButton->SetBounds(16, 100, 96, 27);
    fButton->SetCaption("Click me");
    fButton->SetOnClick([this](TObject*) {
      ++fClicks;
      fCounter->SetCaption("Clicked " + std::to_string(fClicks) + (fClicks == 1 ? " time" : " times"));
    });

    fCounter = new TDemoLabel(this);
    fCounter->SetName("Counter");
    fCounter->SetParent(this);
    fCounter->SetBounds(124, 106, 200, 17);
    fCounter->SetCaption("Not clicked yet");

    static const TColor colors[] = {clTeal, clMaroon, clNavy, clOlive};
    for (int i = 0; i < 4; ++i) {
      auto* shape = new TDemoShape(this);
      shape->SetName("Shape" + std::to_string(i + 1));
      shape->SetParent(this);
      shape->SetBounds(16 + i * 80, 146, 65, 65);
      shape->SetFill(colors[i]);
    }
    auto* aboutButton = new TDemoButton(this);
    aboutButton->SetName("AboutButton");
    aboutButton->SetParent(this);
    aboutButton->SetBounds(360, 146, 96, 27);
    aboutButton->SetCaption("About...");
    aboutButton->SetOnClick([this](TObject*) { ShowAbout(); });
  }

  void ShowAbout() {
    TDemoAboutForm about(nullptr);
    TModalResult result = about.ShowModal();
    fStatus->SetCaption("The About dialog closed with modal result " + std::to_string(result));
  }

  TDemoButton* Button() const { return fButton; }
  TDemoLabel* Counter() const { return fCounter; }

private:
  TMenuItem* AddItem(TMenuItem* parent, const std::string& caption, TNotifyEvent onClick) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    if (onClick) item->SetOnClick(onClick);
    parent->Add(item);
    return item;
  }

  TDemoButton* fButton = nullptr;
  TDemoLabel* fCounter = nullptr;
  TDemoPanel* fStatus = nullptr;
  int fClicks = 0;
};
KIV_IMPLEMENT_CLASS(TDemoMainForm)

void LoadThePackages() {
  std::printf("Packages:\n");
  for (const char* name : {"KIV30", "KIVDB30", "dclKIVxx"}) {
    std::string error;
    HMODULE module = nullptr;
    try {
      module = LoadPackage(name);
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (module == nullptr) {
      std::printf("  %-9s not loaded: %s\n", name, error.c_str());
      continue;
    }
    std::printf("  %-9s loaded\n", name);
    UnloadPackage(module);
  }
}

void StreamAComponentTree() {
  const char text[] =
      "object Tree: TDemoPanel\n"
      "  Left = 8\n"
      "  Top = 8\n"
      "  Width = 200\n"
      "  Height = 60\n"
      "  Caption = 'A streamed panel'\n"
      "  Lowered = True\n"
      "  object Inside: TDemoLabel\n"
      "    Left = 4\n"
      "    Top = 4\n"
      "    Width = 120\n"
      "    Height = 17\n"
      "    Caption = 'A label inside'\n"
      "    Alignment = 1\n"
      "  end\n"
      "end\n";
  TComponent* tree = TextToComponent(text, nullptr, nullptr);
  TMemoryStream binary;
  WriteComponentToStream(binary, tree);
  binary.SetPosition(0);
  TComponent* copy = ReadComponentFromStream(binary, nullptr);
  std::string before = ComponentToText(tree), after = ComponentToText(copy);
  auto* panel = ObjectCast<TWinControl>(copy);
  std::printf("Streaming:\n  read %s: %s from text, %d child control(s)\n", tree->Name().c_str(), tree->ClassName(),
              panel ? panel->ControlCount() : 0);
  std::printf("  binary form: %lld bytes; read back as %s, text %s\n", static_cast<long long>(binary.Size()),
              copy->ClassName(), before == after ? "identical" : "DIFFERENT");
  delete copy;
  delete tree;
  if (before != after) throw EStreamError("The component tree did not survive the binary form");
}

// In windows, lets the person see what is on the screen for a moment.
void ShowBriefly(bool windows) {
  if (!windows) return;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  while (std::chrono::steady_clock::now() < until && !Application->Terminated()) {
    Application->ProcessMessages();
    WaitMessage(20);
  }
  Application->ProcessMessages();
}

}  // namespace

int main(int argc, char** argv) {
  bool interactive = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--interactive") == 0) interactive = true;
  RegisterClasses({&TDemoPanel::StaticClass(), &TDemoLabel::StaticClass(), &TDemoButton::StaticClass(),
                   &TDemoShape::StaticClass(), &TDemoAboutForm::StaticClass()});
  try {
    LoadThePackages();
    StreamAComponentTree();
    Application->SetTitle("KIV demo");
    TDemoMainForm* main = nullptr;
    Application->CreateForm(main);
    main->Show();
    bool windows = Backend().Interactive();
    std::printf("Forms: back end %s%s\n", Backend().Name().c_str(), interactive ? ", interactive" : "");
    if (interactive) {
      Application->Run();
      return 0;
    }
    // A real click on the button, then one picture per form. In windows each
    // form stays on the screen a moment; the script still answers.
    ForceScript(true);
    ShowBriefly(windows);
    mkdir("demo-output", 0755);
    input::ClickControl(main->Button());
    ShowBriefly(windows);
    main->SaveToPng("demo-output/MainForm.png");
    std::printf("  MainForm.png: %s\n", main->Counter()->Caption().c_str());
    std::string aboutFont;
    Automation().OnModalForm("TDemoAboutForm", [&](TCustomForm& form) {
      ShowBriefly(windows);
      aboutFont = form.Font()->Name() + " " + std::to_string(form.Font()->Size());
      form.SaveToPng("demo-output/AboutForm.png");
      auto* ok = form.FindComponentOf<TControl>("OkButton");
      input::ClickControl(ok);
    });
    main->ShowAbout();
    std::printf("  AboutForm.png: font %s (its resource says Courier New)\n", aboutFont.c_str());
    Automation().OnModalForm("TMessageForm", [&](TCustomForm& form) {
      ShowBriefly(windows);
      form.SaveToPng("demo-output/MessageDialog.png");
      input::PressKey(VK_RETURN);
    });
    TModalResult answer = MessageDlg("Save the demo pictures?", mtConfirmation, {mbYes, mbNo}, 0);
    std::printf("  MessageDialog.png: answered %s by the Return key\n", answer == mrYes ? "Yes" : "No");
    int pictures = 3;
    std::printf("Gallery:\n");
    for (const TGalleryPage& page : GalleryPages()) {
      TForm* form = page.Create(Application);
      TObjectGuard guard(form);
      form->Show();
      input::Settle();
      ShowBriefly(windows);
      std::string file = std::string("demo-output/") + page.Name + ".png";
      form->SaveToPng(file);
      std::printf("  %s.png\n", page.Name);
      ++pictures;
      if (!guard.Destroyed()) delete form;
    }
    std::printf("Wrote %d pictures to demo-output/ (%zu questions asked and answered)\n", pictures,
                Automation().Questions().size());
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "kivdemo: %s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
}
