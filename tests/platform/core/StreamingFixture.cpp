// The component classes of the streaming tests (see StreamingFixture.h).
#include "StreamingFixture.h"

#include <algorithm>

namespace strmfix {

namespace {

// Implements the streaming fixture's component classes. The class blocks publish their properties
// with defaults, stored callbacks and the colour identifier map, and publish the form's methods by
// name. Widgets keep a two-way link with their container: a container's child list changes only
// through TFxWidget::SetParent, and either side clears the other's pointer on destruction.
// References to other components (buddy, partner, item link) take a free notification, so the
// holder's Notification clears them when the target is freed. Loaded overrides and the live
// counter record what the tests check.
bool ColorToIdent(int64_t value, std::string& ident) {
  if (value == clBlack) ident = "clBlack";
  else if (value == clRed) ident = "clRed";
  else if (value == clWindow) ident = "clWindow";
  else return false;
  return true;
}

bool IdentToColor(const std::string& ident, int64_t& value) {
  if (ident == "clBlack") value = clBlack;
  else if (ident == "clRed") value = clRed;
  else if (ident == "clWindow") value = clWindow;
  else return false;
  return true;
}

// Gives "-" for a null component in log lines.
std::string NameOf(const TComponent* c) { return c ? c->Name() : "-"; }

}  // namespace

const TIdentMap& ColorIdents() {
  // Built once on first use and shared by every Color property.
  static const TIdentMap map{&ColorToIdent, &IdentToColor};
  return map;
}

std::vector<std::string>& LoadedLog() {
  static std::vector<std::string> log;
  return log;
}

int& LiveComponents() {
  static int live = 0;
  return live;
}

void RegisterFixtureClasses() {
  // Process-wide flag: later calls return at once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClasses({&TFxForm::StaticClass(), &TFxChildForm::StaticClass(), &TFxWidget::StaticClass(),
                   &TFxData::StaticClass()});
}

// ---------------------------------------------------------------------------

KIV_BEGIN_CLASS(TFxFont)
  b.Prop("Name", &TFxFont::Name, &TFxFont::SetName);
  // Keep these defaults in step with the field initialisers in the header.
  b.Prop("Size", &TFxFont::Size, &TFxFont::SetSize).Default(10);
  b.Prop("Style", &TFxFont::Style, &TFxFont::SetStyle).Default(TFxStyles{});
  // Through ColorIdents, the three named colours convert to and from their identifiers.
  b.Prop("Color", &TFxFont::Color, &TFxFont::SetColor).Default(clBlack).Idents(ColorIdents());
KIV_END_CLASS

void TFxFont::Assign(TPersistent* source) {
  // Copies field by field only from a TFxFont or a descendant; any other source goes to the base
  // class.
  if (auto* f = ObjectCast<TFxFont>(source)) {
    fName = f->fName;
    fSize = f->fSize;
    fStyle = f->fStyle;
    fColor = f->fColor;
    return;
  }
  TPersistent::Assign(source);
}

KIV_BEGIN_CLASS(TFxItem)
  b.Prop("Caption", &TFxItem::Caption, &TFxItem::SetCaption);
  b.Prop("Width", &TFxItem::Width, &TFxItem::SetWidth).Default(50);
  b.Prop("Link", &TFxItem::Link, &TFxItem::SetLink);
KIV_END_CLASS

void TFxItem::SetLink(TComponent* v) {
  // The notification goes to the data component owning the item's collection, so
  // TFxData::Notification clears this link; without such an owner no notification is taken.
  fLink = v;
  // The data component that owns the collection clears links to freed components.
  if (v != nullptr)
    if (auto* items = ObjectCast<TFxItems>(Collection()))
      if (auto* data = ObjectCast<TComponent>(items->Owner())) v->FreeNotification(data);
}

void TFxItem::Assign(TPersistent* source) {
  if (auto* item = ObjectCast<TFxItem>(source)) {
    fCaption = item->fCaption;
    fWidth = item->fWidth;
    // Goes through SetLink rather than the field, so the copy also takes its notification.
    SetLink(item->fLink);
    return;
  }
  TCollectionItem::Assign(source);
}

KIV_IMPLEMENT_CLASS(TFxItems)

// ---------------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TFxContainer)

