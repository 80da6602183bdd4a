// TTreeView: nodes (TTreeNode) held by Items (TTreeNodes), shown with
// lines, plus/minus buttons and images, opened and closed by click, double
// click and keys, their labels edited in place unless ReadOnly.
//
// Design note
// -----------
// * Like the outline, the view is a one-column grid whose rows are the
//   nodes in view; scrolling, the current row and the in-place editor are
//   the grid's. TopItem is the first node shown, Selected the current one.
// * OnChanging may refuse a selection change, OnExpanding and OnCollapsing
//   a change of a branch, OnEditing the start of label editing; OnEdited may
//   change the text that is kept. Every event runs under a guard.
// * Nodes are stored with the form as a list of (level, image index,
//   selected index, text) entries under "Items".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"
#include "platform/gfx/ImageList.h"
#include "platform/stdctrls/Grids.h"

namespace plat {

class TCustomTreeView;
class TTreeNodes;

class TTreeNode : public TPersistent {
  KIV_CLASS(TTreeNode, TPersistent)
public:
  TTreeNode(TTreeNodes* owner, TTreeNode* parent);
  ~TTreeNode() override;

  const std::string& Text() const { return fText; }
  void SetText(const std::string& value);
  TTreeNode* Parent() const { return fParent; }
  int32_t Count() const { return static_cast<int32_t>(fChildren.size()); }
  // Child `index`; EListError outside the children.
  TTreeNode* Item(int32_t index) const;
  bool HasChildren() const { return !fChildren.empty(); }
  // 0 for the top-level nodes.
  int32_t Level() const;
  // Position among its siblings, and in the whole tree (outline order).
  int32_t Index() const;
  int32_t AbsoluteIndex() const;
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool value);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool value);
  // Whether every parent is open.
  bool IsVisible() const;
  void MakeVisible();
  int32_t ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int32_t value);
  int32_t SelectedIndex() const { return fSelectedIndex; }
  void SetSelectedIndex(int32_t value);
  void* Data() const { return fData; }
  void SetData(void* value) { fData = value; }
  TTreeNode* GetFirstChild() const { return fChildren.empty() ? nullptr : fChildren.front().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in outline order (nullptr after the last).
  TTreeNode* GetNext() const;
  void Delete();
  // Starts editing the label (false when refused or read-only).
  bool EditText();
  TTreeNodes* Owner() const { return fOwner; }

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  TTreeNodes* fOwner;
  TTreeNode* fParent;
  std::vector<std::unique_ptr<TTreeNode>> fChildren;
  std::string fText;
  bool fExpanded = false;
  int32_t fImageIndex = -1;
  int32_t fSelectedIndex = -1;
  void* fData = nullptr;
};

class TTreeNodes : public TPersistent {
  KIV_CLASS(TTreeNodes, TPersistent)
public:
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;

