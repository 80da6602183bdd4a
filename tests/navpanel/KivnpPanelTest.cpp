// The navigation panel: its broadcasts to its direct children for every
// notification of its link, after loading and after enabling, none while it
// is destroyed; its field and data source references when their objects go;
// and a form round trip of its published properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Forms.h"

using namespace plat;
using namespace kiv;
using navtest::ReceivedLog;
using navtest::TReceived;
using navtest::TRecorder;

namespace {

// WParam that CD_ACTIVECHANGED carries when the link is active. The steps expect 0 when it is
// inactive.
constexpr uintptr_t kActive = ~uintptr_t{0};

struct TBroadcast {
  uint32_t Msg;
  uintptr_t WParam;
  intptr_t LParam;
  // The defaulted == compares message, WParam and LParam, so InOrder matches whole broadcasts.
  bool operator==(const TBroadcast&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TBroadcast& b) {
  // WParam is printed signed, so kActive and the backward scroll both show as -1.
  return out << b.Msg << "(" << static_cast<intptr_t>(b.WParam) << ", " << b.LParam << ")";
}

// Turns an object's address into the LParam form the recorders log.
intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }

TRecorder* NewRecorder(TComponent* owner, TWinControl* parent, const std::string& name) {
  // The form owns the recorder and frees it, while the parent decides which panel's broadcasts
  // reach it.
  auto* r = new TRecorder(owner);
  r->SetName(name);
  r->SetParent(parent);
  return r;
}

// The broadcasts in the log, each checked to have reached First and then
// Second right after it (the panel's children, in their order).
std::vector<TBroadcast> Broadcasts() {
  std::vector<TBroadcast> result;
  const auto& log = ReceivedLog();
  // An odd log means a message reached only one child. A message heard by Grandchild also breaks
  // the First/Second pairing.
  EXPECT_EQ(log.size() % 2, 0u) << testing::PrintToString(log);
  for (size_t i = 0; i + 1 < log.size(); i += 2) {
    EXPECT_EQ(log[i].Child, "First") << testing::PrintToString(log);
    EXPECT_EQ(log[i + 1].Child, "Second") << testing::PrintToString(log);
    EXPECT_EQ(log[i].Msg, log[i + 1].Msg);
    EXPECT_EQ(log[i].WParam, log[i + 1].WParam);
    EXPECT_EQ(log[i].LParam, log[i + 1].LParam);
    // One entry is kept per pair, so each broadcast counts once.
    result.push_back({log[i].Msg, log[i].WParam, log[i].LParam});
  }
  return result;
}

// True when `expected` occurs in `got` in this order (other messages may come between).
bool InOrder(const std::vector<TBroadcast>& got, const std::vector<TBroadcast>& expected) {
  // Subsequence match. For got {A, X, B} and expected {A, B}, at reaches 2, which is true. For got
  // {B, A}, at stops at 1, which is false.
  size_t at = 0;
  for (const TBroadcast& b : got)
    if (at < expected.size() && b == expected[at]) ++at;
  return at == expected.size();
}

class NavPanelDb : public navtest::NavDb {
protected:
  // A form with a panel holding First, Second and a plain panel whose child
  // Grandchild must never hear anything.
  TNavPanel* PanelWithChildren() {
    fForm = fUi->Keep(new TForm(nullptr));
    fForm->SetName("PanelForm");
    auto* panel = new TNavPanel(fForm);
    panel->SetName("Nav");
    panel->SetParent(fForm);
    NewRecorder(fForm, panel, "First");
    NewRecorder(fForm, panel, "Second");
    // The inner panel is a direct child of the nav panel, but Grandchild is not. Its silence shows
    // that broadcasts do not recurse.
    auto* inner = new TPanel(fForm);
    inner->SetParent(panel);
    NewRecorder(fForm, inner, "Grandchild");
    return panel;
  }
  TForm* fForm = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Drivers, NavPanelDb, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace

TEST_P(NavPanelDb, EachLinkNotificationReachesTheDirectChildrenInOrder) {
  TTable* t = Customers();
  TNavPanel* panel = PanelWithChildren();
  auto* source = new TDataSource(fForm);
  source->SetDataSet(t);
  TField* name = t->FieldByName("Name");
  struct Step {
    const char* What;
    std::function<void()> Do;
    std::vector<TBroadcast> Expected;
  };
  // Each step lists the broadcasts it must produce, in order. The "same field" step must produce
  // none, since setting the field the panel already has is not announced.
  const std::vector<Step> steps = {
      {"bind", [&] { panel->SetDataSource(source); }, {{CD_ACTIVECHANGED, kActive, P(t)}}},
      {"next", [&] { t->Next(); }, {{CD_CHECKBROWSEMODE, 0, P(t)}, {CD_DATASETSCROLLED, 1, P(t)}}},
      {"prior", [&] { t->Prior(); }, {{CD_DATASETSCROLLED, static_cast<uintptr_t>(intptr_t{-1}), P(t)}}},
      {"edit", [&] { t->Edit(); }, {{CD_EDITINGCHANGED, 0, P(t)}}},
      {"field", [&] { name->SetAsString("Zed"); }, {{CD_RECORDCHANGED, 0, P(name)}}},
      {"post",
       [&] { t->Post(); },
       {{CD_UPDATEDATA, 0, P(t)}, {CD_CHECKBROWSEMODE, 0, P(t)}, {CD_EDITINGCHANGED, 0, P(t)}}},
      {"layout", [&] { name->SetReadOnly(true); }, {{CD_LAYOUTCHANGED, 0, P(t)}}},
      {"changed", [&] { t->Refresh(); }, {{CD_DATASETCHANGED, 0, P(t)}}},
      {"focus", [&] { name->FocusControl(); }, {{CD_FOCUSCONTROL, 0, 0}}},
      {"active field", [&] { panel->SetField(name); }, {{CD_ACTIVEFIELDCHANGED, 0, P(name)}}},
      {"same field", [&] { panel->SetField(name); }, {}},
      {"disable", [&] { panel->SetEnabled(false); }, {{CD_ACTIVECHANGED, kActive, P(t)}}},
      {"enable", [&] { panel->SetEnabled(true); }, {{CD_ACTIVECHANGED, kActive, P(t)}}},
      {"close", [&] { t->Close(); }, {{CD_ACTIVECHANGED, 0, P(t)}}},
      {"disable closed", [&] { panel->SetEnabled(false); }, {{CD_ACTIVECHANGED, 0, P(t)}}},
      {"reopen", [&] { t->Open(); }, {{CD_ACTIVECHANGED, kActive, P(t)}}},
      {"unbind", [&] { panel->SetDataSource(nullptr); }, {{CD_ACTIVECHANGED, 0, 0}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.What);
    // Cleared before each step, so the log holds only what that step caused.
    ReceivedLog().clear();
    s.Do();
    std::vector<TBroadcast> got = Broadcasts();
    if (s.Expected.empty()) {
      EXPECT_TRUE(got.empty()) << testing::PrintToString(got);
      continue;
    }
    // Copied because steps is const, and the CD_FOCUSCONTROL entry gets its LParam patched below.
    std::vector<TBroadcast> expected = s.Expected;
    // The field reference of CD_FOCUSCONTROL lives only during the call:
    // compare its address as received and check what it pointed to.
    if (expected[0].Msg == CD_FOCUSCONTROL) {
      ASSERT_FALSE(ReceivedLog().empty());
      EXPECT_EQ(ReceivedLog()[0].Target, P(name));
      // The expected LParam is taken from the received entry, and the Target check stands in for
      // the address comparison.
      expected[0].LParam = ReceivedLog()[0].LParam;
      EXPECT_NE(expected[0].LParam, 0);
    }
    // InOrder lets other messages the dataset sends fall between the expected ones.
    EXPECT_TRUE(InOrder(got, expected)) << "got " << testing::PrintToString(got);
  }
}

TEST_P(NavPanelDb, FreeingThePanelSendsNothingAndItsSourceOrFieldGoingIsHeard) {
  TTable* t = Customers();
  TNavPanel* panel = PanelWithChildren();
  auto* source = new TDataSource(fForm);
  source->SetDataSet(t);
  panel->SetDataSource(source);
  panel->SetField(t->FieldByName("City"));

  // The dataset closes and drops its dynamic fields: the panel forgets the
  // field and says so.
  ReceivedLog().clear();
  t->Close();
  EXPECT_EQ(panel->Field(), nullptr);
  std::vector<TBroadcast> got = Broadcasts();
  // The two messages are checked separately, so their relative order is not fixed.
  EXPECT_TRUE(InOrder(got, {{CD_ACTIVECHANGED, 0, P(t)}})) << testing::PrintToString(got);
  EXPECT_TRUE(InOrder(got, {{CD_ACTIVEFIELDCHANGED, 0, 0}})) << testing::PrintToString(got);

  // The data source is freed: the link goes inactive without a dataset.
  t->Open();
  ReceivedLog().clear();
  delete source;
  EXPECT_EQ(panel->DataSource(), nullptr);
  got = Broadcasts();
  // With no source left, the broadcast carries neither the active flag nor a dataset.
  EXPECT_TRUE(InOrder(got, {{CD_ACTIVECHANGED, 0, 0}})) << testing::PrintToString(got);

  // A panel being destroyed tells its children nothing, with an active link.
  auto* other = new TDataSource(fForm);
  other->SetDataSet(t);
  // Bound to a new source so the panel is destroyed with an active link.
  panel->SetDataSource(other);
  ReceivedLog().clear();
  delete panel;
  EXPECT_TRUE(ReceivedLog().empty()) << testing::PrintToString(ReceivedLog());
  // The panel's link is detached from the source during destruction.
  EXPECT_EQ(other->LinkCount(), 0);
  // Further dataset activity must reach no recorder, since the panel and its children are gone.
  t->Next();
  t->Close();
  EXPECT_TRUE(ReceivedLog().empty());
}

TEST_P(NavPanelDb, AFormRoundTripKeepsThePropertiesAndLoadingTellsTheChildren) {
  TTable* t = Customers();
  (void)t;
  auto* form = fUi->Keep(new TForm(nullptr));
  form->SetName("NavForm");
  auto* table = new TTable(form);
  table->SetName("Customers");
  table->SetDatabaseName("TESTDB");
  table->SetTableName("customer");
  auto* source = new TDataSource(form);
  source->SetName("CustomerSource");
  source->SetDataSet(table);
  auto* panel = new TNavPanel(form);
  panel->SetName("Nav");
  panel->SetParent(form);
  NewRecorder(form, panel, "Probe");
  // A new panel: the defaults that are not written.
  std::string text = ComponentToText(form);
  // Each default property must be absent from the panel's lines, found by the four-space indent
  // before the name.
  for (const char* absent : {"Align", "BevelEdges", "BevelInner", "BevelOuter", "AutoDataSource", "AutoField",
                             "DataSource", "Caption", "Color"})
    EXPECT_EQ(text.find(std::string("    ") + absent + " ="), std::string::npos) << absent << "\n" << text;
  EXPECT_EQ(panel->Align(), alTop);
  EXPECT_EQ(panel->BevelEdges(), TBevelEdges{beBottom});
  EXPECT_EQ(panel->BevelInner(), bvRaised);
  EXPECT_EQ(panel->BevelOuter(), bvLowered);

  // The table is opened so the copy's table comes back active and Loaded has a dataset to report.
  table->Open();
  panel->SetDataSource(source);
  panel->SetAutoDataSource(true);
  panel->SetAutoField(true);
  panel->SetAlign(alBottom);
  panel->SetBevelEdges(TBevelEdges{beTop, beBottom});
  panel->SetBevelWidth(2);
  panel->SetTabStop(true);
  text = ComponentToText(form);
  for (const char* present : {"AutoDataSource = True", "AutoField = True", "DataSource = CustomerSource",
                              "Align = alBottom", "BevelEdges = [beTop, beBottom]", "BevelWidth = 2"})
    EXPECT_NE(text.find(present), std::string::npos) << present << "\n" << text;

  // Cleared so the log's last entry is the one made while loading the copy.
  ReceivedLog().clear();
  auto* copy = fUi->Keep(new TForm(nullptr));
  TextToComponent(text, copy);
  auto* copied = copy->FindComponentOf<TNavPanel>("Nav");
  auto* copiedTable = copy->FindComponentOf<TTable>("Customers");
  ASSERT_TRUE(copied && copiedTable);
  EXPECT_EQ(copied->DataSource(), copy->FindComponent("CustomerSource"));
  EXPECT_TRUE(copied->AutoDataSource());
  EXPECT_TRUE(copied->AutoField());
  EXPECT_EQ(copied->Align(), alBottom);
  EXPECT_EQ(copied->BevelEdges(), (TBevelEdges{beTop, beBottom}));
  EXPECT_EQ(copied->BevelWidth(), 2);
  EXPECT_TRUE(copied->TabStop());
  EXPECT_TRUE(copiedTable->Active());
  // Once everything is in, the child hears the link's state from Loaded.
  ASSERT_FALSE(ReceivedLog().empty());
  const TReceived& last = ReceivedLog().back();
  // Loaded runs after all components are read, so the copied source already points at the copied
  // table.
  EXPECT_EQ(last, (TReceived{"Probe", CD_ACTIVECHANGED, kActive, P(copiedTable), 0}));
  // Read at run time, both flags registered the panel with the notifier.
  ASSERT_NE(NavPanelNotifier, nullptr);
  // The number of times the panel appears in a notifier list.
  auto in = [](const std::vector<TCustomNavPanel*>& list, TCustomNavPanel* p) {
    return std::count(list.begin(), list.end(), p);
  };
  EXPECT_EQ(in(NavPanelNotifier->DataSourcePanels(), copied), 1);
  EXPECT_EQ(in(NavPanelNotifier->FieldPanels(), copied), 1);
  // Deleting the panel removes it from both notifier lists.
  delete copied;
  EXPECT_EQ(in(NavPanelNotifier->DataSourcePanels(), copied), 0);
  EXPECT_EQ(in(NavPanelNotifier->FieldPanels(), copied), 0);
}

// Needs no database, so it is a plain test rather than one run per driver.
TEST(NavPanel, FlagsAddAndRemoveThePanelOnceAndNotAtDesignTime) {
  ASSERT_NE(NavPanelNotifier, nullptr);
  std::unique_ptr<TForm> form(new TForm(nullptr));
  auto* panel = new TNavPanel(form.get());
  auto count = [](const std::vector<TCustomNavPanel*>& list, TCustomNavPanel* p) {
    return std::count(list.begin(), list.end(), p);
  };
  panel->SetAutoDataSource(true);
  // Setting the flag a second time does not add a second entry.
  panel->SetAutoDataSource(true);
  panel->SetAutoField(true);
  EXPECT_EQ(count(NavPanelNotifier->DataSourcePanels(), panel), 1);
  EXPECT_EQ(count(NavPanelNotifier->FieldPanels(), panel), 1);
  // The two flags register the panel independently, so clearing one leaves the other list alone.
  panel->SetAutoDataSource(false);
  EXPECT_EQ(count(NavPanelNotifier->DataSourcePanels(), panel), 0);
  EXPECT_EQ(count(NavPanelNotifier->FieldPanels(), panel), 1);
  panel->SetAutoField(false);
  EXPECT_EQ(count(NavPanelNotifier->FieldPanels(), panel), 0);

  auto* designed = new TNavPanel(form.get());
  // A designing panel keeps the flag values but never registers with the notifier.
  designed->SetDesigning(true);
  designed->SetAutoDataSource(true);
  designed->SetAutoField(true);
  EXPECT_TRUE(designed->AutoDataSource());
  EXPECT_EQ(count(NavPanelNotifier->DataSourcePanels(), designed), 0);
  EXPECT_EQ(count(NavPanelNotifier->FieldPanels(), designed), 0);
}