void TFxContainer::GetChildren(const TGetChildProc& proc, TComponent*) {
  // The child list order is the order children are handed out.
  for (TFxWidget* child : fChildren) proc(child);
}

void TFxContainer::SetChildOrder(TComponent* child, int order) {
  // A child not in the list is ignored; order is clamped to the remaining size, so with 3
  // children, order 9 puts the moved one last at index 2.
  auto it = std::find(fChildren.begin(), fChildren.end(), child);
  if (it == fChildren.end()) return;
  auto* widget = *it;
  fChildren.erase(it);
  order = std::clamp(order, 0, static_cast<int>(fChildren.size()));
  fChildren.insert(fChildren.begin() + order, widget);
}

TFxContainer::~TFxContainer() {
  // A container that was not freed by delete (a local) goes before the
  // components it owns; they must not reach back into it.
  for (TFxWidget* child : fChildren) child->fParent = nullptr;
}

void TFxContainer::BeforeDestruction() {
  // Children stay with their owner; they only lose their parent.
  while (!fChildren.empty()) fChildren.back()->SetParent(nullptr);
  TComponent::BeforeDestruction();
}

KIV_BEGIN_CLASS(TFxWidget)
  b.Prop("Caption", &TFxWidget::Caption, &TFxWidget::SetCaption);
  // Hint is stored unless its value is "auto".
  b.Prop("Hint", &TFxWidget::Hint, &TFxWidget::SetHint).Stored(&TFxWidget::HintStored);
  b.Prop("Shape", &TFxWidget::Shape, &TFxWidget::SetShape).Default(shpCircle);
  b.Prop("Anchors", &TFxWidget::Anchors, &TFxWidget::SetAnchors).Default(TFxAnchors{akLeft, akTop});
  b.Prop("Visible", &TFxWidget::Visible, &TFxWidget::SetVisible).Default(true);
  b.Prop("Ratio", &TFxWidget::Ratio, &TFxWidget::SetRatio);
  // Given as int64_t (and Mark as a char) so the default has the property's type.
  b.Prop("Big", &TFxWidget::Big, &TFxWidget::SetBig).Default(int64_t{0});
  b.Prop("Mark", &TFxWidget::Mark, &TFxWidget::SetMark).Default(' ');
  b.Prop("Small", &TFxWidget::Small, &TFxWidget::SetSmall).Default(0);
  b.Prop("Count", &TFxWidget::Count, &TFxWidget::SetCount).Default(3);
  b.Prop("Color", &TFxWidget::Color, &TFxWidget::SetColor).Default(clBlack).Idents(ColorIdents());
  b.Prop("Font", &TFxWidget::Font, &TFxWidget::SetFont);
  b.Prop("Buddy", &TFxWidget::Buddy, &TFxWidget::SetBuddy);
  b.Prop("OnClick", &TFxWidget::OnClick, &TFxWidget::SetOnClick);
  b.Prop("OnValue", &TFxWidget::OnValue, &TFxWidget::SetOnValue);
KIV_END_CLASS

TFxWidget::TFxWidget(TComponent* owner) : TFxContainer(owner), fFont(new TFxFont) { ++LiveComponents(); }

TFxWidget::~TFxWidget() {
  delete fFont;
  --LiveComponents();
}

