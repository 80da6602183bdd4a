// The engine calls on top of the engine cursors, databases and sessions.
#include "platform/db/Engine.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/DateTime.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/Session.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat {

namespace {

// Records the code and message as the last engine error before returning the code.
DBIResult Fail(DBIResult code, const std::string& message) {
  SetLastEngineError(code, message);
  return code;
}

// Turns exceptions from the body into result codes, tried in order: an engine error keeps its own
// code, Exception maps to DBIERR_INVALIDPARAM, and other std::exception to DBIERR_NOMEMORY.
template <class F>
DBIResult Guarded(F&& body) {
  try {
    body();
    return DBIERR_NONE;
  } catch (EDBEngineError& e) {
    return Fail(e.ErrorCode(), e.Message());
  } catch (Exception& e) {
    return Fail(DBIERR_INVALIDPARAM, e.Message());
  } catch (std::exception& e) {
    return Fail(DBIERR_NOMEMORY, e.what());
  }
}

}  // namespace

DBIResult DbiSaveChanges(hDBICur cursor) {
  // The null check comes before Guarded because the body dereferences the handle.
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  return Guarded([&] { cursor->Database().Connection().SaveChanges(); });
}

DBIResult DbiGetCursorProps(hDBICur cursor, CURProps& props) {
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  return Guarded([&] {
    // Resetting first means fields the body never sets keep the defaults from Engine.h.
    props = CURProps();
    props.szName = cursor->TableName();
    auto& conn = cursor->Database().Connection();
    // A cursor without a table name is a query result and reports the driver's name; a named table
    // is typed by its name, and non-dBase, non-ASCII tables report the driver on SQL connections
    // and "PARADOX" otherwise.
    if (props.szName.empty()) {
      props.szTableType = conn.DriverName();
    } else {
      switch (TableTypeOfName(props.szName)) {
        case ttDBase: props.szTableType = "DBASE"; break;
        case ttASCII: props.szTableType = "ASCIIDRV"; break;
        default: props.szTableType = conn.IsSQLBased() ? conn.DriverName() : "PARADOX";
      }
    }
    props.iFields = static_cast<uint16_t>(cursor->Columns().size());
    int size = 0;
    // A string column takes its size plus one and every other column 8 bytes: a string of 20 and
    // an integer give 21 + 8 = 29. The sum is capped at 65535 to fit the 16-bit field.
    for (auto& c : cursor->Columns()) size += c.Type == ftString ? c.Size + 1 : 8;
    props.iRecSize = static_cast<uint16_t>(std::min(size, 65535));
    props.iRecBufSize = props.iRecSize;
    props.iSeqNums = static_cast<int16_t>(cursor->SeqNumKind());
    props.bIndexed = !cursor->OrderColumns().empty();
    props.eOpenMode = cursor->CanModify() ? dbiREADWRITE : dbiREADONLY;
    props.bUniDirectional = !cursor->BiDirectional();
    // The index count is set only when the table can be described; otherwise it stays 0.
    if (!props.szName.empty()) {
      TTableDesc desc;
      if (conn.DescribeTable(props.szName, desc)) props.iIndexes = static_cast<uint16_t>(desc.Indexes.size());
    }
  });
}

DBIResult DbiGetSeqNo(hDBICur cursor, int32_t& seqNo) {
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  return Guarded([&] {
    int64_t n = cursor->SeqNo();
    // A sequence number of zero or below means no current record.
    if (n <= 0) throw EDBEngineError(DBIERR_NOCURRREC, "No current record");
    seqNo = static_cast<int32_t>(n);
  });
}

// The lock type is ignored.
DBIResult DbiGetRecord(hDBICur cursor, DBILockType, TCursorRow* record, RECProps* props) {
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  return Guarded([&] {
    TCursorRow row;
    if (!cursor->Current(row)) throw EDBEngineError(DBIERR_NOCURRREC, "No current record");
    if (props) {
      *props = RECProps();
      // The physical record number is the row id, or the bookmark's ordinal when the row id is 0.
      props->iPhyRecNum = static_cast<int32_t>(row.RowId != 0 ? row.RowId : cursor->Bookmark().Ordinal);
      props->iSeqNum = static_cast<int32_t>(cursor->SeqNo());
    }
    // The row is moved out only after props has read its RowId.
    if (record) *record = std::move(row);
  });
}

// Not wrapped in Guarded, since nothing here raises. Field numbers are 1-based and checked against
// both the cursor's columns and the row's values: field 3 reads Values[2], field 0 fails.
DBIResult DbiGetField(hDBICur cursor, uint16_t fieldNo, const TCursorRow& record, TDbValue& value, bool& isBlank) {
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  if (fieldNo < 1 || fieldNo > cursor->Columns().size() || fieldNo > record.Values.size())
    return Fail(DBIERR_NOSUCHFIELD, "Field number " + std::to_string(fieldNo) + " out of range" +
                                        (cursor->TableName().empty() ? "" : " (table " + cursor->TableName() + ")"));
  value = record.Values[fieldNo - 1u];
  isBlank = value.IsNull();
  return DBIERR_NONE;
}

