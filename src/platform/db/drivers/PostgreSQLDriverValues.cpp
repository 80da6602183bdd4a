// The POSTGRESQL driver's names, values and types: quoting and folding of
// names, server errors to engine errors, text forms of dates, times and
// numbers both ways, the server types of field types and back, and the
// catalogue comments that keep a table's definitions.
#include "platform/db/drivers/PostgreSQLDriverPrivate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/DateTime.h"

namespace plat::pgsql {

// Only the ASCII letters A to Z are lowered; every other byte, including UTF-8 sequences, passes
// through unchanged, so "Straße" folds to "straße".
std::string FoldName(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The name is folded before quoting, so quoted and unquoted uses of a name reach the same server
// identifier. Each embedded quote is doubled: a name My"T becomes "my""t".
std::string Quote(const std::string& name) {
  std::string r = "\"";
  for (char c : FoldName(name)) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// At most maxParts pieces come back, and the last piece keeps the rest of the text, separators
// included. For example, Split("a;b;c", ';', 2) gives {"a", "b;c"}. An empty input, or a maxParts
// of 0 or 1, gives one piece.
std::vector<std::string> Split(const std::string& s, char sep, size_t maxParts) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < maxParts) {
    size_t at = s.find(sep, start);
    if (at == std::string::npos) break;
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

// from_chars leaves v at 0 when no digits start the text, so "", " 7" and "+7" read as 0. Trailing
// junk is ignored, so "12x" reads as 12.
int32_t ToInt(const std::string& s) {
  int32_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// --- errors -------------------------------------------------------------------

DBIResult CodeOfState(const std::string& state) {
  // Exact codes are tested before the class prefixes below, so "42P01" maps to NOSUCHTABLE and
  // never reaches the general "42" syntax class.
  if (state == "23505") return DBIERR_KEYVIOL;
  if (state == "23502") return DBIERR_REQDERR;
  if (state == "23503") return DBIERR_FOREIGNKEYERR;
  if (state == "42P01") return DBIERR_NOSUCHTABLE;
  if (state == "42703") return DBIERR_NOSUCHFIELD;
  if (state == "42P07") return DBIERR_TABLEEXISTS;
  if (state == "3F000" || state == "3D000") return DBIERR_UNKNOWNDB;
  if (state == "40001" || state == "40P01" || state == "55P03") return DBIERR_LOCKED;
  if (state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0) return DBIERR_IO;
  if (state.rfind("28", 0) == 0) return DBIERR_CANTOPENDB;
  if (state.rfind("42", 0) == 0) return DBIERR_QRYSYNTAX;
  return DBIERR_QRYEXEC;
}

// The server's state code packed into the native error number (six bits a
// character, as the server itself packs it).
int32_t NativeOfState(const std::string& state) {
  int32_t n = 0;
  // Only the first five characters count, each masked to six bits. For "23505" the digits 2, 3, 5,
  // 0, 5 shift by 0, 6, 12, 18 and 24 bits: 2 + 192 + 20480 + 0 + 83886080 = 83906754.
  for (size_t i = 0; i < state.size() && i < 5; ++i) n |= ((state[i] - '0') & 0x3F) << (6 * i);
  return n;
}

[[noreturn]] void Raise(DBIResult code, const std::string& message, const std::string& state, const std::string& sql) {
  std::string text = message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!state.empty()) text += "\nSQLSTATE: " + state;
  if (!sql.empty()) text += "\nSQL: " + sql;
  EDBEngineError e(code, text, NativeOfState(state));
  e.SetSQLState(state);
  throw e;
}

// --- values -------------------------------------------------------------------

std::string FormatFloat(double v) {
  // Non-finite values get the spellings the server accepts as float literals, since to_chars would
  // write "nan" or "inf".
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v);  // the shortest text that reads back as v
  return std::string(b, r.ptr);
}

// Day numbers (days since 1899-12-30, the time as the fraction) and the
// server's ISO texts.
std::string DateText(double days) {
  int y = 0, m = 0, d = 0;
  DecodeDate(days, y, m, d);
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  return b;
}

std::string TimeText(double days) {
  // Only the fraction of the day is used. fabs makes dates before the day-zero base (negative day
  // numbers) still yield a positive time of day.
  double t = std::fabs(days - std::trunc(days));
  int64_t ms = std::llround(t * kMSecsPerDay);
  // Rounding can reach a whole day (a fraction just under 1), which would print 24:00:00.000; the
  // clamp keeps it at the last millisecond. A fraction of 0.5 prints 12:00:00.000.
  if (ms >= static_cast<int64_t>(kMSecsPerDay)) ms = static_cast<int64_t>(kMSecsPerDay) - 1;
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  return b;
}

std::optional<double> ParseDate(const char* s) {
  int y = 0, m = 0, d = 0;
  // sscanf stops after the day, so any text that follows, such as a time, is ignored.
  // ParseTimestamp relies on this to parse the date out of a full timestamp.
  if (std::sscanf(s, "%d-%d-%d", &y, &m, &d) != 3) return std::nullopt;
  TDateTime v = 0;
  // Impossible dates such as month 13 fail here rather than wrapping.
  if (!TryEncodeDate(y, m, d, v)) return std::nullopt;
  return v;
}

std::optional<double> ParseTime(const char* s) {
  int h = 0, mi = 0;
  double sec = 0;
  // Seconds are read as a double, so fractions like "10:30:15.250" are kept. Text after the
  // seconds, such as a zone offset, is not read, and hours and minutes are not range-checked.
  if (std::sscanf(s, "%d:%d:%lf", &h, &mi, &sec) != 3) return std::nullopt;
  return (h * 3600.0 + mi * 60.0 + sec) / kSecsPerDay;
}

std::optional<double> ParseTimestamp(const char* s) {
  auto date = ParseDate(s);
  if (!date) return std::nullopt;
  const char* space = std::strchr(s, ' ');
  if (space == nullptr) return date;
  auto time = ParseTime(space + 1);
  // A timestamp whose time part is missing or unreadable still yields its date at midnight instead
  // of failing.
  if (!time) return date;
  return ComposeDateTime(*date, *time);
}

std::string HexDecode(const char* s, size_t n) {
  std::string out;
  // Text without the "\x" prefix is returned byte for byte.
  if (n < 2 || s[0] != '\\' || s[1] != 'x') return std::string(s, n);
  out.reserve((n - 2) / 2);
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  // Digits are taken in pairs, so "\x4142" gives the two bytes 0x41 and 0x42. A lone last digit is
  // dropped. nib lower-cases letters with | 0x20, so upper- and lower-case hex both decode.
  for (size_t i = 2; i + 1 < n; i += 2) out += static_cast<char>(nib(s[i]) << 4 | nib(s[i + 1]));
  return out;
}

// A value as the text the server reads for a parameter of type `type`;
// `binary` is set for byte strings sent as they are.
std::string ParamText(const TDbValue& v, Oid type, bool& binary) {
  binary = false;
  switch (v.Kind) {
    // Null is sent as an empty text with binary false; the caller decides how a null parameter
    // reaches the server.
    case dvNull: return {};
    case dvInteger:
      if (type == kBool) return v.Int != 0 ? "t" : "f";
      // An integer bound to a date is taken as a day number, so 0 gives the base date; for
      // timestamps midnight is appended.
      if (type == kDate) return DateText(static_cast<double>(v.Int));
      if (type == kTimestamp || type == kTimestampTz) return DateText(static_cast<double>(v.Int)) + " 00:00:00";
      return std::to_string(v.Int);
    case dvFloat:
      if (type == kBool) return v.Float != 0 ? "t" : "f";
      if (type == kDate) return DateText(v.Float);
      if (type == kTime) return TimeText(v.Float);
      if (type == kTimestamp || type == kTimestampTz) return DateText(v.Float) + " " + TimeText(v.Float);
      // A whole float bound to an integer column is sent without a fraction or exponent, so 3.0
      // goes as "3", not "3". The 9.2e18 bound keeps the cast inside int64. A value like 3.5 falls
      // through to FormatFloat.
      if ((type == kInt2 || type == kInt4 || type == kInt8) && v.Float == std::trunc(v.Float) &&
          std::fabs(v.Float) < 9.2e18)
        return std::to_string(static_cast<int64_t>(v.Float));
      return FormatFloat(v.Float);
    case dvText:
      if (type == kBytea) binary = true;
      return v.Bytes;
    // A blob goes as raw bytes unless the column is text-like, where its bytes are sent as text.
    case dvBlob: binary = type != kText && type != kVarchar && type != kBpchar; return v.Bytes;
  }
  return {};
}

// A numeric as a double when the double holds its digits exactly, else as
// its decimal text, so that money and BCD values keep every digit.
TDbValue NumericValue(const char* s) {
  std::string text(s);
  // Trailing fraction zeros and a bare point are trimmed so the text compares with to_chars
  // output. For example, "12.50" becomes "12.5", while "100" has no point and stays as it is.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  // strtod reads the untrimmed s; the result is the same number either way.
  double d = std::strtod(s, nullptr);
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
  std::string shortest = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
  if (shortest == "-0") shortest = "0";
  // For "12.5", d prints back as "12.5" and a Real is returned. A value with more digits than a
  // double holds prints back differently and is kept as its trimmed text. Both "-0" and "-0.00"
  // end as "0" on each side and so give Real.
  return shortest == text ? TDbValue::Real(d) : TDbValue::Text(text);
}

TDbValue ValueOf(const char* s, int length, Oid type) {
  switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return TDbValue::Integer(std::strtoll(s, nullptr, 10));
    // Only the first character is tested, so anything not starting with 't' reads as false.
    case kBool: return TDbValue::Integer(s[0] == 't' ? 1 : 0);
    case kFloat4:
    case kFloat8: return TDbValue::Real(std::strtod(s, nullptr));
    case kNumeric: return NumericValue(s);
    case kMoney: {
      std::string digits;
      // Everything but digits, '.' and '-' is dropped, so currency signs and group separators
      // vanish: "$1,234.50" reads as 1234.5.
      for (const char* p = s; *p; ++p)
        if ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-') digits += *p;
      return TDbValue::Real(std::strtod(digits.c_str(), nullptr));
    }
    case kDate:
      if (auto d = ParseDate(s)) return TDbValue::Real(*d);
      break;
    case kTime:
      if (auto t = ParseTime(s)) return TDbValue::Real(*t);
      break;
    case kTimestamp:
    case kTimestampTz:
      if (auto t = ParseTimestamp(s)) return TDbValue::Real(*t);
      break;
    // length, not the terminating zero, bounds the data, so escape-free bytea text with embedded
    // zeros keeps every byte.
    case kBytea: return TDbValue::Blob(HexDecode(s, static_cast<size_t>(length)));
    default: break;
  }
  // Unknown types and date or time text that failed to parse come back as their raw text, with
  // embedded zero bytes kept.
  return TDbValue::Text(std::string(s, static_cast<size_t>(length)));
}

// --- types --------------------------------------------------------------------

std::string ServerTypeOf(const TColumnDesc& c) {
  switch (c.Type) {
    // COLLATE "C" makes comparisons and index order go by byte value, not by the server's locale.
    case ftString: return "varchar(" + std::to_string(c.Size) + ") COLLATE \"C\"";
    case ftSmallint: return "smallint";
    case ftInteger:
    case ftWord:
    // Word, AutoInc and Integer share one server type, so the server type alone cannot tell them
    // apart; the column comment written by ColumnComment keeps the field type.
    case ftAutoInc: return "integer";
    case ftBoolean: return "boolean";
    case ftFloat: return "double precision";
    case ftCurrency: return "numeric(19,4)";
    case ftBCD:
      // A precision of 0 becomes 32 digits, and Size is the scale: Size 2 with no precision gives
      // numeric(32,2).
      return "numeric(" + std::to_string(c.Precision > 0 ? c.Precision : 32) + "," + std::to_string(c.Size) + ")";
    case ftDate: return "date";
    case ftTime: return "time(3)";
    case ftDateTime: return "timestamp(3)";
    case ftMemo: return "text COLLATE \"C\"";
    // Field types not listed, such as blobs, graphics and OLE fields, are stored as bytea.
    default: return "bytea";
  }
}

// The field type of a column the driver did not make.
TFieldType FieldTypeOfServer(Oid type, int32_t typmod, int32_t& size, int32_t& precision) {
  size = 0;
  precision = 0;
  switch (type) {
    case kInt2: return ftSmallint;
    case kInt4:
    case kInt8:
    case kOid: return ftInteger;
    case kBool: return ftBoolean;
    case kFloat4:
    case kFloat8: return ftFloat;
    case kMoney: return ftCurrency;
    case kNumeric:
      // A constrained numeric stores ((precision << 16) | scale) + 4 in typmod; numeric(10,2)
      // decodes to precision 10 and size 2. An unconstrained numeric has a typmod below 4 and is
      // read as a float.
      if (typmod >= 4) {
        precision = ((typmod - 4) >> 16) & 0xFFFF;
        size = (typmod - 4) & 0xFFFF;
        return ftBCD;
      }
      return ftFloat;
    case kDate: return ftDate;
    case kTime: return ftTime;
    case kTimestamp:
    case kTimestampTz: return ftDateTime;
    case kBytea: return ftBlob;
    case kText: return ftMemo;
    case kVarchar:
    case kBpchar:
      // The varchar typmod is the length plus 4. Without a length, or for lengths over 255, the
      // column reads as a 255-character string or as a memo.
      size = typmod > 4 ? typmod - 4 : 255;
      if (size > 255) return ftMemo;
      return ftString;
    default: size = 255; return ftString;
  }
}

// The catalogue comment of a column: "kiv;<type>;<size>;<precision>;<name>".
std::string ColumnComment(const TColumnDesc& c) {
  // The name is the last part, so names containing ';' still read back: ReadColumnComment splits
  // into five pieces at most.
  return "kiv;" + std::to_string(static_cast<int>(c.Type)) + ";" + std::to_string(c.Size) + ";" +
         std::to_string(c.Precision) + ";" + c.Name;
}

bool ReadColumnComment(const std::string& comment, const std::string& storedName, TColumnDesc& c) {
  auto p = Split(comment, ';', 5);
  // A comment whose name does not fold to the column's stored name is rejected, as is any comment
  // that is not in the "kiv" form.
  if (p.size() != 5 || p[0] != "kiv" || FoldName(p[4]) != storedName) return false;
  int type = ToInt(p[1]);
  // Field type numbers outside ftUnknown (exclusive) to ftTypedBinary (inclusive) are refused, so
  // damaged comments cannot produce an out-of-range enum.
  if (type <= ftUnknown || type > ftTypedBinary) return false;
  c.Type = static_cast<TFieldType>(type);
  c.Size = ToInt(p[2]);
  c.Precision = ToInt(p[3]);
  c.Name = p[4];
  return true;
}

// The catalogue comment of an index: "kiv;<options>;<field numbers>;<name>".
std::string IndexComment(const TIndexDesc& ix) {
  std::string o;
  if (ix.Options.Contains(ixPrimary)) o += 'P';
  if (ix.Options.Contains(ixUnique)) o += 'U';
  if (ix.Options.Contains(ixDescending)) o += 'D';
  if (ix.Options.Contains(ixCaseInsensitive)) o += 'C';
  std::string cols;
  for (int c : ix.Columns) cols += (cols.empty() ? "" : ",") + std::to_string(c);
  // An index with no options gives, for example, "kiv;;0,1;ByName". The name is last, so it may
  // contain ';'.
  return "kiv;" + o + ";" + cols + ";" + ix.Name;
}

}  // namespace plat::pgsql
