// Property tables: kinds from the accessor types, published order and
// redeclaration, typed access by name, defaults and stored rules, published
// methods, event identity and hook chains.
#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TypeInfo.h"

using namespace plat;

namespace tinfo {

// Three values, so ordinal 3 is already out of range for Shade in MisuseRaisesClearErrors.
KIV_ENUM(TShade, shLight, shMedium, shDark)
using TShades = TSet<TShade>;

// A persistent object that is not a component. It is used as the class-kind Style property, and as
// the wrong kind of object for Buddy.
class TStyle : public TPersistent {
  KIV_CLASS(TStyle, TPersistent)
public:
  int32_t Width() const { return fWidth; }
  void SetWidth(int32_t v) { fWidth = v; }

private:
  int32_t fWidth = 1;
};

KIV_BEGIN_CLASS(TStyle)
  b.Prop("Width", &TStyle::Width, &TStyle::SetWidth).Default(1);
KIV_END_CLASS

class TCustomGadget : public TComponent {
  KIV_CLASS(TCustomGadget, TComponent)
public:
  // The gadget creates fStyle and deletes it in its destructor. SetStyle copies Width into that
  // object instead of replacing the pointer, so the object passed in is never adopted and fStyle
  // is never swapped.
  explicit TCustomGadget(TComponent* owner) : TComponent(owner), fStyle(new TStyle) {}
  ~TCustomGadget() override { delete fStyle; }

  std::string Caption() const { return fCaption; }
  void SetCaption(const std::string& v) { fCaption = v; }
  TShade Shade() const { return fShade; }
  void SetShade(TShade v) { fShade = v; }
  TShades Shades() const { return fShades; }
  void SetShades(TShades v) { fShades = v; }
  bool Active() const { return fActive; }
  void SetActive(bool v) { fActive = v; }
  double Ratio() const { return fRatio; }
  void SetRatio(double v) { fRatio = v; }
  int64_t Big() const { return fBig; }
  void SetBig(int64_t v) { fBig = v; }
  char Mark() const { return fMark; }
  void SetMark(char v) { fMark = v; }
  int16_t Small() const { return fSmall; }
  void SetSmall(int16_t v) { fSmall = v; }
  TStyle* Style() const { return fStyle; }
  void SetStyle(TStyle* v) { fStyle->SetWidth(v->Width()); }
  TComponent* Buddy() const { return fBuddy; }
  void SetBuddy(TComponent* v) { fBuddy = v; }
  TNotifyEvent OnPing() const { return fOnPing; }
  void SetOnPing(TNotifyEvent v) { fOnPing = v; }
  // Stored rule for Caption, attached when TGadget publishes it: the caption "auto" is not stored.
  bool CaptionStored() const { return fCaption != "auto"; }

private:
  std::string fCaption;
  TShade fShade = shMedium;
  TShades fShades;
  bool fActive = false;
  double fRatio = 0;
  int64_t fBig = 0;
  char fMark = ' ';
  int16_t fSmall = 0;
  TStyle* fStyle;
  TComponent* fBuddy = nullptr;
  TNotifyEvent fOnPing;
};

// Declare only records properties with their accessors and any defaults. The published list of
// TCustomGadget stays TComponent's Name and Tag, as the test below checks. Shade's default
// shMedium equals fShade's initial value.
KIV_BEGIN_CLASS(TCustomGadget)
  b.Declare("Caption", &TCustomGadget::Caption, &TCustomGadget::SetCaption);
  b.Declare("Shade", &TCustomGadget::Shade, &TCustomGadget::SetShade).Default(shMedium);
  b.Declare("Shades", &TCustomGadget::Shades, &TCustomGadget::SetShades).Default(TShades{});
  b.Declare("Active", &TCustomGadget::Active, &TCustomGadget::SetActive).Default(false);
  b.Declare("Ratio", &TCustomGadget::Ratio, &TCustomGadget::SetRatio);
  b.Declare("Big", &TCustomGadget::Big, &TCustomGadget::SetBig).Default(0);
  b.Declare("Mark", &TCustomGadget::Mark, &TCustomGadget::SetMark).Default(' ');
  b.Declare("Small", &TCustomGadget::Small, &TCustomGadget::SetSmall);
  b.Declare("Style", &TCustomGadget::Style, &TCustomGadget::SetStyle);
  b.Declare("Buddy", &TCustomGadget::Buddy, &TCustomGadget::SetBuddy);
  b.Declare("OnPing", &TCustomGadget::OnPing, &TCustomGadget::SetOnPing);
KIV_END_CLASS

class TGadget : public TCustomGadget {
  KIV_CLASS(TGadget, TCustomGadget)
public:
  using TCustomGadget::TCustomGadget;
  void Pinged(TObject*) { ++pings; }
  void Other(TObject*) {}
  int pings = 0;
};

KIV_BEGIN_CLASS(TGadget)
  b.Publish("Shade").Default(shDark);
  // Caption gains its stored rule at publication. The order of these Publish calls is the order
  // GetPropList gives after the base class's properties.
  b.Publish("Caption").Stored(&TGadget::CaptionStored);
  b.Publish("Shades");
  b.Publish("Active");
  b.Publish("Ratio");
  b.Publish("Big");
  b.Publish("Mark");
  b.Publish("Small");
  b.Publish("Style");
  b.Publish("Buddy");
  b.Publish("OnPing");
  // Only Pinged is registered, so Other has no published name and MethodName returns "" for it.
  b.Method("Pinged", &TGadget::Pinged);
KIV_END_CLASS

// Republishes Tag (inherited from TComponent) with a new default.
class TTaggedGadget : public TGadget {
  KIV_CLASS(TTaggedGadget, TGadget)
public:
  using TGadget::TGadget;
};

KIV_BEGIN_CLASS(TTaggedGadget)
  b.Publish("Tag").Default(7);
KIV_END_CLASS

}  // namespace tinfo

