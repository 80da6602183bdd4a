// Component classes for the streaming tests: a form with non-visual data
// components and nested widgets that between them publish every property
// kind (sub-objects, sets, enums, strings, floats, int64, char, identifiers
// with a colour map, references, events), a collection, a string list and
// defined properties (a binary blob and a list of integers).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/Filer.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"

namespace strmfix {

using namespace plat;

// Declares component classes whose properties between them cover every kind the streaming tests
// read and write. A form owns non-visual data components and widgets. Widgets nest by parent
// (through TFxContainer's child list) independently of their owner, and the form hands out
// parentless components first, then its widgets. The free functions give the shared colour
// identifier map, a log of Loaded calls, a live-instance counter checked for leaks, and one-time
// class registration the tests call before streaming.
KIV_ENUM(TFxShape, shpCircle, shpSquare, shpTriangle)
KIV_ENUM(TFxStyle, fsBold, fsItalic, fsUnderline, fsStrike)
using TFxStyles = TSet<TFxStyle>;
KIV_ENUM(TFxAnchor, akLeft, akTop, akRight, akBottom)
using TFxAnchors = TSet<TFxAnchor>;

using TFxValueEvent = TEvent<void(TObject* sender, int value)>;

constexpr int32_t clBlack = 0;
constexpr int32_t clRed = 0x0000FF;
constexpr int32_t clWindow = -2147483643;  // 0x80000005 as the classic colours have it
const TIdentMap& ColorIdents();

// What Loaded saw, in order: "<name> buddy=<name or -> loading=<0/1>".
std::vector<std::string>& LoadedLog();
// Live instances of the fixture component classes (leak checks without a sanitizer).
int& LiveComponents();
// Registers the fixture classes for streaming (once).
void RegisterFixtureClasses();

class TFxFont : public TPersistent {
  KIV_CLASS(TFxFont, TPersistent)
public:
  std::string Name() const { return fName; }
  void SetName(const std::string& v) { fName = v; }
  int32_t Size() const { return fSize; }
  void SetSize(int32_t v) { fSize = v; }
  TFxStyles Style() const { return fStyle; }
  void SetStyle(TFxStyles v) { fStyle = v; }
  int32_t Color() const { return fColor; }
  void SetColor(int32_t v) { fColor = v; }
  void Assign(TPersistent* source) override;

private:
  std::string fName;
  // Initial values equal the Default entries in the class block.
  int32_t fSize = 10;
  TFxStyles fStyle;
  int32_t fColor = clBlack;
};

class TFxItem : public TCollectionItem {
  KIV_CLASS(TFxItem, TCollectionItem)
public:
  explicit TFxItem(TCollection* collection) : TCollectionItem(collection) {}
  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& v) { fCaption = v; }
  int32_t Width() const { return fWidth; }
  void SetWidth(int32_t v) { fWidth = v; }
  TComponent* Link() const { return fLink; }
  void SetLink(TComponent* v);
  // Falls back to the base name when Caption is empty.
  std::string DisplayName() const override { return fCaption.empty() ? TCollectionItem::DisplayName() : fCaption; }
  void Assign(TPersistent* source) override;

private:
  // Lets TFxData::Notification clear fLink directly, without SetLink taking a new notification.
  friend class TFxData;
  std::string fCaption;
  int32_t fWidth = 50;
  // Not owned; cleared through the data component's notification.
  TComponent* fLink = nullptr;
};

// Components that other components sit on.
class TFxContainer : public TComponent {
  KIV_CLASS(TFxContainer, TComponent)
public:
  explicit TFxContainer(TComponent* owner) : TComponent(owner) {}
  ~TFxContainer() override;
  int ChildCount() const { return static_cast<int>(fChildren.size()); }
  // No bounds check: i must be in [0, ChildCount()).
  class TFxWidget* Child(int i) const { return fChildren[static_cast<size_t>(i)]; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, int order) override;
  void BeforeDestruction() override;

private:
  friend class TFxWidget;
  // Not owned; entries are added and removed only by TFxWidget::SetParent.
  std::vector<TFxWidget*> fChildren;
};

class TFxWidget : public TFxContainer {
  KIV_CLASS(TFxWidget, TFxContainer)
public:
  explicit TFxWidget(TComponent* owner);
  ~TFxWidget() override;

