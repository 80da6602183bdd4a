// The parts of the driver interface that every driver shares: value
// comparison in SQL order, table descriptions, parameter lists and the
// registry of drivers by name.
#include "platform/db/drivers/Driver.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/Text.h"
#include "platform/db/DBErrors.h"

namespace plat {

namespace {

// Integer and float share rank 1, so they compare with each other by value rather than by kind. A
// kind outside the switch falls through to rank 0 and sorts as NULL.
int KindRank(TDbValueKind k) {
  switch (k) {
    case dvNull: return 0;
    case dvInteger:
    case dvFloat: return 1;
    case dvText: return 2;
    case dvBlob: return 3;
  }
  return 0;
}

}  // namespace

// Kinds of different rank are never equal. Integer 3 and float 3.0 differ in Kind but share rank
// 1, so they are compared by value and are equal.
bool TDbValue::operator==(const TDbValue& o) const {
  if (Kind != o.Kind) {
    if (KindRank(Kind) == 1 && KindRank(o.Kind) == 1) return CompareDbValues(*this, o, false) == 0;
    return false;
  }
  // Text and blob reach the byte comparison only when both sides have the same kind, so a text and
  // a blob with the same bytes are unequal.
  switch (Kind) {
    case dvNull: return true;
    case dvInteger: return Int == o.Int;
    case dvFloat: return Float == o.Float;
    default: return Bytes == o.Bytes;
  }
}

// Rank decides first: a NULL against any text gives -1. Only values of equal rank reach the
// switch.
int CompareDbValues(const TDbValue& a, const TDbValue& b, bool noCase) {
  int ra = KindRank(a.Kind), rb = KindRank(b.Kind);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0: return 0;
    case 1: {
      // Two integers are compared directly, so values above 2^53 keep their order, which a
      // conversion to double could lose.
      if (a.Kind == dvInteger && b.Kind == dvInteger) return a.Int < b.Int ? -1 : (a.Int > b.Int ? 1 : 0);
      // With mixed kinds both sides become double: 2 against 2.5 gives 2.0 < 2.5, so -1. A NaN is
      // neither less nor greater than anything, so it compares as 0.
      double x = a.Kind == dvInteger ? static_cast<double>(a.Int) : a.Float;
      double y = b.Kind == dvInteger ? static_cast<double>(b.Int) : b.Float;
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2:
      // Only the bytes 'A'..'Z' fold, by adding 32, so UTF-8 letters outside ASCII keep their
      // case. "Abc" against "abd" gives a=a, b=b, then c<d, so -1.
      if (noCase) {
        size_t n = std::min(a.Bytes.size(), b.Bytes.size());
        for (size_t i = 0; i < n; ++i) {
          auto x = static_cast<unsigned char>(a.Bytes[i]), y = static_cast<unsigned char>(b.Bytes[i]);
          if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
          if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
          if (x != y) return x < y ? -1 : 1;
        }
        // When one value is a prefix of the other, the shorter one sorts first: "ab" against "abc"
        // gives -1.
        return a.Bytes.size() < b.Bytes.size() ? -1 : (a.Bytes.size() > b.Bytes.size() ? 1 : 0);
      }
      // Case-sensitive text is ordered exactly like a blob, byte by byte as unsigned values.
      [[fallthrough]];
    default: {
      size_t n = std::min(a.Bytes.size(), b.Bytes.size());
      // An empty side skips memcmp, so the lengths alone decide.
      int c = n ? std::memcmp(a.Bytes.data(), b.Bytes.data(), n) : 0;
      if (c != 0) return c < 0 ? -1 : 1;
      return a.Bytes.size() < b.Bytes.size() ? -1 : (a.Bytes.size() > b.Bytes.size() ? 1 : 0);
    }
  }
}

// Linear scan; the first column whose name matches without regard to case wins.
int TTableDesc::ColumnIndex(const std::string& name) const {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (SameText(Columns[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// Returns the first index flagged ixPrimary, or nullptr when none is.
const TIndexDesc* TTableDesc::PrimaryIndex() const {
  for (auto& ix : Indexes)
    if (ix.Options.Contains(ixPrimary)) return &ix;
  return nullptr;
}

const TIndexDesc* TTableDesc::FindIndex(const std::string& name) const {
  for (auto& ix : Indexes)
    if (SameText(ix.Name, name)) return &ix;
  return nullptr;
}

// Example: 50%_a becomes 50\%\_a. A backslash is doubled, so the result is only meaningful with
// ESCAPE '\\'.
std::string LikeLiteral(const std::string& text) {
  std::string r;
  r.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') r += '\\';
    r += c;
  }
  return r;
}

std::string TSqlDialect::PrefixMatch(const std::string& expr, const std::string& prefix, bool noCase,
                                     std::vector<TDbValue>& binds) const {
  // The prefix is folded here rather than in SQL, so that only ASCII letters
  // fold, as in CompareDbValues.
  std::string p = noCase ? LowerCase(prefix) : prefix;
  // The pattern is the escaped prefix plus one trailing %. With noCase, prefix AB_ binds ab\_%.
  binds.push_back(TDbValue::Text(LikeLiteral(p) + "%"));
  // The returned SQL holds exactly one '?', which matches the single value pushed onto binds
  // above.
  return (noCase ? NoCase(expr) : expr) + " LIKE ? ESCAPE '\\'";
}

// Embedded double quotes are doubled: a"b becomes "a""b".
std::string TSqlDialect::QuoteIdent(const std::string& name) const {
  std::string r = "\"";
  for (char c : name) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// Columns are checked in order and the first failure throws. Each name is compared only with the
// names before it, so a duplicate is reported at its second occurrence. Field numbers in the
// messages count from 1.
void CheckNewFields(const TTableDesc& desc) {
  if (desc.Columns.empty()) throw EDBEngineError(DBIERR_INVALIDPARAM, "Table " + desc.Name + " has no fields");
  for (size_t i = 0; i < desc.Columns.size(); ++i) {
    auto& c = desc.Columns[i];
    if (c.Name.empty())
      throw EDBEngineError(DBIERR_INVALIDPARAM, "Field " + std::to_string(i + 1) + " of table " + desc.Name +
                                                    " has no name");
    for (size_t j = 0; j < i; ++j)
      if (SameText(desc.Columns[j].Name, c.Name))
        throw EDBEngineError(DBIERR_NAMENOTUNIQUE, "Duplicate field name " + c.Name + " in table " + desc.Name);
    // The range test relies on the enum order of TFieldType: any type after ftTypedBinary is
    // rejected for a new column.
    if (c.Type == ftUnknown || c.Type > ftTypedBinary)
      throw EDBEngineError(DBIERR_INVALIDFLDTYPE, "Invalid field type of field " + c.Name + " in table " + desc.Name);
    if (c.Type == ftString && (c.Size < 1 || c.Size > 255))
      throw EDBEngineError(DBIERR_INVALIDPARAM, "Invalid size " + std::to_string(c.Size) + " of field " + c.Name +
                                                    " in table " + desc.Name + " (1 to 255)");
    // Fixed and variable byte fields take 1 to 65535 bytes. Other types are not size-checked here.
    if ((c.Type == ftBytes || c.Type == ftVarBytes) && (c.Size < 1 || c.Size > 65535))
      throw EDBEngineError(DBIERR_INVALIDPARAM, "Invalid size " + std::to_string(c.Size) + " of field " + c.Name +
                                                    " in table " + desc.Name);
  }
}

// The checks run in order and the first failure throws: table type, empty column list, column
// range, indexable types, then primary or secondary rules.
bool CheckNewIndex(const TTableDesc& table, const TIndexDesc& index) {
  auto fail = [&](DBIResult code, const std::string& why) {
    throw EDBEngineError(code, why + " (index " + (index.Name.empty() ? std::string("(primary)") : index.Name) +
                                   ", table " + table.Name + ")");
  };
  if (table.Type == ttASCII) fail(DBIERR_NOTSUPPORTED, "ASCII tables have no indexes");
  if (index.Columns.empty()) fail(DBIERR_INVALIDINDEXDESC, "An index needs at least one field");
  for (int c : index.Columns)
    if (c < 0 || c >= static_cast<int>(table.Columns.size())) fail(DBIERR_NOSUCHFIELD, "Unknown field in index");
  for (int c : index.Columns) {
    TFieldType t = table.Columns[static_cast<size_t>(c)].Type;
    // Also relies on enum order: ftBlob and every type after it cannot be a key.
    if (t >= ftBlob) fail(DBIERR_INVALIDINDEXDESC, "Field " + table.Columns[static_cast<size_t>(c)].Name +
                                                      " cannot be indexed");
  }
  // On a Paradox table an unnamed index counts as primary even without ixPrimary.
  bool primary = index.Options.Contains(ixPrimary) || (index.Name.empty() && table.Type == ttParadox);
  // dBase is tested before the general rule at the primary branch, so it gets its own message.
  if (table.Type == ttDBase && primary) fail(DBIERR_INVALIDINDEXDESC, "dBase tables have no primary index");
  if (primary) {
    if (table.Type != ttParadox) fail(DBIERR_INVALIDINDEXDESC, "Only Paradox tables have a primary index");
    if (!index.Name.empty()) fail(DBIERR_INVALIDINDEXDESC, "The primary index has no name");
    if (table.PrimaryIndex()) fail(DBIERR_INDEXEXISTS, "The table already has a primary index");
    // The primary key must cover columns 0, 1, 2... in order: {0,1} passes, {1} or {1,0} fails.
    for (size_t i = 0; i < index.Columns.size(); ++i)
      if (index.Columns[i] != static_cast<int>(i))
        fail(DBIERR_INVALIDINDEXDESC, "The primary index must be on the leading fields of the table, in order");
    if (index.Options.Contains(ixDescending) || index.Options.Contains(ixCaseInsensitive))
      fail(DBIERR_INVALIDINDEXDESC, "The primary index is ascending and case-sensitive");
  } else {
    if (index.Name.empty()) fail(DBIERR_INVALIDINDEXDESC, "A secondary index needs a name");
    if (index.Name.find('$') != std::string::npos) fail(DBIERR_INVALIDINDEXDESC, "Invalid index name");
    if (table.FindIndex(index.Name)) fail(DBIERR_INDEXEXISTS, "Index already exists");
  }
  return primary;
}

// Steps until the statement reports no more rows and discards any rows it returns. The statement
// is destroyed when it leaves scope.
void TDbConnection::Execute(const std::string& sql) {
  auto stmt = Prepare(sql);
  while (stmt->Step()) {
  }
}

// Returns the first match. A missing name returns the same empty string as a name set to empty.
std::string TDbParams::Value(const std::string& name) const {
  for (auto& [k, v] : Items)
    if (SameText(k, name)) return v;
  return {};
}

// Replaces the first match in place, keeping its position and the name's original spelling.
// Otherwise the pair is appended at the end.
void TDbParams::SetValue(const std::string& name, const std::string& value) {
  for (auto& [k, v] : Items)
    if (SameText(k, name)) {
      v = value;
      return;
    }
  Items.emplace_back(name, value);
}

namespace {

struct TRegistry {
  std::mutex Lock;
  std::map<std::string, std::unique_ptr<TDbDriver>> Drivers;  // by upper-case name
};

// Made on first use, so drivers registering from static initialisers of
// other files find it whatever the order; lives for the whole process.
TRegistry& Registry() {
  // The registry is never deleted, so lookups made from static destructors of other files still
  // find it.
  static TRegistry* registry = new TRegistry();
  return *registry;
}

}  // namespace

// A null driver is ignored. Names are keyed in upper case, so registering a name already present
// in any case destroys the earlier driver and replaces it.
void RegisterDbDriver(std::unique_ptr<TDbDriver> driver) {
  if (!driver) return;
  auto& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  r.Drivers[UpperCase(driver->Name())] = std::move(driver);
}

// The lock covers only the lookup. The returned pointer stays owned by the registry.
TDbDriver* FindDbDriver(const std::string& name) {
  auto& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto it = r.Drivers.find(UpperCase(name));
  return it == r.Drivers.end() ? nullptr : it->second.get();
}

std::vector<std::string> DbDriverNames() {
  auto& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  std::vector<std::string> names;
  // Names come out in the order of the upper-cased keys, but in each driver's own spelling.
  for (auto& [k, d] : r.Drivers) names.push_back(d->Name());
  return names;
}

}  // namespace plat