void TFxWidget::SetParent(TFxContainer* parent) {
  // Same parent: nothing to do, and no second entry in the list.
  if (parent == fParent) return;
  if (fParent != nullptr) {
    auto& list = fParent->fChildren;
    // Removes every occurrence of this widget from the old parent's list.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  fParent = parent;
  if (fParent != nullptr) fParent->fChildren.push_back(this);
}

// A parent that is not a container casts to nullptr, which detaches the widget.
void TFxWidget::SetParentComponent(TComponent* parent) { SetParent(ObjectCast<TFxContainer>(parent)); }

void TFxWidget::SetBuddy(TComponent* v) {
  if (fBuddy == v) return;
  // Drop the old buddy's notification first, so the old buddy no longer reports to this widget.
  if (fBuddy != nullptr) fBuddy->RemoveFreeNotification(this);
  fBuddy = v;
  if (fBuddy != nullptr) fBuddy->FreeNotification(this);
}

void TFxWidget::Notification(TComponent* component, TOperation operation) {
  TFxContainer::Notification(component, operation);
  // A freed buddy or parent must not be reached through a stale pointer.
  if (operation == opRemove && component == fBuddy) fBuddy = nullptr;
  if (operation == opRemove && component == fParent) fParent = nullptr;
}

void TFxWidget::BeforeDestruction() {
  // Leave the parent first; the base then detaches this widget's own children.
  SetParent(nullptr);
  TFxContainer::BeforeDestruction();
}

void TFxWidget::Loaded() {
  // Records what the references look like when Loaded runs.
  LoadedLog().push_back(Name() + " buddy=" + NameOf(fBuddy) + " loading=" + (Loading() ? "1" : "0"));
  TFxContainer::Loaded();
}

// ---------------------------------------------------------------------------

KIV_BEGIN_CLASS(TFxData)
  b.Prop("Lines", &TFxData::Lines, &TFxData::SetLines);
  b.Prop("Items", &TFxData::Items, &TFxData::SetItems);
  b.Prop("Partner", &TFxData::Partner, &TFxData::SetPartner);
KIV_END_CLASS

TFxData::TFxData(TComponent* owner) : TComponent(owner), fLines(new TStringList), fItems(new TFxItems(this)) {
  ++LiveComponents();
}

TFxData::~TFxData() {
  delete fItems;
  delete fLines;
  --LiveComponents();
}

void TFxData::SetPartner(TComponent* v) {
  if (fPartner == v) return;
  // Same hand-over of notifications as TFxWidget::SetBuddy.
  if (fPartner != nullptr) fPartner->RemoveFreeNotification(this);
  fPartner = v;
  if (fPartner != nullptr) fPartner->FreeNotification(this);
}

void TFxData::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fPartner) fPartner = nullptr;
  // Scans every item and clears any link to the freed component.
  for (int i = 0; i < fItems->Count(); ++i)
    if (fItems->Item(i)->fLink == component) fItems->Item(i)->fLink = nullptr;
}

void TFxData::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  // The last argument writes Blob only when it is not empty; reading takes the whole property
  // stream.
  filer.DefineBinaryProperty(
      "Blob", [this](TStream& s) { Blob = s.ReadAll(); },
      [this](TStream& s) { s.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); }, !Blob.empty());
  filer.DefineProperty(
      "Points",
      [this](TReader& r) {
        // Cleared first, so a second load replaces rather than appends.
        Points.clear();
        r.ReadListBegin();
        while (!r.EndOfList()) Points.push_back(r.ReadInteger());
        r.ReadListEnd();
      },
      [this](TWriter& w) {
        w.WriteListBegin();
        for (int32_t p : Points) w.WriteInteger(p);
        w.WriteListEnd();
      },
      !Points.empty());
}

void TFxData::Loaded() {
  LoadedLog().push_back(Name() + " partner=" + NameOf(fPartner) + " loading=" + (Loading() ? "1" : "0"));
  TComponent::Loaded();
}

// ---------------------------------------------------------------------------

KIV_BEGIN_CLASS(TFxForm)
  b.Prop("Caption", &TFxForm::Caption, &TFxForm::SetCaption);
  b.Prop("OnShow", &TFxForm::OnShow, &TFxForm::SetOnShow);
  // Published by name so event properties can bind to them.
  b.Method("WidgetClick", &TFxForm::WidgetClick);
  b.Method("OtherClick", &TFxForm::OtherClick);
  b.Method("FormShow", &TFxForm::FormShow);
  b.Method("ValueChanged", &TFxForm::ValueChanged);
KIV_END_CLASS

TFxForm::TFxForm(TComponent* owner) : TFxContainer(owner) { ++LiveComponents(); }

TFxForm::~TFxForm() { --LiveComponents(); }

void TFxForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Components without a parent first, in creation order, then the widgets on the form.
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) proc(Components(i));
  // Then the widgets parented on the form, in child-list order.
  TFxContainer::GetChildren(proc, root);
}

void TFxForm::Loaded() {
  LoadedLog().push_back(Name() + " loading=" + (Loading() ? "1" : "0"));
  TFxContainer::Loaded();
}

KIV_BEGIN_CLASS(TFxChildForm)
  b.Method("ChildClick", &TFxChildForm::ChildClick);
KIV_END_CLASS

}  // namespace strmfix
