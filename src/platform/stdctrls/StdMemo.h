// TCustomMemo / TMemo: the multi-line edit, its lines as a string list.
#pragma once

#include <memory>

#include "platform/core/Alignment.h"
#include "platform/core/EnumInfo.h"
#include "platform/core/Strings.h"
#include "platform/stdctrls/StdEdit.h"

namespace plat {

// The order gives each value's index into kScrollBars in CreateParams.
KIV_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

class TCustomMemo : public TCustomEdit {
  KIV_CLASS(TCustomMemo, TCustomEdit)
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  // The memo owns the list, and the list lives as long as the memo.
  TStrings* Lines() const { return fLines.get(); }
  // Copies the given list's lines; the caller keeps its list.
  void SetLines(TStrings* value);
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // WantReturns and WantTabs are read only when a key or WM_GETDLGCODE arrives, so their setters
  // need not recreate the window.
  bool WantReturns() const { return fWantReturns; }
  void SetWantReturns(bool value) { fWantReturns = value; }
  bool WantTabs() const { return fWantTabs; }
  void SetWantTabs(bool value) { fWantTabs = value; }
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  // The caret as (column, line) of the lines as they show.
  TPoint CaretPos() const;

protected:
  void CreateParams(TCreateParams& params) override;
  void KeyPress(char32_t& key) override;
  void WMGetDlgCode(TMessage& message);

private:
  // Lets the Lines list reach the memo's non-public members, such as Engine().
  friend class TMemoStrings;
  std::unique_ptr<TStrings> fLines;
  TAlignment fAlignment = taLeftJustify;
  TScrollStyle fScrollBars = ssNone;
  bool fWantReturns = true;
  bool fWantTabs = false;
  bool fWordWrap = true;
};

class TMemo : public TCustomMemo {
  KIV_CLASS(TMemo, TCustomMemo)
public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

}  // namespace plat
