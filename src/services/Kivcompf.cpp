// Kivcompf: the form saver (TFormSaver) with its INI section, the form hooks
// (TFormHook, TFormMessageHook) on the window manager's hook chains, and the
// form sizer (TFormSizer) with its limits and initial placement (see the
// design note of Kivcompf.h). The limits are applied with kivMinMaxNotDefault
// of Kivutilm; the default INI file is named with kivReplaceFileExt.
#include "services/Kivcompf.h"

#include <algorithm>

#include "foundation/Kivutilf.h"
#include "foundation/Kivutilm.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using plat::TCustomForm;
using plat::TMessage;

namespace {

// The owner as a form; raises the component error for anything else.
TCustomForm* OwnerForm(plat::TComponent* owner) {
  // A null owner fails the cast too and is refused. Each constructor calls this twice, for the
  // base and for fForm; the first call throws before the base component is built.
  auto* form = dynamic_cast<TCustomForm*>(owner);
  if (form == nullptr) throw plat::EComponentError("Owner must be a form");
  return form;
}

// Hands an exception met while a component is being freed to the
// application, as forms do with theirs; nothing leaves a destruction path.
void ReportDuringDestruction(plat::TObject* sender) noexcept {
  // Without an application object the exception is dropped; one thrown by HandleException itself
  // is swallowed too, as the function is noexcept.
  try {
    if (plat::Application != nullptr) plat::Application->HandleException(sender);
  } catch (...) {
  }
}

// Parallel arrays: entry i of kStyleKeys is the INI key for entry i of kStyles; Save and Restore
// loop by std::size(kStyles), so both must keep the same length and order.
constexpr const char* kStyleKeys[] = {"Font.Style.Bold", "Font.Style.Italic", "Font.Style.Underline",
                                      "Font.Style.Strikeout"};
constexpr plat::TFontStyle kStyles[] = {plat::fsBold, plat::fsItalic, plat::fsUnderline, plat::fsStrikeOut};

}  // namespace

// Nine of the fifteen options; Caption, Cursor, HelpContext, Hint, Tag and Visible are left out.
// The Options property declares this same set as its default, matching fOptions' initializer.
TFormSaverOptions DefaultFormSaverOptions() {
  return {fsoColor, fsoCtl3D, fsoFont, fsoLeft, fsoTop, fsoWidth, fsoHeight, fsoShowHint, fsoWindowState};
}

// -- TFormSaver ---------------------------------------------------------------

KIV_BEGIN_CLASS(TFormSaver)
  b.Prop("AutoRestore", &TFormSaver::AutoRestore, &TFormSaver::SetAutoRestore).Default(true);
  b.Prop("AutoSave", &TFormSaver::AutoSave, &TFormSaver::SetAutoSave).Default(true);
  b.Prop("IniFileName", &TFormSaver::IniFileName, &TFormSaver::SetIniFileName);
  b.Prop("OnRestore", &TFormSaver::OnRestore, &TFormSaver::SetOnRestore);
  b.Prop("OnSave", &TFormSaver::OnSave, &TFormSaver::SetOnSave);
  b.Prop("Options", &TFormSaver::Options, &TFormSaver::SetOptions).Default(DefaultFormSaverOptions());
KIV_END_CLASS

TFormSaver::TFormSaver(plat::TComponent* owner) : TComponent(OwnerForm(owner)), fForm(OwnerForm(owner)) {}

TFormSaver::~TFormSaver() = default;

void TFormSaver::BeforeDestruction() {
  // Marks the saver (and tells Save whether the form goes with it) before
  // the inherited step frees anything.
  Destroying();
  // Skipped in the designer or with AutoSave off. An exception from Save or OnSave goes to
  // ReportDuringDestruction, so the INI object is still freed and the inherited step still runs.
  if (fAutoSave && !Designing() && fForm != nullptr) {
    try {
      Save();
    } catch (...) {
      ReportDuringDestruction(this);
    }
  }
  fIniFile.reset();
  TComponent::BeforeDestruction();
}

