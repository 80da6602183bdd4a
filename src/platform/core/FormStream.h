// Reading components from form definitions: bytes in either format, files,
// and the form resources of the loaded modules.
//
// A form definition is binary (starting with the signature "TPF0") or text
// (see TextForm.h). A class that builds itself from its form resource calls
// InitInheritedComponent in its constructor: the resource of each class from
// the one below the root ancestor down to the instance's own class is read
// into the instance in turn (an inherited form first gets its ancestors'
// components, then its own changes), and Loaded runs once at the end for
// everything read. The resource of a class is the form resource named after
// the class in upper case ("TCUSTOMERFORM").
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/Component.h"

namespace plat {

// Reads the component a form definition holds into `instance` (or into a
// new component of its class, owned by `owner`, when nullptr).
TComponent* ReadComponentFromFormData(const void* data, size_t size, TComponent* instance,
                                      TComponent* owner = nullptr);
// The same from a file; errors name the file.
TComponent* ReadComponentFromFile(const std::string& fileName, TComponent* instance, TComponent* owner = nullptr);
// Writes `component` as a root to a file, as text form or binary.
void WriteComponentToFile(const std::string& fileName, TComponent* component, bool asText = true);

// Reads the form resource `resourceName` of any loaded module (the most
// recently loaded first) into `instance`; false when there is none.
bool ReadFormResource(const std::string& resourceName, TComponent* instance);

// Reads the form resources of the classes below `rootAncestor` down to the
// instance's class; true when there was at least one.
bool InitInheritedComponent(TComponent* instance, const TClassInfo& rootAncestor);

}  // namespace plat