  TFxContainer* Parent() const { return fParent; }
  void SetParent(TFxContainer* parent);
  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& v) { fCaption = v; }
  std::string Hint() const { return fHint; }
  void SetHint(const std::string& v) { fHint = v; }
  // Stored callback named in the class block.
  bool HintStored() const { return fHint != "auto"; }
  TFxShape Shape() const { return fShape; }
  void SetShape(TFxShape v) { fShape = v; }
  TFxAnchors Anchors() const { return fAnchors; }
  void SetAnchors(TFxAnchors v) { fAnchors = v; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool v) { fVisible = v; }
  double Ratio() const { return fRatio; }
  void SetRatio(double v) { fRatio = v; }
  int64_t Big() const { return fBig; }
  void SetBig(int64_t v) { fBig = v; }
  char Mark() const { return fMark; }
  void SetMark(char v) { fMark = v; }
  int16_t Small() const { return fSmall; }
  void SetSmall(int16_t v) { fSmall = v; }
  int32_t Count() const { return fCount; }
  void SetCount(int32_t v) { fCount = v; }
  int32_t Color() const { return fColor; }
  void SetColor(int32_t v) { fColor = v; }
  TFxFont* Font() const { return fFont; }
  // Copies into the widget's own font; the argument is not taken over.
  void SetFont(TFxFont* v) { fFont->Assign(v); }
  TComponent* Buddy() const { return fBuddy; }
  void SetBuddy(TComponent* v);
  TNotifyEvent OnClick() const { return fOnClick; }
  void SetOnClick(TNotifyEvent v) { fOnClick = std::move(v); }
  TFxValueEvent OnValue() const { return fOnValue; }
  void SetOnValue(TFxValueEvent v) { fOnValue = std::move(v); }

  // Always true, so TFxForm::GetChildren skips widgets in its owner pass and reaches them through
  // their containers.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return fParent; }
  void SetParentComponent(TComponent* parent) override;
  void Loaded() override;
  void BeforeDestruction() override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TFxContainer;
  // Back-pointer to the container; cleared by the container's destructor or by Notification.
  TFxContainer* fParent = nullptr;
  std::string fCaption;
  std::string fHint;
  TFxShape fShape = shpCircle;
  TFxAnchors fAnchors{akLeft, akTop};
  bool fVisible = true;
  double fRatio = 0;
  int64_t fBig = 0;
  char fMark = ' ';
  int16_t fSmall = 0;
  int32_t fCount = 3;
  int32_t fColor = clBlack;
  // Owned: created in the constructor and deleted in the destructor.
  TFxFont* fFont;
  TComponent* fBuddy = nullptr;
  TNotifyEvent fOnClick;
  TFxValueEvent fOnValue;
};

class TFxItems : public TOwnedCollection {
  KIV_CLASS(TFxItems, TOwnedCollection)
public:
  // Creates items of class TFxItem owned by the given object, which for TFxData is the data
  // component.
  explicit TFxItems(TPersistent* owner) : TOwnedCollection(owner, TFxItem::StaticClass()) {}
  // The static cast relies on the item class fixed in the constructor.
  TFxItem* Item(int i) const { return static_cast<TFxItem*>(Items(i)); }
  TFxItem* AddItem() { return static_cast<TFxItem*>(Add()); }
};

// A non-visual component with defined properties, a string list and a collection.
class TFxData : public TComponent {
  KIV_CLASS(TFxData, TComponent)
public:
  explicit TFxData(TComponent* owner);
  ~TFxData() override;

  TStringList* Lines() const { return fLines; }
  // Copies the list contents; the argument is not taken over.
  void SetLines(TStringList* v) { fLines->Assign(v); }
  TFxItems* Items() const { return fItems; }
  void SetItems(TFxItems* v) { fItems->Assign(v); }
  TComponent* Partner() const { return fPartner; }
  void SetPartner(TComponent* v);
  std::string Blob;            // streamed as the binary property "Blob"
  std::vector<int32_t> Points; // streamed as the list property "Points"

  void Loaded() override;

protected:
  void DefineProperties(TFiler& filer) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  // Owned, with fItems: both are created in the constructor and deleted in the destructor.
  TStringList* fLines;
  TFxItems* fItems;
  TComponent* fPartner = nullptr;
};

// The root: published methods that events bind to by name.
class TFxForm : public TFxContainer {
  KIV_CLASS(TFxForm, TFxContainer)
public:
  explicit TFxForm(TComponent* owner);
  ~TFxForm() override;

  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& v) { fCaption = v; }
  TNotifyEvent OnShow() const { return fOnShow; }
  void SetOnShow(TNotifyEvent v) { fOnShow = std::move(v); }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void Loaded() override;

  // The handlers add 1, 100 and (in TFxChildForm) 1000, so a single Clicks total shows which ones
  // ran.
  void WidgetClick(TObject*) { ++Clicks; }
  void OtherClick(TObject*) { Clicks += 100; }
  void FormShow(TObject*) { ++Shows; }
  void ValueChanged(TObject*, int value) { LastValue = value; }
  int Clicks = 0;
  int Shows = 0;
  int LastValue = 0;

private:
  std::string fCaption;
  TNotifyEvent fOnShow;
};

// A descendant form class for inherited forms.
class TFxChildForm : public TFxForm {
  KIV_CLASS(TFxChildForm, TFxForm)
public:
  explicit TFxChildForm(TComponent* owner) : TFxForm(owner) {}
  void ChildClick(TObject*) { Clicks += 1000; }
};

}  // namespace strmfix