void TFormSaver::Loaded() {
  TComponent::Loaded();
  if (Designing()) return;
  // Makes the INI object now, from the file name as loaded, even when AutoRestore is off.
  IniFile();
  if (fAutoRestore) Restore();
}

void TFormSaver::SetIniFileName(const std::string& value) {
  if (value == fIniFileName) return;
  fIniFileName = value;
  // The next use opens the new file.
  fIniFile.reset();
}

std::string TFormSaver::IniPath() const {
  if (!fIniFileName.empty()) return fIniFileName;
  // Without an application object the path comes from plat::ExeName(); e.g. a program at
  // C:\App\Prog.exe uses C:\App\Prog.INI.
  std::string exe = plat::Application != nullptr ? plat::Application->ExeName() : plat::ExeName();
  return kivReplaceFileExt(exe, ".INI");
}

std::string TFormSaver::SectionName() const {
  // A form of class TMainForm with a saver named Saver1 gives "TMainForm.Saver1 Form Properties";
  // with an empty saver name the middle part is blank.
  return std::string(fForm->ClassName()) + "." + Name() + " Form Properties";
}

// Created on first call and kept until SetIniFileName changes the name or the saver is being
// freed.
plat::TCustomIniFile* TFormSaver::IniFile() {
  if (!fIniFile) fIniFile = std::make_unique<plat::TIniFile>(IniPath());
  return fIniFile.get();
}

void TFormSaver::Save() {
  TCustomForm* form = fForm;
  plat::TCustomIniFile* ini = IniFile();
  const std::string section = SectionName();
  // A copy, so dropping fsoVisible below leaves the saver's own Options untouched.
  TFormSaverOptions options = fOptions;
  // A form being freed is already hidden; its visibility then means nothing.
  if (Destroyed() && form->Destroyed()) options.Exclude(fsoVisible);

  // Visible is dropped only when saver and form are freed together; a saver freed on its own while
  // the form lives still writes it. Keys go out in this fixed order.
  if (options.Contains(fsoCaption)) ini->WriteString(section, "Caption", form->Caption());
  if (options.Contains(fsoColor)) ini->WriteInteger(section, "Color", form->Color());
  if (options.Contains(fsoCtl3D)) ini->WriteBool(section, "Ctl3D", form->Ctl3D());
  if (options.Contains(fsoCursor)) ini->WriteInteger(section, "Cursor", form->Cursor());
  if (options.Contains(fsoFont)) {
    plat::TFont* font = form->Font();
    ini->WriteString(section, "Font.Name", font->Name());
    ini->WriteInteger(section, "Font.Size", font->Size());
    ini->WriteInteger(section, "Font.Color", font->Color());
    for (size_t i = 0; i < std::size(kStyles); ++i)
      ini->WriteBool(section, kStyleKeys[i], font->Style().Contains(kStyles[i]));
  }
  if (options.Contains(fsoLeft)) ini->WriteInteger(section, "Left", form->Left());
  if (options.Contains(fsoTop)) ini->WriteInteger(section, "Top", form->Top());
  if (options.Contains(fsoWidth)) ini->WriteInteger(section, "Width", form->Width());
  if (options.Contains(fsoHeight)) ini->WriteInteger(section, "Height", form->Height());
  if (options.Contains(fsoHelpContext)) ini->WriteInteger(section, "HelpContext", form->HelpContext());
  if (options.Contains(fsoHint)) ini->WriteString(section, "Hint", form->Hint());
  if (options.Contains(fsoShowHint)) ini->WriteBool(section, "ShowHint", form->ShowHint());
  if (options.Contains(fsoTag)) ini->WriteInteger(section, "Tag", form->Tag());
  if (options.Contains(fsoVisible)) ini->WriteBool(section, "Visible", form->Visible());
  if (options.Contains(fsoWindowState)) ini->WriteInteger(section, "WindowState", form->WindowState());

  if (fOnSave) fOnSave(this);
}

