// Kivutild: questions about a dataset or a field type that the data-aware
// components ask: can it be edited, how to name it in a caption, the largest
// value of a field type (the upper end of an open-ended key range), and the
// file mask that lists tables of a table type.
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/DBTypes.h"

namespace plat {
class TDataSet;
}

namespace kiv {

// True for nullptr; a table's ReadOnly; not CanModify of a query or stored
// procedure; true for any other dataset.
bool kivDataSetReadOnly(plat::TDataSet* dataSet);

// "nil" for nullptr; a table's TableName; any other dataset's component Name.
std::string kivGetDataSetDesc(plat::TDataSet* dataSet);

// The largest value a field of the type holds, as text in the current
// formats ("" for types without one, such as blobs). Dates are the largest
// date the field type holds (31 December 9999), so that an open upper end of
// a date range keeps every record.
std::string kivMaxFieldType(plat::TFieldType fieldType);

// The mask of the table names of a table type code: 0 "", 1 "*.DB",
// 2 "*.DBF", 3 "*.TXT", 4 to 6 "*.DBF", anything else "".
std::string kivGetTableTypeMask(int tableType);

// Set to false when the module starts; nothing in the library reads it.
extern bool Apollo_DB_Installed;

}  // namespace kiv
