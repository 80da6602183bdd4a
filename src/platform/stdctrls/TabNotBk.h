// TTabbedNotebook: pages under rows of tabs. TabsPerRow tabs share the
// width of a row; the row holding the selected tab is drawn next to the
// pages, the other rows behind it in their order. The pages are those of
// an inner notebook (TTabPage, streamed as the tabbed notebook's children).
//
// Every change of PageIndex (a click on a tab, Ctrl+Tab, or code) first
// asks OnChange, which may refuse it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/TypeInfo.h"
#include "platform/stdctrls/Notebook.h"
#include "platform/ui/Controls.h"

namespace plat {

class TTabPage : public TPage {
  KIV_CLASS(TTabPage, TPage)
public:
  explicit TTabPage(TComponent* owner) : TPage(owner) {}
};

class TTabbedNotebook : public TCustomControl {
  KIV_CLASS(TTabbedNotebook, TCustomControl)
public:
  explicit TTabbedNotebook(TComponent* owner);
  ~TTabbedNotebook() override;

  TStrings* Pages() const;
  void SetPages(TStrings* value);
  int32_t PageIndex() const;
  void SetPageIndex(int32_t value);
  std::string ActivePage() const;
  void SetActivePage(const std::string& value);
  TPage* PageControl(int32_t index) const;
  int32_t TabsPerRow() const { return fTabsPerRow; }
  void SetTabsPerRow(int32_t value);
  TFont* TabFont() const { return fTabFont.get(); }
  void SetTabFont(TFont* value);
  // Shows the page that holds `control`.
  void ShowControl(TControl* control);

  // Where tab `index` is drawn (client coordinates), and the tab at a point (-1 for none).
  TRect TabRect(int32_t index) const;
  int32_t TabAtPos(TPoint pos) const;
  // The height of one row of tabs, and of all of them.
  int32_t TabRowHeight() const;
  int32_t TabAreaHeight() const;

  TPageChangeEvent OnChange() const { return fOnChange; }
  void SetOnChange(TPageChangeEvent value) { fOnChange = std::move(value); }

protected:
  virtual bool CanChange(int32_t newTab);
  void Paint() override;
  void AdjustClientRect(TRect& rect) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override;
  TComponent* GetChildParent() override;
  void ReadState(TReader& reader) override;
  void Loaded() override;
  void CMDialogKey(TWMKey& message);
  void WMSize(TWMSize& message);

private:
  class TInnerNotebook;
  int32_t RowCount() const;
  void TabFontChanged(TObject* sender);

  TInnerNotebook* fNotebook = nullptr;
  std::unique_ptr<TFont> fTabFont;
  int32_t fTabsPerRow = 3;
  int32_t fLoadedIndex = 0;
  TPageChangeEvent fOnChange;
};

}  // namespace plat
