// The demo application: loads the packages, streams a small component tree
// through the binary form and back, opens (or on the first run makes) the
// business database, then shows its forms: the business form is the main
// form, the component gallery opens from its Gallery menu. Headless (the
// default without a display) it plays a click on the gallery form, writes
// one PNG per form into demo-output/, runs the business tour with one PNG per
// step and exits; with a display it shows each form in a window for a moment
// on the way. With --interactive the message loop keeps running until the
// main form is closed.
//
//   kivdemo [--interactive] [--database DIR | --pg CONNINFO [--schema NAME]] [--recreate]
//
// --recreate answers Yes when the database is damaged and no person is there
// to ask (headless); without it the demo leaves a damaged database alone.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Business.h"
#include "DemoControls.h"
#include "Gallery.h"
#include "foundation/Kivforms.h"
#include "platform/backends/Backend.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Modules.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/StdCtrls.h"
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

// The main form, built in code from the standard controls: a click counter,
// a row of shapes, and the gallery pages to open (double-click a page, press
// Show, or pick it from the Gallery menu).
class TDemoMainForm : public TForm {
  KIV_CLASS(TDemoMainForm, TForm)
public:
  explicit TDemoMainForm(TComponent* owner) : TForm(owner) {
    SetName("MainForm");
    SetCaption("KIV component library - gallery");
    SetBounds(60, 40, 520, 360);

    auto* menu = new TMainMenu(this);
    auto* file = AddItem(menu->Items(), "&File", nullptr);
    AddItem(file, "&About...", [this](TObject*) { ShowAbout(); })->SetShortCut(ShortCut(VK_F1, {}));
    AddItem(file, "-", nullptr);
    AddItem(file, "E&xit", [this](TObject*) { Close(); });
    auto* gallery = AddItem(menu->Items(), "&Gallery", nullptr);
    const std::vector<TGalleryPage> pages = GalleryPages();
    for (size_t i = 0; i < pages.size(); ++i)
      AddItem(gallery, pages[i].Name, [this, i](TObject*) { ShowPage(static_cast<int32_t>(i)); });
    SetMenu(menu);

    auto* header = new TPanel(this);
    header->SetName("Header");
    header->SetParent(this);
    header->SetAlign(alTop);
    header->SetHeight(41);
    header->SetCaption("Windows, messages, controls and forms");
    header->Font()->SetStyle({fsBold});

    fStatus = new TPanel(this);
    fStatus->SetName("StatusBar");
    fStatus->SetParent(this);
    fStatus->SetAlign(alBottom);
    fStatus->SetHeight(24);
    fStatus->SetBevelOuter(bvLowered);
    fStatus->SetCaption("Backend: " + Backend().Name());

    auto* intro = new TLabel(this);
    intro->SetName("Intro");
    intro->SetParent(this);
    intro->SetAutoSize(false);
    intro->SetWordWrap(true);
    intro->SetBounds(16, 52, 300, 30);
    intro->SetCaption("A form built from the standard controls. Open a gallery page to see the components.");

    fButton = new TButton(this);
    fButton->SetName("ClickButton");
    fButton->SetParent(this);
    fButton->SetBounds(16, 92, 96, 27);
    fButton->SetCaption("Click me");
    fButton->SetOnClick([this](TObject*) {
      ++fClicks;
      fCounter->SetCaption("Clicked " + std::to_string(fClicks) + (fClicks == 1 ? " time" : " times"));
    });

    fCounter = new TLabel(this);
    fCounter->SetName("Counter");
    fCounter->SetParent(this);
    fCounter->SetBounds(124, 98, 180, 17);
    fCounter->SetCaption("Not clicked yet");

    static const TColor colors[] = {clTeal, clMaroon, clNavy, clOlive};
    for (int i = 0; i < 4; ++i) {
      auto* shape = new TShape(this);
      shape->SetName("Shape" + std::to_string(i + 1));
      shape->SetParent(this);
      shape->SetBounds(16 + i * 72, 140, 60, 60);
      shape->SetShape(stCircle);
      shape->Brush()->SetColor(colors[i]);
    }

    auto* aboutButton = new TButton(this);
    aboutButton->SetName("AboutButton");
    aboutButton->SetParent(this);
    aboutButton->SetBounds(16, 222, 96, 27);
    aboutButton->SetCaption("About...");
    aboutButton->SetOnClick([this](TObject*) { ShowAbout(); });

    auto* pagesLabel = new TLabel(this);
    pagesLabel->SetName("PagesLabel");
    pagesLabel->SetParent(this);
    pagesLabel->SetBounds(336, 52, 160, 17);
    pagesLabel->SetCaption("&Gallery pages:");

    fPages = new TListBox(this);
    fPages->SetName("Pages");
    fPages->SetParent(this);
    fPages->SetBounds(336, 72, 160, 140);
    for (const TGalleryPage& page : pages) fPages->Items()->Add(page.Name);
    if (!pages.empty()) fPages->SetItemIndex(0);
    fPages->SetOnDblClick([this](TObject*) { ShowPage(fPages->ItemIndex()); });
    pagesLabel->SetFocusControl(fPages);

    auto* show = new TButton(this);
    show->SetName("ShowButton");
    show->SetParent(this);
    show->SetBounds(336, 222, 96, 27);
    show->SetCaption("&Show");
    show->SetOnClick([this](TObject*) { ShowPage(fPages->ItemIndex()); });
  }

  void ShowAbout() {
    TDemoAboutForm about(nullptr);
    TModalResult result = about.ShowModal();
    fStatus->SetCaption("The About dialog closed with modal result " + std::to_string(result));
  }

