// Errors of the database layer: EDatabaseError for the dataset rules and
// EDBEngineError for failures of the storage engine, with the engine's error
// codes.
//
// An engine error carries a stack of TDBError entries (most specific first);
// ErrorCode() is that of the first. Codes are grouped by category in their
// high byte, as the classic engine did: a caller can test a category with
// ErrCat(code) (ERRCAT_INTEGRITY for key violations, ERRCAT_NOTFOUND for
// missing tables, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"

namespace plat {

using DBIResult = uint16_t;

// Categories (high byte of a code).
constexpr uint16_t ERRCAT_NONE = 0x00;
constexpr uint16_t ERRCAT_SYSTEM = 0x21;
constexpr uint16_t ERRCAT_NOTFOUND = 0x22;
constexpr uint16_t ERRCAT_DATACORRUPT = 0x23;
constexpr uint16_t ERRCAT_IO = 0x24;
constexpr uint16_t ERRCAT_LIMIT = 0x25;
constexpr uint16_t ERRCAT_INTEGRITY = 0x26;
constexpr uint16_t ERRCAT_INVALIDREQ = 0x27;
constexpr uint16_t ERRCAT_LOCKCONFLICT = 0x28;
constexpr uint16_t ERRCAT_SECURITY = 0x29;
constexpr uint16_t ERRCAT_INVALIDCONTEXT = 0x2A;
constexpr uint16_t ERRCAT_CAPABILITY = 0x2B;
constexpr uint16_t ERRCAT_CONFIG = 0x2C;
constexpr uint16_t ERRCAT_QUERY = 0x2E;
constexpr uint16_t ERRCAT_DRIVER = 0x3E;

constexpr uint16_t ErrCode(uint16_t category, uint16_t sub) { return static_cast<uint16_t>((category << 8) | sub); }
constexpr uint16_t ErrCat(uint16_t code) { return static_cast<uint16_t>(code >> 8); }
constexpr uint16_t ErrSubCode(uint16_t code) { return static_cast<uint16_t>(code & 0xFF); }

constexpr DBIResult DBIERR_NONE = 0;
constexpr DBIResult DBIERR_NOMEMORY = ErrCode(ERRCAT_SYSTEM, 0x01);
constexpr DBIResult DBIERR_BOF = ErrCode(ERRCAT_NOTFOUND, 0x01);
constexpr DBIResult DBIERR_EOF = ErrCode(ERRCAT_NOTFOUND, 0x02);
constexpr DBIResult DBIERR_RECDELETED = ErrCode(ERRCAT_NOTFOUND, 0x03);
constexpr DBIResult DBIERR_NOCURRREC = ErrCode(ERRCAT_NOTFOUND, 0x05);
constexpr DBIResult DBIERR_RECNOTFOUND = ErrCode(ERRCAT_NOTFOUND, 0x06);
constexpr DBIResult DBIERR_NOSUCHTABLE = ErrCode(ERRCAT_NOTFOUND, 0x07);
constexpr DBIResult DBIERR_NOSUCHINDEX = ErrCode(ERRCAT_NOTFOUND, 0x08);
constexpr DBIResult DBIERR_NOSUCHFIELD = ErrCode(ERRCAT_NOTFOUND, 0x09);
constexpr DBIResult DBIERR_NOSUCHDB = ErrCode(ERRCAT_NOTFOUND, 0x0A);
constexpr DBIResult DBIERR_NOSUCHDIRECTORY = ErrCode(ERRCAT_NOTFOUND, 0x0B);
constexpr DBIResult DBIERR_UNKNOWNDRIVER = ErrCode(ERRCAT_NOTFOUND, 0x0C);
constexpr DBIResult DBIERR_OBJNOTFOUND = ErrCode(ERRCAT_NOTFOUND, 0x0D);
constexpr DBIResult DBIERR_UNKNOWNDB = ErrCode(ERRCAT_NOTFOUND, 0x0E);
constexpr DBIResult DBIERR_IO = ErrCode(ERRCAT_IO, 0x01);
constexpr DBIResult DBIERR_DATACORRUPT = ErrCode(ERRCAT_DATACORRUPT, 0x01);
constexpr DBIResult DBIERR_KEYVIOL = ErrCode(ERRCAT_INTEGRITY, 0x01);
constexpr DBIResult DBIERR_REQDERR = ErrCode(ERRCAT_INTEGRITY, 0x04);
constexpr DBIResult DBIERR_FOREIGNKEYERR = ErrCode(ERRCAT_INTEGRITY, 0x06);
constexpr DBIResult DBIERR_INVALIDPARAM = ErrCode(ERRCAT_INVALIDREQ, 0x01);
constexpr DBIResult DBIERR_INVALIDHNDL = ErrCode(ERRCAT_INVALIDREQ, 0x06);
constexpr DBIResult DBIERR_TABLEEXISTS = ErrCode(ERRCAT_INVALIDREQ, 0x10);
constexpr DBIResult DBIERR_INDEXEXISTS = ErrCode(ERRCAT_INVALIDREQ, 0x11);
constexpr DBIResult DBIERR_INVALIDINDEXDESC = ErrCode(ERRCAT_INVALIDREQ, 0x12);
constexpr DBIResult DBIERR_INVALIDFLDTYPE = ErrCode(ERRCAT_INVALIDREQ, 0x13);
constexpr DBIResult DBIERR_INVALIDTABLENAME = ErrCode(ERRCAT_INVALIDREQ, 0x14);
constexpr DBIResult DBIERR_NAMENOTUNIQUE = ErrCode(ERRCAT_INVALIDREQ, 0x15);
constexpr DBIResult DBIERR_NOTSUPPORTED = ErrCode(ERRCAT_CAPABILITY, 0x01);
constexpr DBIResult DBIERR_READONLYDB = ErrCode(ERRCAT_SECURITY, 0x02);
constexpr DBIResult DBIERR_TABLEREADONLY = ErrCode(ERRCAT_SECURITY, 0x03);
constexpr DBIResult DBIERR_LOCKED = ErrCode(ERRCAT_LOCKCONFLICT, 0x01);
constexpr DBIResult DBIERR_FILEBUSY = ErrCode(ERRCAT_LOCKCONFLICT, 0x02);
// The record was changed by another user since it was read for editing.
constexpr DBIResult DBIERR_RECCHANGED = ErrCode(ERRCAT_LOCKCONFLICT, 0x03);
constexpr DBIResult DBIERR_ACTIVETRAN = ErrCode(ERRCAT_INVALIDCONTEXT, 0x01);
constexpr DBIResult DBIERR_NOACTIVETRAN = ErrCode(ERRCAT_INVALIDCONTEXT, 0x02);
constexpr DBIResult DBIERR_NOTINEDITMODE = ErrCode(ERRCAT_INVALIDCONTEXT, 0x03);
constexpr DBIResult DBIERR_QRYSYNTAX = ErrCode(ERRCAT_QUERY, 0x01);
constexpr DBIResult DBIERR_QRYEXEC = ErrCode(ERRCAT_QUERY, 0x02);
constexpr DBIResult DBIERR_NOSTOREDPROC = ErrCode(ERRCAT_CAPABILITY, 0x02);
constexpr DBIResult DBIERR_INVALIDCONFIG = ErrCode(ERRCAT_CONFIG, 0x01);
constexpr DBIResult DBIERR_CANTOPENDB = ErrCode(ERRCAT_IO, 0x02);

// Failures of the dataset rules ("Field 'X' must have a value", ...).
KIV_DECLARE_EXCEPTION(EDatabaseError, Exception);

// One entry of an engine error.
struct TDBError {
  DBIResult ErrorCode = DBIERR_NONE;
  uint8_t Category = 0;
  uint8_t SubCode = 0;
  int32_t NativeError = 0;  // the back end's own code (SQLite's result code, ...)
  std::string Message;
  std::string SQLState;  // the five-character state of an SQL server's error; "" for others
};

class EDBEngineError : public EDatabaseError {
public:
  EDBEngineError(DBIResult code, std::string message, int32_t nativeError = 0);

