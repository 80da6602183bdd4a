// Kivutild: dataset and field-type routines of the data-aware package.
#include "data/Kivutild.h"

#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace kiv {

using namespace plat;

bool Apollo_DB_Installed = false;

bool kivDataSetReadOnly(TDataSet* dataSet) {
  if (dataSet == nullptr) return true;
  if (auto* table = ObjectCast<TTable>(dataSet)) return table->ReadOnly();
  if (auto* query = ObjectCast<TQuery>(dataSet)) return !query->CanModify();
  if (auto* proc = ObjectCast<TStoredProc>(dataSet)) return !proc->CanModify();
  return true;
}

std::string kivGetDataSetDesc(TDataSet* dataSet) {
  if (dataSet == nullptr) return "nil";
  if (auto* table = ObjectCast<TTable>(dataSet)) return table->TableName();
  return dataSet->Name();
}

std::string kivMaxFieldType(TFieldType fieldType) {
  // The last date a date field holds; the classic text used the year 99,
  // which as an upper range end would have dropped almost every record.
  const TDateTime maxDate = EncodeDate(9999, 12, 31);
  const TDateTime maxTime = EncodeTime(23, 59, 59, 999);
  switch (fieldType) {
    case ftString: return std::string(255, '\xFF');
    case ftSmallint: return "32767";
    case ftInteger: return "2147483647";
    case ftWord: return "65535";
    case ftBoolean: return "1";
    case ftFloat:
    case ftCurrency: return "1.7E308";
    // A BCD field holds a fixed-point value of four decimals; 1.7E308 would
    // not convert into it.
    case ftBCD: return "922337203685477.5807";
    case ftDate: return DateToStr(maxDate);
    case ftTime: return TimeToStr(maxTime);
    case ftDateTime: return DateTimeToStr(maxDate + maxTime);
    default: return {};
  }
}

std::string kivGetTableTypeMask(int tableType) {
  switch (tableType) {
    case 1: return "*.DB";
    case 2:
    case 4:
    case 5:
    case 6: return "*.DBF";
    case 3: return "*.TXT";
    default: return {};
  }
}

}  // namespace kiv
