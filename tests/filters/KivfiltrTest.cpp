// The dataset filter components on real tables (local store and server):
// stacking an expression and a record callback, priorities, AutoActivate,
// GoToFirst and the events, ParamByName on the candidate record, the empty
// filter, handles across close, reopen, replace and free, the filter file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filters/Kivfcond.h"
#include "filters/Kivfiltr.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Params.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "support/TestSupport.h"

using namespace plat;
using namespace kiv;

namespace {

// A dataset that is not an engine dataset.
class TOtherDataSet : public TDataSet {
  KIV_CLASS(TOtherDataSet, TDataSet)
public:
  using TDataSet::TDataSet;

protected:
  void InternalOpen() override {}
  void InternalClose() override {}
  bool IsCursorOpen() const override { return false; }
  void InternalInitFieldDefs() override {}
  TGetResult GetRecord(TRecordBuffer&, TGetMode, bool) override { return grEOF; }
  void InternalFirst() override {}
  void InternalLast() override {}
  void InternalSetToRecord(const TRecordBuffer&) override {}
  void InternalPost() override {}
  void InternalDelete() override {}
  void InternalRefresh() override {}
  bool InternalGotoBookmark(const TCursorBookmark&) override { return false; }
  int CompareCursorBookmarks(const TCursorBookmark&, const TCursorBookmark&) override { return 0; }
  bool CursorBookmarkValid(const TCursorBookmark&) override { return false; }
};
KIV_IMPLEMENT_CLASS(TOtherDataSet)

using Ids = std::vector<std::string>;

std::set<std::string> Distinct(const Ids& ids) { return {ids.begin(), ids.end()}; }

class FilterDb : public dbtest::DbTest {
protected:
  void SetUp() override {
    dbtest::DbTest::SetUp();
    if (IsSkipped()) return;
    Automation().Reset();
  }
  void TearDown() override {
    Automation().Reset();
    dbtest::DbTest::TearDown();
  }
  // Six customers, open at the first; the fourth has no city.
  TTable* Customers(const std::string& name = "customer") {
    MakeTable(name, {"CustNo:Integer", "Name:String:30", "City:String:20", "Amount:Float"}, {":CustNo:P"});
    TTable* t = NewTable(name);
    t->Open();
    const char* names[] = {"Smith", "O'Brien", "Jones", "Brown", "Dupont", "Martin"};
    const char* cities[] = {"London", "Dublin", "London", nullptr, "Paris", "Paris"};
    for (int i = 0; i < 6; ++i)
      t->AppendRecord({dbtest::I(1001 + i), dbtest::S(names[i]), cities[i] ? dbtest::S(cities[i]) : dbtest::N(),
                       dbtest::F(10.5 * (i + 1))});
    t->First();
    return t;
  }
  Ids CustNos(TDataSet* ds) { return Column(ds, "CustNo"); }
  TDBFilter* FilterOn(TDataSet* ds) {
    auto* source = new TDataSource(fOwner.get());
    source->SetDataSet(ds);
    auto* filter = new TDBFilter(fOwner.get());
    filter->SetDataSource(source);
    return filter;
  }
};

INSTANTIATE_TEST_SUITE_P(Drivers, FilterDb, testing::ValuesIn(dbtest::TestDrivers()));

// Records what a record callback sees and accepts the cities it is given.
struct CityCallback {
  TCustomDBFilter* filter = nullptr;
  std::vector<std::string> accepted;  // cities that pass; empty: all
  Ids seen;
  std::vector<bool> cityNull;
  void OnFilterRecord(TObject* sender, bool& accept) {
    EXPECT_EQ(sender, filter);
    seen.push_back(filter->ParamByName("CustNo")->AsString());
    TParam* city = filter->ParamByName("City");
    cityNull.push_back(city->IsNull());
    if (accepted.empty()) return;
    accept = false;
    for (auto& c : accepted)
      if (!city->IsNull() && city->AsString() == c) accept = true;
  }
};

}  // namespace