void TFormSaver::Restore() {
  TCustomForm* form = fForm;
  plat::TCustomIniFile* ini = IniFile();
  const std::string section = SectionName();
  const TFormSaverOptions options = fOptions;
  // Setting the form's properties runs its handlers, which may free the form
  // and this saver with it.
  plat::TObjectGuard guard(this);

  if (options.Contains(fsoCaption)) {
    std::string caption = ini->ReadString(section, "Caption", "");
    if (!caption.empty()) form->SetCaption(caption);
  }
  // Every read passes the current value as default, so a missing key sets the property to what it
  // already is.
  if (options.Contains(fsoColor)) form->SetColor(ini->ReadInteger(section, "Color", form->Color()));
  if (options.Contains(fsoCtl3D)) form->SetCtl3D(ini->ReadBool(section, "Ctl3D", form->Ctl3D()));
  if (options.Contains(fsoCursor)) {
    // A number that is no cursor is taken as missing.
    int32_t cursor = ini->ReadInteger(section, "Cursor", form->Cursor());
    // A stored 70000 is past INT16_MAX and leaves the cursor as it is.
    if (cursor >= INT16_MIN && cursor <= INT16_MAX) form->SetCursor(static_cast<plat::TCursor>(cursor));
  }
  // Checked after each group of setters: once the saver is freed, nothing more is touched and
  // OnRestore is not raised.
  if (guard.Destroyed()) return;
  if (options.Contains(fsoFont)) {
    plat::TFont* font = form->Font();
    font->SetName(ini->ReadString(section, "Font.Name", font->Name()));
    font->SetSize(ini->ReadInteger(section, "Font.Size", font->Size()));
    font->SetColor(ini->ReadInteger(section, "Font.Color", font->Color()));
    // Styles are only ever added: a style stored as off leaves the font's own.
    plat::TFontStyles style = font->Style();
    for (size_t i = 0; i < std::size(kStyles); ++i)
      if (ini->ReadBool(section, kStyleKeys[i], false)) style.Include(kStyles[i]);
    font->SetStyle(style);
  }
  if (guard.Destroyed()) return;

  // Only read here; they are applied later in one SetBounds call, and only when the window state
  // allows.
  int32_t left = form->Left(), top = form->Top(), width = form->Width(), height = form->Height();
  // Options left out keep the form's current value, e.g. with only fsoLeft chosen the form moves
  // sideways but keeps its top and size.
  if (options.Contains(fsoLeft)) left = ini->ReadInteger(section, "Left", left);
  if (options.Contains(fsoTop)) top = ini->ReadInteger(section, "Top", top);
  if (options.Contains(fsoWidth)) width = ini->ReadInteger(section, "Width", width);
  if (options.Contains(fsoHeight)) height = ini->ReadInteger(section, "Height", height);

  if (options.Contains(fsoHelpContext)) form->SetHelpContext(ini->ReadInteger(section, "HelpContext", form->HelpContext()));
  if (options.Contains(fsoHint)) form->SetHint(ini->ReadString(section, "Hint", form->Hint()));
  if (options.Contains(fsoShowHint)) form->SetShowHint(ini->ReadBool(section, "ShowHint", form->ShowHint()));
  if (options.Contains(fsoTag)) form->SetTag(ini->ReadInteger(section, "Tag", form->Tag()));
  if (options.Contains(fsoVisible)) form->SetVisible(ini->ReadBool(section, "Visible", form->Visible()));
  if (guard.Destroyed()) return;

  // wsNormal by default, so the bounds are applied when fsoWindowState is not chosen.
  plat::TWindowState state = plat::wsNormal;
  const bool stateRestored = options.Contains(fsoWindowState);
  if (stateRestored) {
    // A number that is no window state is taken as missing.
    int32_t stored = ini->ReadInteger(section, "WindowState", form->WindowState());
    // Values from wsNormal to wsMaximized are taken; any other number keeps the form's current
    // state, which is then set again.
    state = stored >= plat::wsNormal && stored <= plat::wsMaximized ? static_cast<plat::TWindowState>(stored)
                                                                    : form->WindowState();
    form->SetWindowState(state);
    if (guard.Destroyed()) return;
  }
  // A maximized or minimized form keeps its bounds; the stored ones are for
  // the normal state.
  if (!stateRestored || state == plat::wsNormal) {
    form->SetBounds(left, top, width, height);
    if (guard.Destroyed()) return;
  }

  // Raised only when every step finished with the saver still alive.
  if (fOnRestore) fOnRestore(this);
}

