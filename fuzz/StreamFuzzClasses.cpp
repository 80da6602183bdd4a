// The component classes of the form stream fuzz targets.
#include "StreamFuzzClasses.h"

#include <string>
#include <vector>

#include "multimedia/Kivwav.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/Filer.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"

namespace fuzzstream {

using namespace plat;

// Enum and set types for the enum and set properties below.
KIV_ENUM(TFzKind, fkOne, fkTwo, fkThree)
KIV_ENUM(TFzFlag, ffA, ffB, ffC, ffD)
using TFzFlags = TSet<TFzFlag>;

namespace {

// Identifier map of the Color property: only the value 255 has the name fzRed, and only fzRed
// reads back as 255; false reports that there is no match.
bool ToIdent(int64_t v, std::string& s) {
  if (v != 255) return false;
  s = "fzRed";
  return true;
}
bool FromIdent(const std::string& s, int64_t& v) {
  if (s != "fzRed") return false;
  v = 255;
  return true;
}
const TIdentMap kIdents{&ToIdent, &FromIdent};

}  // namespace

// Nested persistent with a string, an integer and a set, used as the Style sub-object of items and
// widgets.
class TFzStyle : public TPersistent {
  KIV_CLASS(TFzStyle, TPersistent)
public:
  std::string Name() const { return fName; }
  void SetName(const std::string& v) { fName = v; }
  int32_t Size() const { return fSize; }
  void SetSize(int32_t v) { fSize = v; }
  TFzFlags Flags() const { return fFlags; }
  void SetFlags(TFzFlags v) { fFlags = v; }
  // Copies all three fields from another TFzStyle; any other source is left to
  // TPersistent::Assign.
  void Assign(TPersistent* source) override {
    if (auto* s = ObjectCast<TFzStyle>(source)) {
      fName = s->fName;
      fSize = s->fSize;
      fFlags = s->fFlags;
      return;
    }
    TPersistent::Assign(source);
  }

private:
  std::string fName;
  int32_t fSize = 8;
  TFzFlags fFlags;
};

KIV_BEGIN_CLASS(TFzStyle)
  b.Prop("Name", &TFzStyle::Name, &TFzStyle::SetName);
  // The declared default 8 agrees with the initial value of fSize.
  b.Prop("Size", &TFzStyle::Size, &TFzStyle::SetSize).Default(8);
  b.Prop("Flags", &TFzStyle::Flags, &TFzStyle::SetFlags).Default(TFzFlags{});
KIV_END_CLASS

class TFzItem : public TCollectionItem {
  KIV_CLASS(TFzItem, TCollectionItem)
public:
  // Each item owns its style, created here and deleted in the destructor.
  explicit TFzItem(TCollection* c) : TCollectionItem(c), fStyle(new TFzStyle) {}
  ~TFzItem() override { delete fStyle; }
  std::string Text() const { return fText; }
  void SetText(const std::string& v) { fText = v; }
  double Value() const { return fValue; }
  void SetValue(double v) { fValue = v; }
  TFzStyle* Style() const { return fStyle; }
  // The setter copies the values into the owned style instead of taking the pointer, so ownership
  // never moves.
  void SetStyle(TFzStyle* v) { fStyle->Assign(v); }
  void Assign(TPersistent* source) override {
    if (auto* i = ObjectCast<TFzItem>(source)) {
      fText = i->fText;
      fValue = i->fValue;
      fStyle->Assign(i->fStyle);
      return;
    }
    TCollectionItem::Assign(source);
  }

private:
  std::string fText;
  double fValue = 0;
  TFzStyle* fStyle;
};

KIV_BEGIN_CLASS(TFzItem)
  b.Prop("Text", &TFzItem::Text, &TFzItem::SetText);
  b.Prop("Value", &TFzItem::Value, &TFzItem::SetValue);
  b.Prop("Style", &TFzItem::Style, &TFzItem::SetStyle);
KIV_END_CLASS

class TFzWidget : public TComponent {
  KIV_CLASS(TFzWidget, TComponent)
public:
  // The widget owns its style, an item collection of TFzItem owned by this widget, and a string
  // list, all deleted in the destructor.
  explicit TFzWidget(TComponent* owner)
      : TComponent(owner),
        fStyle(new TFzStyle),
        fItems(new TOwnedCollection(this, TFzItem::StaticClass())),
        fLines(new TStringList) {}
  ~TFzWidget() override {
    delete fLines;
    delete fItems;
    delete fStyle;
  }
  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& v) { fCaption = v; }
  TFzKind Kind() const { return fKind; }
  void SetKind(TFzKind v) { fKind = v; }
  TFzFlags Flags() const { return fFlags; }
  void SetFlags(TFzFlags v) { fFlags = v; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool v) { fEnabled = v; }
  double Ratio() const { return fRatio; }
  void SetRatio(double v) { fRatio = v; }
  int64_t Big() const { return fBig; }
  void SetBig(int64_t v) { fBig = v; }
  char Mark() const { return fMark; }
  void SetMark(char v) { fMark = v; }
  int16_t Small() const { return fSmall; }
  void SetSmall(int16_t v) { fSmall = v; }
  uint8_t Byte() const { return fByte; }
  void SetByte(uint8_t v) { fByte = v; }
  int32_t Color() const { return fColor; }
  void SetColor(int32_t v) { fColor = v; }
  TFzStyle* Style() const { return fStyle; }
  // Like the setters of Items and Lines, this copies with Assign and keeps the owned object.
  void SetStyle(TFzStyle* v) { fStyle->Assign(v); }
  TOwnedCollection* Items() const { return fItems; }
  void SetItems(TOwnedCollection* v) { fItems->Assign(v); }
  TStringList* Lines() const { return fLines; }
  void SetLines(TStringList* v) { fLines->Assign(v); }
  TComponent* Link() const { return fLink; }
  // Moving the free notification from the old link to the new one lets Notification clear fLink
  // when the linked component is destroyed.
  void SetLink(TComponent* v) {
    if (fLink != nullptr) fLink->RemoveFreeNotification(this);
    fLink = v;
    if (fLink != nullptr) fLink->FreeNotification(this);
  }
  TNotifyEvent OnClick() const { return fOnClick; }
  void SetOnClick(TNotifyEvent v) { fOnClick = std::move(v); }

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Clears the reference after the base class has handled the notification.
    if (operation == opRemove && component == fLink) fLink = nullptr;
  }
  // Adds two unpublished properties: Data, raw bytes taken whole from the stream, and Numbers, a
  // list of integers; each is written only when non-empty, as the last argument says.
  void DefineProperties(TFiler& filer) override {
    TComponent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { fData = s.ReadAll(); },
        [this](TStream& s) { s.WriteBuffer(fData.data(), static_cast<int64_t>(fData.size())); }, !fData.empty());
    filer.DefineProperty(
        "Numbers",
        [this](TReader& r) {
          // Clearing first makes a read replace the numbers instead of adding to them.
          fNumbers.clear();
          r.ReadListBegin();
          while (!r.EndOfList()) fNumbers.push_back(r.ReadInt64());
          r.ReadListEnd();
        },
        [this](TWriter& w) {
          w.WriteListBegin();
          for (int64_t n : fNumbers) w.WriteInteger(n);
          w.WriteListEnd();
        },
        !fNumbers.empty());
  }