TEST_P(FilterDb, AnExpressionAndACallbackStackOnOneTableTheExpressionFirst) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  CityCallback cb;
  cb.filter = f;
  cb.accepted = {"Paris", "London"};
  f->SetOnFilterRecord(TkivFilterRecordEvent(&cb, &CityCallback::OnFilterRecord));
  int activated = 0, deactivated = 0;
  f->SetOnActivate([&](TObject* s) {
    EXPECT_EQ(s, f);
    ++activated;
  });
  f->SetOnDeactivate([&](TObject*) { ++deactivated; });
  f->SetFilter("CustNo > 1002");  // switching on reads the table afresh
  EXPECT_TRUE(f->Active());
  EXPECT_TRUE(f->HandleAllocated());
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(CustNos(t), (Ids{"1003", "1005", "1006"}));
  // The callback (priority 2) is asked only about what the expression (priority 1) kept.
  ASSERT_FALSE(cb.seen.empty());
  for (auto& no : cb.seen) EXPECT_GT(std::stoi(no), 1002) << no;
  // Its own dataset's filter properties stay untouched.
  EXPECT_FALSE(t->Filtered());
  EXPECT_TRUE(t->Filter().empty());

  // A second component on the same table stacks on top.
  auto* second = new TDBDataSetFilter(fOwner.get());
  second->SetFilter("Amount < 60");
  second->SetDataSet(t);
  EXPECT_TRUE(second->Active());
  EXPECT_EQ(CustNos(t), (Ids{"1003", "1005"}));

  t->Last();
  f->Deactivate();
  EXPECT_EQ(deactivated, 1);
  EXPECT_FALSE(f->Active());
  EXPECT_TRUE(f->HandleAllocated());                       // still prepared
  EXPECT_EQ(t->FieldByName("CustNo")->AsInteger(), 1001);  // GoToFirst
  EXPECT_EQ(CustNos(t), (Ids{"1001", "1002", "1003", "1004", "1005"}));

  // Without GoToFirst the position stays where it was.
  t->Last();
  f->SetGoToFirst(false);
  f->Activate();
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(t->FieldByName("CustNo")->AsInteger(), 1005);
}

TEST_P(FilterDb, ParamByNameReadsTheCandidateRecordNullIncludedAndOnlyInsideTheCallback) {
  TTable* t = Customers();
  auto* f = new TDBDataSetFilter(fOwner.get());
  // No callback installed: the handle is missing.
  try {
    f->ParamByName("City");
    FAIL() << "no error";
  } catch (EInvalidFilterOperation& e) {
    EXPECT_EQ(e.Message(), "Invalid filter handle.  Filter must be prepared before use");
  }
  CityCallback cb;
  cb.filter = f;
  f->SetOnFilterRecord(TkivFilterRecordEvent(&cb, &CityCallback::OnFilterRecord));
  f->SetDataSet(t);
  ASSERT_TRUE(f->Active());
  t->Last();  // the dataset's current record is not the one being filtered
  EXPECT_EQ(CustNos(t), (Ids{"1001", "1002", "1003", "1004", "1005", "1006"}));
  ASSERT_EQ(cb.seen.size(), cb.cityNull.size());
  for (size_t i = 0; i < cb.seen.size(); ++i) EXPECT_EQ(cb.cityNull[i], cb.seen[i] == "1004") << cb.seen[i];
  // Outside OnFilterRecord there is no record to read.
  try {
    f->ParamByName("City");
    FAIL() << "no error";
  } catch (EInvalidFilterOperation& e) {
    EXPECT_EQ(e.Message(), "ParamByName can only be used inside OnFilterRecord");
  }
  // An unknown field is the platform's error.
  bool raised = false;
  f->SetOnFilterRecord([&](TObject*, bool&) {
    try {
      f->ParamByName("Nope");
    } catch (EDatabaseError&) {
      raised = true;
    }
  });
  f->Deactivate();
  f->Activate();
  EXPECT_TRUE(raised);
}

TEST_P(FilterDb, AnExceptionInTheCallbackIsShownAndTheRecordKept) {
  TTable* t = Customers();
  std::vector<std::string> shown;
  Application->SetOnException([&](TObject*, const Exception& e) { shown.push_back(e.Message()); });
  auto* f = new TDBDataSetFilter(fOwner.get());
  f->SetOnFilterRecord([&](TObject*, bool& accept) {
    if (f->ParamByName("CustNo")->AsInteger() == 1003) throw EInvalidOperation("bad record");
    accept = false;
  });
  f->SetDataSet(t);
  EXPECT_EQ(CustNos(t), (Ids{"1003"}));
  Application->SetOnException({});
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "bad record");
}

TEST_P(FilterDb, WithoutAutoActivateTheExpressionWaitsForActivate) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  f->SetAutoActivate(false);
  f->SetFilter("City = 'Paris'");
  EXPECT_TRUE(f->HandleAllocated());
  EXPECT_FALSE(f->Active());
  EXPECT_EQ(CustNos(t).size(), 6u);
  f->Activate();
  EXPECT_EQ(CustNos(t), (Ids{"1005", "1006"}));
  // Switching AutoActivate on again while prepared and inactive switches on.
  f->Deactivate();
  f->SetAutoActivate(true);
  EXPECT_TRUE(f->Active());
}

