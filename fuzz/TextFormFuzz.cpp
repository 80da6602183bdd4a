// Fuzz target of the text form: any input is either refused with a
// platform exception or converted to binary, which converts to text and back
// to the very same bytes; the text is also read into components.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "StreamFuzzClasses.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/TextForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzstream::RegisterClasses();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string binary;
  try {
    binary = plat::ObjectTextToBinary(input);
  } catch (const plat::Exception&) {
    return 0;
  }
  std::string text = plat::ObjectBinaryToText(binary);
  if (plat::ObjectTextToBinary(text) != binary) std::abort();

  try {
    std::unique_ptr<plat::TComponent> root(plat::TextToComponent(input));
    std::string written = plat::ComponentToText(root.get());
    std::unique_ptr<plat::TComponent> again(plat::TextToComponent(written));
    if (plat::ComponentToText(again.get()) != written) std::abort();
  } catch (const plat::Exception&) {
  }
  return 0;
}
