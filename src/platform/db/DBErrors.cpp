// Database error classes and the message texts of the dataset rules.
#include "platform/db/DBErrors.h"

#include <cmath>
#include <cstdio>

namespace plat {

// The base EDatabaseError is built from `message` before the body moves the text into the first
// entry, so both hold the full message. Category and SubCode are the high and low bytes of the
// code: DBIERR_KEYVIOL, 0x2601, gives 0x26 and 0x01.
EDBEngineError::EDBEngineError(DBIResult code, std::string message, int32_t nativeError)
    : EDatabaseError(message) {
  fErrors.push_back(TDBError{code, static_cast<uint8_t>(ErrCat(code)), static_cast<uint8_t>(ErrSubCode(code)),
                             nativeError, std::move(message), {}});
}

// Entry 0 is the one ErrorCode(), NativeError() and SQLState() report. An index outside
// 0..ErrorCount()-1 raises EListError with the index in its text.
const TDBError& EDBEngineError::Errors(int index) const {
  if (index < 0 || index >= ErrorCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fErrors[static_cast<size_t>(index)];
}

// Appends at the end, so earlier entries keep their index and the first entry stays the one the
// accessors report.
void EDBEngineError::AddError(DBIResult code, const std::string& message, int32_t nativeError) {
  fErrors.push_back(TDBError{code, static_cast<uint8_t>(ErrCat(code)), static_cast<uint8_t>(ErrSubCode(code)),
                             nativeError, message, {}});
}

void DatabaseError(const std::string& message) { throw EDatabaseError(message); }

void RaiseEngineError(DBIResult code, const std::string& message, int32_t nativeError) {
  throw EDBEngineError(code, message, nativeError);
}

namespace {
// Per-thread record of the last failure given to SetLastEngineError. Check reads it, so a message
// stored on one thread never labels a code raised on another.
thread_local DBIResult tLastCode = DBIERR_NONE;
thread_local std::string tLastMessage;
thread_local int32_t tLastNative = 0;
}  // namespace

// Only stores the values and raises nothing. A later call overwrites them, and Check reads them
// without clearing them.
void SetLastEngineError(DBIResult code, const std::string& message, int32_t nativeError) {
  tLastCode = code;
  tLastMessage = message;
  tLastNative = nativeError;
}

// The stored message is used only when its code equals `status` and it is not empty. Otherwise the
// text is "Database engine error $" plus four hex digits, so 0x2601 gives "Database engine error
// $2601". The native code follows the same code match and is 0 otherwise.
void Check(DBIResult status) {
  if (status == DBIERR_NONE) return;
  std::string message = status == tLastCode && !tLastMessage.empty()
                            ? tLastMessage
                            : "Database engine error $" + [&] {
                                // A uint16_t prints as at most four hex digits, which fit with the
                                // terminator in eight bytes.
                                char b[8];
                                std::snprintf(b, sizeof b, "%04X", status);
                                return std::string(b);
                              }();
  throw EDBEngineError(status, message, status == tLastCode ? tLastNative : 0);
}

namespace dbmsg {

namespace {
// Whole finite values below 1e15 in magnitude print as integers, so 3.0 gives "3". Others use up
// to 15 significant digits, so 0.1 gives "0.1" and not the six fixed decimals of std::to_string.
std::string Num(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}
}  // namespace

std::string FieldRequired(const std::string& n) { return "Field '" + n + "' must have a value"; }
std::string FieldNotFound(const std::string& n) { return "Field '" + n + "' not found"; }
std::string FieldReadOnly(const std::string& n) { return "Field '" + n + "' cannot be modified"; }
std::string InvalidIntegerValue(const std::string& t, const std::string& n) {
  return "'" + t + "' is not a valid integer value for field '" + n + "'";
}
std::string InvalidFloatValue(const std::string& t, const std::string& n) {
  return "'" + t + "' is not a valid floating point value for field '" + n + "'";
}
std::string InvalidBoolValue(const std::string& t, const std::string& n) {
  return "'" + t + "' is not a valid boolean value for field '" + n + "'";
}
std::string InvalidDateValue(const std::string& t, const std::string& n) {
  return "'" + t + "' is not a valid date and time for field '" + n + "'";
}
std::string FieldRangeError(double v, const std::string& n, double lo, double hi) {
  // FieldRangeError(150, "Age", 0, 120) gives "150 is not a valid value for field 'Age'. The
  // allowed range is 0 to 120".
  return Num(v) + " is not a valid value for field '" + n + "'. The allowed range is " + Num(lo) + " to " + Num(hi);
}
std::string FieldAccessError(const std::string& n, const std::string& t) {
  return "Cannot access field '" + n + "' as type " + t;
}
std::string IndexNotFound(const std::string& i, const std::string& t) {
  // The table part is added only for a non-empty table name: ("ByName", "") gives "Index 'ByName'
  // not found".
  return "Index '" + i + "' not found" + (t.empty() ? "" : " (table " + t + ")");
}
std::string FieldIndexError() { return "Field index out of range"; }
std::string ParameterNotFound(const std::string& n) { return "Parameter '" + n + "' not found"; }
std::string DuplicateName(const std::string& kind, const std::string& n) { return "Duplicate " + kind + " name '" + n + "'"; }

// Fixed rule texts. TDataSet raises them through DatabaseError; CheckActive and CheckInactive
// append the dataset name to them.
const char* const DataSetOpen = "Cannot perform this operation on an open dataset";
const char* const DataSetClosed = "Cannot perform this operation on a closed dataset";
const char* const NotEditing = "Dataset not in edit or insert mode";
const char* const DataSetReadOnly = "Cannot modify a read-only dataset";
const char* const DataSetEmpty = "Cannot perform this operation on an empty dataset";
const char* const NotIndexField = "Field is not part of the current index";
const char* const NoFieldIndexes = "No index currently active";
const char* const NoTableName = "Missing TableName property";
const char* const DatabaseNameMissing = "Database name missing";
const char* const DatabaseOpen = "Cannot perform this operation on an open database";
const char* const DatabaseClosed = "Cannot perform this operation on a closed database";
const char* const RecordNotFound = "Record not found";
const char* const CircularDataLink = "Circular datalinks are not allowed";
const char* const DataSourceChange = "DataSource cannot be changed";
const char* const NoSQLStatement = "No SQL statement available";
const char* const NoResultSet = "The statement does not return a result set; use ExecSQL";
const char* const BookmarkInvalid = "Bookmark not found";
const char* const UniDirectional = "Operation not allowed on a unidirectional dataset";
const char* const NotInSetKey = "Dataset not in set key mode";

}  // namespace dbmsg

}  // namespace plat