TEST_P(FilterDb, AnEmptyFilterDropsTheExpressionActiveOrNot) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  // Active, expression only: dropped, every record back.
  f->SetFilter("CustNo > 1004");
  ASSERT_EQ(CustNos(t).size(), 2u);
  f->SetFilter("");
  EXPECT_FALSE(f->HandleAllocated());
  EXPECT_FALSE(f->Active());
  EXPECT_EQ(CustNos(t).size(), 6u);

  // With a callback, the callback comes back alone.
  f->SetFilter("CustNo > 1004");
  CityCallback cb;
  cb.filter = f;
  cb.accepted = {"London"};
  f->SetOnFilterRecord(TkivFilterRecordEvent(&cb, &CityCallback::OnFilterRecord));
  EXPECT_TRUE(f->Active());  // the first handler waits for the next prepare
  f->SetFilter("");
  EXPECT_TRUE(f->Active());
  EXPECT_EQ(CustNos(t), (Ids{"1001", "1003"}));

  // Prepared but inactive: the old expression must not come back at Activate.
  f->SetOnFilterRecord({});
  f->SetFilter("");
  f->SetAutoActivate(false);
  f->SetFilter("CustNo > 1004");
  ASSERT_TRUE(f->HandleAllocated());
  f->SetFilter("");
  EXPECT_FALSE(f->HandleAllocated());
  try {
    f->Activate();
    FAIL() << "no error";
  } catch (EInvalidFilterOperation& e) {
    EXPECT_EQ(e.Message(), "Filter expression is empty");
  }
  EXPECT_EQ(CustNos(t).size(), 6u);
}

TEST_P(FilterDb, PriorityOrdersTheStackAndAnInactiveFilterIsOnlyDropped) {
  TTable* t = Customers();
  // An observer: a callback at priority 3 + 1.
  auto* watch = new TDBDataSetFilter(fOwner.get());
  CityCallback cb;
  cb.filter = watch;
  watch->SetOnFilterRecord(TkivFilterRecordEvent(&cb, &CityCallback::OnFilterRecord));
  watch->SetPriority(3);
  watch->SetDataSet(t);
  auto* expr = new TDBDataSetFilter(fOwner.get());
  expr->SetPriority(10);
  expr->SetFilter("CustNo > 1004");
  expr->SetDataSet(t);
  cb.seen.clear();
  t->Refresh();  // reads the table afresh
  EXPECT_EQ(CustNos(t), (Ids{"1005", "1006"}));
  // The expression at 10 comes after the observer's callback at 4: it saw everything.
  EXPECT_EQ(Distinct(cb.seen).size(), 6u);
  // Moved in front (priority 1), the expression is asked first.
  expr->SetPriority(1);
  EXPECT_TRUE(expr->Active());
  cb.seen.clear();
  t->Refresh();
  EXPECT_EQ(CustNos(t), (Ids{"1005", "1006"}));
  EXPECT_EQ(Distinct(cb.seen), (std::set<std::string>{"1005", "1006"}));

  // An inactive filter that changes priority only loses its handles.
  expr->SetAutoActivate(false);
  expr->Deactivate();
  ASSERT_TRUE(expr->HandleAllocated());
  expr->SetPriority(2);
  EXPECT_FALSE(expr->HandleAllocated());
  EXPECT_EQ(CustNos(t).size(), 6u);
  expr->Activate();
  EXPECT_TRUE(expr->HandleAllocated());
  EXPECT_EQ(CustNos(t), (Ids{"1005", "1006"}));
  EXPECT_EQ(expr->Priority(), 2);
}

TEST_P(FilterDb, AnInvalidExpressionRaisesTheParsersErrorFromTheSetter) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  EXPECT_THROW(f->SetFilter("CustNo >"), EDatabaseError);
  EXPECT_FALSE(f->Active());
  EXPECT_EQ(f->Filter(), "CustNo >");
  EXPECT_THROW(f->SetFilter("Nmae = 'x'"), EDatabaseError);
  f->SetFilter("CustNo = 1002");
  EXPECT_EQ(CustNos(t), (Ids{"1002"}));
}

TEST_P(FilterDb, AQuoteInAValueFiltersToItsRow) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  f->SetFilter(kivFilterCondition("Name", ftString, fopEqual, " O'Brien "));
  EXPECT_EQ(f->Filter(), "( [Name] = 'O''Brien' ) ");
  EXPECT_EQ(CustNos(t), (Ids{"1002"}));
  // A value that tries to close the literal stays one value.
  f->SetFilter(kivFilterCondition("Name", ftString, fopEqual, "x' OR CustNo > 0 OR Name = 'y"));
  EXPECT_TRUE(CustNos(t).empty());
}