  int ErrorCount() const { return static_cast<int>(fErrors.size()); }
  const TDBError& Errors(int index) const;
  DBIResult ErrorCode() const { return fErrors.empty() ? DBIERR_NONE : fErrors.front().ErrorCode; }
  int32_t NativeError() const { return fErrors.empty() ? 0 : fErrors.front().NativeError; }
  // The SQL server's state code of the first entry ("23505", ...); "" when none.
  std::string SQLState() const { return fErrors.empty() ? std::string() : fErrors.front().SQLState; }
  void SetSQLState(const std::string& state) {
    if (!fErrors.empty()) fErrors.front().SQLState = state;
  }
  // Adds a less specific entry below the existing ones.
  void AddError(DBIResult code, const std::string& message, int32_t nativeError = 0);

  const char* ClassName() const override { return "EDBEngineError"; }

protected:
  const char* ParentClassName(int depth) const override {
    return depth == 0 ? "EDBEngineError" : EDatabaseError::ParentClassName(depth - 1);
  }

private:
  std::vector<TDBError> fErrors;
};

[[noreturn]] void DatabaseError(const std::string& message);
[[noreturn]] void RaiseEngineError(DBIResult code, const std::string& message, int32_t nativeError = 0);

// The message of the engine's last failure on this thread, kept by the Dbi...
// calls that return a result code instead of raising.
void SetLastEngineError(DBIResult code, const std::string& message, int32_t nativeError = 0);
// Raises EDBEngineError for `status` unless it is DBIERR_NONE (the classic Check).
void Check(DBIResult status);

// Message texts of the dataset rules (arguments already in place).
namespace dbmsg {
std::string FieldRequired(const std::string& displayName);
std::string FieldNotFound(const std::string& fieldName);
std::string FieldReadOnly(const std::string& displayName);
std::string InvalidIntegerValue(const std::string& text, const std::string& displayName);
std::string InvalidFloatValue(const std::string& text, const std::string& displayName);
std::string InvalidBoolValue(const std::string& text, const std::string& displayName);
std::string InvalidDateValue(const std::string& text, const std::string& displayName);
std::string FieldRangeError(double value, const std::string& displayName, double min, double max);
std::string FieldAccessError(const std::string& displayName, const std::string& typeName);
std::string IndexNotFound(const std::string& indexName, const std::string& tableName);
std::string FieldIndexError();
std::string ParameterNotFound(const std::string& name);
std::string DuplicateName(const std::string& kind, const std::string& name);
extern const char* const DataSetOpen;
extern const char* const DataSetClosed;
extern const char* const NotEditing;
extern const char* const DataSetReadOnly;
extern const char* const DataSetEmpty;
extern const char* const NotIndexField;
extern const char* const NoFieldIndexes;
extern const char* const NoTableName;
extern const char* const DatabaseNameMissing;
extern const char* const DatabaseOpen;
extern const char* const DatabaseClosed;
extern const char* const RecordNotFound;
extern const char* const CircularDataLink;
extern const char* const DataSourceChange;
extern const char* const NoSQLStatement;
extern const char* const NoResultSet;
extern const char* const BookmarkInvalid;
extern const char* const UniDirectional;
extern const char* const NotInSetKey;
}  // namespace dbmsg

}  // namespace plat