  // Every node in outline order.
  int32_t Count() const;
  TTreeNode* Item(int32_t index) const;
  TTreeNode* GetFirstNode() const;
  // A node after the last sibling of `sibling` (top level for nullptr).
  TTreeNode* Add(TTreeNode* sibling, const std::string& text);
  TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text);
  // A node as the last (first) child of `parent` (top level for nullptr).
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
  // A node before `node`, among its siblings.
  TTreeNode* Insert(TTreeNode* node, const std::string& text);
  void Delete(TTreeNode* node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  void Assign(TPersistent* source) override;
  TCustomTreeView* Owner() const { return fOwner; }

protected:
  void DefineProperties(TFiler& filer) override;

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InsertAt(TTreeNode* parent, size_t pos, const std::string& text);
  void ReadData(TReader& reader);
  void WriteData(TWriter& writer) const;
  TCustomTreeView* fOwner;
  std::unique_ptr<TTreeNode> fRoot;
  int32_t fUpdateCount = 0;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TEvent<void(TObject* Sender, TTreeNode* Node, std::string& S)>;

class TCustomTreeView : public TCustomGrid {
  KIV_CLASS(TCustomTreeView, TCustomGrid)
public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return fItems.get(); }
  void SetItems(TTreeNodes* value);
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* value);
  TTreeNode* TopItem() const;
  void SetTopItem(TTreeNode* value);
  bool ShowLines() const { return fShowLines; }
  void SetShowLines(bool value);
  bool ShowButtons() const { return fShowButtons; }
  void SetShowButtons(bool value);
  bool ShowRoot() const { return fShowRoot; }
  void SetShowRoot(bool value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool value);
  int32_t Indent() const { return fIndent; }
  void SetIndent(int32_t value);
  TImageList* Images() const { return fImages; }
  void SetImages(TImageList* value);
  bool IsEditing() const;
  void FullExpand();
  void FullCollapse();
  // The node on the row under a client point, and the row a node is on (-1 when hidden).
  TTreeNode* GetNodeAt(int32_t x, int32_t y) const;
  int32_t RowOfNode(const TTreeNode* node) const;
  // Where a node's button (plus/minus) and label lie on screen.
  TRect ButtonRect(const TTreeNode* node) const;
  TRect LabelRect(const TTreeNode* node) const;

  TTVChangedEvent OnChange() const { return fOnChange; }
  void SetOnChange(TTVChangedEvent value) { fOnChange = std::move(value); }
  TTVChangingEvent OnChanging() const { return fOnChanging; }
  void SetOnChanging(TTVChangingEvent value) { fOnChanging = std::move(value); }
  TTVExpandingEvent OnExpanding() const { return fOnExpanding; }
  void SetOnExpanding(TTVExpandingEvent value) { fOnExpanding = std::move(value); }
  TTVCollapsingEvent OnCollapsing() const { return fOnCollapsing; }
  void SetOnCollapsing(TTVCollapsingEvent value) { fOnCollapsing = std::move(value); }
  TTVExpandedEvent OnExpanded() const { return fOnExpanded; }
  void SetOnExpanded(TTVExpandedEvent value) { fOnExpanded = std::move(value); }
  TTVExpandedEvent OnCollapsed() const { return fOnCollapsed; }
  void SetOnCollapsed(TTVExpandedEvent value) { fOnCollapsed = std::move(value); }
  TTVEditingEvent OnEditing() const { return fOnEditing; }
  void SetOnEditing(TTVEditingEvent value) { fOnEditing = std::move(value); }
  TTVEditedEvent OnEdited() const { return fOnEdited; }
  void SetOnEdited(TTVEditedEvent value) { fOnEdited = std::move(value); }

protected:
  virtual bool CanChange(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  virtual bool CanExpand(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);
  virtual void Expand(TTreeNode* node);
  virtual void Collapse(TTreeNode* node);
  virtual bool CanEdit(TTreeNode* node);
  virtual void Edit(TTreeNode* node, std::string& text);
  bool SelectCell(int32_t col, int32_t row) override;
  void DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  std::string GetEditText(int32_t col, int32_t row) override;
  void SetEditText(int32_t col, int32_t row, const std::string& value) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  void Resize() override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void Rebuild();
  bool SetNodeExpanded(TTreeNode* node, bool value);
  void NodeDeleting(TTreeNode* node);
  TTreeNode* NodeAtRow(int32_t row) const;
  // Ends label editing, keeping the text (or not).
  void EndEdit(bool keep);
  int32_t LevelX(const TTreeNode* node, const TRect& cell) const;

  std::unique_ptr<TTreeNodes> fItems;
  std::vector<TTreeNode*> fVisible;  // row -> node
  TTreeNode* fSelected = nullptr;
  TTreeNode* fEditing = nullptr;
  std::string fEditText;
  bool fSelecting = false;  // a selection change the view makes itself
  bool fShowLines = true;
  bool fShowButtons = true;
  bool fShowRoot = true;
  bool fReadOnly = false;
  bool fHideSelection = true;
  int32_t fIndent = 19;
  TImageList* fImages = nullptr;
  TTVChangedEvent fOnChange;
  TTVChangingEvent fOnChanging;
  TTVExpandingEvent fOnExpanding;
  TTVCollapsingEvent fOnCollapsing;
  TTVExpandedEvent fOnExpanded;
  TTVExpandedEvent fOnCollapsed;
  TTVEditingEvent fOnEditing;
  TTVEditedEvent fOnEdited;
};

class TTreeView : public TCustomTreeView {
  KIV_CLASS(TTreeView, TCustomTreeView)
public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

}  // namespace plat