TEST_P(FilterDb, HandlesAreForgottenWhenTheCursorGoesAndNeverReachAnotherCursor) {
  TTable* t = Customers();
  // A filter given its dataset: closing forgets its handles without an engine call.
  auto* plain = new TDBDataSetFilter(fOwner.get());
  plain->SetFilter("CustNo > 1004");
  plain->SetDataSet(t);
  ASSERT_TRUE(plain->Active());
  t->Close();
  EXPECT_FALSE(plain->Active());
  EXPECT_FALSE(plain->HandleAllocated());
  t->Open();
  EXPECT_FALSE(plain->Active());
  EXPECT_EQ(CustNos(t).size(), 6u);
  // Another filter on the new cursor gets the same handle numbers.
  auto* other = new TDBDataSetFilter(fOwner.get());
  other->SetFilter("CustNo < 1003");
  other->SetDataSet(t);
  ASSERT_EQ(CustNos(t), (Ids{"1001", "1002"}));
  // Nothing the first one does touches them.
  plain->Deactivate();
  plain->SetPriority(7);
  plain->SetFilter("");
  EXPECT_TRUE(other->Active());
  EXPECT_EQ(CustNos(t), (Ids{"1001", "1002"}));
  plain->SetFilter("CustNo > 1001");
  plain->Activate();
  EXPECT_EQ(CustNos(t), (Ids{"1002"}));
  delete other;  // drops its own filters
  EXPECT_EQ(CustNos(t).size(), 5u);

  // A filter on a data source prepares anew when the dataset opens again.
  TDBFilter* linked = FilterOn(t);
  linked->SetFilter("City = 'London'");
  EXPECT_EQ(CustNos(t), (Ids{"1003"}));
  t->Close();
  EXPECT_FALSE(linked->Active());
  t->Open();
  EXPECT_TRUE(linked->Active());
  EXPECT_FALSE(plain->Active());
  EXPECT_EQ(CustNos(t), (Ids{"1001", "1003"}));

  // Replaced: the old table is released, the new one filtered.
  TTable* t2 = Customers("customer2");
  plain->SetFilter("CustNo > 1001");
  plain->Activate();
  EXPECT_EQ(CustNos(t), (Ids{"1003"}));
  plain->SetDataSet(t2);
  EXPECT_EQ(CustNos(t), (Ids{"1001", "1003"}));
  EXPECT_TRUE(plain->Active());
  EXPECT_EQ(CustNos(t2).size(), 5u);

  // Freed: both forget the dataset; later calls make no engine call.
  delete t;
  EXPECT_EQ(linked->DataSet(), nullptr);
  EXPECT_FALSE(linked->Active());
  linked->SetFilter("CustNo > 1");
  linked->Deactivate();
  delete t2;
  EXPECT_EQ(plain->DataSet(), nullptr);
  EXPECT_FALSE(plain->HandleAllocated());
  plain->SetPriority(9);
  EXPECT_THROW(plain->Activate(), EInvalidFilterOperation);
}

TEST_P(FilterDb, ChangingTheDataSourceSwitchesOffFirst) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  f->SetFilter("CustNo > 1004");
  ASSERT_TRUE(f->Active());
  f->SetDataSource(nullptr);
  EXPECT_FALSE(f->Active());
  EXPECT_EQ(f->DataSet(), nullptr);
  EXPECT_EQ(CustNos(t).size(), 6u);
  auto* source = new TDataSource(fOwner.get());
  source->SetDataSet(t);
  f->SetDataSource(source);
  EXPECT_TRUE(f->Active());
  delete source;
  EXPECT_EQ(f->DataSource(), nullptr);
  EXPECT_FALSE(f->Active());
  EXPECT_EQ(CustNos(t).size(), 6u);
}

