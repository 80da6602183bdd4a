// The find and replace dialogs: modeless forms that stay open while the
// program searches.
//
// Design note
// -----------
// * Execute shows the form (at Position, centred when it is (-1, -1)) and
//   returns at once; when the form already shows, Execute brings it to the
//   top without taking the activation from the window the person works in.
// * Find Next, Replace and Replace All copy the form's text and check boxes
//   into FindText, ReplaceText and Options, set the flag of the button
//   (frFindNext, frReplace, frReplaceAll; the other two are cleared) and
//   fire OnFind or OnReplace; the form stays open. Cancel (or CloseDialog)
//   closes it; a handler may free the dialog or close it safely.
// * The hide and disable options take the match-case, whole-word and
//   direction controls away or grey them; Find Next is enabled only while
//   there is something to find.
// * Headless, Execute applies the next queued dialog answer, if there is
//   one, to the shown form (values FindText, ReplaceText, MatchCase,
//   WholeWord, Down; the button named by AnswerDialogButton). Programs and
//   tests can also press the form's buttons (Form()).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/EnumInfo.h"
#include "platform/core/Set.h"
#include "platform/gfx/Geometry.h"
#include "platform/stdctrls/CommonDialog.h"

namespace plat {

KIV_ENUM(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
         frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord, frShowHelp)
using TFindOptions = TSet<TFindOption>;

class TFindDialog : public TCommonDialog {
  KIV_CLASS(TFindDialog, TCommonDialog)
public:
  explicit TFindDialog(TComponent* owner);
  ~TFindDialog() override;

  const std::string& FindText() const { return fFindText; }
  void SetFindText(const std::string& value);
  TFindOptions Options() const { return fOptions; }
  void SetOptions(TFindOptions value) { fOptions = value; }
  // The form's top-left corner on the screen; (-1, -1) centres it.
  TPoint Position() const;
  void SetPosition(const TPoint& value);
  int32_t Left() const { return Position().X; }
  void SetLeft(int32_t value) { SetPosition({value, Position().Y}); }
  int32_t Top() const { return Position().Y; }
  void SetTop(int32_t value) { SetPosition({Position().X, value}); }

  // Shows the dialog (or brings it to the top); always true.
  bool Execute() override;
  // Closes the form (safe inside OnFind and OnReplace).
  void CloseDialog();

  TNotifyEvent OnFind() const { return fOnFind; }
  void SetOnFind(TNotifyEvent value) { fOnFind = std::move(value); }

protected:
  virtual bool IsReplaceDialog() const { return false; }
  // Fire the events (the form's buttons call them).
  virtual void Find();
  virtual void Replace();

private:
  friend class TFindDialogForm;
  std::string fFindText;
  TFindOptions fOptions{frDown};
  TPoint fPosition{-1, -1};
  TNotifyEvent fOnFind;

protected:
  // The replace dialog's part, here so that the one form serves both.
  std::string fReplaceText;
  TNotifyEvent fOnReplace;
};

class TReplaceDialog : public TFindDialog {
  KIV_CLASS(TReplaceDialog, TFindDialog)
public:
  explicit TReplaceDialog(TComponent* owner);

  const std::string& ReplaceText() const { return fReplaceText; }
  void SetReplaceText(const std::string& value);
  TNotifyEvent OnReplace() const { return fOnReplace; }
  void SetOnReplace(TNotifyEvent value) { fOnReplace = std::move(value); }

protected:
  bool IsReplaceDialog() const override { return true; }
  void Replace() override;
};

}  // namespace plat