using namespace tinfo;

// Each kind comes from the accessor type. A char gives pkChar, and int16_t gives pkInteger with
// OrdSize 2. A TStyle* gives pkClass while a TComponent* gives pkComponent, and TNotifyEvent gives
// pkMethod.
TEST(TypeInfo, KindsFollowTheAccessorTypes) {
  struct Case {
    const char* name;
    TPropKind kind;
  };
  const Case cases[] = {{"Caption", pkString}, {"Shade", pkEnumeration}, {"Shades", pkSet},
                        {"Active", pkBool},    {"Ratio", pkFloat},       {"Big", pkInt64},
                        {"Mark", pkChar},      {"Small", pkInteger},     {"Style", pkClass},
                        {"Buddy", pkComponent}, {"OnPing", pkMethod},    {"Tag", pkInteger}};
  for (const Case& c : cases) {
    const TPropInfo* p = GetPropInfo(TGadget::StaticClass(), c.name);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->Kind, c.kind) << c.name;
  }
  EXPECT_EQ(GetPropInfo(TGadget::StaticClass(), "Small")->OrdSize, 2);
  EXPECT_EQ(GetPropInfo(TGadget::StaticClass(), "Shade")->Enum->TypeName(), "TShade");
  EXPECT_EQ(GetPropInfo(TGadget::StaticClass(), "Style")->PropClass(), &TStyle::StaticClass());
}

// GetPropInfo sees only published properties, so Caption is missing on TCustomGadget.
// FindDeclaredProp still finds it, and matches "caption" regardless of case.
TEST(TypeInfo, BehaviourClassPublishesNothingAndOrderIsBaseFirst) {
  // The TCustom class only declares; its published list is TComponent's.
  std::vector<std::string> custom;
  for (auto* p : GetPropList(TCustomGadget::StaticClass())) custom.push_back(p->Name);
  EXPECT_EQ(custom, (std::vector<std::string>{"Name", "Tag"}));
  EXPECT_EQ(GetPropInfo(TCustomGadget::StaticClass(), "Caption"), nullptr);
  EXPECT_NE(FindDeclaredProp(TCustomGadget::StaticClass(), "caption"), nullptr);

  std::vector<std::string> names;
  for (auto* p : GetPropList(TTaggedGadget::StaticClass())) names.push_back(p->Name);
  std::vector<std::string> expected = {"Name", "Tag", "Shade", "Caption", "Shades", "Active", "Ratio",
                                       "Big",  "Mark", "Small", "Style", "Buddy",  "OnPing"};
  EXPECT_EQ(names, expected);  // redeclared Tag keeps its place
  EXPECT_EQ(GetPropInfo(TTaggedGadget::StaticClass(), "Tag")->Default, 7);
  EXPECT_EQ(GetPropInfo(TGadget::StaticClass(), "Tag")->Default, 0);
  EXPECT_EQ(GetPropInfo(TGadget::StaticClass(), "Shade")->Default, shDark);
  EXPECT_EQ(FindDeclaredProp(TCustomGadget::StaticClass(), "Shade")->Default, shMedium);
}

