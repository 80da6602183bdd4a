// Private helpers of the navigation buttons.
#pragma once

namespace plat {
class TDataSet;
}

namespace kiv {

// Appends a copy of the current record of `dataSet` and leaves it unposted.
void DuplicateRecord(plat::TDataSet& dataSet);

}  // namespace kiv
