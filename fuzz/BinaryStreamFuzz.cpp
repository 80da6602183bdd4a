// Fuzz target of the binary component stream reader. Any input is either
// refused with a platform exception or read into components, which are
// written again and must read back to the same text. The input is also read
// with an OnError handler that skips everything it can, and converted to
// text, which must convert back to a binary that gives the same text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "StreamFuzzClasses.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void ReadAndWriteBack(const uint8_t* data, size_t size, bool skipErrors) {
  plat::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  plat::TReader reader(stream);
  if (skipErrors)
    reader.SetOnError(plat::TReaderError([](plat::TReader*, const std::string&, bool& handled) { handled = true; }));
  std::unique_ptr<plat::TComponent> root;
  try {
    root.reset(reader.ReadRootComponent(nullptr));
  } catch (const plat::Exception&) {
    return;
  }
  // What was read can be written, and reads back to the same thing.
  std::string text = plat::ComponentToText(root.get());
  std::unique_ptr<plat::TComponent> again(plat::TextToComponent(text));
  Check(plat::ComponentToText(again.get()) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzstream::RegisterClasses();
  ReadAndWriteBack(data, size, false);
  ReadAndWriteBack(data, size, true);

  std::string text;
  try {
    text = plat::ObjectBinaryToText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const plat::Exception&) {
    return 0;
  }
  std::string binary = plat::ObjectTextToBinary(text);
  Check(plat::ObjectBinaryToText(binary) == text);
  return 0;
}
