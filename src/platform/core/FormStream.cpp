// Form definitions as bytes, files and module resources, read into components.
#include "platform/core/FormStream.h"

#include <cstring>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Resources.h"
#include "platform/core/Stream.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TextForm.h"

namespace plat {

// A buffer of fewer than four bytes, or one not starting with "TPF0", goes to the text form parser
// whole; only the signature decides the format.
TComponent* ReadComponentFromFormData(const void* data, size_t size, TComponent* instance, TComponent* owner) {
  if (size >= 4 && std::memcmp(data, "TPF0", 4) == 0) {
    TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
    TReader reader(stream);
    // The owner is given to the reader before ReadRootComponent, which is where a root made for a
    // null `instance` is created.
    reader.SetOwner(owner);
    return reader.ReadRootComponent(instance);
  }
  return TextToComponent(std::string_view(static_cast<const char*>(data), size), instance, owner);
}

TComponent* ReadComponentFromFile(const std::string& fileName, TComponent* instance, TComponent* owner) {
  std::string bytes = ReadFileBytes(fileName);
  try {
    return ReadComponentFromFormData(bytes.data(), bytes.size(), instance, owner);
  } catch (Exception& e) {
    // The file name is prefixed to the message and `throw;` rethrows the same object, so callers
    // still catch the original exception type; failures of ReadFileBytes itself are outside the
    // try and get no prefix.
    e.SetMessage(fileName + ": " + e.Message());
    throw;
  }
}

void WriteComponentToFile(const std::string& fileName, TComponent* component, bool asText) {
  if (asText) {
    WriteFileBytes(fileName, ComponentToText(component));
    return;
  }
  // The binary form is built in memory first, so the file is written in one WriteFileBytes call.
  TMemoryStream binary;
  WriteComponentToStream(binary, component);
  WriteFileBytes(fileName, binary.Bytes());
}

bool ReadFormResource(const std::string& resourceName, TComponent* instance) {
  const TResourceEntry* entry = FindResource(nullptr, resourceName, rkForm);
  // False means only that no such resource exists; a resource that fails to read raises, with its
  // name in the message.
  if (entry == nullptr) return false;
  try {
    ReadComponentFromFormData(entry->Data, entry->Size, instance);
  } catch (Exception& e) {
    e.SetMessage("Form resource " + std::string(entry->Name) + ": " + e.Message());
    throw;
  }
  return true;
}

namespace {

bool InitComponent(TComponent* instance, const TClassInfo* cls, const TClassInfo& rootAncestor) {
  if (cls == nullptr || cls == &TComponent::StaticClass() || cls == &rootAncestor) return false;
  // Recursing before reading puts ancestors first: for TCustomerForm derived from TBaseForm
  // derived from TForm, with TForm as rootAncestor, TBASEFORM is read and then TCUSTOMERFORM. The
  // root ancestor itself and TComponent end the walk and are never read.
  bool found = InitComponent(instance, cls->Parent, rootAncestor);
  // The read stands left of `||` so that it still runs when an ancestor already found a resource.
  return ReadFormResource(UpperCase(cls->Name), instance) || found;
}

}  // namespace

bool InitInheritedComponent(TComponent* instance, const TClassInfo& rootAncestor) {
  // A frame inside a form being loaded joins that form's Loaded pass.
  bool ownPass = !instance->ComponentState().Contains(csInline) && !instance->Loading();
  // BeginGlobalLoading is paired with EndGlobalLoading on both the normal path and the exception
  // path.
  if (ownPass) BeginGlobalLoading();
  bool found;
  try {
    found = InitComponent(instance, &instance->ClassType(), rootAncestor);
    // NotifyGlobalLoading is inside the try, so a failing Loaded call still ends the global
    // loading pass.
    if (ownPass) NotifyGlobalLoading();
  } catch (...) {
    if (ownPass) EndGlobalLoading();
    throw;
  }
  if (ownPass) EndGlobalLoading();
  return found;
}

}  // namespace plat
