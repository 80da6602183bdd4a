// TCustomEdit / TEdit: the single-line edit window, on the editing engine it
// shares with memos and combo boxes (EditEngine.h).
#pragma once

#include <memory>
#include <string>

#include "platform/core/EnumInfo.h"
#include "platform/core/Event.h"
#include "platform/stdctrls/ControlStyles.h"
#include "platform/ui/Controls.h"

namespace plat {

namespace stdctrls {
class TEditEngine;
}  // namespace stdctrls

KIV_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)

class TCustomEdit : public TWinControl {
  KIV_CLASS(TCustomEdit, TWinControl)
public:
  explicit TCustomEdit(TComponent* owner);
  ~TCustomEdit() override;

  bool AutoSelect() const { return fAutoSelect; }
  void SetAutoSelect(bool value) { fAutoSelect = value; }
  bool AutoSize() const { return fAutoSize; }
  virtual void SetAutoSize(bool value);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TEditCharCase CharCase() const { return fCharCase; }
  void SetCharCase(TEditCharCase value);
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool value);
  int32_t MaxLength() const { return fMaxLength; }
  void SetMaxLength(int32_t value);
  bool OEMConvert() const { return fOEMConvert; }
  void SetOEMConvert(bool value);
  char PasswordChar() const { return fPasswordChar; }
  void SetPasswordChar(char value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool Modified() const;
  void SetModified(bool value);
  int32_t SelStart() const;
  void SetSelStart(int32_t value);
  int32_t SelLength() const;
  void SetSelLength(int32_t value);
  std::string SelText() const;
  void SetSelText(const std::string& value);
  bool CanUndo() const;

  void Clear();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void ClearUndo();
  void SelectAll();
  // Copies at most size-1 bytes of the selection and a NUL; returns the bytes copied.
  int32_t GetSelTextBuf(char* buffer, int32_t size) const;
  void SetSelTextBuf(const char* buffer);

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }

protected:
  // Fires OnChange (after a change of the text, by code or by the person).
  virtual void Change();
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow(HDC dc) override;
  void DefaultHandler(TMessage& message) override;
  std::string GetText() const override;
  // Sets the edit window's limit (EM_LIMITTEXT).
  void DoSetMaxLength(int32_t value);
  void CNCommand(TWMCommand& message);
  void CMEnter(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  // The edit window's state (text, selection, layout); styles re-applied.
  stdctrls::TEditEngine& Engine() const;
  // Re-reads the window styles into the edit window's state.
  void StyleChanged();
  // True while the window is being created (no change notification then).
  bool Creating() const { return fCreating; }

private:
  void AdjustHeight();
  void UpdateHeight();
  void ApplyStyle(uint32_t style);
  void ApplyDefaultRect();
  void UpdateScrollBars();
  void AfterUserChange(bool changed);
  void NotifyChange();
  void SetWindowStyleBit(uint32_t bit, bool on);

  std::unique_ptr<stdctrls::TEditEngine> fEngine;
  bool fAutoSelect = true;
  bool fAutoSize = true;
  TBorderStyle fBorderStyle = bsSingle;
  TEditCharCase fCharCase = ecNormal;
  bool fHideSelection = true;
  int32_t fMaxLength = 0;
  bool fOEMConvert = false;
  char fPasswordChar = '\0';
  bool fReadOnly = false;
  bool fCreating = false;
  mutable bool fStyleDirty = true;
  bool fCustomRect = false;
  bool fMouseSelecting = false;
  bool fUpdatingBars = false;
  TNotifyEvent fOnChange;
};

class TEdit : public TCustomEdit {
  KIV_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

}  // namespace plat
