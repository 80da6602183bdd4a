// Component classes the form stream fuzz targets read into: between them
// every property kind, a collection, a string list, defined properties,
// references and events bound to methods of the root; and the library's
// sound components with their byte blocks and wave lists.
#pragma once

namespace fuzzstream {

// Registers the classes (once).
void RegisterClasses();

}  // namespace fuzzstream