// Publishing a name that no class in the chain declared throws at registration time, not on later
// use.
TEST(TypeInfo, PublishingAnUnknownPropertyFails) {
  struct TBroken : TComponent {
    using TComponent::TComponent;
  };
  TClassInfo info;
  detail::InitClassInfo(info, "TBroken", &TComponent::StaticClass());
  detail::TClassBuilderBase builder(info);
  EXPECT_THROW(builder.Publish("Nope"), EPropertyError);
}

// Property names and enum names are matched regardless of case ("caption", "shlight"). GetEnumProp
// returns the declared spelling, and GetSetProp joins elements without spaces. SetPropValueText
// parses text by the property's kind.
TEST(TypeInfo, TypedAccessByName) {
  TGadget g(nullptr);
  const TClassInfo& cls = TGadget::StaticClass();
  SetStrProp(&g, *GetPropInfo(cls, "caption"), "Hello");
  EXPECT_EQ(g.Caption(), "Hello");
  SetEnumProp(&g, *GetPropInfo(cls, "Shade"), "shlight");
  EXPECT_EQ(g.Shade(), shLight);
  EXPECT_EQ(GetEnumProp(&g, *GetPropInfo(cls, "Shade")), "shLight");
  SetSetProp(&g, *GetPropInfo(cls, "Shades"), "[shLight, shDark]");
  EXPECT_EQ(g.Shades(), (TShades{shLight, shDark}));
  EXPECT_EQ(GetSetProp(&g, *GetPropInfo(cls, "Shades")), "[shLight,shDark]");
  SetOrdProp(&g, *GetPropInfo(cls, "Active"), 1);
  EXPECT_TRUE(g.Active());
  SetFloatProp(&g, *GetPropInfo(cls, "Ratio"), 2.5);
  EXPECT_EQ(g.Ratio(), 2.5);
  SetOrdProp(&g, *GetPropInfo(cls, "Big"), int64_t{1} << 40);
  EXPECT_EQ(g.Big(), int64_t{1} << 40);
  TComponent buddy(nullptr);
  SetObjectProp(&g, *GetPropInfo(cls, "Buddy"), &buddy);
  EXPECT_EQ(g.Buddy(), &buddy);
  SetPropValueText(&g, *GetPropInfo(cls, "Small"), "-12");
  EXPECT_EQ(g.Small(), -12);
  EXPECT_EQ(GetPropValueText(&g, *GetPropInfo(cls, "Mark")), " ");
}

// A getter of the wrong kind throws EPropertyError. An ordinal outside the range throws
// ERangeError: Shade takes 0..2, and Small is int16_t with a maximum of 32767, below 70000. A
// non-component for Buddy throws EInvalidCast, and unparsable text throws EConvertError.
TEST(TypeInfo, MisuseRaisesClearErrors) {
  TGadget g(nullptr);
  const TClassInfo& cls = TGadget::StaticClass();
  EXPECT_THROW(GetStrProp(&g, *GetPropInfo(cls, "Shade")), EPropertyError);
  EXPECT_THROW(SetOrdProp(&g, *GetPropInfo(cls, "Shade"), 3), ERangeError);
  EXPECT_THROW(SetOrdProp(&g, *GetPropInfo(cls, "Small"), 70000), ERangeError);
  EXPECT_THROW(SetEnumProp(&g, *GetPropInfo(cls, "Shade"), "shPurple"), EPropertyError);
  EXPECT_THROW(SetSetProp(&g, *GetPropInfo(cls, "Shades"), "[shLight,,shDark]"), EPropertyError);
  TStyle notAComponent;
  EXPECT_THROW(SetObjectProp(&g, *GetPropInfo(cls, "Buddy"), &notAComponent), EInvalidCast);
  EXPECT_THROW(SetPropValueText(&g, *GetPropInfo(cls, "Small"), "12abc"), EConvertError);
  try {
    GetFloatProp(&g, *GetPropInfo(cls, "Caption"));
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), "Property Caption is of kind string, not float");
  }
}