private:
  std::string fCaption;
  TFzKind fKind = fkOne;
  TFzFlags fFlags;
  bool fEnabled = true;
  double fRatio = 0;
  int64_t fBig = 0;
  char fMark = 0;
  int16_t fSmall = 0;
  uint8_t fByte = 0;
  int32_t fColor = 0;
  TFzStyle* fStyle;
  TOwnedCollection* fItems;
  TStringList* fLines;
  TComponent* fLink = nullptr;
  TNotifyEvent fOnClick;
  // Streamed only through DefineProperties, not as published properties.
  std::string fData;
  std::vector<int64_t> fNumbers;
};

// Between them these properties cover string, enum, set, bool, double, 64-, 16- and 8-bit
// integers, char, an integer with identifiers, a sub-object, a collection, a string list, a
// component reference and an event.
KIV_BEGIN_CLASS(TFzWidget)
  b.Prop("Caption", &TFzWidget::Caption, &TFzWidget::SetCaption);
  b.Prop("Kind", &TFzWidget::Kind, &TFzWidget::SetKind).Default(fkOne);
  b.Prop("Flags", &TFzWidget::Flags, &TFzWidget::SetFlags).Default(TFzFlags{});
  b.Prop("Enabled", &TFzWidget::Enabled, &TFzWidget::SetEnabled).Default(true);
  b.Prop("Ratio", &TFzWidget::Ratio, &TFzWidget::SetRatio);
  b.Prop("Big", &TFzWidget::Big, &TFzWidget::SetBig);
  b.Prop("Mark", &TFzWidget::Mark, &TFzWidget::SetMark).Default(char{0});
  b.Prop("Small", &TFzWidget::Small, &TFzWidget::SetSmall).Default(0);
  b.Prop("Byte", &TFzWidget::Byte, &TFzWidget::SetByte).Default(0);
  b.Prop("Color", &TFzWidget::Color, &TFzWidget::SetColor).Default(0).Idents(kIdents);
  b.Prop("Style", &TFzWidget::Style, &TFzWidget::SetStyle);
  b.Prop("Items", &TFzWidget::Items, &TFzWidget::SetItems);
  b.Prop("Lines", &TFzWidget::Lines, &TFzWidget::SetLines);
  b.Prop("Link", &TFzWidget::Link, &TFzWidget::SetLink);
  b.Prop("OnClick", &TFzWidget::OnClick, &TFzWidget::SetOnClick);
KIV_END_CLASS

class TFzForm : public TComponent {
  KIV_CLASS(TFzForm, TComponent)
public:
  explicit TFzForm(TComponent* owner) : TComponent(owner) {}
  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& v) { fCaption = v; }
  // Reports every owned component, so that each is written as a child of the form.
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
  }
  // Empty handlers, registered below by name, so that events read from a stream can be bound to
  // methods of the root.
  void Click(TObject*) {}
  void Other(TObject*) {}

private:
  std::string fCaption;
};

KIV_BEGIN_CLASS(TFzForm)
  b.Prop("Caption", &TFzForm::Caption, &TFzForm::SetCaption);
  b.Method("Click", &TFzForm::Click);
  b.Method("Other", &TFzForm::Other);
KIV_END_CLASS

void RegisterClasses() {
  // The static flag makes registration happen once, even though each fuzz input calls this
  // function.
  static bool done = false;
  if (done) return;
  done = true;
  // Registration lets the reader find these classes by their names.
  plat::RegisterClasses({&TFzForm::StaticClass(), &TFzWidget::StaticClass()});
  // The library's sound components carry byte blocks and wave lists ("Data").
  plat::RegisterClasses({&kiv::TWave::StaticClass(), &kiv::TWaveList::StaticClass(), &kiv::TWaveFile::StaticClass(),
                         &kiv::TWaveFileList::StaticClass(), &kiv::TWaveRes::StaticClass(),
                         &kiv::TWaveResList::StaticClass()});
}

}  // namespace fuzzstream
