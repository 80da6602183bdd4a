// TOutline: items at levels, shown as an indented list whose branches open
// and close. It is a one-column grid whose rows are the items in view, so
// it scrolls, selects and takes keys as a grid does.
//
// Design note
// -----------
// * Items are numbered 1 to ItemCount in outline order (a parent before
//   its children); item 0 is the hidden root. Lines gives them as text, one
//   line per item, the level told by leading tabs (or spaces), and is how
//   the outline is stored in a form.
// * A branch opens and closes by a click on its plus/minus or picture
//   glyph, a double click on its text, or the keys '+', '-' and '*'
//   (everything under it); OnExpand and OnCollapse report it.
// * Pictures: PictureOpen, PictureClosed and PictureLeaf (folder and page
//   glyphs drawn by the outline unless replaced), PicturePlus and
//   PictureMinus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Set.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/Grids.h"

namespace plat {

class TCustomOutline;

KIV_DECLARE_EXCEPTION(EOutlineError, Exception);

KIV_ENUM(TOutlineStyle, osText, osPlusMinusText, osPictureText, osPlusMinusPictureText, osTreeText,
         osTreePictureText)
KIV_ENUM(TOutlineOption, ooDrawTreeRoot, ooDrawFocusRect, ooStretchBitmaps)
using TOutlineOptions = TSet<TOutlineOption>;

using TOutlineEvent = TEvent<void(TObject* Sender, int32_t Index)>;

class TOutlineNode : public TPersistent {
  KIV_CLASS(TOutlineNode, TPersistent)
public:
  TOutlineNode(TCustomOutline* outline, TOutlineNode* parent);
  ~TOutlineNode() override;

  const std::string& Text() const { return fText; }
  void SetText(const std::string& value);
  // 1 for the items under the root.
  int32_t Level() const;
  // Position in the outline (1-based; 0 for the root).
  int32_t Index() const;
  TOutlineNode* Parent() const { return fParent; }
  bool HasItems() const { return !fChildren.empty(); }
  int32_t ChildCount() const { return static_cast<int32_t>(fChildren.size()); }
  TOutlineNode* Child(int32_t i) const { return fChildren[static_cast<size_t>(i)].get(); }
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool value);
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  void FullExpand();
  void FullCollapse();
  // Whether every parent up to the root is open.
  bool IsVisible() const;
  // The texts from the top item down to this one, joined by ItemSeparator.
  std::string FullPath() const;
  void* Data() const { return fData; }
  void SetData(void* value) { fData = value; }

private:
  friend class TCustomOutline;
  TCustomOutline* fOutline;
  TOutlineNode* fParent;
  std::vector<std::unique_ptr<TOutlineNode>> fChildren;
  std::string fText;
  bool fExpanded = false;
  void* fData = nullptr;
};

class TCustomOutline : public TCustomGrid {
  KIV_CLASS(TCustomOutline, TCustomGrid)
public:
  explicit TCustomOutline(TComponent* owner);
  ~TCustomOutline() override;

  TStrings* Lines() const;
  void SetLines(TStrings* value);
  int32_t ItemCount() const { return static_cast<int32_t>(fItems.size()) - 1; }
  // Item `index` (1 to ItemCount); EOutlineError otherwise.
  TOutlineNode* Items(int32_t index) const;
  int32_t SelectedItem() const;
  void SetSelectedItem(int32_t value);
  const std::string& ItemSeparator() const { return fItemSeparator; }
  void SetItemSeparator(const std::string& value) { fItemSeparator = value; }
  // The item whose full path is `path` (0 when none).
  int32_t GetTextItem(const std::string& path) const;
  // The item with this text among the children of `parentIndex` (0 = top level); 0 when none.
  int32_t GetItem(int32_t parentIndex, const std::string& text) const;
  // Adds after the last sibling of `index` (at the top level for 0), as its
  // last child, or before it; returns the new item's index.
  int32_t Add(int32_t index, const std::string& text);
  int32_t AddChild(int32_t index, const std::string& text);
  int32_t Insert(int32_t index, const std::string& text);
  void Delete(int32_t index);
  void Clear();
  void FullExpand();
  void FullCollapse();
  void BeginUpdate();
  void EndUpdate();

  TOutlineStyle OutlineStyle() const { return fStyle; }
  void SetOutlineStyle(TOutlineStyle value);
  TOutlineOptions OutlineOptions() const { return fOutlineOptions; }
  void SetOutlineOptions(TOutlineOptions value);
  int32_t ItemHeight() const { return DefaultRowHeight(); }
  void SetItemHeight(int32_t value) { SetDefaultRowHeight(value); }
  TBitmap* PictureOpen() const { return fPictures[0].get(); }
  void SetPictureOpen(TBitmap* value) { fPictures[0]->Assign(value); }
  TBitmap* PictureClosed() const { return fPictures[1].get(); }
  void SetPictureClosed(TBitmap* value) { fPictures[1]->Assign(value); }
  TBitmap* PictureLeaf() const { return fPictures[2].get(); }
  void SetPictureLeaf(TBitmap* value) { fPictures[2]->Assign(value); }
  TBitmap* PicturePlus() const { return fPictures[3].get(); }
  void SetPicturePlus(TBitmap* value) { fPictures[3]->Assign(value); }
  TBitmap* PictureMinus() const { return fPictures[4].get(); }
  void SetPictureMinus(TBitmap* value) { fPictures[4]->Assign(value); }
  // The row an item is shown on (-1 when a closed branch hides it).
  int32_t RowOfItem(int32_t index) const;
  // The glyph area (plus/minus or picture) of an item's row, in client coordinates.
  TRect GlyphRect(int32_t index) const;

  TOutlineEvent OnExpand() const { return fOnExpand; }
  void SetOnExpand(TOutlineEvent value) { fOnExpand = std::move(value); }
  TOutlineEvent OnCollapse() const { return fOnCollapse; }
  void SetOnCollapse(TOutlineEvent value) { fOnCollapse = std::move(value); }

protected:
  void DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) override;
  void KeyPress(char32_t& key) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  void Resize() override;
  virtual void Expand(int32_t index);
  virtual void Collapse(int32_t index);

private:
  friend class TOutlineNode;
  class TOutlineStrings;
  TOutlineNode* CheckItem(int32_t index) const;
  void Renumber();
  void Toggle(TOutlineNode* node);
  void NodeExpandedChanged(TOutlineNode* node, bool expanded);
  int32_t Indent() const { return 16; }
  TOutlineNode* NodeAtRow(int32_t row) const;

  std::unique_ptr<TOutlineNode> fRoot;
  std::vector<TOutlineNode*> fItems;    // index -> node (0 = root)
  std::vector<TOutlineNode*> fVisible;  // row -> node
  std::unique_ptr<TOutlineStrings> fLines;
  std::unique_ptr<TBitmap> fPictures[5];
  TOutlineStyle fStyle = osTreePictureText;
  TOutlineOptions fOutlineOptions{ooDrawTreeRoot, ooDrawFocusRect};
  std::string fItemSeparator = "\\";
  int32_t fUpdateCount = 0;
  TOutlineEvent fOnExpand;
  TOutlineEvent fOnCollapse;
};

class TOutline : public TCustomOutline {
  KIV_CLASS(TOutline, TCustomOutline)
public:
  explicit TOutline(TComponent* owner) : TCustomOutline(owner) {}
};

}  // namespace plat
