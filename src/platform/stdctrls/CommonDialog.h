// The shared part of the common dialogs: TCommonDialog, the component a
// program keeps on its form and calls Execute on, and TDialogForm, the real
// form each dialog shows.
//
// Design note
// -----------
// * Every dialog is a real form built in code from the standard controls,
//   so it paints, takes the keyboard and the mouse, and opens in an X11
//   window like any other form.
// * Execute copies the dialog's properties into a fresh form, shows it, and
//   only when the form closes with OK copies the values back: a cancelled
//   dialog changes none of its properties. The form is freed before Execute
//   returns (the find and replace dialogs, which are modeless, keep theirs
//   until CloseDialog or the dialog's destruction).
// * Headless, the automation script answers (Automation.h):
//     Automation().AnswerDialog(mrOk, {{"FileName", "report.txt"}});
//   fills the named values into the form's controls as a person would and
//   then presses OK (or the button named by AnswerDialogButton), so the
//   checks the form makes for a person (file must exist, overwrite, page
//   range, ...) run for the script too. When the press leaves the form open
//   (a check refused the values) and the next queued answer is another
//   dialog answer, it is applied in turn; otherwise the modal loop reports
//   the unanswered form. Each dialog lists its value names with its class.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"

namespace plat {

class TButton;
class TEdit;
class TLabel;

// The form of a common dialog: its buttons and the values the script may fill in.
class TDialogForm : public TForm {
  KIV_CLASS(TDialogForm, TForm)
public:
  explicit TDialogForm(TComponent* owner);

  // A value the script fills in by name (applied in the order given).
  void AddValue(const std::string& name, std::function<void(const std::string&)> apply);
  std::vector<std::string> ValueNames() const;
  // Fills in one value; EUnansweredQuestion when the dialog has no such value.
  void ApplyValue(const std::string& name, const std::string& value);
  // Presses the enabled, visible button captioned `caption` (accelerator
  // marks ignored); false when there is none.
  bool PressButton(const std::string& caption);
  // The button with that component name (nullptr when none).
  TButton* FindButton(const std::string& name) const;

  // Layout helpers: controls owned by the form, on `parent` (the form when nullptr).
  TButton* AddButton(const std::string& name, const std::string& caption, int32_t x, int32_t y,
                     TModalResult result = mrNone, TWinControl* parent = nullptr);
  // An empty edit (its text does not take the name).
  TEdit* AddEdit(const std::string& name, int32_t x, int32_t y, int32_t width, TWinControl* parent = nullptr);
  TLabel* AddLabel(const std::string& name, const std::string& caption, int32_t x, int32_t y,
                   TWinControl* parent = nullptr);
  // The dialog's kind for the question record ("Open", "Font", ...).
  std::string DialogKind;

  void DescribeQuestion(TQuestion& question) const override;
  bool ApplyScriptedAnswer(const TScriptedAnswer& answer) override;

private:
  bool Press(const TScriptedAnswer& answer);
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> fValues;
};

class TCommonDialog : public TComponent {
  KIV_CLASS(TCommonDialog, TComponent)
public:
  explicit TCommonDialog(TComponent* owner);
  ~TCommonDialog() override;

  bool Ctl3D() const { return fCtl3D; }
  void SetCtl3D(bool value) { fCtl3D = value; }
  int32_t HelpContext() const { return fHelpContext; }
  void SetHelpContext(int32_t value) { fHelpContext = value; }
  // Shows the dialog; true when the person (or the script) chose OK.
  virtual bool Execute() = 0;
  // The dialog's form while it shows (nullptr otherwise).
  TDialogForm* Form() const { return fForm; }

  TNotifyEvent OnShow() const { return fOnShow; }
  void SetOnShow(TNotifyEvent value) { fOnShow = std::move(value); }
  TNotifyEvent OnClose() const { return fOnClose; }
  void SetOnClose(TNotifyEvent value) { fOnClose = std::move(value); }

protected:
  // Shows `form` modally (the caller owns it and reads the values back) and
  // tells whether it closed with OK. OnShow and OnClose fire around it.
  bool RunModal(TDialogForm* form);
  // The form of a modeless dialog: kept (and freed with the dialog) until
  // ReleaseForm frees it or DetachForm hands it back.
  void KeepForm(TDialogForm* form);
  void ReleaseForm();
  TDialogForm* DetachForm();
  void Notification(TComponent* component, TOperation operation) override;

private:
  bool fCtl3D = true;
  int32_t fHelpContext = 0;
  TDialogForm* fForm = nullptr;
  TNotifyEvent fOnShow;
  TNotifyEvent fOnClose;
};

// Whether a script value means yes ("1", "true", "yes", "on", any case).
bool ScriptFlag(const std::string& value);
// A script value as a number; EUnansweredQuestion naming `name` when it is none.
int32_t ScriptNumber(const std::string& name, const std::string& value);

// A script value as a colour: a colour name ("clRed"), "RRGGBB" or
// "#RRGGBB" in hex, or a number; EUnansweredQuestion naming `name` otherwise.
TColor ScriptColor(const std::string& name, const std::string& value);
// A colour as "RRGGBB" (system colours resolved).
std::string ColorToHex(TColor color);
// "RRGGBB" (or "#RRGGBB") as a colour; false when the text is no such value.
bool HexToColor(const std::string& text, TColor& color);

}  // namespace plat
