// The extra controls: panels with bevels (TCustomPanel / TPanel), bevels,
// shapes, images, radio groups (TCustomRadioGroup / TRadioGroup), and the
// Frame3D routine that panels draw their bevels with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Alignment.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/gfx/Picture.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/ui/Controls.h"

namespace plat {

KIV_ENUM(TBevelStyle, bsLowered, bsRaised)
KIV_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
KIV_ENUM(TPanelBevel, bvNone, bvLowered, bvRaised, bvSpace)
KIV_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

// Draws `width` one-pixel frames inside `rect`, the top and left sides in
// `topColor`, the bottom and right in `bottomColor`; `rect` becomes the inside.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int32_t width);

// ---------------------------------------------------------------------------
// Panels.

class TCustomPanel : public TCustomControl {
  KIV_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  TPanelBevel BevelInner() const { return fBevelInner; }
  void SetBevelInner(TPanelBevel value);
  TPanelBevel BevelOuter() const { return fBevelOuter; }
  void SetBevelOuter(TPanelBevel value);
  int32_t BevelWidth() const { return fBevelWidth; }
  void SetBevelWidth(int32_t value);
  int32_t BorderWidth() const { return fBorderWidth; }
  void SetBorderWidth(int32_t value);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  // Repaint all of the panel when it is resized (else only what is uncovered).
  bool FullRepaint() const { return fFullRepaint; }
  void SetFullRepaint(bool value) { fFullRepaint = value; }
  // A locked panel is not replaced by an in-place active object's tools.
  bool Locked() const { return fLocked; }
  void SetLocked(bool value) { fLocked = value; }

protected:
  void CreateParams(TCreateParams& params) override;
  // The children align inside the bevels and the border.
  void AlignControls(TControl* control, TRect& rect) override;
  void Paint() override;
  // The caption (its first 255 characters), vertically centred on the
  // height of "W" within `rect`, aligned by Alignment, greyed when disabled.
  void PaintCaption(TRect rect);
  void CMTextChanged(TMessage& message);
  void CMCtl3DChanged(TMessage& message);
  void CMIsToolControl(TMessage& message);
  void WMSize(TWMSize& message);

private:
  TAlignment fAlignment = taCenter;
  TPanelBevel fBevelInner = bvNone;
  TPanelBevel fBevelOuter = bvRaised;
  int32_t fBevelWidth = 1;
  int32_t fBorderWidth = 0;
  TBorderStyle fBorderStyle = bsNone;
  bool fFullRepaint = true;
  bool fLocked = false;
};

class TPanel : public TCustomPanel {
  KIV_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// ---------------------------------------------------------------------------
// Bevels, shapes and images.

class TBevel : public TGraphicControl {
  KIV_CLASS(TBevel, TGraphicControl)
public:
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return fShape; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return fStyle; }
  void SetStyle(TBevelStyle value);

protected:
  void Paint() override;

private:
  TBevelShape fShape = bsBox;
  TBevelStyle fStyle = bsLowered;
};

class TShape : public TGraphicControl {
  KIV_CLASS(TShape, TGraphicControl)
public:
  explicit TShape(TComponent* owner);
  ~TShape() override;

  TBrush* Brush() const { return fBrush.get(); }
  void SetBrush(TBrush* value) { fBrush->Assign(value); }
  TPen* Pen() const { return fPen.get(); }
  void SetPen(TPen* value) { fPen->Assign(value); }
  TShapeType Shape() const { return fShape; }
  void SetShape(TShapeType value);
  // The pen or the brush changed: repaint.
  void StyleChanged(TObject* sender);

protected:
  void Paint() override;

private:
  std::unique_ptr<TPen> fPen;
  std::unique_ptr<TBrush> fBrush;
  TShapeType fShape = stRectangle;
};

class TImage : public TGraphicControl {
  KIV_CLASS(TImage, TGraphicControl)
public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* Picture() const { return fPicture.get(); }
  void SetPicture(TPicture* value) { fPicture->Assign(value); }
  // The canvas of the picture's bitmap (an empty picture gets a bitmap of
  // the image's size); EInvalidOperation when the picture holds another graphic.
  TCanvas* Canvas();
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool value);
  bool Center() const { return fCenter; }
  void SetCenter(bool value);
  bool Stretch() const { return fStretch; }
  void SetStretch(bool value);
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool value);

protected:
  // Where the picture is drawn in the client area.
  TRect DestRect() const;
  void Paint() override;
  virtual void PictureChanged(TObject* sender);

private:
  std::unique_ptr<TPicture> fPicture;
  bool fAutoSize = false;
  bool fCenter = false;
  bool fStretch = false;
  bool fTransparent = false;
  bool fDrawing = false;
};

// ---------------------------------------------------------------------------
// Radio groups.

class TCustomRadioGroup;

// The radio buttons a radio group makes for its items (owned by the group,
// not streamed).
class TGroupButton : public TRadioButton {
  KIV_CLASS(TGroupButton, TRadioButton)
public:
  explicit TGroupButton(TCustomRadioGroup* group = nullptr);
  void BeforeDestruction() override;

protected:
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void CNCommand(TWMCommand& message);

private:
  TCustomRadioGroup* fGroup = nullptr;
  bool fInClick = false;
};

class TCustomRadioGroup : public TCustomGroupBox {
  KIV_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;
  void BeforeDestruction() override;

  TStrings* Items() const { return fItems.get(); }
  void SetItems(TStrings* value) { fItems->Assign(value); }
  int32_t ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int32_t value);
  int32_t Columns() const { return fColumns; }
  void SetColumns(int32_t value);
  // The button of item `index` (nullptr when out of range).
  TRadioButton* Buttons(int32_t index) const;

protected:
  // Whether the person may change the selection now (the data-aware group asks its field).
  virtual bool CanModify();
  void Loaded() override;
  void ReadState(TReader& reader) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void CMEnabledChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void WMSize(TWMSize& message);

private:
  friend class TGroupButton;
  void ArrangeButtons();
  void ButtonClick(TObject* sender);
  void ItemsChange(TObject* sender);
  void SetButtonCount(int32_t value);
  void UpdateButtons();

  std::unique_ptr<TStringList> fItems;
  std::vector<TGroupButton*> fButtons;
  int32_t fItemIndex = -1;
  int32_t fColumns = 1;
  bool fReading = false;
  bool fUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  KIV_CLASS(TRadioGroup, TCustomRadioGroup)
public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

}  // namespace plat
