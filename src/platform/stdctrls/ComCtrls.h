// The status bar: TStatusBar with its panels (TStatusPanel items of the
// TStatusPanels collection), the single simple panel, the size grip and
// owner-drawn panels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Alignment.h"
#include "platform/core/Collection.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Controls.h"

namespace plat {

// Declares the status bar and its panel collection. TStatusBar owns a TStatusPanels collection of
// TStatusPanel items and its own canvas, and each panel change flows through the collection to
// repaint the bar. Panels are laid out from their widths or replaced by the single simple panel,
// and psOwnerDraw panels are painted through DrawPanel and the OnDrawPanel event.
class TStatusBar;
class TStatusPanel;

// psOwnerDraw hands a panel's contents to DrawPanel; psText draws its Text.
KIV_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
KIV_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

using TDrawPanelEvent = TEvent<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// One panel; each setter notifies its collection only when the value actually changes.
class TStatusPanel : public TCollectionItem {
  KIV_CLASS(TStatusPanel, TCollectionItem)
public:
  explicit TStatusPanel(TCollection* collection);
  void Assign(TPersistent* source) override;

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  TStatusPanelBevel Bevel() const { return fBevel; }
  void SetBevel(TStatusPanelBevel value);
  TStatusPanelStyle Style() const { return fStyle; }
  void SetStyle(TStatusPanelStyle value);
  const std::string& Text() const { return fText; }
  void SetText(const std::string& value);
  int32_t Width() const { return fWidth; }
  void SetWidth(int32_t value);
  std::string DisplayName() const override;

private:
  TAlignment fAlignment = taLeftJustify;
  TStatusPanelBevel fBevel = pbLowered;
  TStatusPanelStyle fStyle = psText;
  std::string fText;
  // Default width in pixels; the last panel ignores it and takes the rest of the bar.
  int32_t fWidth = 50;
};

class TStatusPanels : public TCollection {
  KIV_CLASS(TStatusPanels, TCollection)
public:
  // Without a bar, changes repaint nothing.
  explicit TStatusPanels(TStatusBar* statusBar = nullptr);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }

protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;

private:
  TStatusBar* fStatusBar;
};

class TStatusBar : public TWinControl {
  KIV_CLASS(TStatusBar, TWinControl)
public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;

  TStatusPanels* Panels() const { return fPanels.get(); }
  void SetPanels(TStatusPanels* value) { fPanels->Assign(value); }
  bool SimplePanel() const { return fSimplePanel; }
  void SetSimplePanel(bool value);
  const std::string& SimpleText() const { return fSimpleText; }
  void SetSimpleText(const std::string& value);
  bool SizeGrip() const { return fSizeGrip; }
  void SetSizeGrip(bool value);
  // The rectangle of panel `index` in client coordinates (the simple panel
  // for -1 or while SimplePanel is on).
  TRect PanelRect(int index) const;

  TDrawPanelEvent OnDrawPanel() const { return fOnDrawPanel; }
  void SetOnDrawPanel(TDrawPanelEvent value) { fOnDrawPanel = std::move(value); }

protected:
  // Draws an owner-drawn panel (OnDrawPanel) on Canvas.
  virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);
  // Bound to the paint DC only while PaintWindow runs, which is when DrawPanel and OnDrawPanel
  // draw on it.
  TCanvas* Canvas() const { return fCanvas.get(); }
  void PaintWindow(HDC dc) override;
  void WMEraseBkgnd(TWMEraseBkgnd& message);
  void WMSize(TWMSize& message);
  void CMFontChanged(TMessage& message);
  void CMColorChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);

private:
  friend class TStatusPanels;
  bool GripShows() const;
  void PaintPanel(TCanvas& c, const TRect& r, const std::string& text, TAlignment alignment,
                  TStatusPanelBevel bevel);

  // Owned by the bar; SetPanels copies the given collection's items in with Assign instead of
  // taking the collection itself.
  std::unique_ptr<TStatusPanels> fPanels;
  std::unique_ptr<TControlCanvas> fCanvas;
  bool fSimplePanel = false;
  std::string fSimpleText;
  // On by default; GripShows still needs a sizeable parent form.
  bool fSizeGrip = true;
  TDrawPanelEvent fOnDrawPanel;
};

}  // namespace plat
