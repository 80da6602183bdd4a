// The POSTGRESQL driver: tables on a shared database server, through the
// server's client library.
//
// Stored form: every table made through the driver has the row id column
// "$rowid" (a bigint primary key drawn from a sequence, never reused; an
// explicit NULL also draws the next one), text columns order by bytes
// (collation "C") so the server's order is the cursor layer's order, and the
// row id ends every index so each index serves the keyset reads of its order.
// Names are folded to lower case as the server folds unquoted names, so
// statements written by hand may name tables and fields without quotes; the
// name as written, the logical field type and the index options live in the
// catalogue comments of the objects, so a table reads back exactly the
// definitions it was created from. Tables of other programs are described
// from their server types.
//
// Statements may name a table of the default type without its extension
// (ERRLOG for a table made as "ERRLOG" and stored as "errlog.db") where the
// server has no table of the bare name, and a quoted name in another case
// ("ERRLOG.DB") stands for the folded name the driver stored. ALTER TABLE ... ADD PRIMARY KEY on a
// table of the driver makes that key the table's primary index (a unique
// index the catalogue marks primary), since the row id holds the server's
// primary key; on other tables the server runs the statement itself.
//
// Connection parameters: SERVER NAME (host name or socket folder), PORT,
// DATABASE NAME, USER NAME, PASSWORD, SCHEMA NAME, SSLMODE, and CONNINFO (a
// connection string the named parameters override).
#pragma once

namespace plat {

inline constexpr const char* PostgreSQLDriverName = "POSTGRESQL";

}  // namespace plat
