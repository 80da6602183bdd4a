// TOutline: the item tree, its numbering in outline order, the rows in
// view, Lines as indented text, and the drawing of glyphs, pictures and
// tree lines in each row of the underlying one-column grid.
#include "platform/stdctrls/Outline.h"

#include <algorithm>
#include <functional>

#include "platform/stdctrls/FolderGlyphs.h"

namespace plat {

namespace {

// Width in pixels kept for one plus/minus or picture glyph. Text starts after it, with 2 more
// pixels after a picture.
constexpr int32_t kGlyphSlot = 16;

// Draws a 9x9 box with a gray border and a white fill, and a black horizontal bar. For `plus` it
// adds a vertical bar. The constructor stores these as fPictures[3] (plus) and fPictures[4]
// (minus), and DrawCell offsets them by 4 pixels to centre them on a point.
std::unique_ptr<TBitmap> MakePlusMinus(bool plus) {
  auto bmp = std::make_unique<TBitmap>(9, 9);
  TCanvas& c = *bmp->Canvas();
  c.Brush()->SetColor(clWhite);
  c.Pen()->SetColor(clGray);
  c.Rectangle(0, 0, 9, 9);
  c.Pen()->SetColor(clBlack);
  c.MoveTo(2, 4);
  c.LineTo(7, 4);
  if (plus) {
    c.MoveTo(4, 2);
    c.LineTo(4, 7);
  }
  return bmp;
}

// Each leading tab or space counts as one level, so the level is their count plus 1 and
// `textStart` is the first other character. Example: "\t\tAbc" gives textStart 2 and level 3. A
// line of only blanks gives textStart equal to its length.
int32_t LevelOfLine(const std::string& line, size_t& textStart) {
  textStart = line.find_first_not_of("\t ");
  if (textStart == std::string::npos) textStart = line.size();
  return static_cast<int32_t>(textStart) + 1;
}

}  // namespace

// Lines: one line per item, indented by one tab per level below the first.
class TCustomOutline::TOutlineStrings : public TStrings {
public:
  // Holds no text of its own: every call reads or changes the outline's items. Line i is item i +
  // 1, because item 0 is the hidden root.
  explicit TOutlineStrings(TCustomOutline* outline) : fOutline(outline) {}
  int Count() const override { return fOutline->ItemCount(); }
  void Insert(int index, const std::string& s) override {
    // An index equal to Count appends; anything outside 0..Count throws.
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    size_t start = 0;
    int32_t level = LevelOfLine(s, start);
    std::string text = s.substr(start);
    // Inserting before an existing line ignores the parsed level. The new item becomes a sibling
    // placed before item index + 1, under that item's parent.
    if (index < Count()) {
      fOutline->Insert(index + 1, text);
      return;
    }
    // Appended: under the last item one level up (never deeper than one
    // below the item before it).
    TOutlineNode* parent = fOutline->fRoot.get();
    // The level is clamped to one below the last item, then the parent is found by climbing from
    // the last item. Example: the last item is at level 2 and the line has three tabs (level 4).
    // It is clamped to 3, so the parent is the last item itself. A line with no tab climbs to the
    // root (level 0), where the loop always stops.
    if (Count() > 0) {
      TOutlineNode* last = fOutline->fItems.back();
      level = std::min(level, last->Level() + 1);
      parent = last;
      while (parent->Level() >= level) parent = parent->Parent();
    }
    // The root's Index is 0, so a top-level line goes to AddChild(0).
    fOutline->AddChild(parent->Index(), text);
  }
  void Delete(int index) override { fOutline->Delete(index + 1); }
  void Clear() override { fOutline->Clear(); }

protected:
  // Writes one tab per level below 1: a level-2 item "Child" reads as "\tChild".
  std::string Get(int index) const override {
    TOutlineNode* node = fOutline->Items(index + 1);
    return std::string(static_cast<size_t>(node->Level() - 1), '\t') + node->Text();
  }
  // Leading blanks are stripped and their level is ignored; the item keeps its place and level,
  // and only its text changes.
  void Put(int index, const std::string& s) override {
    size_t start = 0;
    LevelOfLine(s, start);
    fOutline->Items(index + 1)->SetText(s.substr(start));
  }

private:
  // Back pointer to the outline that owns this object.
  TCustomOutline* fOutline;
};

KIV_IMPLEMENT_CLASS(TOutlineNode)
KIV_IMPLEMENT_CLASS(TCustomOutline)

KIV_BEGIN_CLASS(TOutline)
  for (const char* name : {"Align", "BorderStyle", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font"})
    b.Publish(name);
  // The default 16 matches the SetDefaultRowHeight(16) in the constructor.
  b.Prop("ItemHeight", &TOutline::ItemHeight, &TOutline::SetItemHeight).Default(16);
  b.Prop("ItemSeparator", &TOutline::ItemSeparator, &TOutline::SetItemSeparator);
  b.Prop("Lines", &TOutline::Lines, &TOutline::SetLines);
  // This default and the OutlineStyle one match the initial values of fOutlineOptions and fStyle.
  b.Prop("Options", &TOutline::OutlineOptions, &TOutline::SetOutlineOptions)
      .Default(TOutlineOptions{ooDrawTreeRoot, ooDrawFocusRect});
  b.Prop("OutlineStyle", &TOutline::OutlineStyle, &TOutline::SetOutlineStyle).Default(osTreePictureText);
  for (const char* name : {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ScrollBars",
                           "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop",
                           "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                           "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  // These two were already published in the loop; here their stored defaults are set.
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
  b.Prop("OnCollapse", &TOutline::OnCollapse, &TOutline::SetOnCollapse);
  b.Prop("OnExpand", &TOutline::OnExpand, &TOutline::SetOnExpand);
KIV_END_CLASS

// -- TOutlineNode -----------------------------------------------------------------------

TOutlineNode::TOutlineNode(TCustomOutline* outline, TOutlineNode* parent) : fOutline(outline), fParent(parent) {}

TOutlineNode::~TOutlineNode() = default;

// An equal text returns early, so no repaint.
void TOutlineNode::SetText(const std::string& value) {
  if (value == fText) return;
  fText = value;
  fOutline->Invalidate();
}

// Counts parents up to the root: 0 for the root, 1 for top-level items.
int32_t TOutlineNode::Level() const {
  int32_t level = 0;
  for (const TOutlineNode* n = fParent; n != nullptr; n = n->fParent) ++level;
  return level;
}

// A linear search of fItems, so the result reflects the last Renumber. It is -1 for a node that
// Renumber has not yet listed, such as one added while an update is open.
int32_t TOutlineNode::Index() const {
  const auto& items = fOutline->fItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int32_t>(it - items.begin());
}

void TOutlineNode::SetExpanded(bool value) {
  // The root never changes state. An unchanged value returns before NodeExpandedChanged, so no
  // event fires.
  if (value == fExpanded || fParent == nullptr) return;
  fExpanded = value;
  fOutline->NodeExpandedChanged(this, value);
}

void TOutlineNode::FullExpand() {
  // The update holds back the Renumber each SetExpanded would do, so the rows are rebuilt once at
  // EndUpdate. Only nodes with children are opened.
  fOutline->BeginUpdate();
  std::function<void(TOutlineNode*)> open = [&](TOutlineNode* n) {
    if (n->HasItems() && n->fParent != nullptr) n->SetExpanded(true);
    for (auto& c : n->fChildren) open(c.get());
  };
  open(this);
  fOutline->EndUpdate();
}

void TOutlineNode::FullCollapse() {
  fOutline->BeginUpdate();
  // Post-order: children close before their parent. Every non-root node in the branch ends closed.
  std::function<void(TOutlineNode*)> close = [&](TOutlineNode* n) {
    for (auto& c : n->fChildren) close(c.get());
    if (n->fParent != nullptr) n->SetExpanded(false);
  };
  close(this);
  fOutline->EndUpdate();
}

bool TOutlineNode::IsVisible() const {
  // Only ancestors below the root are checked, so a top-level item is always visible whatever the
  // root's flag.
  for (const TOutlineNode* n = fParent; n != nullptr && n->fParent != nullptr; n = n->fParent)
    if (!n->fExpanded) return false;
  return true;
}

std::string TOutlineNode::FullPath() const {
  // The root gives "", so a top-level item returns its bare text. With separator "\" the path is
  // "A\B" for B under A.
  if (fParent == nullptr) return {};
  std::string up = fParent->FullPath();
  return up.empty() ? fText : up + fOutline->ItemSeparator() + fText;
}

// -- TCustomOutline ----------------------------------------------------------------------

TCustomOutline::TCustomOutline(TComponent* owner)
    : TCustomGrid(owner), fRoot(std::make_unique<TOutlineNode>(this, nullptr)),
      fLines(std::make_unique<TOutlineStrings>(this)) {
  // This order is fixed: 0 open, 1 closed, 2 leaf, 3 plus, 4 minus. The Picture accessors and
  // DrawCell index by it.
  fPictures[0] = MakeFolderGlyph(fgOpenFolder);
  fPictures[1] = MakeFolderGlyph(fgClosedFolder);
  fPictures[2] = MakeFolderGlyph(fgPage);
  fPictures[3] = MakePlusMinus(true);
  fPictures[4] = MakePlusMinus(false);
  // One column and no fixed rows or columns, so each grid row is exactly one item.
  SetFixedCols(0);
  SetFixedRows(0);
  SetColCount(1);
  SetRowCount(1);
  SetOptions({goDrawFocusSelected});
  SetDefaultRowHeight(16);
  SetBounds(Left(), Top(), 121, 97);
  // The single column spans the client width; Resize keeps it so.
  SetDefaultColWidth(ClientWidth());
  // Lists the root in fItems, so ItemCount is 0 and index 0 is valid from the start.
  Renumber();
}

TCustomOutline::~TCustomOutline() = default;

TStrings* TCustomOutline::Lines() const { return fLines.get(); }

void TCustomOutline::SetLines(TStrings* value) {
  BeginUpdate();
  // Assign rebuilds the lines through TOutlineStrings, with Renumber held back until EndUpdate.
  fLines->Assign(value);
  EndUpdate();
}

TOutlineNode* TCustomOutline::CheckItem(int32_t index) const {
  // The valid range is 1 to ItemCount. fItems holds the root at 0, so 0 itself is rejected.
  if (index < 1 || index >= static_cast<int32_t>(fItems.size())) throw EOutlineError("Invalid outline index");
  return fItems[static_cast<size_t>(index)];
}

TOutlineNode* TCustomOutline::Items(int32_t index) const { return CheckItem(index); }

TOutlineNode* TCustomOutline::NodeAtRow(int32_t row) const {
  // Returns null outside fVisible, including the one blank row the grid keeps when nothing is
  // shown.
  if (row < 0 || row >= static_cast<int32_t>(fVisible.size())) return nullptr;
  return fVisible[static_cast<size_t>(row)];
}

void TCustomOutline::BeginUpdate() { ++fUpdateCount; }

void TCustomOutline::EndUpdate() {
  // Extra calls never take the count below 0. Only the outermost EndUpdate renumbers.
  if (fUpdateCount > 0 && --fUpdateCount == 0) Renumber();
}

// Numbers the items and lists the rows in view; the selected item stays
// selected, or its nearest shown parent when a branch closed over it.
void TCustomOutline::Renumber() {
  // Deferred while an update is open; EndUpdate calls it again.
  if (fUpdateCount > 0) return;
  // Read before the lists are cleared, because Row indexes the old fVisible.
  TOutlineNode* selected = NodeAtRow(Row());
  fItems.clear();
  fVisible.clear();
  // A pre-order walk: a parent is numbered before its children. fItems gets every node, fVisible
  // only the shown ones.
  std::function<void(TOutlineNode*, bool)> walk = [&](TOutlineNode* n, bool shown) {
    fItems.push_back(n);
    if (n != fRoot.get() && shown) fVisible.push_back(n);
    // Children of the root are always shown; others only when their parent is open and itself
    // shown.
    bool childrenShown = shown && (n == fRoot.get() || n->fExpanded);
    for (auto& c : n->fChildren) walk(c.get(), childrenShown);
  };
  walk(fRoot.get(), true);
  // The grid keeps at least one row even with no items.
  SetRowCount(std::max<int32_t>(1, static_cast<int32_t>(fVisible.size())));
  while (selected != nullptr && selected != fRoot.get() && !selected->IsVisible()) selected = selected->fParent;
  if (selected != nullptr && selected != fRoot.get()) {
    auto it = std::find(fVisible.begin(), fVisible.end(), selected);
    if (it != fVisible.end() && it - fVisible.begin() != Row()) MoveColRow(0, static_cast<int32_t>(it - fVisible.begin()), true, true);
  }
  Invalidate();
}

// -1 when a closed branch hides the item.
int32_t TCustomOutline::RowOfItem(int32_t index) const {
  TOutlineNode* node = CheckItem(index);
  auto it = std::find(fVisible.begin(), fVisible.end(), node);
  return it == fVisible.end() ? -1 : static_cast<int32_t>(it - fVisible.begin());
}

int32_t TCustomOutline::SelectedItem() const {
  TOutlineNode* node = NodeAtRow(Row());
  // 0 when the current row holds no item.
  return node == nullptr ? 0 : node->Index();
}

void TCustomOutline::SetSelectedItem(int32_t value) {
  TOutlineNode* node = CheckItem(value);
  BeginUpdate();
  // Opens every ancestor below the root inside one update, so the rows are rebuilt once before the
  // row is looked up.
  for (TOutlineNode* p = node->fParent; p != nullptr && p != fRoot.get(); p = p->fParent) p->SetExpanded(true);
  EndUpdate();
  int32_t row = RowOfItem(value);
  if (row >= 0) SetRow(row);
}

int32_t TCustomOutline::GetItem(int32_t parentIndex, const std::string& text) const {
  TOutlineNode* parent = parentIndex == 0 ? fRoot.get() : CheckItem(parentIndex);
  // The first child with exactly this text wins.
  for (auto& c : parent->fChildren)
    if (c->fText == text) return c->Index();
  return 0;
}

// Example: "A\B" with separator "\" looks up "A" at the top level, then "B" among A's children. A
// missing part returns 0. An empty separator takes the whole path as one name.
int32_t TCustomOutline::GetTextItem(const std::string& path) const {
  if (path.empty()) return 0;
  int32_t at = 0;
  size_t pos = 0;
  while (true) {
    size_t next = fItemSeparator.empty() ? std::string::npos : path.find(fItemSeparator, pos);
    at = GetItem(at, path.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    if (at == 0 || next == std::string::npos) return at;
    pos = next + fItemSeparator.size();
  }
}

// The new item is the parent's last child; it stays hidden until the parent opens. It returns -1
// during an update, as it is not numbered yet.
int32_t TCustomOutline::AddChild(int32_t index, const std::string& text) {
  TOutlineNode* parent = index == 0 ? fRoot.get() : CheckItem(index);
  auto node = std::make_unique<TOutlineNode>(this, parent);
  node->fText = text;
  TOutlineNode* made = node.get();
  parent->fChildren.push_back(std::move(node));
  Renumber();
  return fUpdateCount > 0 ? -1 : made->Index();
}

int32_t TCustomOutline::Add(int32_t index, const std::string& text) {
  TOutlineNode* sibling = index == 0 ? nullptr : CheckItem(index);
  // A top-level sibling's parent is the root, whose Index is 0.
  return AddChild(sibling == nullptr ? 0 : sibling->fParent->Index(), text);
}

// Index 0 appends at the top level. Any other index places the new item just before that item,
// under the same parent.
int32_t TCustomOutline::Insert(int32_t index, const std::string& text) {
  if (index == 0) return AddChild(0, text);
  TOutlineNode* before = CheckItem(index);
  TOutlineNode* parent = before->fParent;
  auto node = std::make_unique<TOutlineNode>(this, parent);
  node->fText = text;
  TOutlineNode* made = node.get();
  auto it = std::find_if(parent->fChildren.begin(), parent->fChildren.end(),
                         [&](const std::unique_ptr<TOutlineNode>& c) { return c.get() == before; });
  parent->fChildren.insert(it, std::move(node));
  Renumber();
  return fUpdateCount > 0 ? -1 : made->Index();
}

void TCustomOutline::Delete(int32_t index) {
  TOutlineNode* node = CheckItem(index);
  TOutlineNode* parent = node->fParent;
  // The selection moves off the branch that goes.
  int32_t row = Row();
  TOutlineNode* selected = NodeAtRow(row);
  // When the selected item is the deleted one or lies inside it, the selection first moves to the
  // row above the deleted item (row 0 if it was the first row). The deleted row must not stay
  // selected while Renumber runs.
  for (TOutlineNode* s = selected; s != nullptr; s = s->fParent)
    if (s == node) {
      MoveColRow(0, std::max(0, RowOfItem(index) - 1), true, false);
      break;
    }
  // Destroying the unique_ptr frees the node and its whole branch.
  std::erase_if(parent->fChildren, [&](const std::unique_ptr<TOutlineNode>& c) { return c.get() == node; });
  Renumber();
}

void TCustomOutline::Clear() {
  // Destroys every item but keeps the root.
  fRoot->fChildren.clear();
  Renumber();
}

void TCustomOutline::FullExpand() { fRoot->FullExpand(); }

void TCustomOutline::FullCollapse() { fRoot->FullCollapse(); }

void TCustomOutline::SetOutlineStyle(TOutlineStyle value) {
  if (value == fStyle) return;
  fStyle = value;
  Invalidate();
}

void TCustomOutline::SetOutlineOptions(TOutlineOptions value) {
  if (value == fOutlineOptions) return;
  fOutlineOptions = value;
  Invalidate();
}

void TCustomOutline::NodeExpandedChanged(TOutlineNode* node, bool expanded) {
  // Renumbers before the event so the handler sees the new rows and indexes.
  Renumber();
  if (expanded)
    Expand(node->Index());
  else
    Collapse(node->Index());
}

void TCustomOutline::Expand(int32_t index) {
  if (fOnExpand) fOnExpand(this, index);
}

void TCustomOutline::Collapse(int32_t index) {
  if (fOnCollapse) fOnCollapse(this, index);
}

void TCustomOutline::Toggle(TOutlineNode* node) {
  // Ignores empty rows and leaves.
  if (node == nullptr || !node->HasItems()) return;
  node->SetExpanded(!node->fExpanded);
}

void TCustomOutline::Resize() {
  TCustomGrid::Resize();
  // The column tracks the client width, with at least 1 pixel.
  SetDefaultColWidth(std::max(ClientWidth(), 1));
}

// -- Drawing ------------------------------------------------------------------------------

TRect TCustomOutline::GlyphRect(int32_t index) const {
  int32_t row = RowOfItem(index);
  // Empty for hidden items or osText. Example: a level-2 tree item with ooDrawTreeRoot gives x =
  // Left + 32 − 16 = Left + 16. The slot 16..32 covers the box DrawCell draws at 19..27.
  if (row < 0 || fStyle == osText) return {};
  TRect r = CellRect(0, row);
  if (r.Empty()) return {};
  TOutlineNode* node = CheckItem(index);
  bool tree = fStyle == osTreeText || fStyle == osTreePictureText;
  int32_t levelShift = node->Level() - 1 + (tree && fOutlineOptions.Contains(ooDrawTreeRoot) ? 1 : 0);
  int32_t x = r.Left + levelShift * Indent();
  if (tree) x -= Indent();  // the box sits on the line from the parent
  return {x, r.Top, x + kGlyphSlot, r.Bottom};
}

void TCustomOutline::DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) {
  TOutlineNode* node = NodeAtRow(row);
  // Other columns and the blank row fall back to the grid's own drawing.
  if (node == nullptr || col != 0) {
    TCustomGrid::DrawCell(col, row, rect, state);
    return;
  }
  TCanvas& c = *Canvas();
  bool tree = fStyle == osTreeText || fStyle == osTreePictureText;
  bool plusMinus = tree || fStyle == osPlusMinusText || fStyle == osPlusMinusPictureText;
  bool picture = fStyle == osPictureText || fStyle == osPlusMinusPictureText || fStyle == osTreePictureText;
  int32_t rootShift = tree && fOutlineOptions.Contains(ooDrawTreeRoot) ? 1 : 0;
  // The item's indent: one Indent per level below 1, plus one more for a drawn tree root.
  int32_t x = rect.Left + (node->Level() - 1 + rootShift) * Indent();
  int32_t midY = (rect.Top + rect.Bottom) / 2;
  if (tree) {
    // Lines: down through each open ancestor with more siblings below, and
    // from the parent's line to this item.
    c.Pen()->SetStyle(psDot);
    c.Pen()->SetColor(clGray);
    auto hasNext = [](const TOutlineNode* n) {
      const auto& sib = n->fParent->fChildren;
      return !sib.empty() && sib.back().get() != n;
    };
    // The connector runs half an indent left of the item: x − 9 for an indent of 16.
    int32_t lineX = x - Indent() / 2 - 1;
    // Top-level items get no connector unless ooDrawTreeRoot is set.
    if (node->Level() > 1 || rootShift) {
      c.MoveTo(lineX, rect.Top);
      // With later siblings the line runs the full row height; otherwise it stops at the middle,
      // forming an elbow.
      c.LineTo(lineX, hasNext(node) ? rect.Bottom : midY);
      c.MoveTo(lineX, midY);
      c.LineTo(x, midY);
    }
    int32_t ax = lineX;
    // Each ancestor sits one indent further left. A line crosses this row where that ancestor has
    // a later sibling.
    for (const TOutlineNode* a = node->fParent; a != nullptr && a->fParent != nullptr; a = a->fParent) {
      ax -= Indent();
      if ((a->Level() > 1 || rootShift) && hasNext(a)) {
        c.MoveTo(ax, rect.Top);
        c.LineTo(ax, rect.Bottom);
      }
    }
    c.Pen()->SetStyle(psSolid);
    // The 9x9 box is centred on the connector line.
    if (node->HasItems()) c.Draw(lineX - 4, midY - 4, (node->fExpanded ? fPictures[4] : fPictures[3]).get());
  } else if (plusMinus) {
    if (node->HasItems())
      c.Draw(x + (kGlyphSlot - 9) / 2, midY - 4, (node->fExpanded ? fPictures[4] : fPictures[3]).get());
    x += kGlyphSlot;
  }
  if (picture) {
    // Leaves show the page; branches show the open or closed folder.
    TBitmap* pic = !node->HasItems() ? fPictures[2].get() : node->fExpanded ? fPictures[0].get() : fPictures[1].get();
    if (fOutlineOptions.Contains(ooStretchBitmaps))
      c.StretchDraw({x, rect.Top, x + kGlyphSlot, rect.Bottom}, pic);
    else
      c.Draw(x, midY - pic->Height() / 2, pic);
    // The text starts 18 pixels after the picture.
    x += kGlyphSlot + 2;
  }
  c.Brush()->SetStyle(bsClear);
  // Clipped to the cell and centred vertically by the height of "Ag".
  c.TextRect({x, rect.Top, rect.Right, rect.Bottom}, x + 1, rect.Top + (rect.Height() - c.TextHeight("Ag")) / 2,
             node->fText);
  c.Brush()->SetStyle(bsSolid);
  // The grid's drawing runs last, over the item.
  TCustomGrid::DrawCell(col, row, rect, state);
}

// -- Input -----------------------------------------------------------------------------------

void TCustomOutline::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The guard tells whether a handler run by the grid destroyed this control.
  TObjectGuard guard(this);
  TCustomGrid::MouseDown(button, shift, x, y);
  // The second press of a double click is skipped here; DblClick handles it.
  if (guard.Destroyed() || button != mbLeft || shift.Contains(ssDouble)) return;
  TGridCoord cell = MouseCoord(x, y);
  TOutlineNode* node = NodeAtRow(cell.Y);
  if (node == nullptr || !node->HasItems()) return;
  // Only a press inside the glyph area toggles.
  if (PtInRect(GlyphRect(node->Index()), {x, y})) Toggle(node);
}

void TCustomOutline::DblClick() {
  TObjectGuard guard(this);
  TCustomGrid::DblClick();
  if (guard.Destroyed()) return;
  // Toggles the current row's item; Toggle ignores leaves and empty rows.
  Toggle(NodeAtRow(Row()));
}

void TCustomOutline::KeyPress(char32_t& key) {
  TOutlineNode* node = NodeAtRow(Row());
  if (node != nullptr && (key == U'+' || key == U'-' || key == U'*')) {
    if (key == U'+') node->Expand();
    if (key == U'-') node->Collapse();
    if (key == U'*') node->FullExpand();
    // The key is consumed so the grid never sees it. '*' opens the whole branch under the item.
    key = 0;
    return;
  }
  TCustomGrid::KeyPress(key);
}

// Left closes an open branch or goes to the parent; Right opens a closed
// branch or goes to its first item.
void TCustomOutline::KeyDown(uint16_t& key, TShiftState shift) {
  TOutlineNode* node = NodeAtRow(Row());
  if (node != nullptr && shift.Empty() && (key == VK_LEFT || key == VK_RIGHT)) {
    if (key == VK_LEFT) {
      // Left on a closed branch or a leaf goes to the parent. A top-level item stays put.
      if (node->HasItems() && node->fExpanded)
        node->Collapse();
      else if (node->fParent != fRoot.get())
        SetRow(RowOfItem(node->fParent->Index()));
    } else if (node->HasItems()) {
      if (!node->fExpanded)
        node->Expand();
      else
        SetRow(Row() + 1);
    }
    // Consumed even when nothing changed, so the grid does not scroll sideways.
    key = 0;
    return;
  }
  TCustomGrid::KeyDown(key, shift);
}

}  // namespace plat
