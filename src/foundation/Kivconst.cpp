// The catalogue look-up of the library. The texts themselves are the string
// table of KIV30 (src/resources/KIV30/Kivconst.str); the search over the
// loaded modules is the platform's.
#include "foundation/Kivconst.h"

namespace kiv {

std::string LoadStr(int32_t id) { return plat::LoadStr(id); }

}  // namespace kiv
