// The scripted tour of the business form on both drivers: every step does
// what it says, the rows it changed are in the tables (read around the
// form), and a second run reuses the database and keeps working on it.
#include <cmath>
#include <filesystem>

#include "BusinessTestSupport.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "support/TestSupport.h"

namespace bizdemo {
namespace {

using namespace plat;
using namespace kivdemo;

class BusinessTour : public BusinessTest {};

// The customer table read around the form, opened on its primary index.
std::unique_ptr<TTable> CustomerTable() {
  auto table = std::make_unique<TTable>(nullptr);
  table->SetDatabaseName(BusinessDatabaseName);
  table->SetTableName(CustomerTableName);
  table->Open();
  return table;
}

TEST_P(BusinessTour, EveryStepDoesItsWorkAndTheChangedRowsAreInTheTables) {
  auto data = Data();
  std::string report;
  ASSERT_TRUE(data->Prepare(report));
  EXPECT_EQ(report.rfind("Created", 0), 0u) << report;
  TBusinessForm* form = ShowForm();
  const std::string out = kivtest::TestPath("pictures");
  TTourResult tour = RunBusinessTour(form, out);
  FreeForms();

  EXPECT_EQ(tour.Steps.size(), 9u);
  ASSERT_EQ(tour.Pictures.size(), 12u);
  for (const std::string& file : tour.Pictures) {
    SCOPED_TRACE(file);
    EXPECT_EQ(kivtest::ReadFile(file).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }

  auto customers = CustomerTable();
  // The Last button reached the highest number of the generated customers.
  customers->Last();
  EXPECT_EQ(customers->FieldByName("CustNo")->AsInteger(), tour.InsertedCustomerNo);
  customers->Prior();
  EXPECT_EQ(customers->FieldByName("CustNo")->AsInteger(), tour.LastCustomerNo);
  // The search stopped at the first customer of that name in number order.
  int32_t firstOfName = 0, inCountry = 0;
  for (customers->First(); !customers->Eof(); customers->Next()) {
    if (firstOfName == 0 && customers->FieldByName("Company")->AsString() == tour.FoundCompany)
      firstOfName = customers->FieldByName("CustNo")->AsInteger();
    if (customers->FieldByName("CustNo")->AsInteger() != tour.InsertedCustomerNo &&
        customers->FieldByName("Country")->AsString() == tour.FilterCountry)
      ++inCountry;
  }
  EXPECT_EQ(tour.FoundCustomerNo, firstOfName);
  EXPECT_GT(tour.FilteredCount, 0);
  EXPECT_EQ(tour.FilteredCount, inCountry);

  // The inserted customer, as typed and set, and nothing else new.
  EXPECT_EQ(RowCount(CustomerTableName), BusinessCustomerCount + 1);
  ASSERT_TRUE(customers->FindKey({TDbValue::Integer(tour.InsertedCustomerNo)}));
  EXPECT_EQ(customers->FieldByName("Company")->AsString(), "Larkspur Lantern Works");
  EXPECT_EQ(customers->FieldByName("City")->AsString(), "Westmere");
  EXPECT_EQ(customers->FieldByName("Country")->AsString(), "England");
  EXPECT_DOUBLE_EQ(customers->FieldByName("CreditLimit")->AsFloat(), 2750.5);

  // The cancelled edit left the order as it was.
  TTable orders(nullptr);
  orders.SetDatabaseName(BusinessDatabaseName);
  orders.SetTableName(OrdersTableName);
  orders.Open();
  ASSERT_TRUE(orders.FindKey({TDbValue::Integer(tour.EditedOrderNo)}));
  EXPECT_NEAR(orders.FieldByName("Amount")->AsFloat(), tour.OrderAmountBefore, 0.005);

  // One log row, written by the handler for the refused customer number.
  std::vector<std::string> log = Rows(LogTableName);
  ASSERT_EQ(log.size(), 1u);
  TTable logTable(nullptr);
  logTable.SetDatabaseName(BusinessDatabaseName);
  logTable.SetTableName(LogTableName);
  logTable.Open();
  EXPECT_EQ(logTable.FieldByName("ERR_CLASS")->AsString(), "EDBEngineError");
  EXPECT_EQ(logTable.FieldByName("SNDR_NAME")->AsString(), "BusinessForm");
  EXPECT_EQ(logTable.FieldByName("USER_NAME")->AsString(), "demo");
  EXPECT_FALSE(logTable.FieldByName("ERR_MSG")->AsString().empty());
  EXPECT_EQ(tour.LoggedClass, "EDBEngineError");

  EXPECT_NE(tour.Summary().find("inserted customer " + std::to_string(tour.InsertedCustomerNo)), std::string::npos)
      << tour.Summary();
}

TEST_P(BusinessTour, ASecondRunReusesTheDatabaseAndGoesOnFromWhatTheFirstLeft) {
  std::string report;
  ASSERT_TRUE(Data()->Prepare(report));
  TTourResult first = RunBusinessTour(ShowForm(), "");
  EndRun();

  auto again = Data();
  EXPECT_EQ(again->Check().State, bdsReady);
  ASSERT_TRUE(again->Prepare(report));
  EXPECT_EQ(report.rfind("Reusing", 0), 0u) << report;
  TTourResult second = RunBusinessTour(ShowForm(), "");
  FreeForms();

  EXPECT_TRUE(second.Pictures.empty());
  EXPECT_EQ(second.InsertedCustomerNo, first.InsertedCustomerNo + 1);
  EXPECT_EQ(second.LastCustomerNo, first.InsertedCustomerNo);
  EXPECT_EQ(second.LogRows, 2);
  EXPECT_EQ(RowCount(CustomerTableName), BusinessCustomerCount + 2);
  EXPECT_EQ(RowCount(LogTableName), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BusinessTour, testing::ValuesIn(Drivers()));

}  // namespace
}  // namespace bizdemo