// -- TFormHook ----------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TFormHook)

TFormHook::TFormHook(plat::TComponent* owner) : TComponent(OwnerForm(owner)), fForm(OwnerForm(owner)) {}

TFormHook::~TFormHook() { Unhook(); }

void TFormHook::BeforeDestruction() {
  Unhook();
  TComponent::BeforeDestruction();
}

void TFormHook::Loaded() {
  TComponent::Loaded();
  if (Designing() || Hooked()) return;
  // The handle is kept so Unhook removes the hook from the same window even after the form's
  // window is made again.
  fHandle = fForm->Handle();
  fHookId = plat::AddWindowHook(fHandle, plat::TWindowHook(this, &TFormHook::HookProc));
}

bool TFormHook::Hooked() const { return fHookId != 0 && plat::IsWindow(fHandle); }

bool TFormHook::HookProc(TMessage& message) {
  // A handler may free the hook; the window manager goes on safely either way.
  plat::TObjectGuard guard(this);
  // True stops the chain; false lets older hooks and then the form see the message.
  return DoProcessMessage(message);
}

void TFormHook::Unhook() noexcept {
  if (fHookId == 0) return;
  // By id: a window that is gone, or was made again, is left alone.
  plat::RemoveWindowHook(fHandle, fHookId);
  fHookId = 0;
  fHandle = 0;
}

// -- TFormMessageHook ---------------------------------------------------------

KIV_BEGIN_CLASS(TFormMessageHook)
  b.Prop("OnMessage", &TFormMessageHook::OnMessage, &TFormMessageHook::SetOnMessage);
KIV_END_CLASS

TFormMessageHook::TFormMessageHook(plat::TComponent* owner) : TFormHook(owner) {}

bool TFormMessageHook::DoProcessMessage(TMessage& message) {
  // Starts false: with no handler, or one that leaves it, the message goes on down the chain.
  bool handled = false;
  if (fOnMessage) fOnMessage(this, message, handled);
  return handled;
}

// -- TFormSizer ---------------------------------------------------------------

KIV_BEGIN_CLASS(TFormSizer)
  b.Prop("Enabled", &TFormSizer::Enabled, &TFormSizer::SetEnabled).Default(true);
  b.Prop("HeightMax", &TFormSizer::HeightMax, &TFormSizer::SetHeightMax).Default(-1);
  b.Prop("HeightMin", &TFormSizer::HeightMin, &TFormSizer::SetHeightMin).Default(-1);
  b.Prop("InitialFormPos", &TFormSizer::InitialFormPos, &TFormSizer::SetInitialFormPos).Default(ipsDefault);
  b.Prop("InitialFormSize", &TFormSizer::InitialFormSize, &TFormSizer::SetInitialFormSize).Default(ipsDefault);
  b.Prop("LeftMax", &TFormSizer::LeftMax, &TFormSizer::SetLeftMax).Default(-1);
  b.Prop("LeftMin", &TFormSizer::LeftMin, &TFormSizer::SetLeftMin).Default(-1);
  b.Prop("TopMax", &TFormSizer::TopMax, &TFormSizer::SetTopMax).Default(-1);
  b.Prop("TopMin", &TFormSizer::TopMin, &TFormSizer::SetTopMin).Default(-1);
  b.Prop("WidthMax", &TFormSizer::WidthMax, &TFormSizer::SetWidthMax).Default(-1);
  b.Prop("WidthMin", &TFormSizer::WidthMin, &TFormSizer::SetWidthMin).Default(-1);
KIV_END_CLASS

TFormSizer::TFormSizer(plat::TComponent* owner) : TFormHook(owner) {}

