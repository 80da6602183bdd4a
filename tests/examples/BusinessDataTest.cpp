// The business database: the made-up data are the same on every first run
// and hang together; a damaged or half-written database is reported with
// what is wrong and made again only when the person agrees.
#include <cstdlib>
#include <filesystem>
#include <set>

#include "BusinessTestSupport.h"
#include "platform/core/Strings.h"
#include "platform/db/Database.h"
#include "platform/db/Fields.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialogs.h"
#include "support/TestSupport.h"

namespace bizdemo {
namespace {

using namespace plat;
using namespace kivdemo;

class BusinessData : public BusinessTest {};

// The generator is shown on the local store: the server holds one store per
// test, so two first runs side by side need two folders.
class BusinessLocalData : public BusinessTest {};

TEST_P(BusinessData, FirstRunMakesRelatedRowsWithTheirIndexes) {
  auto data = Data();
  EXPECT_EQ(data->Check().State, bdsMissing);
  TBusinessCounts counts = data->Create();
  EXPECT_EQ(counts.Customers, BusinessCustomerCount);
  EXPECT_EQ(RowCount(CustomerTableName), counts.Customers);
  EXPECT_EQ(RowCount(OrdersTableName), counts.Orders);
  EXPECT_EQ(RowCount(ItemsTableName), counts.Items);
  EXPECT_GT(counts.Orders, counts.Customers);
  EXPECT_GT(counts.Items, counts.Orders);
  EXPECT_EQ(RowCount(LogTableName), 0);
  EXPECT_EQ(data->Check().State, bdsReady);

  TTable customers(nullptr), orders(nullptr), items(nullptr);
  for (auto [table, name] : {std::pair{&customers, CustomerTableName}, std::pair{&orders, OrdersTableName},
                             std::pair{&items, ItemsTableName}}) {
    table->SetDatabaseName(BusinessDatabaseName);
    table->SetTableName(name);
    table->Open();
  }
  TStringList indexes;
  customers.GetIndexNames(indexes);
  EXPECT_GE(indexes.IndexOf("ByCompany"), 0) << indexes.Text();
  EXPECT_GE(indexes.IndexOf("ByCity"), 0) << indexes.Text();
  orders.GetIndexNames(indexes);
  EXPECT_GE(indexes.IndexOf("ByCustNo"), 0) << indexes.Text();

  // Every order belongs to a customer, every item to an order, and an
  // order's amount is the sum of its items.
  std::set<int32_t> customerNos;
  for (customers.First(); !customers.Eof(); customers.Next()) {
    customerNos.insert(customers.FieldByName("CustNo")->AsInteger());
    EXPECT_FALSE(customers.FieldByName("Company")->AsString().empty());
    EXPECT_FALSE(customers.FieldByName("Logo")->AsString().empty());
    EXPECT_GT(customers.FieldByName("CreditLimit")->AsFloat(), 0);
  }
  EXPECT_EQ(customerNos.size(), static_cast<size_t>(BusinessCustomerCount));
  for (orders.First(); !orders.Eof(); orders.Next()) {
    const int32_t orderNo = orders.FieldByName("OrderNo")->AsInteger();
    SCOPED_TRACE(orderNo);
    EXPECT_EQ(customerNos.count(orders.FieldByName("CustNo")->AsInteger()), 1u);
    items.SetRange({TDbValue::Integer(orderNo)}, {TDbValue::Integer(orderNo)});
    double sum = 0;
    int32_t lines = 0;
    for (items.First(); !items.Eof(); items.Next(), ++lines)
      sum += items.FieldByName("Qty")->AsInteger() * items.FieldByName("Price")->AsFloat();
    EXPECT_GT(lines, 0);
    EXPECT_NEAR(orders.FieldByName("Amount")->AsFloat(), sum, 0.006);
  }
}

TEST_P(BusinessLocalData, EveryFirstRunMakesTheSameRows) {
  Data("first")->Create();
  std::vector<std::vector<std::string>> first;
  for (const char* name : {CustomerTableName, OrdersTableName, ItemsTableName}) first.push_back(Rows(name));
  EndRun();
  Data("second")->Create();
  size_t i = 0;
  for (const char* name : {CustomerTableName, OrdersTableName, ItemsTableName}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Rows(name), first[i++]);
  }
}

// Damages a made database in one way; returns what the report must name.
struct TDamage {
  const char* Name;
  const char* Problem;
  bool LocalOnly;
  void (*Apply)(TDatabase* database, const std::string& folder);
};

const TDamage kDamages[] = {
    {"completion mark missing", "not written to the end", false,
     [](TDatabase*, const std::string&) {
       TTable marker(nullptr);
       marker.SetDatabaseName(BusinessDatabaseName);
       marker.SetTableName(MarkerTableName);
       marker.EmptyTable();
     }},
    {"table dropped", "items.db is missing", false,
     [](TDatabase*, const std::string&) {
       TTable items(nullptr);
       items.SetDatabaseName(BusinessDatabaseName);
       items.SetTableName(ItemsTableName);
       items.DeleteTable();
     }},
    {"file overwritten", "cannot be read", true,
     [](TDatabase* database, const std::string& folder) {
       database->Close();
       Session()->DropConnections();
       for (const char* suffix : {"-wal", "-shm"})
         std::filesystem::remove(folder + "/" + StandardDataFileName + suffix);
       kivtest::WriteFile(folder + "/" + StandardDataFileName, std::string(4096, 'x'));
     }},
};

TEST_P(BusinessData, ADamagedDatabaseIsNamedAndMadeAgainOnlyWhenThePersonAgrees) {
  for (const TDamage& damage : kDamages) {
    SCOPED_TRACE(damage.Name);
    if (damage.LocalOnly && IsServer()) continue;
    const std::string folder = std::string("damaged-") + std::to_string(&damage - kDamages);
    auto data = Data(folder);
    data->Create();
    damage.Apply(data->Database(), Location(folder).Folder);
    TBusinessCheck check = data->Check();
    EXPECT_EQ(check.State, bdsDamaged);
    EXPECT_NE(check.Problem.find(damage.Problem), std::string::npos) << check.Problem;

    // No: the database stays as it is, and the report says so.
    Automation().Reset();
    Automation().AnswerWith(mrNo);
    std::string report;
    EXPECT_FALSE(data->Prepare(report));
    ASSERT_NE(Automation().LastQuestion(), nullptr);
    EXPECT_NE(Automation().LastQuestion()->Text.find(damage.Problem), std::string::npos)
        << Automation().LastQuestion()->Text;
    EXPECT_NE(report.find(damage.Problem), std::string::npos) << report;
    EXPECT_EQ(data->Check().State, bdsDamaged);

    // Yes: made again, whole.
    Automation().AnswerWith(mrYes);
    ASSERT_TRUE(data->Prepare(report)) << report;
    EXPECT_EQ(report.rfind("Made again", 0), 0u) << report;
    EXPECT_EQ(Automation().PendingAnswers(), 0u);
    EXPECT_EQ(data->Check().State, bdsReady);
    EXPECT_EQ(RowCount(CustomerTableName), BusinessCustomerCount);
    data.reset();
    EndRun();
  }
}

TEST(BusinessFolder, BesideTheProgramWhenWritableElseUnderTheUsersDataFolder) {
  const std::string bin = kivtest::TestPath("bin");
  std::filesystem::create_directories(bin);
  EXPECT_EQ(DefaultBusinessFolder(bin + "/kivdemo"), bin + "/kivdemo-data");
  // A program whose folder is a file's name: nothing can be made beside it.
  kivtest::WriteFile(kivtest::TestPath("blocked"), "not a folder");
  EXPECT_EQ(DefaultBusinessFolder(kivtest::TestPath("blocked") + "/kivdemo"),
            std::string(std::getenv("XDG_DATA_HOME")) + "/kivdemo");
}

INSTANTIATE_TEST_SUITE_P(Drivers, BusinessData, testing::ValuesIn(Drivers()));
INSTANTIATE_TEST_SUITE_P(Local, BusinessLocalData, testing::Values(std::string("STANDARD")));

}  // namespace
}  // namespace bizdemo