TEST_P(FilterDb, AFilterReadFromAFormSwitchesOnOnceLoadingIsOver) {
  Customers()->Close();
  std::unique_ptr<TComponent> holder(new TComponent(nullptr));
  const char* text =
      "object Holder: TComponent\n"
      "  object Table1: TTable\n"
      "    DatabaseName = 'TESTDB'\n"
      "    TableName = 'customer'\n"
      "    Active = True\n"
      "  end\n"
      "  object Source1: TDataSource\n"
      "    DataSet = Table1\n"
      "  end\n"
      "  object Filter1: TDBFilter\n"
      "    DataSource = Source1\n"
      "    Filter = 'CustNo > 1004'\n"
      "    FilterOptions = [foCaseInsensitive]\n"
      "    GoToFirst = False\n"
      "    HelpContext = 12\n"
      "  end\n"
      "end\n";
  TextToComponent(text, holder.get(), nullptr);
  auto* filter = holder->FindComponentOf<TDBFilter>("Filter1");
  auto* table = holder->FindComponentOf<TTable>("Table1");
  ASSERT_TRUE(filter && table);
  EXPECT_EQ(filter->DataSet(), table);
  EXPECT_TRUE(filter->Active());
  EXPECT_EQ(filter->HelpContext(), 12);
  EXPECT_EQ(filter->FilterOptions(), TFilterOptions{foCaseInsensitive});
  EXPECT_EQ(CustNos(table), (Ids{"1005", "1006"}));
  // Written back: the values that differ from their defaults, no more.
  std::string out = ComponentToText(filter);
  EXPECT_NE(out.find("GoToFirst = False"), std::string::npos) << out;
  EXPECT_NE(out.find("DataSource = Holder.Source1"), std::string::npos) << out;
  EXPECT_EQ(out.find("AutoActivate"), std::string::npos) << out;
  EXPECT_EQ(out.find("Priority"), std::string::npos) << out;
}

TEST(Kivfiltr, ADataSourceOfAnotherDataSetKindGivesNoDataSet) {
  TComponent owner(nullptr);
  auto* other = new TOtherDataSet(&owner);
  auto* source = new TDataSource(&owner);
  source->SetDataSet(other);
  auto* f = new TDBFilter(&owner);
  f->SetFilter("A = 1");
  f->SetDataSource(source);
  EXPECT_EQ(f->DataSet(), nullptr);
  EXPECT_FALSE(f->CanActivate());
  try {
    f->Activate();
    FAIL() << "no error";
  } catch (EInvalidFilterOperation& e) {
    EXPECT_EQ(e.Message(), "DataSet required");
  }
}

TEST(Kivfiltr, FilterFilesHoldOneStringValue) {
  TComponent owner(nullptr);
  auto* f = new TDBDataSetFilter(&owner);
  f->SetFilter("CustNo > 1000");
  std::string small = kivtest::TestPath("small.flt");
  f->SaveToFile(small);
  std::ifstream in(small, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string("\x06\x0D") + "CustNo > 1000");

  std::string text(300, 'x');
  f->SetFilter(text);
  TMemoryStream stream;
  f->SaveToStream(stream);
  ASSERT_EQ(stream.Size(), 305);
  const auto* p = static_cast<const uint8_t*>(stream.Memory());
  EXPECT_EQ(p[0], 12);
  EXPECT_EQ(p[1], 300 % 256);
  EXPECT_EQ(p[2], 1);
  EXPECT_EQ(p[3], 0);
  EXPECT_EQ(p[4], 0);

  f->LoadFromFile(small);
  EXPECT_EQ(f->Filter(), "CustNo > 1000");
  stream.SetPosition(0);
  f->LoadFromStream(stream);
  EXPECT_EQ(f->Filter(), text);
}

TEST(Kivfiltr, BadFilterFilesAreRefusedNamingTheFile) {
  TComponent owner(nullptr);
  auto* f = new TDBDataSetFilter(&owner);
  f->SetFilter("Kept = 1");
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"empty.flt", "", "empty"},
      {"tag.flt",
       std::string("\x07\x03"
                   "abc",
                   5),
       "byte 7"},
      {"utf8.flt",
       std::string("\x14\x03"
                   "abc",
                   5),
       "byte 20"},
      {"short.flt",
       std::string("\x06\x0A"
                   "abc",
                   5),
       "runs past the end"},
      {"nolength.flt", std::string("\x0C\x01\x00", 3), "length is missing"},
      {"long.flt",
       std::string("\x0C\xFF\xFF\xFF\x7F"
                   "abc",
                   8),
       "runs past the end"},
  };
  for (auto& c : cases) {
    std::string path = kivtest::TestPath(c.name);
    std::ofstream(path, std::ios::binary) << c.bytes;
    try {
      f->LoadFromFile(path);
      ADD_FAILURE() << c.name << ": no error";
    } catch (EReadError& e) {
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.why), std::string::npos) << e.Message();
    }
    EXPECT_EQ(f->Filter(), "Kept = 1") << c.name;
  }
  EXPECT_THROW(f->LoadFromFile(kivtest::TestPath("missing.flt")), EFOpenError);
}
