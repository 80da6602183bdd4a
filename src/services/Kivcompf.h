// Kivcompf: the form saver, the form hooks and the form sizer, non-visual
// components dropped on a form.
//
// Design note
// -----------
// * Every component here belongs to a form: an owner that is not a form is
//   refused at construction with EComponentError "Owner must be a form".
// * TFormSaver keeps chosen properties of its form in one INI section,
//   "<form class>.<saver name> Form Properties", in a fixed key order with
//   Booleans as "1"/"0" and colours as signed decimals (system colours are
//   negative). The INI object is made at first use, from IniFileName or, when
//   that is empty, from the program's path with ".INI" in place of the file
//   name's extension; so a saver made in code saves and restores like one
//   loaded with its form. A loaded saver restores (AutoRestore); a saver
//   being freed saves first (AutoSave), from BeforeDestruction, while its
//   form is still whole. Neither happens in the designer.
// * Restoring only ever adds font styles, takes a missing key as the current
//   value and a blank caption as none; the stored bounds are applied only
//   when the form ends up (or stays) in the normal window state.
// * TFormHook puts itself in front of its form's window after loading, with
//   the window manager's hooks: a message DoProcessMessage does not handle
//   goes on down the chain (older hooks, then the form), whose result becomes
//   the message's result. Hooks are removed by id, so hooks of one form can
//   go in any order, and freeing a hook whose window is gone or was made
//   again touches nothing.
// * TFormSizer keeps the form's place and size within limits (-1 = none) by
//   answering WM_GETMINMAXINFO and adjusting WM_WINDOWPOSCHANGING, and places
//   the form at its minimum or maximum after loading. The limit setters keep
//   each pair consistent and ask for an update only when the form's bounds
//   break the new limit; an update sets the form's current bounds again, so
//   the new limit takes effect from the next change of place or size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Messages.h"

namespace plat {
class TCustomForm;
class TCustomIniFile;
}  // namespace plat

namespace kiv {

KIV_ENUM(TFormSaverOption, fsoCaption, fsoColor, fsoCtl3D, fsoCursor, fsoFont, fsoLeft, fsoTop, fsoWidth, fsoHeight,
         fsoHelpContext, fsoHint, fsoShowHint, fsoTag, fsoVisible, fsoWindowState)
using TFormSaverOptions = plat::TSet<TFormSaverOption>;

KIV_ENUM(TInitialPosSize, ipsDefault, ipsMin, ipsMax)

// A message of the form before the form sees it; set MsgHandled to keep it
// from the rest of the chain (Message.Result is then the answer).
using TMessageEvent = plat::TEvent<void(plat::TObject* Sender, plat::TMessage& Message, bool& MsgHandled)>;

// The options a new saver has.
TFormSaverOptions DefaultFormSaverOptions();

class TFormSaver : public plat::TComponent {
  KIV_CLASS(TFormSaver, TComponent)
public:
  // Raises EComponentError when `owner` is not a form.
  explicit TFormSaver(plat::TComponent* owner);
  ~TFormSaver() override;
  void BeforeDestruction() override;
  void Loaded() override;

  bool AutoRestore() const { return fAutoRestore; }
  void SetAutoRestore(bool value) { fAutoRestore = value; }
  bool AutoSave() const { return fAutoSave; }
  void SetAutoSave(bool value) { fAutoSave = value; }
  // Empty: the default file (see IniPath).
  const std::string& IniFileName() const { return fIniFileName; }
  void SetIniFileName(const std::string& value);
  TFormSaverOptions Options() const { return fOptions; }
  void SetOptions(TFormSaverOptions value) { fOptions = value; }

  plat::TCustomForm* Form() const { return fForm; }
  // The file the saver uses: IniFileName, or the program's path with ".INI".
  std::string IniPath() const;
  // The saver's section: "<form class>.<saver name> Form Properties".
  std::string SectionName() const;
  // The INI object, made at first use.
  plat::TCustomIniFile* IniFile();

  // Reads the chosen properties back into the form, then raises OnRestore.
  virtual void Restore();
  // Writes the chosen properties of the form, then raises OnSave.
  virtual void Save();

