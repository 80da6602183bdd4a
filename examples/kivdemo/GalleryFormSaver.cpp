// The gallery page of the form saver, the form sizer and the message hook:
// the page keeps its place, size, state and font in an INI file in the
// demo's output folder (saved when it closes, restored when it opens, and on
// request), stays within the sizer's limits, and counts the messages its
// message hook sees.
#include "Gallery.h"

#include <memory>
#include <string>

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/stdctrls/StdCtrls.h"
#include "services/Kivcompf.h"

namespace kivdemo {

using namespace plat;

namespace {

constexpr const char* kIniFolder = "demo-output";
constexpr const char* kIniFile = "demo-output/FormSaver.ini";

TLabel* AddLabel(TForm* form, const char* name, int32_t x, int32_t y, const std::string& caption) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetLeft(x);
  label->SetTop(y);
  label->SetCaption(caption);
  return label;
}

const char* StateName(TWindowState state) {
  return state == wsMaximized ? "maximized" : state == wsMinimized ? "minimized" : "normal";
}

// What the saver brought back, or that nothing was stored yet.
std::string RestoredText(kiv::TFormSaver* saver) {
  TForm* form = static_cast<TForm*>(saver->Form());
  if (!saver->IniFile()->SectionExists(saver->SectionName()))
    return "Nothing stored yet in " + std::string(kIniFile) + " (it is written when the page closes)";
  return "Restored from " + std::string(kIniFile) + ": left " + std::to_string(form->Left()) + ", top " +
         std::to_string(form->Top()) + ", " + std::to_string(form->Width()) + " x " + std::to_string(form->Height()) +
         ", " + StateName(form->WindowState()) + ", font " + form->Font()->Name() + " " +
         std::to_string(form->Font()->Size());
}

TForm* CreateFormSaverGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "FormSaverPage", "Form saver", 600, 220);
  // The INI file lives with the demo's pictures, never in the home folder.
  ForceDirectories(kIniFolder);

  auto* heading = AddLabel(form, "Heading", 8, 8, "Form saver, form sizer and message hook");
  heading->Font()->SetStyle({fsBold});
  TLabel* restored = AddLabel(form, "RestoredLabel", 8, 36, "");
  AddLabel(form, "LimitsLabel", 8, 64,
           "Sizer: width 420 to 900, height 200 to 600, never left of 0 or above 0; try to resize the page");
  TLabel* messages = AddLabel(form, "MessagesLabel", 8, 92, "Messages seen by the hook: 0");
  TLabel* saved = AddLabel(form, "SavedLabel", 8, 120, "Saved with the page's place, size, state and font");

  auto* sizer = new kiv::TFormSizer(form);
  sizer->SetName("Sizer");
  sizer->SetMinBounds(0, 0, 420, 200);
  sizer->SetMaxBounds(-1, -1, 900, 600);

  auto* hook = new kiv::TFormMessageHook(form);
  hook->SetName("Hook");
  auto count = std::make_shared<int>(0);
  hook->SetOnMessage([form, messages, count](TObject*, TMessage& message, bool&) {
    ++*count;
    // Painting the label is a message too; show the count on the others only.
    if (form->Destroyed() || message.Msg == WM_PAINT || message.Msg == WM_NCPAINT || message.Msg == WM_ERASEBKGND)
      return;
    messages->SetCaption("Messages seen by the hook: " + std::to_string(*count));
  });

  auto* saver = new kiv::TFormSaver(form);
  saver->SetName("Saver");
  saver->SetIniFileName(kIniFile);
  saver->SetOnRestore(
      [restored](TObject* sender) { restored->SetCaption(RestoredText(static_cast<kiv::TFormSaver*>(sender))); });
  saver->SetOnSave([form, saved](TObject*) {
    // The save as the page closes comes after its labels are gone.
    if (!form->Destroyed()) saved->SetCaption("Saved just now to " + std::string(kIniFile));
  });

  auto* saveNow = new TButton(form);
  saveNow->SetName("SaveButton");
  saveNow->SetParent(form);
  saveNow->SetBounds(8, 150, 120, 26);
  saveNow->SetCaption("Save now");
  saveNow->SetOnClick([saver](TObject*) { saver->Save(); });
  auto* restoreNow = new TButton(form);
  restoreNow->SetName("RestoreButton");
  restoreNow->SetParent(form);
  restoreNow->SetBounds(136, 150, 120, 26);
  restoreNow->SetCaption("Restore");
  restoreNow->SetOnClick([saver](TObject*) { saver->Restore(); });

  // Made in code, so the end of loading is announced here: the sizer first,
  // so that what the saver restores is kept within the limits.
  sizer->Loaded();
  hook->Loaded();
  saver->Loaded();
  return form;
}

}  // namespace

static TGalleryRegistration formSaver("FormSaver", &CreateFormSaverGallery);

}  // namespace kivdemo
