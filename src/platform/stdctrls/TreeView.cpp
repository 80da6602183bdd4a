// TTreeView: the node tree (TTreeNode, TTreeNodes), the rows in view,
// selection and branch changes through their events, label editing in the
// grid's in-place editor, drawing of lines, buttons, images and labels, and
// the nodes' place in form files.
#include "platform/stdctrls/TreeView.h"

#include <algorithm>
#include <functional>

#include "platform/core/Filer.h"
#include "platform/ui/WindowManager.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TTreeNode)
KIV_IMPLEMENT_CLASS(TTreeNodes)
KIV_IMPLEMENT_CLASS(TCustomTreeView)

KIV_BEGIN_CLASS(TTreeView)
  for (const char* name : {"Align", "BorderStyle", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font"})
    b.Publish(name);
  b.Prop("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
  b.Prop("Images", &TTreeView::Images, &TTreeView::SetImages);
  b.Prop("Indent", &TTreeView::Indent, &TTreeView::SetIndent).Default(19);
  b.Prop("Items", &TTreeView::Items, &TTreeView::SetItems);
  for (const char* name : {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"})
    b.Publish(name);
  // Published again with its own default, so ParentColor is stored whenever it is true.
  b.Publish("ParentColor").Default(false);
  b.Prop("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
  b.Prop("ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons).Default(true);
  b.Publish("ShowHint");
  b.Prop("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines).Default(true);
  b.Prop("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
  for (const char* name : {"TabOrder", "TabStop", "Visible"}) b.Publish(name);
  // TabStop gets its own default of true here.
  b.Publish("TabStop").Default(true);
  b.Prop("OnChange", &TTreeView::OnChange, &TTreeView::SetOnChange);
  b.Prop("OnChanging", &TTreeView::OnChanging, &TTreeView::SetOnChanging);
  b.Publish("OnClick");
  b.Prop("OnCollapsed", &TTreeView::OnCollapsed, &TTreeView::SetOnCollapsed);
  b.Prop("OnCollapsing", &TTreeView::OnCollapsing, &TTreeView::SetOnCollapsing);
  b.Publish("OnDblClick");
  b.Prop("OnEdited", &TTreeView::OnEdited, &TTreeView::SetOnEdited);
  b.Prop("OnEditing", &TTreeView::OnEditing, &TTreeView::SetOnEditing);
  b.Prop("OnExpanded", &TTreeView::OnExpanded, &TTreeView::SetOnExpanded);
  b.Prop("OnExpanding", &TTreeView::OnExpanding, &TTreeView::SetOnExpanding);
  for (const char* name : {"OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
                           "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
KIV_END_CLASS

namespace {

// Shared by both Item lookups; never returns.
[[noreturn]] void ListIndexError(int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// -- TTreeNode ----------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : fOwner(owner), fParent(parent) {}

TTreeNode::~TTreeNode() = default;

void TTreeNode::SetText(const std::string& value) {
  if (value == fText) return;
  fText = value;
  // fOwner->fOwner is the view, null once the nodes are detached from it, so the repaint happens
  // only while attached.
  if (fOwner->fOwner != nullptr) fOwner->fOwner->Invalidate();
}

TTreeNode* TTreeNode::Item(int32_t index) const {
  // Throws for indexes outside this node's children.
  if (index < 0 || index >= Count()) ListIndexError(index);
  return fChildren[static_cast<size_t>(index)].get();
}

int32_t TTreeNode::Level() const {
  // The hidden root has no parent and every top-level node is its child, so counting ancestors
  // from -1 gives top-level nodes level 0. Example: a child of a top-level node has two ancestors,
  // level 1.
  int32_t level = -1;
  for (const TTreeNode* n = fParent; n != nullptr; n = n->fParent) ++level;
  return level;
}

int32_t TTreeNode::Index() const {
  // Only the hidden root has no parent.
  if (fParent == nullptr) return 0;
  const auto& sib = fParent->fChildren;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int32_t>(i);
  return -1;
}

int32_t TTreeNode::AbsoluteIndex() const {
  int32_t i = 0;
  // Walks the whole tree in outline order, collapsed branches included, so the cost grows with the
  // node count.
  for (TTreeNode* n = fOwner->GetFirstNode(); n != nullptr; n = n->GetNext(), ++i)
    if (n == this) return i;
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  if (fParent == nullptr) return nullptr;
  int32_t i = Index();
  // Index scans the siblings, so each call is linear in their number.
  return i + 1 < fParent->Count() ? fParent->fChildren[static_cast<size_t>(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  if (fParent == nullptr) return nullptr;
  int32_t i = Index();
  return i > 0 ? fParent->fChildren[static_cast<size_t>(i - 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  // Pre-order: the first child, else the next sibling of the nearest node on the way up; the climb
  // stops below the hidden root, giving nullptr after the last node. Collapsed branches are
  // entered too.
  if (!fChildren.empty()) return fChildren.front().get();
  for (const TTreeNode* n = this; n != nullptr && n->fParent != nullptr; n = n->fParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

void TTreeNode::SetExpanded(bool value) {
  // Attached nodes go through the view so OnExpanding or OnCollapsing may refuse and the rows are
  // rebuilt; detached ones just take the flag.
  if (fOwner->fOwner != nullptr)
    fOwner->fOwner->SetNodeExpanded(this, value);
  else
    fExpanded = value;
}

void TTreeNode::Expand(bool recurse) {
  // The node opens before its children, and the children are opened even if this one was refused.
  SetExpanded(true);
  if (recurse)
    for (auto& c : fChildren) c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  // Children close before the node itself.
  if (recurse)
    for (auto& c : fChildren) c->Collapse(true);
  SetExpanded(false);
}

bool TTreeNode::Selected() const { return fOwner->fOwner != nullptr && fOwner->fOwner->Selected() == this; }

void TTreeNode::SetSelected(bool value) {
  TCustomTreeView* view = fOwner->fOwner;
  if (view == nullptr) return;
  // Selecting goes through the view and so through OnChanging; deselecting applies only if this
  // node holds the selection.
  if (value)
    view->SetSelected(this);
  else if (view->Selected() == this)
    view->SetSelected(nullptr);
}

bool TTreeNode::IsVisible() const {
  // Only ancestors below the hidden root count, so a top-level node is always visible.
  for (const TTreeNode* n = fParent; n != nullptr && n->fParent != nullptr; n = n->fParent)
    if (!n->fExpanded) return false;
  return true;
}

void TTreeNode::MakeVisible() {
  // Opens closed ancestors from the nearest outwards through SetExpanded; a refused one leaves the
  // node hidden.
  for (TTreeNode* n = fParent; n != nullptr && n->fParent != nullptr; n = n->fParent)
    if (!n->fExpanded) n->SetExpanded(true);
}

void TTreeNode::SetImageIndex(int32_t value) {
  // No equality check: every call repaints.
  fImageIndex = value;
  if (fOwner->fOwner != nullptr) fOwner->fOwner->Invalidate();
}

void TTreeNode::SetSelectedIndex(int32_t value) {
  fSelectedIndex = value;
  if (fOwner->fOwner != nullptr) fOwner->fOwner->Invalidate();
}

void TTreeNode::Delete() { fOwner->Delete(this); }

bool TTreeNode::EditText() {
  TCustomTreeView* view = fOwner->fOwner;
  // Returns false without a view or when the view is read-only.
  if (view == nullptr || view->fReadOnly) return false;
  TObjectGuard guard(view);
  if (!view->CanEdit(this) || guard.Destroyed()) return false;
  // Selecting may be refused by OnChanging, so the selection is checked again before the editor
  // opens.
  view->SetSelected(this);
  if (guard.Destroyed() || view->Selected() != this) return false;
  view->fEditing = this;
  // Holds the editor's text until EndEdit.
  view->fEditText = fText;
  view->ShowEditor();
  if (guard.Destroyed()) return false;
  // Places the editor over the label.
  if (view->InplaceEditor() != nullptr) view->InplaceEditor()->UpdateLoc(view->LabelRect(this));
  // True only if the editor is actually showing.
  return view->IsEditing();
}

// -- TTreeNodes ---------------------------------------------------------------------------

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : fOwner(owner), fRoot(std::make_unique<TTreeNode>(this, nullptr)) {
  // The hidden root counts as open.
  fRoot->fExpanded = true;
}

TTreeNodes::~TTreeNodes() = default;

int32_t TTreeNodes::Count() const {
  int32_t n = 0;
  // Counts by walking every node.
  for (TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext()) ++n;
  return n;
}

TTreeNode* TTreeNodes::Item(int32_t index) const {
  int32_t i = 0;
  // Linear walk; a negative index never matches and falls through to the error.
  for (TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext(), ++i)
    if (i == index) return node;
  ListIndexError(index);
}

TTreeNode* TTreeNodes::GetFirstNode() const { return fRoot->GetFirstChild(); }

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, size_t pos, const std::string& text) {
  auto node = std::make_unique<TTreeNode>(this, parent);
  node->fText = text;
  TTreeNode* made = node.get();
  // pos must not exceed the number of children; 0 puts the node first.
  parent->fChildren.insert(parent->fChildren.begin() + static_cast<ptrdiff_t>(pos), std::move(node));
  // Inside BeginUpdate and EndUpdate the rows are rebuilt once at the end instead.
  if (fOwner != nullptr && fUpdateCount == 0) fOwner->Rebuild();
  return made;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
  // The new node goes last among sibling's siblings; no sibling means the top level.
  TTreeNode* parent = sibling == nullptr ? fRoot.get() : sibling->fParent;
  return InsertAt(parent, parent->fChildren.size(), text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
  return InsertAt(sibling == nullptr ? fRoot.get() : sibling->fParent, 0, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
  TTreeNode* p = parent == nullptr ? fRoot.get() : parent;
  return InsertAt(p, p->fChildren.size(), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) {
  return InsertAt(parent == nullptr ? fRoot.get() : parent, 0, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* node, const std::string& text) {
  if (node == nullptr) return Add(nullptr, text);
  // Goes before node, at its own index, so node and the rest move down one.
  return InsertAt(node->fParent, static_cast<size_t>(node->Index()), text);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (node == nullptr || node == fRoot.get()) return;
  // Lets the view drop a selection or edit inside the branch before erase_if frees the node and
  // all its descendants.
  if (fOwner != nullptr) fOwner->NodeDeleting(node);
  auto& sib = node->fParent->fChildren;
  std::erase_if(sib, [&](const std::unique_ptr<TTreeNode>& c) { return c.get() == node; });
  if (fOwner != nullptr && fUpdateCount == 0) fOwner->Rebuild();
}

void TTreeNodes::Clear() {
  // Every node descends from the hidden root, so the view drops any selection and edit.
  if (fOwner != nullptr) fOwner->NodeDeleting(fRoot.get());
  fRoot->fChildren.clear();
  if (fOwner != nullptr && fUpdateCount == 0) fOwner->Rebuild();
}

void TTreeNodes::BeginUpdate() { ++fUpdateCount; }

void TTreeNodes::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored; the last one rebuilds the rows.
  if (fUpdateCount > 0 && --fUpdateCount == 0 && fOwner != nullptr) fOwner->Rebuild();
}

void TTreeNodes::Assign(TPersistent* source) {
  auto* other = ObjectCast<TTreeNodes>(source);
  if (other == nullptr) {
    // Sources of other kinds go to the base class.
    TPersistent::Assign(source);
    return;
  }
  // All inserts run inside one update, so the rows are rebuilt once at EndUpdate.
  BeginUpdate();
  Clear();
  std::function<void(const TTreeNode*, TTreeNode*)> copy = [&](const TTreeNode* from, TTreeNode* to) {
    for (auto& c : from->fChildren) {
      TTreeNode* made = InsertAt(to, to->fChildren.size(), c->fText);
      made->fImageIndex = c->fImageIndex;
      made->fSelectedIndex = c->fSelectedIndex;
      // The expanded flag is copied directly, without OnExpanding.
      made->fExpanded = c->fExpanded;
      copy(c.get(), made);
    }
  };
  copy(other->fRoot.get(), fRoot.get());
  EndUpdate();
}

void TTreeNodes::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // Written only when there is at least one node.
  filer.DefineProperty(
      "Data", [this](TReader& r) { ReadData(r); }, [this](TWriter& w) { WriteData(w); }, GetFirstNode() != nullptr);
}

// Each node as its level, image index, selected index and text, in outline order.
void TTreeNodes::WriteData(TWriter& writer) const {
  writer.WriteListBegin();
  for (TTreeNode* n = GetFirstNode(); n != nullptr; n = n->GetNext()) {
    // Levels let ReadData rebuild the shape. Example: A, its child B, then top-level C write
    // levels 0, 1, 0.
    writer.WriteInteger(n->Level());
    writer.WriteInteger(n->fImageIndex);
    writer.WriteInteger(n->fSelectedIndex);
    writer.WriteString(n->fText);
  }
  writer.WriteListEnd();
}

void TTreeNodes::ReadData(TReader& reader) {
  BeginUpdate();
  Clear();
  reader.ReadListBegin();
  std::vector<TTreeNode*> last;  // the last node read at each level
  while (!reader.EndOfList()) {
    int32_t level = reader.ReadInteger();
    int32_t image = reader.ReadInteger();
    int32_t selected = reader.ReadInteger();
    std::string text = reader.ReadString();
    // A level can rise by at most one over the previous node; deeper values attach to the last
    // node read. Example: levels 0, 1, 2, 1 give A, B under A, C under B, D under A; a 5 right
    // after A becomes 1.
    level = std::clamp(level, 0, static_cast<int32_t>(last.size()));
    // last[level - 1] is the most recent node one level up.
    TTreeNode* parent = level == 0 ? fRoot.get() : last[static_cast<size_t>(level - 1)];
    TTreeNode* node = InsertAt(parent, parent->fChildren.size(), text);
    node->fImageIndex = image;
    node->fSelectedIndex = selected;
    // Deeper entries are dropped, so later nodes cannot attach below a finished branch.
    last.resize(static_cast<size_t>(level));
    last.push_back(node);
  }
  reader.ReadListEnd();
  EndUpdate();
}

// -- TCustomTreeView ------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TCustomGrid(owner), fItems(std::make_unique<TTreeNodes>(this)) {
  // A single column with no fixed rows or columns: each grid row is one shown node.
  SetFixedCols(0);
  SetFixedRows(0);
  SetColCount(1);
  SetRowCount(1);
  SetOptions({});
  SetDefaultDrawing(false);
  SetDefaultRowHeight(18);
  SetBounds(Left(), Top(), 121, 97);
  // The one column spans the client width; Resize keeps it so.
  SetDefaultColWidth(ClientWidth());
}

TCustomTreeView::~TCustomTreeView() {
  // The nodes go before the view they tell about changes.
  fItems->fOwner = nullptr;
  fItems.reset();
}

void TCustomTreeView::SetItems(TTreeNodes* value) { fItems->Assign(value); }

TTreeNode* TCustomTreeView::NodeAtRow(int32_t row) const {
  if (row < 0 || row >= static_cast<int32_t>(fVisible.size())) return nullptr;
  // fVisible maps grid rows to shown nodes, in outline order.
  return fVisible[static_cast<size_t>(row)];
}

int32_t TCustomTreeView::RowOfNode(const TTreeNode* node) const {
  auto it = std::find(fVisible.begin(), fVisible.end(), node);
  return it == fVisible.end() ? -1 : static_cast<int32_t>(it - fVisible.begin());
}

// MouseCoord gives the cell under the point; only its row matters.
TTreeNode* TCustomTreeView::GetNodeAt(int32_t x, int32_t y) const { return NodeAtRow(MouseCoord(x, y).Y); }

void TCustomTreeView::Rebuild() {
  // Nothing happens during an update or when the nodes are gone; EndUpdate and Loaded call it
  // again.
  if (fItems == nullptr || fItems->fUpdateCount > 0) return;
  fVisible.clear();
  // Every top-level node is listed, and children only under expanded nodes.
  std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
    for (auto& c : n->fChildren) {
      fVisible.push_back(c.get());
      if (c->fExpanded) walk(c.get());
    }
  };
  walk(fItems->fRoot.get());
  // fSelecting makes any SelectCell call caused by the row changes below pass without asking
  // OnChanging or raising OnChange.
  fSelecting = true;
  // The grid keeps at least one row even with no nodes.
  SetRowCount(std::max<int32_t>(1, static_cast<int32_t>(fVisible.size())));
  int32_t row = fSelected != nullptr ? RowOfNode(fSelected) : -1;
  // Keeps the grid's current row on the selected node, whose row may have moved.
  if (row >= 0 && row != Row()) MoveColRow(0, row, true, true);
  fSelecting = false;
  Invalidate();
}

void TCustomTreeView::NodeDeleting(TTreeNode* node) {
  // Clears the selection when it is node or lies inside node's branch, without raising OnChange.
  for (TTreeNode* s = fSelected; s != nullptr; s = s->fParent)
    if (s == node) {
      fSelected = nullptr;
      break;
    }
  // An edit inside the branch is dropped and the editor hidden, the text unsaved.
  for (TTreeNode* e = fEditing; e != nullptr; e = e->fParent)
    if (e == node) {
      fEditing = nullptr;
      HideEditor();
      break;
    }
}

TTreeNode* TCustomTreeView::Selected() const { return fSelected; }

void TCustomTreeView::SetSelected(TTreeNode* value) {
  if (value == fSelected) return;
  // Clearing the selection raises no events.
  if (value == nullptr) {
    fSelected = nullptr;
    Invalidate();
    return;
  }
  // Expands the ancestors so the node gets a row; if one refuses, the row is -1 and nothing
  // happens.
  value->MakeVisible();
  int32_t row = RowOfNode(value);
  if (row < 0) return;
  if (row != Row()) {
    // Moving the grid row goes through SelectCell, which asks OnChanging and raises OnChange.
    SetRow(row);
    return;
  }
  // The grid row is already there but fSelected differs, so the check is called directly.
  if (SelectCell(0, row)) InvalidateRow(row);
}

TTreeNode* TCustomTreeView::TopItem() const { return NodeAtRow(TopRow()); }

void TCustomTreeView::SetTopItem(TTreeNode* value) {
  if (value == nullptr) return;
  value->MakeVisible();
  int32_t row = RowOfNode(value);
  if (row >= 0) SetTopRow(row);
}

bool TCustomTreeView::SelectCell(int32_t col, int32_t row) {
  // Row moves made by Rebuild pass unchecked.
  if (fSelecting) return true;
  TTreeNode* node = NodeAtRow(row);
  // Rows without a node cannot be selected.
  if (node == nullptr) return false;
  if (node == fSelected) return TCustomGrid::SelectCell(col, row);
  TObjectGuard guard(this);
  // A refusal by OnChanging keeps the old row and node.
  if (!CanChange(node) || guard.Destroyed()) return false;
  // An open edit on the old node is committed before the selection moves.
  if (IsEditing()) EndEdit(true);
  if (guard.Destroyed()) return false;
  TTreeNode* old = fSelected;
  fSelected = node;
  // Repaints the old row so its highlight goes.
  if (old != nullptr) InvalidateRow(RowOfNode(old));
  Change(node);
  if (guard.Destroyed()) return false;
  return TCustomGrid::SelectCell(col, row);
}

bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (fOnChanging) fOnChanging(this, node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* node) {
  if (fOnChange) fOnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (fOnExpanding) fOnExpanding(this, node, allow);
  return allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  if (fOnCollapsing) fOnCollapsing(this, node, allow);
  return allow;
}

void TCustomTreeView::Expand(TTreeNode* node) {
  if (fOnExpanded) fOnExpanded(this, node);
}

void TCustomTreeView::Collapse(TTreeNode* node) {
  if (fOnCollapsed) fOnCollapsed(this, node);
}

bool TCustomTreeView::SetNodeExpanded(TTreeNode* node, bool value) {
  // No change: no events, and success.
  if (node->fExpanded == value) return true;
  TObjectGuard guard(this);
  // Only nodes with children ask OnExpanding or OnCollapsing and get OnExpanded or OnCollapsed; a
  // leaf just takes the flag.
  if (node->HasChildren()) {
    bool allow = value ? CanExpand(node) : CanCollapse(node);
    if (guard.Destroyed() || !allow) return false;
  }
  node->fExpanded = value;
  // Closing the branch that holds the selection selects the branch.
  if (!value)
    for (TTreeNode* s = fSelected ? fSelected->fParent : nullptr; s != nullptr; s = s->fParent)
      if (s == node) {
        // Set directly, so OnChanging is not asked; the search starts at the selection's parent,
        // so a selected node that is itself collapsed stays selected without OnChange.
        fSelected = node;
        Change(node);
        if (guard.Destroyed()) return false;
        break;
      }
  // Rebuilds before OnExpanded or OnCollapsed, so those handlers see the new rows.
  Rebuild();
  if (node->HasChildren()) {
    if (value)
      Expand(node);
    else
      Collapse(node);
  }
  // False when a handler freed the control.
  return !guard.Destroyed();
}

void TCustomTreeView::FullExpand() {
  // Wrapping the whole walk in an update makes every nested Rebuild return early; EndUpdate
  // rebuilds once.
  fItems->BeginUpdate();
  for (TTreeNode* n = fItems->GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Expand(true);
  fItems->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
  fItems->BeginUpdate();
  for (TTreeNode* n = fItems->GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Collapse(true);
  fItems->EndUpdate();
}

void TCustomTreeView::SetShowLines(bool value) {
  if (value == fShowLines) return;
  fShowLines = value;
  Invalidate();
}

void TCustomTreeView::SetShowButtons(bool value) {
  if (value == fShowButtons) return;
  fShowButtons = value;
  Invalidate();
}

void TCustomTreeView::SetShowRoot(bool value) {
  if (value == fShowRoot) return;
  fShowRoot = value;
  Invalidate();
}

void TCustomTreeView::SetHideSelection(bool value) {
  if (value == fHideSelection) return;
  fHideSelection = value;
  Invalidate();
}

void TCustomTreeView::SetIndent(int32_t value) {
  // Negative widths are ignored.
  if (value == fIndent || value < 0) return;
  fIndent = value;
  Invalidate();
}

void TCustomTreeView::SetImages(TImageList* value) {
  if (value == fImages) return;
  if (fImages != nullptr) fImages->RemoveFreeNotification(this);
  fImages = value;
  // The free notification lets Notification clear fImages when the list is destroyed.
  if (value != nullptr) value->FreeNotification(this);
  Invalidate();
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
  TCustomGrid::Notification(component, operation);
  if (operation == opRemove && component == fImages) fImages = nullptr;
}

void TCustomTreeView::Loaded() {
  TCustomGrid::Loaded();
  // Builds the rows from the nodes present once loading ends.
  Rebuild();
}

void TCustomTreeView::Resize() {
  TCustomGrid::Resize();
  // The one column follows the client width, never below 1.
  SetDefaultColWidth(std::max(ClientWidth(), 1));
}

// -- Label editing ---------------------------------------------------------------------------

bool TCustomTreeView::IsEditing() const {
  // An edit counts only while the grid's editor is showing.
  return fEditing != nullptr && InplaceEditor() != nullptr && InplaceEditor()->Visible();
}

bool TCustomTreeView::CanEdit(TTreeNode* node) {
  bool allow = true;
  if (fOnEditing) fOnEditing(this, node, allow);
  return allow;
}

void TCustomTreeView::Edit(TTreeNode* node, std::string& text) {
  if (fOnEdited) fOnEdited(this, node, text);
}

// The grid's editor shows only for an edit started by EditText.
bool TCustomTreeView::CanEditShow() { return fEditing != nullptr && EditorMode() && HandleAllocated(); }

bool TCustomTreeView::CanEditModify() { return fEditing != nullptr && !fReadOnly; }

// The editor starts with the node's current text.
std::string TCustomTreeView::GetEditText(int32_t, int32_t) { return fEditing != nullptr ? fEditing->fText : ""; }

// The label changes only when the editing ends with Enter or a move.
void TCustomTreeView::SetEditText(int32_t, int32_t, const std::string& value) { fEditText = value; }

void TCustomTreeView::EndEdit(bool keep) {
  TTreeNode* node = fEditing;
  if (node == nullptr) return;
  // The editor's text when there is an editor, else what SetEditText buffered.
  std::string text = InplaceEditor() != nullptr ? InplaceEditor()->Text() : fEditText;
  // Cleared before HideEditor so a nested EndEdit returns at once.
  fEditing = nullptr;
  TObjectGuard guard(this);
  HideEditor();
  if (guard.Destroyed() || !keep) return;
  // OnEdited gets the text by reference and may change it before it becomes the label.
  Edit(node, text);
  if (guard.Destroyed()) return;
  node->SetText(text);
}

// -- Drawing ---------------------------------------------------------------------------------

int32_t TCustomTreeView::LevelX(const TTreeNode* node, const TRect& cell) const {
  // Left edge of the image or label. Example: Indent 19, ShowRoot on, a level-1 node in a cell at
  // 0 starts at 2 + 2 * 19 = 40.
  return cell.Left + 2 + (node->Level() + (fShowRoot ? 1 : 0)) * fIndent;
}

TRect TCustomTreeView::ButtonRect(const TTreeNode* node) const {
  int32_t row = RowOfNode(node);
  if (row < 0) return {};
  TRect cell = CellRect(0, row);
  if (cell.Empty() || (!fShowRoot && node->Level() == 0)) return {};
  int32_t x = LevelX(node, cell);
  // The button sits in the indent column just left of x; top-level nodes get none when ShowRoot is
  // off.
  return {x - fIndent, cell.Top, x, cell.Bottom};
}

TRect TCustomTreeView::LabelRect(const TTreeNode* node) const {
  int32_t row = RowOfNode(node);
  if (row < 0) return {};
  TRect cell = CellRect(0, row);
  if (cell.Empty()) return {};
  int32_t x = LevelX(node, cell);
  // The label follows the image with a 2-pixel gap.
  if (fImages != nullptr) x += fImages->Width() + 2;
  Canvas()->Font()->Assign(Font());
  // Text width plus 4, clipped at the cell's right edge.
  return {x, cell.Top, std::min(cell.Right, x + Canvas()->TextWidth(node->fText) + 4), cell.Bottom};
}

void TCustomTreeView::DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) {
  TCanvas& c = *Canvas();
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(Color());
  c.FillRect(rect);
  TTreeNode* node = NodeAtRow(row);
  // Rows without a node are left blank.
  if (node == nullptr) {
    TCustomGrid::DrawCell(col, row, rect, state);
    return;
  }
  int32_t x = LevelX(node, rect);
  int32_t midY = (rect.Top + rect.Bottom) / 2;
  // The branch line runs down the middle of the indent column left of x. Example: x 40 and Indent
  // 19 give 40 - 9 - 1 = 30.
  int32_t lineX = x - fIndent / 2 - 1;
  bool rooted = fShowRoot || node->Level() > 0;
  if (fShowLines) {
    c.Pen()->SetStyle(psDot);
    c.Pen()->SetColor(clGray);
    if (rooted) {
      bool first = node->fParent == fItems->fRoot.get() && node->Index() == 0;
      // The very first top-level node has no line above its middle; a node without a next sibling
      // ends its line at the middle, making an elbow.
      c.MoveTo(lineX, first ? midY : rect.Top);
      c.LineTo(lineX, node->GetNextSibling() != nullptr ? rect.Bottom : midY);
      c.MoveTo(lineX, midY);
      c.LineTo(x, midY);
    }
    int32_t ax = lineX;
    // For each ancestor below the hidden root, one indent further left, a through line is drawn
    // when that ancestor has a later sibling whose branch line must pass this row; top-level
    // ancestors are skipped with ShowRoot off.
    for (TTreeNode* a = node->fParent; a != nullptr && a->fParent != nullptr; a = a->fParent) {
      ax -= fIndent;
      if ((fShowRoot || a->Level() > 0) && a->GetNextSibling() != nullptr) {
        c.MoveTo(ax, rect.Top);
        c.LineTo(ax, rect.Bottom);
      }
    }
    c.Pen()->SetStyle(psSolid);
  }
  if (fShowButtons && rooted && node->HasChildren()) {
    c.Pen()->SetColor(clGray);
    c.Brush()->SetColor(clWindow);
    // A 9 by 9 box centred on the branch line: the minus stroke always, plus the vertical stroke
    // while collapsed.
    c.Rectangle(lineX - 4, midY - 4, lineX + 5, midY + 5);
    c.Pen()->SetColor(clBlack);
    c.MoveTo(lineX - 2, midY);
    c.LineTo(lineX + 3, midY);
    if (!node->fExpanded) {
      c.MoveTo(lineX, midY - 2);
      c.LineTo(lineX, midY + 3);
    }
  }
  bool selected = node == fSelected;
  bool focused = HandleAllocated() && (GetFocus() == Handle());
  if (fImages != nullptr) {
    // The selected node uses its selected image index when that is 0 or more, else the normal one;
    // out-of-range indexes draw nothing.
    int32_t index = selected && node->fSelectedIndex >= 0 ? node->fSelectedIndex : node->fImageIndex;
    if (index >= 0 && index < fImages->Count()) fImages->Draw(&c, x, midY - fImages->Height() / 2, index);
  }
  TRect label = LabelRect(node);
  c.Font()->Assign(Font());
  // Highlight colour while focused; unfocused, the selection shows in the button face colour only
  // when HideSelection is off.
  if (selected && (focused || !fHideSelection)) {
    c.Brush()->SetColor(focused ? clHighlight : clBtnFace);
    c.FillRect(label);
    if (focused) c.Font()->SetColor(clHighlightText);
  }
  c.Brush()->SetStyle(bsClear);
  c.TextRect(label, label.Left + 2, label.Top + (label.Height() - c.TextHeight("Ag")) / 2, node->fText);
  c.Brush()->SetStyle(bsSolid);
  // No focus rectangle while the label is being edited.
  if (selected && focused && !IsEditing()) {
    c.SetTextColor(clBlack);
    c.SetBkColor(clWhite);
    c.DrawFocusRect(label);
  }
  TCustomGrid::DrawCell(col, row, rect, state);
}

// -- Input -------------------------------------------------------------------------------------

void TCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TTreeNode* node = GetNodeAt(x, y);
  // A single left click on a shown button toggles the branch without selecting; double clicks go
  // on to DblClick.
  if (button == mbLeft && node != nullptr && fShowButtons && node->HasChildren() && !shift.Contains(ssDouble) &&
      PtInRect(ButtonRect(node), {x, y})) {
    // Focusing may run handlers that free the control, hence the check after it.
    if (!Focused() && CanFocus()) SetFocus();
    if (guard.Destroyed()) return;
    node->SetExpanded(!node->fExpanded);
    return;
  }
  TCustomGrid::MouseDown(button, shift, x, y);
}

void TCustomTreeView::DblClick() {
  TObjectGuard guard(this);
  TCustomGrid::DblClick();
  if (guard.Destroyed() || fSelected == nullptr) return;
  // Toggles the selected node after the base double-click handling.
  fSelected->SetExpanded(!fSelected->fExpanded);
}

void TCustomTreeView::KeyDown(uint16_t& key, TShiftState shift) {
  // Without a selection, the node in the grid's current row is used.
  TTreeNode* node = fSelected != nullptr ? fSelected : NodeAtRow(Row());
  if (node != nullptr && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
    switch (key) {
      case VK_LEFT:
        // Left closes an open branch, else moves to the parent unless the node is top-level.
        if (node->HasChildren() && node->fExpanded)
          node->SetExpanded(false);
        else if (node->fParent != fItems->fRoot.get())
          SetSelected(node->fParent);
        // The key is consumed even when nothing changed, so the grid does not also act on it.
        key = 0;
        return;
      case VK_RIGHT:
        // Right opens a closed branch, else steps to its first child; leaves do nothing.
        if (node->HasChildren()) {
          if (!node->fExpanded)
            node->SetExpanded(true);
          else
            SetSelected(node->GetFirstChild());
        }
        key = 0;
        return;
      case VK_F2:
        node->EditText();
        key = 0;
        return;
      default: break;
    }
  }
  // Ctrl or Alt combinations and all other keys go to the grid.
  TCustomGrid::KeyDown(key, shift);
}

void TCustomTreeView::KeyPress(char32_t& key) {
  // Enter commits the edit.
  if (IsEditing() && key == U'\r') {
    EndEdit(true);
    key = 0;
    return;
  }
  TTreeNode* node = fSelected;
  if (node != nullptr && !IsEditing() && (key == U'+' || key == U'-' || key == U'*')) {
    if (key == U'+') node->SetExpanded(true);
    if (key == U'-') node->SetExpanded(false);
    // The asterisk opens the whole branch below the node.
    if (key == U'*') node->Expand(true);
    key = 0;
    return;
  }
  TCustomGrid::KeyPress(key);
}

}  // namespace plat
