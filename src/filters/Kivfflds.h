// Kivfflds: the modal OK/Cancel filter dialog that returns the edited
// expression and options to its caller (TDBDataSetFilter::Edit uses it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/Kivfcond.h"

namespace kiv {

class TkivafDatasetFilter : public TkivafCustomFilter {
  KIV_CLASS(TkivafDatasetFilter, TkivafCustomFilter)
public:
  explicit TkivafDatasetFilter(plat::TComponent* owner);

  plat::TBitBtn* OKBtn = nullptr;
  plat::TBitBtn* CancelBtn = nullptr;

protected:
  std::vector<plat::TControl*> BottomButtons() const override;

private:
  friend bool ExeckivafDatasetFilter(plat::TDataSet*, std::string&, bool&, bool&, bool, uint16_t);
};

// Shows the dialog on `dataSet` with the expression and the two options;
// on OK copies the edited ones back and returns true, on Cancel changes
// nothing and returns false. Raises EInvalidFilterOperation when the
// dataset has nothing that can be filtered.
bool ExeckivafDatasetFilter(plat::TDataSet* dataSet, std::string& expression, bool& caseInsensitive,
                            bool& partialCompare, bool showHelp, uint16_t helpContext);

}  // namespace kiv
