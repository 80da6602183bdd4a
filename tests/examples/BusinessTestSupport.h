// Helpers of the business demo tests: a business database on a fresh store
// of either driver (a folder of the test, or a schema of its own on the
// server the test command started), and reads of its rows that go around the
// forms.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Business.h"
#include "platform/core/Component.h"

namespace bizdemo {

// STANDARD, and POSTGRESQL (skipped without KIV_PG_CONNINFO).
std::vector<std::string> Drivers();

class BusinessTest : public testing::TestWithParam<std::string> {
protected:
  void SetUp() override;
  void TearDown() override;

  bool IsServer() const { return GetParam() != "STANDARD"; }
  // The store of this test (another folder name gives another local store).
  kivdemo::TBusinessLocation Location(const std::string& folder = "business") const;
  // A new TBusinessData on the store, owned by the fixture.
  std::unique_ptr<kivdemo::TBusinessData> Data(const std::string& folder = "business");
  // A business form (freed by TearDown), shown.
  kivdemo::TBusinessForm* ShowForm();
  // Frees the forms made so far.
  void FreeForms();
  // Frees the forms and the database components, as at the end of a run.
  void EndRun();

  std::unique_ptr<plat::TComponent> fOwner;
  std::vector<kivdemo::TBusinessForm*> fForms;
  std::string fSchema;
};

// Every row of a table as "value|value|..." lines in primary index order;
// blob fields as their byte count.
std::vector<std::string> Rows(const std::string& tableName);
int32_t RowCount(const std::string& tableName);

}  // namespace bizdemo