void TFormSizer::Loaded() {
  TFormHook::Loaded();
  // The inherited Loaded hooks the form first. Nothing is placed when disabled, in the designer,
  // or when both initial settings are ipsDefault.
  if (!fEnabled || Designing() || (fInitialFormPos == ipsDefault && fInitialFormSize == ipsDefault)) return;
  int32_t left = FormLeft(), top = FormTop(), width = FormWidth(), height = FormHeight();
  // Picks the min or max limit the setting names; ipsDefault, or a limit of -1, keeps the current
  // value. E.g. InitialFormPos ipsMin with LeftMin 100 and TopMin -1 moves the form to left 100
  // and leaves its top.
  auto pick = [](int32_t& value, TInitialPosSize which, int32_t min, int32_t max) {
    int32_t limit = which == ipsMin ? min : which == ipsMax ? max : -1;
    if (limit != -1) value = limit;
  };
  pick(left, fInitialFormPos, fLeftMin, fLeftMax);
  pick(top, fInitialFormPos, fTopMin, fTopMax);
  pick(width, fInitialFormSize, fWidthMin, fWidthMax);
  pick(height, fInitialFormSize, fHeightMin, fHeightMax);
  Form()->SetBounds(left, top, width, height);
}

int32_t TFormSizer::FormLeft() const { return Form()->Left(); }
int32_t TFormSizer::FormTop() const { return Form()->Top(); }
int32_t TFormSizer::FormWidth() const { return Form()->Width(); }
int32_t TFormSizer::FormHeight() const { return Form()->Height(); }

bool TFormSizer::IsMDIChild() const { return Form()->FormStyle() == plat::fsMDIChild; }

// WidthMin 200 and value 150 give WidthMax 200, as the max never drops below the min; with no min,
// a value below -1 becomes -1, no limit. An update is asked only when the form's bound is past the
// new max, e.g. width 800 under a new WidthMax 600; -1 clears with no update.
void TFormSizer::SetMax(int32_t& max, int32_t min, int32_t value, int32_t current) {
  if (value == max) return;
  if (value == -1) {
    max = -1;
    return;
  }
  max = std::max(value, min);
  if (max < current) RequestUpdate();
}

// A value above a set max is cut to it, e.g. WidthMax 600 and value 800 give WidthMin 600; with no
// max the value is kept. An update is asked only when the form's bound is below the new min.
void TFormSizer::SetMin(int32_t& min, int32_t max, int32_t value, int32_t current) {
  if (value == min) return;
  if (value == -1) {
    min = -1;
    return;
  }
  min = max != -1 && max < value ? max : value;
  if (current < min) RequestUpdate();
}

void TFormSizer::SetLeftMax(int32_t value) { SetMax(fLeftMax, fLeftMin, value, FormLeft()); }
void TFormSizer::SetTopMax(int32_t value) { SetMax(fTopMax, fTopMin, value, FormTop()); }
void TFormSizer::SetWidthMax(int32_t value) { SetMax(fWidthMax, fWidthMin, value, FormWidth()); }
void TFormSizer::SetHeightMax(int32_t value) { SetMax(fHeightMax, fHeightMin, value, FormHeight()); }
void TFormSizer::SetLeftMin(int32_t value) { SetMin(fLeftMin, fLeftMax, value, FormLeft()); }
void TFormSizer::SetTopMin(int32_t value) { SetMin(fTopMin, fTopMax, value, FormTop()); }
void TFormSizer::SetWidthMin(int32_t value) { SetMin(fWidthMin, fWidthMax, value, FormWidth()); }
void TFormSizer::SetHeightMin(int32_t value) { SetMin(fHeightMin, fHeightMax, value, FormHeight()); }

void TFormSizer::RequestUpdate() {
  // Inside Batch only the wish is noted; otherwise the update runs at once.
  if (fBatch)
    fUpdatePending = true;
  else
    UpdateFormBounds();
}

void TFormSizer::UpdateFormBounds() {
  // Before the form's window exists, or while disabled or designing, nothing is done and no later
  // update is queued.
  if (Designing() || !fEnabled || !Form()->HandleAllocated()) return;
  Form()->SetBounds(FormLeft(), FormTop(), FormWidth(), FormHeight());
}

void TFormSizer::Batch(const std::function<void()>& setLimits) {
  // The pending flag is cleared first so only setters run in this call can cause the one update at
  // the end.
  fBatch = true;
  fUpdatePending = false;
  setLimits();
  fBatch = false;
  if (fUpdatePending) {
    fUpdatePending = false;
    UpdateFormBounds();
  }
}