  plat::TNotifyEvent OnRestore() const { return fOnRestore; }
  void SetOnRestore(plat::TNotifyEvent value) { fOnRestore = std::move(value); }
  plat::TNotifyEvent OnSave() const { return fOnSave; }
  void SetOnSave(plat::TNotifyEvent value) { fOnSave = std::move(value); }

private:
  bool fAutoRestore = true;
  bool fAutoSave = true;
  std::unique_ptr<plat::TCustomIniFile> fIniFile;
  std::string fIniFileName;
  plat::TNotifyEvent fOnRestore;
  plat::TNotifyEvent fOnSave;
  TFormSaverOptions fOptions = DefaultFormSaverOptions();
  plat::TCustomForm* fForm = nullptr;
};

// The base of components that see the form's messages first.
class TFormHook : public plat::TComponent {
  KIV_CLASS(TFormHook, TComponent)
public:
  // Raises EComponentError when `owner` is not a form.
  explicit TFormHook(plat::TComponent* owner);
  ~TFormHook() override;
  void BeforeDestruction() override;
  // Outside the designer: puts the hook in front of the form's window.
  void Loaded() override;

  plat::TCustomForm* Form() const { return fForm; }
  // True while the hook is in front of a window.
  bool Hooked() const;

protected:
  // True when the message is handled (the rest of the chain is then skipped).
  virtual bool DoProcessMessage(plat::TMessage& message) = 0;

private:
  bool HookProc(plat::TMessage& message);
  void Unhook() noexcept;

  plat::TCustomForm* fForm = nullptr;
  plat::HWND fHandle = 0;
  int fHookId = 0;
};

class TFormMessageHook : public TFormHook {
  KIV_CLASS(TFormMessageHook, TFormHook)
public:
  explicit TFormMessageHook(plat::TComponent* owner);

  TMessageEvent OnMessage() const { return fOnMessage; }
  void SetOnMessage(TMessageEvent value) { fOnMessage = std::move(value); }

protected:
  bool DoProcessMessage(plat::TMessage& message) override;

private:
  TMessageEvent fOnMessage;
};

class TFormSizer : public TFormHook {
  KIV_CLASS(TFormSizer, TFormHook)
public:
  explicit TFormSizer(plat::TComponent* owner);
  // Outside the designer: the hook, then the initial placement.
  void Loaded() override;

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value) { fEnabled = value; }
  int32_t HeightMax() const { return fHeightMax; }
  void SetHeightMax(int32_t value);
  int32_t HeightMin() const { return fHeightMin; }
  void SetHeightMin(int32_t value);
  TInitialPosSize InitialFormPos() const { return fInitialFormPos; }
  void SetInitialFormPos(TInitialPosSize value) { fInitialFormPos = value; }
  TInitialPosSize InitialFormSize() const { return fInitialFormSize; }
  void SetInitialFormSize(TInitialPosSize value) { fInitialFormSize = value; }
  int32_t LeftMax() const { return fLeftMax; }
  void SetLeftMax(int32_t value);
  int32_t LeftMin() const { return fLeftMin; }
  void SetLeftMin(int32_t value);
  int32_t TopMax() const { return fTopMax; }
  void SetTopMax(int32_t value);
  int32_t TopMin() const { return fTopMin; }
  void SetTopMin(int32_t value);
  int32_t WidthMax() const { return fWidthMax; }
  void SetWidthMax(int32_t value);
  int32_t WidthMin() const { return fWidthMin; }
  void SetWidthMin(int32_t value);

  // The four minimum (or maximum) limits through their setters, with at most
  // one update, at the end.
  void SetMinBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  void SetMaxBounds(int32_t left, int32_t top, int32_t width, int32_t height);

protected:
  bool DoProcessMessage(plat::TMessage& message) override;

private:
  // Sets the form's current bounds again, so that the window manager checks
  // them against the limits (when not designing, the form has a window and
  // the sizer is enabled).
  void UpdateFormBounds();
  // The setters of one pair; `current` reads the form's matching bound.
  void SetMax(int32_t& max, int32_t min, int32_t value, int32_t current);
  void SetMin(int32_t& min, int32_t max, int32_t value, int32_t current);
  void RequestUpdate();
  // Runs the setters with updates held back, then does at most one.
  void Batch(const std::function<void()>& setLimits);
  bool IsMDIChild() const;
  int32_t FormLeft() const;
  int32_t FormTop() const;
  int32_t FormWidth() const;
  int32_t FormHeight() const;

  bool fEnabled = true;
  int32_t fHeightMax = -1;
  int32_t fHeightMin = -1;
  TInitialPosSize fInitialFormPos = ipsDefault;
  TInitialPosSize fInitialFormSize = ipsDefault;
  int32_t fLeftMax = -1;
  int32_t fLeftMin = -1;
  int32_t fTopMax = -1;
  int32_t fTopMin = -1;
  int32_t fWidthMax = -1;
  int32_t fWidthMin = -1;
  bool fUpdatePending = false;
  bool fBatch = false;
};

}  // namespace kiv