// Values are compared with the published default. Without a declared default the result depends on
// the kind: empty Caption, zero Ratio and unset OnPing count as default, but Small never does.
// Stored rules are checked apart from defaults.
TEST(TypeInfo, DefaultsAndStoredRules) {
  TGadget g(nullptr);
  const TClassInfo& cls = TGadget::StaticClass();
  auto isDefault = [&](const char* n) { return IsDefaultPropValue(&g, *GetPropInfo(cls, n)); };
  EXPECT_FALSE(isDefault("Shade"));  // shMedium differs from the redeclared default shDark
  g.SetShade(shDark);
  EXPECT_TRUE(isDefault("Shade"));
  EXPECT_TRUE(isDefault("Caption"));
  EXPECT_TRUE(isDefault("Ratio"));
  EXPECT_TRUE(isDefault("OnPing"));
  EXPECT_FALSE(isDefault("Small"));  // no declared default: always written
  g.SetCaption("auto");
  EXPECT_FALSE(IsStoredProp(&g, *GetPropInfo(cls, "Caption")));
  g.SetCaption("manual");
  EXPECT_TRUE(IsStoredProp(&g, *GetPropInfo(cls, "Caption")));
  EXPECT_FALSE(IsStoredProp(&g, *GetPropInfo(cls, "Name")));
}

// FindMethodEntry matches names regardless of case, and Bind ties the entry to one object.
// MethodName gives a name back only when both the object and the method match a published entry.
TEST(TypeInfo, PublishedMethodsBindByNameAndAreFoundBack) {
  TGadget g(nullptr);
  const TMethodEntry* entry = FindMethodEntry(TGadget::StaticClass(), "PINGED");
  ASSERT_NE(entry, nullptr);
  TMethod m = entry->Bind(&g);
  SetMethodProp(&g, *GetPropInfo(&g, "OnPing"), m);
  g.OnPing()(&g);
  EXPECT_EQ(g.pings, 1);
  EXPECT_EQ(MethodName(&g, GetMethodProp(&g, *GetPropInfo(&g, "OnPing"))), "Pinged");
  EXPECT_EQ(MethodName(&g, TNotifyEvent(&g, &TGadget::Other).AsMethod()), "");  // not published
  TGadget other(nullptr);
  EXPECT_EQ(MethodName(&other, m), "");  // bound to another object
  // A method of another signature cannot become this event.
  TEvent<void(int)> wrong = [](int) {};
  EXPECT_THROW(SetMethodProp(&g, *GetPropInfo(&g, "OnPing"), wrong.AsMethod()), EPropertyError);
}

// Events bound to methods are equal only when object and method both match. Lambdas equal only
// copies of themselves. An empty event equals nullptr, and calling it throws instead of doing
// nothing.
TEST(Events, CompareByObjectAndMethod) {
  TGadget a(nullptr), b(nullptr);
  TNotifyEvent e1(&a, &TGadget::Pinged), e2(&a, &TGadget::Pinged), e3(&b, &TGadget::Pinged),
      e4(&a, &TGadget::Other);
  EXPECT_EQ(e1, e2);
  EXPECT_FALSE(e1 == e3);
  EXPECT_FALSE(e1 == e4);
  EXPECT_EQ(e1.Data(), &a);
  TNotifyEvent saved = e1;
  EXPECT_EQ(saved, e1);
  TNotifyEvent lambda = [](TObject*) {};
  TNotifyEvent lambdaCopy = lambda;
  TNotifyEvent otherLambda = [](TObject*) {};
  EXPECT_EQ(lambda, lambdaCopy);
  EXPECT_FALSE(lambda == otherLambda);
  EXPECT_TRUE(TNotifyEvent() == nullptr);
  EXPECT_THROW(TNotifyEvent()(nullptr), EInvalidOperation);
  e3(&b);
  EXPECT_EQ(b.pings, 1);
}

// Call starts at the most recently added hook, and each hook passes control on with CallBelow and
// its own id. This gives the order C, B, A. C removes itself while running and can still call
// below. After A is removed, B finds nothing below. Call returns false when no hook is left.
TEST(Events, HookChainSurvivesRemovalInAnyOrder) {
  THookChain<std::vector<std::string>&> chain;
  int idA = 0, idB = 0, idC = 0;
  idA = chain.Add([&](std::vector<std::string>& log) {
    log.push_back("A");
    chain.CallBelow(idA, log);
  });
  idB = chain.Add([&](std::vector<std::string>& log) {
    log.push_back("B");
    chain.CallBelow(idB, log);
  });
  idC = chain.Add([&](std::vector<std::string>& log) {
    log.push_back("C");
    chain.Remove(idC);  // a hook removing itself while it runs
    chain.CallBelow(idC, log);
  });
  std::vector<std::string> log;
  EXPECT_TRUE(chain.Call(log));
  EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
  chain.Remove(idA);  // the bottom one first: B must not call a stale A
  log.clear();
  chain.Call(log);
  EXPECT_EQ(log, (std::vector<std::string>{"B"}));
  chain.Remove(idB);
  log.clear();
  EXPECT_FALSE(chain.Call(log));
  EXPECT_TRUE(log.empty());
}
