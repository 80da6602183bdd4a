// Fuzz target of the SQL parameter parser: the text never grows, and the
// parsed text holds no parameter any more (parsing it again changes nothing).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/db/Params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string sql(reinterpret_cast<const char*>(data), size);
  plat::TParsedSQL parsed = plat::ParseSQLParams(sql);
  if (parsed.Text.size() > sql.size()) std::abort();
  // The output holds no parameter any more and parses to itself.
  plat::TParsedSQL again = plat::ParseSQLParams(parsed.Text);
  if (!again.Names.empty() || again.Text != parsed.Text) std::abort();
  return 0;
}
