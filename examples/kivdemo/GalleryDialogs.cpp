// The gallery page of the common dialogs: a button per dialog, and a line
// that tells what the last one returned. Headless, the page also opens each
// dialog once and writes its picture (demo-output/Dialog<Kind>.png) before
// cancelling it.
#include "Gallery.h"

#include <cstdio>
#include <string>

#include "platform/stdctrls/CommonDialogs.h"
#include "platform/stdctrls/LoginDialog.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Automation.h"

namespace kivdemo {

using namespace plat;

namespace {

// The page's form: owns the dialogs and shows what they returned.
class TDialogsPage : public TForm {
public:
  // The dialog pointers and Result are set by CreateDialogsGallery before any click handler can
  // run.
  explicit TDialogsPage(TComponent* owner) : TForm(owner) {}

  TLabel* Result = nullptr;
  TOpenDialog* Open = nullptr;
  TSaveDialog* Save = nullptr;
  TFontDialog* Font = nullptr;
  TColorDialog* Color = nullptr;
  TPrintDialog* Print = nullptr;
  TPrinterSetupDialog* Setup = nullptr;
  TFindDialog* Find = nullptr;
  TReplaceDialog* Replace = nullptr;

  // Each handler runs its dialog modally and passes Execute's result to Tell along with the value
  // picked.
  void OpenClick(TObject*) { Tell("Open", Open->Execute(), Open->FileName()); }
  void SaveClick(TObject*) { Tell("Save", Save->Execute(), Save->FileName()); }
  void FontClick(TObject*) {
    Tell("Font", Font->Execute(), Font->Font()->Name() + " " + std::to_string(Font->Font()->Size()));
  }
  void ColorClick(TObject*) { Tell("Color", Color->Execute(), ColorToHex(Color->Color())); }
  void PrintClick(TObject*) { Tell("Print", Print->Execute(), std::to_string(Print->Copies()) + " copies"); }
  void SetupClick(TObject*) { Tell("Print setup", Setup->Execute(), ""); }
  void FindClick(TObject*) { Find->Execute(); }
  void ReplaceClick(TObject*) { Replace->Execute(); }
  void LoginClick(TObject*) {
    // The user name starts as "clerk" and is passed by reference, so Tell shows the name as the
    // dialog left it.
    std::string user = "clerk", password;
    Tell("Login", LoginDialog("ORDERS", user, password), user);
  }
  // The Find and Replace handlers are wired through SetOnFind and SetOnReplace, not through
  // buttons.
  void Found(TObject*) { Result->SetCaption("Find next: \"" + Find->FindText() + "\""); }
  void Replaced(TObject*) {
    Result->SetCaption("Replace \"" + Replace->FindText() + "\" by \"" + Replace->ReplaceText() + "\"");
  }

private:
  void Tell(const std::string& what, bool ok, const std::string& value) {
    Result->SetCaption(what + ": " + (ok ? "OK, " + value : std::string("cancelled")));
  }
};

// Opens each dialog once, saves its form as a picture and cancels it.
void SaveDialogPictures(TDialogsPage& page) {
  // Each shot pairs the class name of a dialog's modal form with an output file name and the click
  // handler that opens it.
  struct Shot {
    const char* FormClass;
    const char* File;
    void (TDialogsPage::*Click)(TObject*);
  };
  const Shot shots[] = {
      {"TOpenDialogForm", "DialogOpen", &TDialogsPage::OpenClick},
      {"TOpenDialogForm", "DialogSave", &TDialogsPage::SaveClick},
      {"TFontDialogForm", "DialogFont", &TDialogsPage::FontClick},
      {"TColorDialogForm", "DialogColor", &TDialogsPage::ColorClick},
      {"TPrintDialogForm", "DialogPrint", &TDialogsPage::PrintClick},
      {"TPrinterSetupForm", "DialogPrintSetup", &TDialogsPage::SetupClick},
      {"TLoginDialogForm", "DialogLogin", &TDialogsPage::LoginClick},
  };
  for (const Shot& shot : shots) {
    std::string file = std::string("demo-output/") + shot.File + ".png";
    // The hook fires when a modal form of that class appears: it saves the form as a PNG and
    // cancels it, so Execute returns false and Tell records "cancelled". The hook is registered
    // before the click that opens the form.
    Automation().OnModalForm(shot.FormClass, [file](TCustomForm& form) {
      form.SaveToPng(file);
      form.SetModalResult(mrCancel);
    });
    (page.*shot.Click)(nullptr);
    std::printf("  %s.png\n", shot.File);
  }
  // Find and Replace are not modal, so each is opened, captured and closed directly; the
  // static_cast compiles as an upcast from TReplaceDialog.
  for (TFindDialog* find : {page.Find, static_cast<TFindDialog*>(page.Replace)}) {
    find->Execute();
    std::string file = std::string("demo-output/") + (find == page.Find ? "DialogFind" : "DialogReplace") + ".png";
    find->Form()->SaveToPng(file);
    find->CloseDialog();
    // "demo-output/" is 12 characters, so printing from offset 12 shows only the file name.
    std::printf("  %s\n", file.c_str() + 12);
  }
  // Replaces whatever the last Tell wrote.
  page.Result->SetCaption("Each dialog was opened once and cancelled.");
}

TForm* CreateDialogsGallery(TComponent* owner) {
  // The page is built by hand instead of with NewGalleryForm because it must be a TDialogsPage,
  // but it uses the same place, 60 by 40.
  auto* page = new TDialogsPage(owner);
  page->SetName("Dialogs");
  page->SetCaption("Common dialogs");
  page->SetBounds(60, 40, 100, 100);
  page->SetClientWidth(440);
  page->SetClientHeight(200);

  page->Open = new TOpenDialog(page);
  // Filters are description|pattern pairs separated by bars.
  page->Open->SetFilter("Pictures (*.bmp;*.png)|*.bmp;*.png|Text files (*.txt)|*.txt|All files (*.*)|*.*");
  page->Open->SetOptions({ofHideReadOnly, ofFileMustExist, ofNoChangeDir});
  page->Save = new TSaveDialog(page);
  page->Save->SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
  page->Save->SetDefaultExt("txt");
  page->Save->SetFileName("report.txt");
  page->Save->SetOptions({ofOverwritePrompt, ofNoChangeDir});
  page->Font = new TFontDialog(page);
  page->Font->Font()->SetName("Arial");
  page->Font->Font()->SetSize(10);
  page->Color = new TColorDialog(page);
  page->Color->SetColor(clTeal);
  page->Color->SetOptions({cdFullOpen});
  page->Color->CustomColors()->Add("ColorA=FF8000");
  page->Print = new TPrintDialog(page);
  page->Print->SetOptions({poPageNums, poSelection, poPrintToFile});
  page->Print->SetMinPage(1);
  page->Print->SetMaxPage(12);
  page->Setup = new TPrinterSetupDialog(page);
  page->Find = new TFindDialog(page);
  page->Find->SetFindText("invoice");
  page->Find->SetOnFind(TNotifyEvent(page, &TDialogsPage::Found));
  page->Replace = new TReplaceDialog(page);
  page->Replace->SetFindText("Ltd.");
  page->Replace->SetReplaceText("Limited");
  page->Replace->SetOnReplace(TNotifyEvent(page, &TDialogsPage::Replaced));

  struct Entry {
    const char* Name;
    const char* Caption;
    void (TDialogsPage::*Click)(TObject*);
  };
  const Entry entries[] = {
      {"OpenButton", "&Open...", &TDialogsPage::OpenClick},
      {"SaveButton", "&Save As...", &TDialogsPage::SaveClick},
      {"FontButton", "&Font...", &TDialogsPage::FontClick},
      {"ColorButton", "&Color...", &TDialogsPage::ColorClick},
      {"PrintButton", "&Print...", &TDialogsPage::PrintClick},
      {"SetupButton", "Print Se&tup...", &TDialogsPage::SetupClick},
      {"FindButton", "F&ind...", &TDialogsPage::FindClick},
      {"ReplaceButton", "&Replace...", &TDialogsPage::ReplaceClick},
      {"LoginButton", "&Login...", &TDialogsPage::LoginClick},
  };
  for (size_t i = 0; i < std::size(entries); ++i) {
    auto* button = new TButton(page);
    button->SetName(entries[i].Name);
    button->SetParent(page);
    button->SetCaption(entries[i].Caption);
    // Three buttons per row: i % 3 picks the column and i / 3 the row. For Print (i = 4) that
    // gives x = 156 and y = 56. The third row ends at y 124, above the result label at 150.
    button->SetBounds(16 + static_cast<int32_t>(i % 3) * 140, 16 + static_cast<int32_t>(i / 3) * 40, 124, 28);
    button->SetOnClick(TNotifyEvent(page, entries[i].Click));
  }
  page->Result = new TLabel(page);
  page->Result->SetName("ResultLabel");
  page->Result->SetParent(page);
  page->Result->SetBounds(16, 150, 408, 20);
  page->Result->SetCaption("Press a button to open its dialog.");
  // When not interactive, the dialog pictures are captured while the page is being built, before
  // it is returned or shown.
  if (!UserInteraction().Interactive()) SaveDialogPictures(*page);
  return page;
}

// Registers the page during static initialisation.
static TGalleryRegistration dialogs("Dialogs", &CreateDialogsGallery);

}  // namespace

}  // namespace kivdemo