// The transaction handle is ignored; the nesting depth is 1 while a transaction is active and 0
// otherwise.
DBIResult DbiGetTranInfo(hDBIDb database, hDBIXact, XInfo& info) {
  if (database == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid database handle");
  info = XInfo();
  info.exState = database->Connection().InTransaction() ? xsACTIVE : xsINACTIVE;
  info.uNests = info.exState == xsACTIVE ? 1 : 0;
  return DBIERR_NONE;
}

DBIResult DbiGetSysVersion(SYSVersion& version) {
  version = SYSVersion();
  // 300 reads as 3.00, since the version is kept times 100.
  version.iVersion = 300;
  version.iIntfLevel = 300;
  version.dateVer = EncodeDate(2026, 1, 1);
  version.timeVer = EncodeTime(0, 0, 0, 0);
  return DBIERR_NONE;
}

DBIResult DbiGetSysConfig(SYSConfig& config) {
  config = SYSConfig();
  config.bLocalShare = true;
  config.bNetShare = false;
  config.szNetType = "";
  // The user name lookup's result code is ignored; on failure the name stays empty.
  DbiGetNetUserName(config.szUserName);
  config.szIniFile = Session()->ConfigFile();
  return DBIERR_NONE;
}

// Only connected databases count, and a cursor is counted for each of their datasets that holds an
// engine handle.
DBIResult DbiGetSysInfo(SYSInfo& info) {
  info = SYSInfo();
  info.iBufferSpace = 2048;
  info.iDrivers = static_cast<uint16_t>(DbDriverNames().size());
  info.iSessions = static_cast<uint16_t>(Sessions()->Count());
  int dbs = 0, cursors = 0;
  for (int i = 0; i < Sessions()->Count(); ++i) {
    TSession* s = Sessions()->Sessions(i);
    for (int j = 0; j < s->DatabaseCount(); ++j) {
      TDatabase* db = s->Databases(j);
      if (!db->Connected()) continue;
      ++dbs;
      for (int k = 0; k < db->DataSetCount(); ++k)
        if (db->DataSets(k)->Handle()) ++cursors;
    }
  }
  info.iDatabases = static_cast<uint16_t>(dbs);
  info.iCursors = static_cast<uint16_t>(cursors);
  return DBIERR_NONE;
}

DBIResult DbiGetClientInfo(CLIENTInfo& info) {
  info = CLIENTInfo();
  char buffer[4096];
  // readlink does not terminate its output, so one byte is kept free for the terminator added
  // below; on failure the name stays empty.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) {
    buffer[n] = 0;
    info.szName = std::filesystem::path(buffer).filename().string();
  }
  info.iSessions = static_cast<uint16_t>(Sessions()->Count());
  std::error_code ec;
  // The error_code overload does not throw; on failure the working directory comes out empty.
  info.szWorkDir = std::filesystem::current_path(ec).string();
  return DBIERR_NONE;
}

DBIResult DbiGetNetUserName(std::string& userName) {
  // An empty USER variable counts as unset, falling through to the password entry of the real user
  // id.
  if (const char* u = std::getenv("USER"); u && *u) {
    userName = u;
    return DBIERR_NONE;
  }
  if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) {
    userName = pw->pw_name;
    return DBIERR_NONE;
  }
  userName.clear();
  return Fail(DBIERR_OBJNOTFOUND, "The network user name is not known");
}

DBIResult DbiAddFilter(hDBICur cursor, uintptr_t clientData, uint16_t priority, bool, const TCANExpr* expr,
                       pfGENFilter callback, hDBIFilter& filter) {
  // The filter handle is 0 whenever the call fails before the cursor hands one out.
  filter = 0;
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  if (expr == nullptr && callback == nullptr) return Fail(DBIERR_INVALIDPARAM, "A filter needs an expression or a callback");
  return Guarded([&] {
    // The engine keeps its own copy: the caller frees its parser afterwards.
    std::shared_ptr<const TCANExpr> own(expr ? expr->Clone() : nullptr);
    TSqlCondition sql;
    // The filter is offered to SQL only when it is an expression with no callback and the
    // expression translates; otherwise every row goes through the lambda.
    bool pushable =
        own && !callback && own->SqlCondition(cursor->Database().Connection().Dialect(), cursor->Columns(), sql);
    filter = cursor->AddFilter(
        [cursor, clientData, own, callback](const TCursorRow& row) {
          if (own && !own->Matches(cursor, row)) return false;
          if (callback && callback(clientData, &row, static_cast<int32_t>(row.RowId)) == 0) return false;
          return true;
        },
        priority, false, pushable ? &sql : nullptr);
  });
}

DBIResult DbiActivateFilter(hDBICur cursor, hDBIFilter filter) {
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  // The handle is narrowed to the int index the cursor uses.
  return Guarded([&] { cursor->ActivateFilter(static_cast<int>(filter), true); });
}

DBIResult DbiDeactivateFilter(hDBICur cursor, hDBIFilter filter) {
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  return Guarded([&] { cursor->ActivateFilter(static_cast<int>(filter), false); });
}

DBIResult DbiDropFilter(hDBICur cursor, hDBIFilter filter) {
  if (cursor == nullptr) return Fail(DBIERR_INVALIDHNDL, "Invalid cursor handle");
  return Guarded([&] { cursor->DropFilter(static_cast<int>(filter)); });
}

}  // namespace plat
