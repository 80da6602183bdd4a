// The record view form base on the local store and on the server: its
// caption styles and state caption, the state-change handler chained on the
// data source by several forms closed in any order, the checks that refuse a
// data source before any form exists, the popup styles, and the modal run
// with its post or cancel and the release of the form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace kiv;
using navtest::TTestAutoForm;

namespace {

// Fixture whose holder owns every data source and view owner a test creates, so freeing the holder
// frees them all.
class AutoFormDb : public navtest::NavDb {
protected:
  void SetUp() override {
    navtest::NavDb::SetUp();
    // A skipped driver leaves the table, source and holder unset; the test bodies are skipped as
    // well.
    if (IsSkipped()) return;
    fHolder = std::make_unique<TComponent>(nullptr);
    fTable = Customers("customer", 3);
    fSource = new TDataSource(fHolder.get());
    fSource->SetDataSet(fTable);
  }
  void TearDown() override {
    // The holder goes first, so every view and data source is freed before the base fixture tears
    // the database down.
    fHolder.reset();
    navtest::NavDb::TearDown();
  }
  // Each call adds an owner one level below the holder. FormsHeld only counts forms at that depth.
  TTestAutoForm* View(TkivPopupFormStyle style = pfsNormal, bool readOnly = false, bool autoPost = true,
                      TnpAutoFormCaptionStyle captionStyle = afcDataSetState) {
    // Each view has an owner of its own, as each data-source button owns its view.
    return new TTestAutoForm(new TComponent(fHolder.get()), nullptr, fSource, style, readOnly, autoPost, captionStyle);
  }
  // The view forms alive under the holder.
  int FormsHeld() const {
    // Counts TnpAutoForm instances owned by the holder's direct children. A form owned by the
    // holder itself, as at 114, is not counted.
    int n = 0;
    for (int i = 0; i < fHolder->ComponentCount(); ++i) {
      TComponent* owner = fHolder->Components(i);
      for (int j = 0; j < owner->ComponentCount(); ++j)
        if (owner->Components(j)->InheritsFrom(TnpAutoForm::StaticClass())) ++n;
    }
    return n;
  }