void TFormSizer::SetMinBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Runs in the order left, top, width, height; each SetMin cuts against the max its pair holds at
  // that moment.
  Batch([&] {
    SetLeftMin(left);
    SetTopMin(top);
    SetWidthMin(width);
    SetHeightMin(height);
  });
}

void TFormSizer::SetMaxBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  Batch([&] {
    SetLeftMax(left);
    SetTopMax(top);
    SetWidthMax(width);
    SetHeightMax(height);
  });
}

bool TFormSizer::DoProcessMessage(TMessage& message) {
  if (!fEnabled) return false;
  switch (message.Msg) {
    case plat::WM_GETMINMAXINFO: {
      // LParam carries a pointer to the limits structure; a null one is passed on.
      auto* info = reinterpret_cast<plat::TMinMaxInfo*>(message.LParam);
      if (info == nullptr) return false;
      // LeftMax and TopMax become the maximized position; LeftMin and TopMin are not used here and
      // act only on WM_WINDOWPOSCHANGING.
      if (fLeftMax != -1) info->ptMaxPosition.x = fLeftMax;
      if (fTopMax != -1) info->ptMaxPosition.y = fTopMax;
      if (fWidthMin != -1) info->ptMinTrackSize.x = fWidthMin;
      if (fHeightMin != -1) info->ptMinTrackSize.y = fHeightMin;
      // A width limit sets both the maximized size and the largest size dragging allows.
      if (fWidthMax != -1) {
        info->ptMaxSize.x = fWidthMax;
        info->ptMaxTrackSize.x = fWidthMax;
      }
      if (fHeightMax != -1) {
        info->ptMaxSize.y = fHeightMax;
        info->ptMaxTrackSize.y = fHeightMax;
      }
      // An MDI child form also gets the default processing.
      return !IsMDIChild();
    }
    case plat::WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<plat::TWindowPos*>(message.LParam);
      if (pos == nullptr) return false;
      bool handled = false;
      // Position is adjusted only when the move isn't suppressed; with LeftMin 0, an x of -20
      // comes out as 0, and -1 limits leave the value free.
      if (!(pos->flags & plat::SWP_NOMOVE)) {
        pos->x = kivMinMaxNotDefault(pos->x, fLeftMin, fLeftMax, -1);
        pos->y = kivMinMaxNotDefault(pos->y, fTopMin, fTopMax, -1);
        handled = true;
      }
      if (!(pos->flags & plat::SWP_NOSIZE)) {
        const bool mdiChild = IsMDIChild();
        // For an MDI child the max is widened to the requested size, so only the min acts: a cx of
        // 900 under WidthMax 600 stays 900, while a cx below WidthMin is raised.
        const int32_t widthMax = mdiChild ? std::max(pos->cx, fWidthMax) : fWidthMax;
        const int32_t heightMax = mdiChild ? std::max(pos->cy, fHeightMax) : fHeightMax;
        pos->cx = kivMinMaxNotDefault(pos->cx, fWidthMin, widthMax, -1);
        pos->cy = kivMinMaxNotDefault(pos->cy, fHeightMin, heightMax, -1);
        handled = true;
      }
      // True once either part was adjusted, which keeps the message from older hooks and the form;
      // with both SWP_NOMOVE and SWP_NOSIZE it goes on unchanged.
      return handled;
    }
    default:
      return false;
  }
}

// -- Module -------------------------------------------------------------------

void KivcompfStartUp() {
  // Only the three concrete classes are registered; TFormHook, being abstract, is not.
  plat::RegisterClass(TFormSaver::StaticClass());
  plat::RegisterClass(TFormMessageHook::StaticClass());
  plat::RegisterClass(TFormSizer::StaticClass());
}

void KivcompfShutDown() {
  plat::UnRegisterClass(TFormSizer::StaticClass());
  plat::UnRegisterClass(TFormMessageHook::StaticClass());
  plat::UnRegisterClass(TFormSaver::StaticClass());
}

}  // namespace kiv
