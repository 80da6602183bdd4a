// The business database: where it lives, how it is checked at start-up, and
// how its tables are made and filled with made-up customers, orders and
// items (see the design note in Business.h).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Business.h"
#include "dblog/Kivdbexc.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/core/Strings.h"
#include "platform/db/Database.h"
#include "platform/db/Fields.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/drivers/PostgreSQLDriver.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Dialogs.h"

namespace kivdemo {

using namespace plat;

namespace {

// The version of the generated data; a marker of another version means the
// tables were made by another demo and are made again (after asking).
constexpr int32_t kDataVersion = 1;
// Every fill starts the generator from this one seed, so FillTables draws the same sequence of
// numbers, and therefore the same rows, on every run and machine.
constexpr uint64_t kSeed = 0x4B4956'2026ULL;

// splitmix64: small, fast, and the same sequence everywhere.
class TDemoRandom {
public:
  // The whole state is one 64-bit word that starts as the seed; two generators made with the same
  // seed give equal sequences.
  explicit TDemoRandom(uint64_t seed) : fState(seed) {}
  // Each call first adds a fixed step to the state and then scrambles the sum with two
  // xor-shift-and-multiply rounds and a last xor-shift. The result depends only on the seed and
  // the number of earlier calls, so adding, removing or reordering any draw in FillTables changes
  // every value drawn after it.
  uint64_t Next() {
    uint64_t z = (fState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 <= result < n.
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  // Both ends are included and `high` must not be below `low`: Between(1, 4) calls Below(4), which
  // gives 0 to 3, and adding 1 gives 1 to 4.
  int32_t Between(int32_t low, int32_t high) { return low + Below(high - low + 1); }
  // N comes from the array type, so callers pass a word list without its length; each Pick uses
  // exactly one draw.
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Below(static_cast<int32_t>(N))];
  }

private:
  // Only Next changes this; unsigned arithmetic makes the additions and multiplications wrap
  // modulo 2^64.
  uint64_t fState;
};

// Word lists for the made-up names. No entry is a real person or firm.
const char* const kCompanyFirst[] = {"Amber",   "Bluefin",   "Copper",     "Driftwood", "Ember",   "Fernleaf",
                                     "Granite", "Harbour",   "Ironbark",   "Juniper",   "Kestrel", "Lantern",
                                     "Meadow",  "Northgate", "Oakmoss",    "Pebble",    "Quill",   "Riverbend",
                                     "Saffron", "Tidewater", "Umber",      "Velvet",    "Willow",  "Yarrow",
                                     "Zephyr",  "Cobalt",    "Silverline", "Thistle"};
const char* const kCompanySecond[] = {"Trading",  "Supplies", "Outfitters",  "Works",    "Provisions", "Imports",
                                      "Traders",  "Goods",    "Marine",      "Crafts",   "Logistics",  "Hardware",
                                      "Textiles", "Foods",    "Instruments", "Furniture"};
// Appended to a company name only when Below(3) gives 0, so about one customer in three gets one.
const char* const kCompanyForm[] = {"Ltd", "Co.", "Inc.", "& Sons", "Group", "GmbH", "S.A.", "AB"};
const char* const kFirstNames[] = {"Alva",     "Brannoc", "Corisande", "Dellan", "Elowen", "Faolan",
                                   "Gwendrin", "Halvard", "Isolde",    "Jorunn", "Kael",   "Liriel",
                                   "Maelis",   "Nerissa", "Orwin",     "Perrin", "Quenby", "Rowan",
                                   "Sabeth",   "Tamsin",  "Ulric",     "Vesna",  "Wendel", "Ysolde"};
const char* const kLastNames[] = {"Ashdown",    "Brightwater", "Carrow",     "Dunmore",    "Elderby",  "Fallowfield",
                                  "Greyhallow", "Hawthorne",   "Ilbury",     "Kettering",  "Larkspur", "Marlow",
                                  "Nethercott", "Oakhurst",    "Pennington", "Quarrendon", "Rathbone", "Stirling",
                                  "Thornbury",  "Underhill",   "Vantwood",   "Whitlock"};
const char* const kStreets[] = {"Old Mill Lane", "Harbour Road", "Copse Street", "Linden Avenue", "Quarry Hill",
                                "Wharf Street",  "Orchard Row",  "Chapel Walk",  "Station Road",  "Beacon Way"};
// Used as Addr2 for about one customer in three; the others leave Addr2 unset.
const char* const kSuites[] = {"Suite 2", "Unit 14", "Building C", "2nd floor", "P.O. Box 310", "Dock 4"};

// City, country and phone prefix stay together, so one draw from kPlaces gives a customer a town,
// its country and a matching phone prefix.
struct TPlace {
  const char* City;
  const char* Country;
  const char* Prefix;  // of phone numbers
};
// Made-up towns in real countries.
const TPlace kPlaces[] = {{"Westmere", "England", "01632"},
                          {"Lindholt", "Denmark", "+45 70"},
                          {"Porthallow", "England", "01632"},
                          {"Kaldvik", "Norway", "+47 22"},
                          {"Brunnfeld", "Germany", "+49 30"},
                          {"Sainte-Aurel", "France", "+33 1"},
                          {"Valmora", "Italy", "+39 06"},
                          {"Eskerby", "Sweden", "+46 8"},
                          {"Orwell Bay", "Canada", "555"},
                          {"Maple Hollow", "Canada", "555"},
                          {"Cedar Falls Junction", "USA", "555"},
                          {"Redrock Springs", "USA", "555"},
                          {"Oudewater Veld", "Netherlands", "+31 20"},
                          {"Santa Lúcia do Mar", "Portugal", "+351 21"},
                          {"Villaverde Alto", "Spain", "+34 91"},
                          {"Kilbrannan", "Ireland", "+353 1"}};
// Stored in ShipVia, whose column holds 10 characters; the longest entry, "Courier" or "Freight",
// has 7.
const char* const kCarriers[] = {"Courier", "Freight", "Post", "Air", "Rail", "Van"};
const char* const kProducts[] = {"Oak desk",    "Brass lantern", "Wool blanket",  "Rope, 20 m",  "Tin kettle",
                                 "Linen apron", "Compass",       "Rain cape",     "Cedar crate", "Ink set",
                                 "Hand drill",  "Canvas bag",    "Glass jar (6)", "Copper pan",  "Map case",
                                 "Work gloves", "Signal flag",   "Tea chest",     "Ledger book", "Oil lamp"};
// Each customer's Notes memo joins two different lines from this list with a CR LF.
const char* const kNoteLines[] = {"Prefers delivery in the morning.",
                                  "Pays by bank transfer within 30 days.",
                                  "Ask for the warehouse manager on arrival.",
                                  "Seasonal business: busiest in spring.",
                                  "Orders mostly by telephone.",
                                  "Send the catalogue twice a year.",
                                  "Loading dock closes at 4 pm.",
                                  "Invoices to the head office address.",
                                  "Long-standing customer, good payer.",
                                  "Interested in the new product line."};

// One column of a table: Size is only set for strings, and Required is passed on to
// FieldDefs().Add.
struct TColumnLayout {
  const char* Name;
  TFieldType Type;
  int32_t Size;
  bool Required;
};

// Check looks these names up in the opened table; a column listed here but absent from the table
// counts as damage.
const TColumnLayout kCustomerColumns[] = {
    {"CustNo", ftInteger, 0, true},   {"Company", ftString, 30, true}, {"Contact", ftString, 30, false},
    {"Addr1", ftString, 30, false},   {"Addr2", ftString, 30, false},  {"City", ftString, 20, false},
    {"Country", ftString, 20, false}, {"Phone", ftString, 16, false},  {"CreditLimit", ftCurrency, 0, false},
    {"Notes", ftMemo, 0, false},      {"Logo", ftGraphic, 0, false}};
const TColumnLayout kOrderColumns[] = {{"OrderNo", ftInteger, 0, true},  {"CustNo", ftInteger, 0, true},
                                       {"SaleDate", ftDate, 0, false},   {"ShipDate", ftDate, 0, false},
                                       {"Amount", ftCurrency, 0, false}, {"Paid", ftCurrency, 0, false},
                                       {"ShipVia", ftString, 10, false}};
const TColumnLayout kItemColumns[] = {{"OrderNo", ftInteger, 0, true},
                                      {"ItemNo", ftInteger, 0, true},
                                      {"Item", ftString, 30, false},
                                      {"Qty", ftInteger, 0, false},
                                      {"Price", ftCurrency, 0, false}};
// One row is written here, and only at the very end of FillTables: its version and the number of
// customers made.
const TColumnLayout kMarkerColumns[] = {{"Version", ftInteger, 0, true}, {"Customers", ftInteger, 0, false}};

struct TTableLayout {
  const char* Name;
  const TColumnLayout* Columns;
  size_t ColumnCount;
};

// N is deduced from the array, so a column added to a list needs no separate count.
template <size_t N>
TTableLayout Layout(const char* name, const TColumnLayout (&columns)[N]) {
  return {name, columns, N};
}

// The marker table comes last in this list, so MakeTables creates it after the three data tables;
// Check, DropTables and MakeTables all iterate this same list.
std::vector<TTableLayout> DataTables() {
  return {Layout(CustomerTableName, kCustomerColumns), Layout(OrdersTableName, kOrderColumns),
          Layout(ItemsTableName, kItemColumns), Layout(MarkerTableName, kMarkerColumns)};
}

// The caller owns the returned table; it names the database component, not a path, so it can only
// open after the TBusinessData constructor has made the component called BusinessDatabaseName.
std::unique_ptr<TTable> NewTable(const char* name) {
  auto table = std::make_unique<TTable>(nullptr);
  table->SetDatabaseName(BusinessDatabaseName);
  table->SetTableName(name);
  return table;
}

// Adds the field definitions in the layout's order; they are used when the table is created.
void Define(TTable& table, const TTableLayout& layout) {
  for (size_t i = 0; i < layout.ColumnCount; ++i) {
    const TColumnLayout& c = layout.Columns[i];
    table.FieldDefs().Add(c.Name, c.Type, c.Size, c.Required);
  }
}

// A small picture for a customer: a coloured badge with the initials.
std::string LogoBytes(TDemoRandom& random, const std::string& company) {
  static const TColor kColors[] = {TColor(0x8B4513), TColor(0x2F6B2F), TColor(0x80402A), TColor(0x5A3A7A),
                                   TColor(0x1E6E8C), TColor(0x8C1E3C), TColor(0x3C6E1E), TColor(0x6E5A1E)};
  // A white 96 by 56 canvas; the badge is drawn in its left part and three bars on its right.
  TBitmap bitmap(96, 56);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect({0, 0, 96, 56});
  // LogoBytes takes two draws per customer (colour and shape), so it is part of the fixed sequence
  // FillTables depends on.
  TColor color = kColors[random.Below(8)];
  c->Brush()->SetColor(color);
  c->Pen()->SetColor(color);
  switch (random.Below(3)) {
    case 0: c->Ellipse(2, 2, 38, 38); break;
    case 1: c->RoundRect(2, 2, 38, 38, 12, 12); break;
    default: c->Polygon({{20, 1}, {38, 20}, {20, 38}, {2, 20}}); break;
  }
  // The initials are the first letter plus the letter after the first blank: "Amber Trading Ltd"
  // gives "AT". The company name is never empty here because it always starts with a word from
  // kCompanyFirst.
  std::string initials;
  initials += company[0];
  size_t blank = company.find(' ');
  if (blank != std::string::npos && blank + 1 < company.size()) initials += company[blank + 1];
  c->Font()->SetName("Arial");
  c->Font()->SetSize(12);
  c->Font()->SetStyle({fsBold});
  c->Font()->SetColor(clWhite);
  // A clear brush keeps the badge colour behind the text; the solid style is set again before the
  // bars are filled.
  c->Brush()->SetStyle(bsClear);
  c->TextOut(28 - c->TextWidth(initials) / 2, 28 - c->TextHeight(initials) / 2, initials);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->FillRect({60, 14, 92, 19});
  c->FillRect({60, 26, 86, 31});
  c->FillRect({60, 38, 90, 43});
  // The bitmap's saved bytes go back as a string, which FillTables stores in the Logo graphic
  // field through SetAsString.
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

// The folder and its parents are created first, with an error code so that failure returns false
// rather than throwing; a folder created this way stays even when the write test then fails.
bool Writable(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return !error && access(folder.c_str(), W_OK) == 0;
}

}  // namespace

// The local form names the folder; the server form rebuilds the connection string without its
// password part, because the result is printed and shown in dialogs.
std::string TBusinessLocation::Describe() const {
  if (!Server()) return "local database in " + Folder;
  // The connection string without a password: the description is printed.
  std::string shown;
  size_t pos = 0;
  // The string is split at single blanks; empty pieces from repeated blanks are skipped. Example:
  // "host=db password=x dbname=shop" shows as "host=db dbname=shop".
  while (pos < ConnInfo.size()) {
    size_t end = ConnInfo.find(' ', pos);
    if (end == std::string::npos) end = ConnInfo.size();
    std::string part = ConnInfo.substr(pos, end - pos);
    if (!part.empty() && part.rfind("password=", 0) != 0) shown += (shown.empty() ? "" : " ") + part;
    // Steps past the blank; after the last piece `end` equals the size, so `pos` goes one beyond
    // it and the loop stops.
    pos = end + 1;
  }
  return "database on the PostgreSQL server (" + shown + (Schema.empty() ? "" : ", schema " + Schema) + ")";
}

std::string DefaultBusinessFolder(const std::string& programPath) {
  // A relative program path is resolved against the current directory before its folder is taken.
  std::string beside = std::filesystem::absolute(programPath).parent_path().string() + "/kivdemo-data";
  if (Writable(beside)) return beside;
  std::string base;
  // XDG_DATA_HOME counts only when it is an absolute path; an empty or relative value falls
  // through to HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.local/share";
  } else {
    // Raised only when the folder beside the program cannot be written and no base folder is
    // known; the message points the user to --database.
    throw EInOutError("No writable folder for the demo's database: " + beside +
                          " cannot be written and neither XDG_DATA_HOME nor HOME is set (use --database DIR)",
                      EACCES);
  }
  return base + "/kivdemo";
}

// The component belongs to `owner`, and the constructor does not open it. With the login prompt
// off, opening it never asks for a name or password.
TBusinessData::TBusinessData(TComponent* owner, const TBusinessLocation& location) : fLocation(location) {
  fDatabase = new TDatabase(owner);
  fDatabase->SetDatabaseName(BusinessDatabaseName);
  fDatabase->SetLoginPrompt(false);
  if (location.Server()) {
    fDatabase->SetDriverName(PostgreSQLDriverName);
    fDatabase->Params()->Add("CONNINFO=" + location.ConnInfo);
    if (!location.Schema.empty()) fDatabase->Params()->Add("SCHEMA NAME=" + location.Schema);
  } else {
    // Unlike Writable, this call throws when the folder cannot be made, so a bad --database folder
    // fails here.
    std::filesystem::create_directories(location.Folder);
    fDatabase->SetDriverName(StandardDriverName);
    fDatabase->Params()->Add("PATH=" + location.Folder);
  }
}

// The checks run in order (tables present, columns present, a marker row, its version, customer
// rows), and the first one that fails sets the Problem. Any library exception on the way turns
// into bdsDamaged with its message.
TBusinessCheck TBusinessData::Check() {
  TBusinessCheck check;
  try {
    fDatabase->Open();
    TStringList names;
    Session()->GetTableNames(BusinessDatabaseName, "", true, false, names);
    std::vector<std::string> missing;
    // `any` tells apart a database that has none of our six tables (fresh, so bdsMissing) from one
    // that has only some of them (half-written, so bdsDamaged).
    bool any = false;
    std::vector<TTableLayout> tables = DataTables();
    for (const TTableLayout& layout : tables) {
      if (names.IndexOf(layout.Name) < 0) {
        missing.push_back(layout.Name);
      } else {
        any = true;
      }
    }
    // The exception handler's two tables count toward completeness just like the data tables.
    for (const char* name : {LogTableName, MsgTableName}) {
      if (names.IndexOf(name) < 0) {
        missing.push_back(name);
      } else {
        any = true;
      }
    }
    if (!any) return check;  // bdsMissing: nothing of ours is there
    check.State = bdsDamaged;
    if (!missing.empty()) {
      std::string list;
      for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
      // For example, when orders.db and kivdemo.db are absent this reads "the tables orders.db,
      // kivdemo.db are missing (...)"; a single name takes "table" and "is".
      check.Problem = "the table" + std::string(missing.size() > 1 ? "s " : " ") + list +
                      (missing.size() > 1 ? " are" : " is") + " missing (the database was not written to the end)";
      return check;
    }
    // Only the presence of each expected column is checked; extra columns and different types
    // pass.
    for (const TTableLayout& layout : tables) {
      std::unique_ptr<TTable> table = NewTable(layout.Name);
      table->Open();
      for (size_t i = 0; i < layout.ColumnCount; ++i) {
        TField* field = table->FindField(layout.Columns[i].Name);
        if (field == nullptr) {
          check.Problem = std::string("the table ") + layout.Name + " has no column " + layout.Columns[i].Name;
          return check;
        }
      }
    }
    std::unique_ptr<TTable> marker = NewTable(MarkerTableName);
    marker->Open();
    // The marker row is appended just before the commit in FillTables, so a fill that failed or
    // was rolled back leaves this table empty.
    if (marker->IsEmpty()) {
      check.Problem = "the database was not written to the end (its completion mark is missing)";
      return check;
    }
    // The version comes from the record current after Open, which is the first one.
    int32_t version = marker->FieldByName("Version")->AsInteger();
    if (version != kDataVersion) {
      check.Problem = "its data are of version " + std::to_string(version) + ", this demo makes version " +
                      std::to_string(kDataVersion);
      return check;
    }
    std::unique_ptr<TTable> customers = NewTable(CustomerTableName);
    customers->Open();
    if (customers->IsEmpty()) {
      check.Problem = "the customer table is empty";
      return check;
    }
    check.State = bdsReady;
  } catch (const Exception& e) {
    check.State = bdsDamaged;
    check.Problem = "it cannot be read: " + e.Message();
  }
  return check;
}

void TBusinessData::DropTables() {
  // Removing the file needs every connection to it closed first: the component is closed and the
  // session drops its connections, then the database file and its journal side files go, and the
  // database is reopened empty.
  if (!fLocation.Server()) {
    // A local database is one file in its folder: a damaged file cannot be
    // trusted to drop its tables, so the file goes as a whole.
    fDatabase->Close();
    Session()->DropConnections();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(fLocation.Folder + "/" + StandardDataFileName + suffix);
    fDatabase->Open();
    return;
  }
  fDatabase->Open();
  TStringList names;
  Session()->GetTableNames(BusinessDatabaseName, "", true, false, names);
  // On the server only our six table names are dropped, and only those that exist; any other table
  // in the database or schema stays.
  std::vector<std::string> ours;
  for (const TTableLayout& layout : DataTables()) ours.push_back(layout.Name);
  ours.push_back(LogTableName);
  ours.push_back(MsgTableName);
  for (const std::string& name : ours) {
    if (names.IndexOf(name) < 0) continue;
    NewTable(name.c_str())->DeleteTable();
  }
}

void TBusinessData::MakeTables() {
  std::vector<TTableLayout> tables = DataTables();
  for (const TTableLayout& layout : tables) {
    std::unique_ptr<TTable> table = NewTable(layout.Name);
    Define(*table, layout);
    const std::string name = layout.Name;
    if (name == CustomerTableName) {
      // The empty-named index is the primary key; customer numbers must be unique, which is what
      // lets a post under a taken number be refused.
      table->IndexDefs()->Add("", "CustNo", {ixPrimary, ixUnique});
      table->IndexDefs()->Add("ByCompany", "Company", {ixCaseInsensitive});
      table->IndexDefs()->Add("ByCity", "City", {ixCaseInsensitive});
    } else if (name == OrdersTableName) {
      table->IndexDefs()->Add("", "OrderNo", {ixPrimary, ixUnique});
      table->IndexDefs()->Add("ByCustNo", "CustNo", {});
    } else if (name == ItemsTableName) {
      // Items are keyed by order and position together, so item numbers restart at 1 for each
      // order.
      table->IndexDefs()->Add("", "OrderNo;ItemNo", {ixPrimary, ixUnique});
    } else {
      table->IndexDefs()->Add("", "Version", {ixPrimary, ixUnique});
    }
    table->CreateTable();
  }
  // The log and message tables of the exception handler, and the message
  // rows that say how the demo's own exceptions are shown and logged.
  std::unique_ptr<TTable> log = NewTable(LogTableName);
  std::unique_ptr<TTable> msg = NewTable(MsgTableName);
  // The library makes both exception tables; the two rows below are then added to the message
  // table.
  kiv::kivCreateExceptionTables(log.get(), msg.get(), kiv::etParadox, false);
  msg->Open();
  msg->AppendRecord({TDbValue::Text("EDBEngineError"), TDbValue::Integer(1), TDbValue::Integer(1), TDbValue::Integer(0),
                     TDbValue::Text("The database refused the change.\r\nCheck the customer number and try again.")});
  msg->AppendRecord({TDbValue::Text("EDatabaseError"), TDbValue::Integer(1), TDbValue::Integer(1), TDbValue::Integer(0),
                     TDbValue::Text("The data could not be saved.")});
  msg->Close();
}

TBusinessCounts TBusinessData::FillTables() {
  // Seeding here, not once per program, makes every Create produce the same rows again.
  TDemoRandom random(kSeed);
  TBusinessCounts counts;
  std::unique_ptr<TTable> customers = NewTable(CustomerTableName);
  std::unique_ptr<TTable> orders = NewTable(OrdersTableName);
  std::unique_ptr<TTable> items = NewTable(ItemsTableName);
  customers->Open();
  orders->Open();
  items->Open();
  // One transaction for all rows: far faster, and a crash leaves no half set.
  fDatabase->StartTransaction();
  try {
    // Order numbers run on across customers, so orders are numbered 1001, 1002, ... with no gaps.
    int32_t orderNo = 1001;
    const double base = EncodeDate(2025, 1, 6);
    for (int32_t i = 0; i < BusinessCustomerCount; ++i) {
      // Each customer gets a band of ten numbers: i = 0 gives 1010 to 1018, i = 1 gives 1020 to
      // 1028. The bands never overlap, so numbers are unique and rise with i.
      const int32_t custNo = 1000 + 10 * (i + 1) + random.Below(9);
      std::string company = std::string(random.Pick(kCompanyFirst)) + " " + random.Pick(kCompanySecond);
      if (random.Below(3) == 0) company += std::string(" ") + random.Pick(kCompanyForm);
      const TPlace& place = kPlaces[random.Below(static_cast<int32_t>(std::size(kPlaces)))];
      std::string contact = std::string(random.Pick(kFirstNames)) + " " + random.Pick(kLastNames);
      std::string addr1 = std::to_string(random.Between(1, 240)) + " " + random.Pick(kStreets);
      std::string addr2 = random.Below(3) == 0 ? random.Pick(kSuites) : "";
      std::string phone = std::string(place.Prefix) + " " + std::to_string(random.Between(200, 989)) + " " +
                          std::to_string(random.Between(1000, 9999));
      const int32_t firstNote = random.Below(static_cast<int32_t>(std::size(kNoteLines)));
      // Adding 1 plus 0 to 8 before taking the remainder by 10 always lands on a different line:
      // with firstNote 9 and a draw of 0, (9 + 1 + 0) % 10 = 0.
      const int32_t secondNote = (firstNote + 1 + random.Below(static_cast<int32_t>(std::size(kNoteLines)) - 1)) %
                                 static_cast<int32_t>(std::size(kNoteLines));
      std::string notes = std::string(kNoteLines[firstNote]) + "\r\n" + kNoteLines[secondNote];
      customers->Append();
      customers->FieldByName("CustNo")->SetAsInteger(custNo);
      customers->FieldByName("Company")->SetAsString(company);
      customers->FieldByName("Contact")->SetAsString(contact);
      customers->FieldByName("Addr1")->SetAsString(addr1);
      if (!addr2.empty()) customers->FieldByName("Addr2")->SetAsString(addr2);
      customers->FieldByName("City")->SetAsString(place.City);
      customers->FieldByName("Country")->SetAsString(place.Country);
      customers->FieldByName("Phone")->SetAsString(phone);
      // This gives 1000 to 30000 in steps of 500, plus 0, 0.25, 0.5 or 0.75: draws of 7 and 2 give
      // 3500.5.
      customers->FieldByName("CreditLimit")->SetAsFloat(500.0 * random.Between(2, 60) + 0.25 * random.Below(4));
      customers->FieldByName("Notes")->SetAsString(notes);
      customers->FieldByName("Logo")->SetAsString(LogoBytes(random, company));
      customers->Post();
      ++counts.Customers;
      // From 0 to 3 orders, so some customers have no orders.
      const int32_t orderCount = random.Below(4);
      for (int32_t o = 0; o < orderCount; ++o, ++orderNo) {
        // Sale dates are whole days in the 600 days starting at the base date.
        const double saleDate = base + random.Below(600);
        const int32_t itemCount = random.Between(1, 4);
        double amount = 0;
        for (int32_t n = 1; n <= itemCount; ++n) {
          const int32_t qty = random.Between(1, 12);
          // Prices are whole cents from 1.50 to 99.00.
          const double price = random.Between(150, 9900) / 100.0;
          amount += qty * price;
          items->AppendRecord({TDbValue::Integer(orderNo), TDbValue::Integer(n), TDbValue::Text(random.Pick(kProducts)),
                               TDbValue::Integer(qty), TDbValue::Real(price)});
          ++counts.Items;
        }
        // Rounds the positive total to cents: 123.456 becomes 12346.1, truncated to 12346, giving
        // 123.46.
        amount = static_cast<double>(static_cast<int64_t>(amount * 100 + 0.5)) / 100;
        orders->Append();
        orders->FieldByName("OrderNo")->SetAsInteger(orderNo);
        orders->FieldByName("CustNo")->SetAsInteger(custNo);
        orders->FieldByName("SaleDate")->SetAsDateTime(saleDate);
        // Four orders in five get a ship date 1 to 9 days after the sale; the rest stay without
        // one.
        if (random.Below(5) != 0) orders->FieldByName("ShipDate")->SetAsDateTime(saleDate + random.Between(1, 9));
        orders->FieldByName("Amount")->SetAsFloat(amount);
        // About one order in three is unpaid; the others are paid in full.
        orders->FieldByName("Paid")->SetAsFloat(random.Below(3) == 0 ? 0.0 : amount);
        orders->FieldByName("ShipVia")->SetAsString(random.Pick(kCarriers));
        orders->Post();
        ++counts.Orders;
      }
    }
    // The mark of a complete database goes in last.
    std::unique_ptr<TTable> marker = NewTable(MarkerTableName);
    marker->Open();
    marker->AppendRecord({TDbValue::Integer(kDataVersion), TDbValue::Integer(counts.Customers)});
    fDatabase->Commit();
  } catch (...) {
    // After a rollback the tables exist with no rows, and the empty marker table makes the next
    // Check report the database as not written to the end.
    if (fDatabase->InTransaction()) fDatabase->Rollback();
    throw;
  }
  return counts;
}

TBusinessCounts TBusinessData::Create() {
  // Order matters: the old tables must be gone before they are created again, and they must exist
  // before they are filled.
  DropTables();
  MakeTables();
  return FillTables();
}

// A sound database is reused, a missing one is created without a question, and a damaged one is
// only recreated when the answer is Yes; any other answer keeps the data and returns false.
bool TBusinessData::Prepare(std::string& report) {
  TBusinessCheck check = Check();
  if (check.State == bdsReady) {
    report = "Reusing the " + fLocation.Describe();
    return true;
  }
  if (check.State == bdsDamaged) {
    std::string question = "The demo's database (" + fLocation.Describe() + ") is damaged: " + check.Problem +
                           ".\r\n\r\nMake it again? Its tables are dropped and filled with new made-up data.";
    if (MessageDlg(question, mtWarning, {mbYes, mbNo}, 0) != mrYes) {
      report = "The " + fLocation.Describe() + " is damaged (" + check.Problem + "); it was left as it is";
      return false;
    }
  }
  TBusinessCounts counts = Create();
  report = std::string(check.State == bdsDamaged ? "Made again" : "Created") + " the " + fLocation.Describe() + ": " +
           std::to_string(counts.Customers) + " customers, " + std::to_string(counts.Orders) + " orders, " +
           std::to_string(counts.Items) + " items";
  return true;
}

}  // namespace kivdemo