  std::unique_ptr<TComponent> fHolder;
  TTable* fTable = nullptr;
  TDataSource* fSource = nullptr;
};

// The suite runs once for each driver returned by TestDrivers.
INSTANTIATE_TEST_SUITE_P(Drivers, AutoFormDb, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace

TEST_P(AutoFormDb, TheCaptionShowsEachStyleAndFollowsTheState) {
  TTestAutoForm* view = View();
  EXPECT_EQ(view->DataSetDesc(), "customer");
  EXPECT_EQ(view->HelpContext(), 7);
  EXPECT_FALSE(view->ReadOnly());
  // The default afcDataSetState caption is the dataset description, then " - ", then the state
  // name.
  EXPECT_EQ(view->Caption(), "customer - Browse");
  struct Step {
    std::function<void()> Do;
    const char* Caption;
  };
  // The suffixes of edit, insert and set key come without a leading blank.
  const std::vector<Step> steps = {
      {[&] { fTable->Edit(); }, "customer- Edit"},       {[&] { fTable->Cancel(); }, "customer - Browse"},
      {[&] { fTable->Insert(); }, "customer- Insert"},   {[&] { fTable->Cancel(); }, "customer - Browse"},
      {[&] { fTable->SetKey(); }, "customer- Set Key"},  {[&] { fTable->Cancel(); }, "customer - Browse"},
      {[&] { fTable->Close(); }, "customer - Inactive"},
  };
  // Each step runs first and the caption is checked after it, so the form follows every state
  // change with no explicit refresh.
  for (const Step& s : steps) {
    s.Do();
    EXPECT_EQ(view->Caption(), s.Caption);
  }
  // The last step closed the table. Reopening it lets the later forms pass the constructor's
  // inactive-dataset check.
  fTable->Open();
  TTestAutoForm* plain = View(pfsNormal, false, true, afcDataSet);
  EXPECT_EQ(plain->Caption(), "customer");
  TTestAutoForm* kept = View(pfsNormal, false, true, afcNoChange);
  // afcNoChange leaves the caption the test form starts with.
  EXPECT_EQ(kept->Caption(), "Test View");
  fTable->Edit();
  EXPECT_EQ(plain->Caption(), "customer");
  EXPECT_EQ(kept->Caption(), "Test View");
  EXPECT_EQ(view->Caption(), "customer- Edit");
  fTable->Cancel();
  // Switched to the state caption later, the form shows it at once.
  kept->SetCaptionStyle(afcDataSetState);
  EXPECT_EQ(kept->Caption(), "customer - Browse");

  // The data source goes: the form forgets it.
  delete fSource;
  // Cleared because the pointer now dangles. The delete already removed the source from the
  // holder, so TearDown does not free it twice.
  fSource = nullptr;
  for (TTestAutoForm* f : {view, plain, kept}) {
    EXPECT_EQ(f->DataSource(), nullptr);
    EXPECT_EQ(f->StateCaption(), "Nil DataSource");
  }
  // Changing state after the source is gone exercises the forms with no source attached.
  fTable->Edit();
  fTable->Cancel();
}

TEST_P(AutoFormDb, ReadOnlyComesFromTheCallerOrTheDatasetAndThePanelIsForgotten) {
  auto* panelOwner = new TComponent(fHolder.get());
  auto* panel = new TNavPanel(panelOwner);
  // Owned by the holder directly, with readOnly true and autoPost false passed in.
  auto* view = new TTestAutoForm(fHolder.get(), panel, fSource, pfsNormal, true, false);
  EXPECT_TRUE(view->ReadOnly());
  EXPECT_FALSE(view->ModalAutoPost());
  EXPECT_EQ(view->NavPanel(), panel);
  // Freeing the owner frees the panel, and the form is notified and drops its reference.
  delete panelOwner;
  EXPECT_EQ(view->NavPanel(), nullptr);

  TTable* readOnly = NewTable("customer");
  readOnly->SetReadOnly(true);
  readOnly->Open();
  auto* source = new TDataSource(fHolder.get());
  source->SetDataSet(readOnly);
  // The caller passes readOnly false, but the read-only dataset still makes the form read-only.
  auto* second = new TTestAutoForm(new TComponent(fHolder.get()), nullptr, source, pfsNormal, false, true);
  EXPECT_TRUE(second->ReadOnly());
}

TEST_P(AutoFormDb, ViewsOnOneSourceClosedInEitherOrderLeaveOnlyLiveHandlers) {
  int appCalls = 0;
  const TNotifyEvent appHandler = [&](TObject* sender) {
    EXPECT_EQ(sender, fSource);
    ++appCalls;
  };
  // Both close orders are run, so unlinking works from the middle of the chain as well as from its
  // head.
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "first closed first" : "second closed first");
    // Installed again on each pass so every iteration starts from the application's handler alone.
    fSource->SetOnStateChange(appHandler);
    appCalls = 0;
    TTestAutoForm* a = View();
    TTestAutoForm* b = View();
    fTable->Edit();
    // Two views are chained in front of the application handler, yet one Edit calls it only once.
    EXPECT_EQ(appCalls, 1);
    EXPECT_EQ(a->Caption(), "customer- Edit");
    EXPECT_EQ(b->Caption(), "customer- Edit");
    fTable->Cancel();
    TTestAutoForm* gone = firstGoesFirst ? a : b;
    TTestAutoForm* stays = firstGoesFirst ? b : a;
    delete gone;
    fTable->Edit();
    // The count runs Edit 1, Cancel 2, then Edit 3 after the first view is deleted. The surviving
    // view still passes the call through.
    EXPECT_EQ(appCalls, 3);
    EXPECT_EQ(stays->Caption(), "customer- Edit");
    fTable->Cancel();
    delete stays;
    // With both views deleted, the source holds the application handler again, whichever view was
    // deleted first.
    EXPECT_EQ(fSource->OnStateChange(), appHandler);
    fTable->Edit();
    fTable->Cancel();
    // Trace of the count: Cancel 4, delete, Edit 5, Cancel 6.
    EXPECT_EQ(appCalls, 6);
  }
}

