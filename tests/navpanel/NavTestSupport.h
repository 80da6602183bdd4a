// Helpers of the navigation panel tests: a child control that records the
// panel's broadcasts, a navigation form and a view form with form resources,
// and a fixture with a shown form over two local tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "navpanel/Kivnp.h"
#include "platform/core/Clock.h"
#include "platform/db/DbTestSupport.h"
#include "platform/ui/Controls.h"

namespace navtest {

// One broadcast as a child received it.
struct TReceived {
  std::string Child;
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  // CD_FOCUSCONTROL: the field its LParam points to, read on arrival.
  intptr_t Target = 0;
  bool operator==(const TReceived&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TReceived& r);

// Messages 4080 to 4089 received by every recorder, in arrival order.
std::vector<TReceived>& ReceivedLog();

// A child control that logs each broadcast it receives.
class TRecorder : public plat::TCustomControl {
  KIV_CLASS(TRecorder, plat::TCustomControl)
public:
  explicit TRecorder(plat::TComponent* owner) : TCustomControl(owner) {}
  void CDMessage(plat::TMessage& message);
};

// A form whose focus changes the panel follows (resource TTESTNPFORM).
class TTestNpForm : public kiv::TnpForm {
  KIV_CLASS(TTestNpForm, kiv::TnpForm)
public:
  explicit TTestNpForm(plat::TComponent* owner) : TnpForm(owner, StaticClass()) {}
};

// A small record view (resource TTESTAUTOFORM, caption "Test View").
class TTestAutoForm : public kiv::TnpAutoForm {
  KIV_CLASS(TTestAutoForm, kiv::TnpAutoForm)
public:
  TTestAutoForm(plat::TComponent* owner, kiv::TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                kiv::TkivPopupFormStyle style, bool readOnly, bool modalAutoPost,
                kiv::TnpAutoFormCaptionStyle captionStyle = kiv::afcDataSetState)
      : TnpAutoForm(owner, navPanel, dataSource, style, readOnly, modalAutoPost, 7, nullptr, StaticClass(),
                    captionStyle) {}
};

// Registers the test resources and classes once.
void RegisterTestResources();

// Forms, a virtual clock and a clean script for one test; frees its forms.
class TUiScope {
public:
  TUiScope();
  ~TUiScope();
  // A form that is freed at the end of the test (shown forms included).
  template <class F>
  F* Keep(F* form) {
    fForms.push_back(form);
    return form;
  }

private:
  plat::TVirtualClockScope fClock;
  std::vector<plat::TCustomForm*> fForms;
};

// Frees the forms waiting for their deferred free (Release).
void ProcessReleases();

// A database test with forms: tables of customers, the test resources, a
// clean script and virtual time.
class NavDb : public dbtest::DbTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // A table of `rows` customers (Id, Name, City) open at the first.
  plat::TTable* Customers(const std::string& tableName = "customer", int rows = 5);

  std::unique_ptr<TUiScope> fUi;
};

}  // namespace navtest
