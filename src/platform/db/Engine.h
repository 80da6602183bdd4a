// The engine calls: the classic Dbi... functions on cursor and database
// handles, with the classic meaning. Each returns DBIERR_NONE or an error
// code (the message is kept for Check, which raises EDBEngineError).
//
// Handles: a cursor handle (hDBICur) is the engine cursor of an open
// dataset (TBDEDataSet::Handle()), a database handle (hDBIDb) the engine
// database of a connected TDatabase (TDatabase::Handle()). Record buffers
// are the cursor rows (TCursorRow); a field number is 1-based.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/DBErrors.h"

namespace plat {

using hDBICur = TEngineCursor*;
using hDBIDb = TEngineDatabase*;
using hDBIXact = void*;
using hDBIFilter = intptr_t;

KIV_ENUM(DBILockType, dbiNOLOCK, dbiREADLOCK, dbiWRITELOCK)
KIV_ENUM(DBIOpenMode, dbiREADWRITE, dbiREADONLY)
KIV_ENUM(DBIShareMode, dbiOPENSHARED, dbiOPENEXCL)
KIV_ENUM(eXState, xsINACTIVE, xsACTIVE)
KIV_ENUM(eXILType, xilDIRTYREAD, xilREADCOMMITTED, xilREPEATABLEREAD)

struct CURProps {
  std::string szName;       // the table (or "" for a query result)
  std::string szTableType;  // "PARADOX", "DBASE", "ASCIIDRV" or the driver's name
  uint16_t iFields = 0;
  uint16_t iRecSize = 0;
  uint16_t iRecBufSize = 0;
  uint16_t iKeySize = 0;
  uint16_t iIndexes = 0;
  uint16_t iValChecks = 0;
  uint16_t iRefIntChecks = 0;
  uint16_t iBookMarkSize = 16;
  bool bBookMarkStable = true;
  DBIOpenMode eOpenMode = dbiREADWRITE;
  DBIShareMode eShareMode = dbiOPENSHARED;
  bool bIndexed = false;
  // 1: records are numbered by sequence (Paradox); 0: by physical record
  // number (dBase, ASCII); 2: neither (query results).
  int16_t iSeqNums = 0;
  bool bSoftDeletes = false;
  bool bDeletedOn = false;
  uint16_t iRefRange = 0;
  bool bUniDirectional = false;
  uint16_t iFilters = 0;
  bool bTempTable = false;
  std::string szLangDriver = "UTF8";
};

struct RECProps {
  int32_t iSeqNum = 0;     // position in the current order (1-based)
  int32_t iPhyRecNum = 0;  // the record's row id
  uint16_t iRecStatus = 0;
  bool bSeqNumChanged = false;
  bool bDeleteFlag = false;
};

struct XInfo {
  eXState exState = xsINACTIVE;
  eXILType eXIL = xilREADCOMMITTED;
  uint16_t uNests = 0;
};

struct SYSVersion {
  uint16_t iVersion = 0;    // engine version times 100
  uint16_t iIntfLevel = 0;  // interface level
  double dateVer = 0;       // build date (a TDateTime)
  double timeVer = 0;       // build time (a TDateTime, fraction of a day)
};

struct SYSConfig {
  bool bLocalShare = true;
  uint16_t iNetProtocol = 0;
  bool bNetShare = false;
  std::string szNetType;
  std::string szUserName;
  std::string szIniFile;  // the alias configuration file
  std::string szLangDriver = "UTF8";
};

struct SYSInfo {
  uint16_t iBufferSpace = 0;  // kilobytes of cache per connection
  uint16_t iHeapSpace = 0;
  uint16_t iDrivers = 0;
  uint16_t iClients = 1;
  uint16_t iSessions = 0;
  uint16_t iDatabases = 0;
  uint16_t iCursors = 0;
};

struct CLIENTInfo {
  std::string szName;
  uint16_t iSessions = 0;
  std::string szWorkDir;
  std::string szLang = "UTF8";
};

// Record filters: the callback gets the client data, the candidate record
// and its physical record number, and returns non-zero to keep the record.
using pfGENFilter = int16_t (*)(uintptr_t clientData, const TCursorRow* record, int32_t phyRecNum);
// A compiled filter expression (made by the filter expression parser).
// DbiAddFilter keeps a copy (Clone), so the caller may free its own at once.
class TCANExpr {
public:
  virtual ~TCANExpr() = default;
  virtual bool Matches(hDBICur cursor, const TCursorRow& record) const = 0;
  virtual std::unique_ptr<TCANExpr> Clone() const = 0;
  // The expression as an SQL condition on the table's `columns`, when SQL can
  // express all of it; false leaves the filter to Matches.
  virtual bool SqlCondition(const TSqlDialect& dialect, const std::vector<TColumnDesc>& columns,
                            TSqlCondition& condition) const {
    (void)dialect;
    (void)columns;
    (void)condition;
    return false;
  }
};

// Makes pending changes of the cursor's table durable.
DBIResult DbiSaveChanges(hDBICur cursor);
DBIResult DbiGetCursorProps(hDBICur cursor, CURProps& props);
DBIResult DbiGetSeqNo(hDBICur cursor, int32_t& seqNo);
// Reads the current record (into `record` when not nullptr) and its properties.
DBIResult DbiGetRecord(hDBICur cursor, DBILockType lock, TCursorRow* record, RECProps* props);
// The value of field `fieldNo` of `record`; `isBlank` tells NULL.
DBIResult DbiGetField(hDBICur cursor, uint16_t fieldNo, const TCursorRow& record, TDbValue& value, bool& isBlank);
DBIResult DbiGetTranInfo(hDBIDb database, hDBIXact transaction, XInfo& info);
DBIResult DbiGetSysVersion(SYSVersion& version);
DBIResult DbiGetSysConfig(SYSConfig& config);
DBIResult DbiGetSysInfo(SYSInfo& info);
DBIResult DbiGetClientInfo(CLIENTInfo& info);
DBIResult DbiGetNetUserName(std::string& userName);
// Filters on a cursor: an expression, a callback, or both; lower
// priorities are asked first. The new filter starts inactive. The engine
// keeps its own copy of the expression; on a table cursor an expression SQL
// can express runs inside the cursor's statements (see TEngineCursor).
DBIResult DbiAddFilter(hDBICur cursor, uintptr_t clientData, uint16_t priority, bool canAbort, const TCANExpr* expr,
                       pfGENFilter callback, hDBIFilter& filter);
DBIResult DbiActivateFilter(hDBICur cursor, hDBIFilter filter);
DBIResult DbiDeactivateFilter(hDBICur cursor, hDBIFilter filter);
DBIResult DbiDropFilter(hDBICur cursor, hDBIFilter filter);

}  // namespace plat