  // Opens gallery page `index` modeless and returns it (it frees itself
  // when closed); null for an index out of range.
  TForm* ShowPage(int32_t index) {
    const std::vector<TGalleryPage> pages = GalleryPages();
    if (index < 0 || index >= static_cast<int32_t>(pages.size())) return nullptr;
    TForm* form = pages[static_cast<size_t>(index)].Create(Application);
    form->SetOnClose([](TObject*, TCloseAction& action) { action = caFree; });
    form->Show();
    fStatus->SetCaption(std::string("Showing the gallery page ") + pages[static_cast<size_t>(index)].Name);
    return form;
  }

  TButton* Button() const { return fButton; }
  TLabel* Counter() const { return fCounter; }

private:
  TMenuItem* AddItem(TMenuItem* parent, const std::string& caption, TNotifyEvent onClick) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    if (onClick) item->SetOnClick(onClick);
    parent->Add(item);
    return item;
  }

  TButton* fButton = nullptr;
  TLabel* fCounter = nullptr;
  TPanel* fStatus = nullptr;
  TListBox* fPages = nullptr;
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

// The command line; false (and a message) when it cannot be read.
struct TOptions {
  bool Interactive = false;
  bool Recreate = false;
  TBusinessLocation Location;
};

bool ReadOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "kivdemo: %s needs a value\n", arg.c_str());
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (arg == "--interactive") {
      options.Interactive = true;
    } else if (arg == "--recreate") {
      options.Recreate = true;
    } else if (arg == "--database") {
      if (!value(options.Location.Folder)) return false;
    } else if (arg == "--pg") {
      if (!value(options.Location.ConnInfo)) return false;
    } else if (arg == "--schema") {
      if (!value(options.Location.Schema)) return false;
    } else {
      std::fprintf(stderr,
                   "kivdemo: unknown argument %s\n"
                   "usage: kivdemo [--interactive] [--database DIR | --pg CONNINFO [--schema NAME]] [--recreate]\n",
                   arg.c_str());
      return false;
    }
  }
  if (!options.Location.Folder.empty() && options.Location.Server()) {
    std::fprintf(stderr, "kivdemo: --database and --pg exclude each other\n");
    return false;
  }
  if (!options.Location.Server()) {
    options.Location.Folder = options.Location.Folder.empty()
                                  ? DefaultBusinessFolder(argv[0])
                                  : std::filesystem::absolute(options.Location.Folder).string();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterClasses({&TDemoPanel::StaticClass(), &TDemoLabel::StaticClass(), &TDemoButton::StaticClass(),
                   &TDemoShape::StaticClass(), &TDemoAboutForm::StaticClass()});
  try {
    TOptions options;
    if (!ReadOptions(argc, argv, options)) return 2;
    const bool interactive = options.Interactive;
    LoadThePackages();
    StreamAComponentTree();
    Application->SetTitle("KIV demo");
    bool windows = Backend().Interactive();

    // The business database: made on the first run, reused after; a damaged
    // one is made again only when the person (headless: --recreate) agrees.
    TBusinessData data(Application, options.Location);
    if (!windows) {
      ForceScript(true);
      Automation().AnswerWith(options.Recreate ? mrYes : mrNo);
    }
    std::string report;
    const bool ready = data.Prepare(report);
    if (!windows) {
      // The answer stays queued when no question was asked.
      Automation().Reset();
      ForceScript(false);
    }
    std::printf("Database:\n  %s\n", report.c_str());
    if (!ready) {
      std::fprintf(stderr, "kivdemo: %s%s\n", report.c_str(), windows ? "" : " (run with --recreate to make it again)");
      return 3;
    }

    TBusinessForm* business = nullptr;
    Application->CreateForm(business);
    auto* main = new TDemoMainForm(Application);
    business->AddGalleryItem("Component &gallery...", [main](TObject*) { main->Show(); });
    business->AddGalleryItem("-", nullptr);
    const std::vector<TGalleryPage> galleryPages = GalleryPages();
    for (size_t i = 0; i < galleryPages.size(); ++i)
      business->AddGalleryItem(galleryPages[i].Name, [main, i](TObject*) { main->ShowPage(static_cast<int32_t>(i)); });
    business->Show();
    main->Show();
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
    // Each page as the person opens it: from the main form, then closed.
    const std::vector<TGalleryPage> pages = GalleryPages();
    for (size_t i = 0; i < pages.size(); ++i) {
      TForm* form = main->ShowPage(static_cast<int32_t>(i));
      TObjectGuard guard(form);
      input::Settle();
      ShowBriefly(windows);
      std::string file = std::string("demo-output/") + pages[i].Name + ".png";
      form->SaveToPng(file);
      std::printf("  %s.png\n", pages[i].Name);
      ++pictures;
      form->Close();
      Application->ProcessMessages();
      if (!guard.Destroyed())
        throw EInvalidOperation(std::string("The gallery page ") + pages[i].Name + " stayed after it was closed");
    }
    std::printf("Business:\n");
    business->BringToFront();
    TTourResult tour = RunBusinessTour(business, "demo-output");
    for (const std::string& step : tour.Steps) std::printf("  %s\n", step.c_str());
    ShowBriefly(windows);
    pictures += static_cast<int>(tour.Pictures.size());
    std::printf("Wrote %d pictures to demo-output/ (%zu questions asked and answered)\n", pictures,
                Automation().Questions().size());
    std::printf("%s\n", tour.Summary().c_str());
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "kivdemo: %s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
}
