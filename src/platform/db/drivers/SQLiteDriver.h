// The STANDARD driver: local tables of the Paradox, dBase and ASCII types,
// stored with the embedded SQL engine.
//
// A database is a directory. All its tables live in the one file
// StandardDataFileName ("kivdata.sqlite3") in that directory; a table's name
// carries its type's extension ("customer.db" Paradox, "errlog.dbf" dBase,
// "notes.txt" ASCII), so listing by mask works on the names. The file is
// written in write-ahead-log mode with a busy timeout, so several processes
// can use one directory at once; each commit is atomic, also when a process
// dies in the middle of it. Exclusive opens are open-file-description locks
// on StandardLockFileName, one byte per table, so they hold across processes
// and between connections of one process.
//
// Stored form: every table has the row id column "$rowid" (an integer
// primary key, never reused); field types are kept in the declared SQL type
// of each column; the Paradox primary index is the unique SQL index named
// "<table>$", a named index "<table>$<name>".
#pragma once

#include <memory>

#include "platform/db/drivers/Driver.h"

namespace plat {

inline constexpr const char* StandardDriverName = "STANDARD";
inline constexpr const char* StandardDataFileName = "kivdata.sqlite3";
inline constexpr const char* StandardLockFileName = "kivdata.lck";

std::unique_ptr<TDbDriver> CreateStandardDriver();

// Declared SQL type of a logical field type, and back (ftUnknown when the
// declared type is not one of ours; then the affinity decides).
std::string SqlTypeOfField(TFieldType type, int32_t size, int32_t precision);
TFieldType FieldTypeOfSql(const std::string& declType, int32_t& size, int32_t& precision);

// The table type of a name by its extension (".db", ".dbf", ".txt"); ttDefault
// when it has none of them.
TTableType TableTypeOfName(const std::string& name);

}  // namespace plat