TEST_P(AutoFormDb, AnUnviewableSourceIsRefusedBeforeAnyFormExists) {
  auto* noDataSet = new TDataSource(fHolder.get());
  TTable* closed = NewTable("customer");
  auto* closedSource = new TDataSource(fHolder.get());
  closedSource->SetDataSet(closed);
  const TNotifyEvent appHandler = [](TObject*) {};
  struct Case {
    TDataSource* Source;
    const char* Message;
  };
  const Case cases[] = {
      {nullptr, "datasource is nil"}, {noDataSet, "dataset is nil"}, {closedSource, "dataset inactive"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // Set so the test can check that a refused construction never chains onto the source.
    if (c.Source != nullptr) c.Source->SetOnStateChange(appHandler);
    const int components = fHolder->ComponentCount();
    const int forms = Screen->FormCount();
    try {
      // Owned by the holder directly. Each case must throw before the form registers anywhere.
      new TTestAutoForm(fHolder.get(), nullptr, c.Source, pfsNormal, false, true);
      ADD_FAILURE() << "no exception";
    } catch (const ENavPanelException& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // Neither the holder nor the screen gains an entry, showing the refusal happens before any
    // form exists.
    EXPECT_EQ(fHolder->ComponentCount(), components);
    EXPECT_EQ(Screen->FormCount(), forms);
    if (c.Source != nullptr) {
      EXPECT_EQ(c.Source->OnStateChange(), appHandler);
    }
  }
}

TEST_P(AutoFormDb, ThePopupStyleSetsTheFormStyle) {
  EXPECT_EQ(View(pfsNormal)->FormStyle(), fsNormal);
  // A modal popup keeps the normal form style.
  EXPECT_EQ(View(pfsModal)->FormStyle(), fsNormal);
  EXPECT_EQ(View(pfsStayOnTop)->FormStyle(), fsStayOnTop);
  // An MDI child without an MDI main form: the platform refuses to show it.
  TTestAutoForm* child = View(pfsMDIChild);
  EXPECT_EQ(child->FormStyle(), fsMDIChild);
  EXPECT_EQ(child->Position(), poDefault);
  try {
    child->Show();
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Cannot create form. No MDI forms are currently active");
  }
}

TEST_P(AutoFormDb, ExecModalPostsOrCancelsAfterItsEventAndAlwaysReleasesTheForm) {
  struct Case {
    const char* What;
    TModalResult Answer;
    bool AutoPost;
    bool ReadOnly;
    int Added;
    TDataSetState After;
  };
  const Case cases[] = {
      {"OK posts", mrOk, true, false, 1, dsBrowse},           {"Cancel cancels", mrCancel, true, false, 0, dsBrowse},
      {"without auto post", mrOk, false, false, 0, dsInsert}, {"read-only", mrOk, true, true, 0, dsInsert},
      {"other results", mrAbort, true, false, 0, dsInsert},
  };
  // ++id gives the appended records Ids 101 to 105, one distinct Id per case.
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Taken before Append so that Added counts only a record that was actually posted.
    const int before = fTable->RecordCount();
    fTable->Append();
    fTable->FieldByName("Id")->SetAsInteger(++id);
    fTable->FieldByName("Name")->SetAsString("Appended");
    TTestAutoForm* view = View(pfsModal, c.ReadOnly, c.AutoPost);
    // Whenever a TTestAutoForm is shown modally, it is answered by setting the case's modal
    // result.
    Automation().OnModalForm("TTestAutoForm", [&](TCustomForm& form) { form.SetModalResult(c.Answer); });
    std::vector<std::string> events;
    const TModalResult result = view->ExecModal([&](TForm* sender, int32_t modalResult) {
      EXPECT_EQ(sender, view);
      EXPECT_EQ(modalResult, c.Answer);
      // Runs before the dataset is posted or cancelled.
      EXPECT_EQ(fTable->State(), dsInsert);
      events.push_back("after show");
    });
    EXPECT_EQ(result, c.Answer);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(fTable->State(), c.After);
    // A record still in insert state is cancelled here. The next case then starts in browse, and
    // the record-count check sees no pending row.
    if (fTable->State() == dsInsert) fTable->Cancel();
    EXPECT_EQ(fTable->RecordCount(), before + c.Added);
    // The form is released after the run. Processing the pending releases must leave no form under
    // the holder.
    navtest::ProcessReleases();
    EXPECT_EQ(FormsHeld(), 0);
  }
  // A modal run that fails still releases the form.
  TTestAutoForm* view = View(pfsModal);
  EXPECT_THROW(view->ExecModal(nullptr), EUnansweredQuestion);
  // Even after the exception, processing the releases leaves no form behind.
  navtest::ProcessReleases();
  EXPECT_EQ(FormsHeld(), 0);
}
