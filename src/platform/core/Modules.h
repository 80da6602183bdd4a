// Modules and packages: registration, start-up and shut-down, loading by name.
//
// Design note
// -----------
// * A module is a unit of code the platform knows by name: a package (one of
//   the library's shared libraries), the program itself, or a library loaded
//   by name for its resources. Each has a resource table (Resources.h).
// * A package describes itself with a constant-initialised TPackageInfo: its
//   name, its usage (run time or design time only), the packages it requires
//   and its source modules in the package's order, each with an optional
//   start-up and shut-down step. The package's shared library registers it
//   from an ELF constructor and unregisters it from an ELF destructor
//   (KIV_PACKAGE), so the steps run exactly once per load: start-up in the
//   listed order when the library is loaded (by the program's loader or by
//   LoadPackage), shut-down in reverse order when it is unloaded or the
//   process ends. Required packages are linked by the requiring library, so
//   the loader starts them first; a package whose requirement is not
//   registered fails to start.
// * Because the steps run from an ELF constructor, they must not rely on C++
//   globals of their library with dynamic initialisation: module state lives
//   in function-local statics or constant-initialised data.
// * A failing start-up step stops the start: the steps that already ran are
//   undone (shut-down in reverse order) and the package is not registered.
//   LoadPackage then reports the failure; a package linked into the program
//   reports it on the standard error stream (there is nobody to throw to).
// * Module handles (HMODULE) stay valid memory for the life of the process;
//   a handle of an unloaded module only answers that it is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"

namespace plat {

enum TModuleKind : uint8_t { mkProgram, mkPackage, mkLibrary };

// Where a package may be used (the classic run-only / design-only flags).
enum TPackageUsage : uint8_t { puRunTimeOnly, puDesignTimeOnly, puAnyTime };

// One source module of a package with its start-up and shut-down steps
// (either may be null).
struct TUnitEntry {
  const char* Name;
  void (*StartUp)();
  void (*ShutDown)();
};

// The entry of a unit whose start-up only registers its classes for
// streaming and whose shut-down takes them out again. `Classes` returns the
// unit's list, kept in a function-local static: the steps run from the
// library's constructor, before C++ globals are initialised.
template <const std::vector<const TClassInfo*>& (*Classes)()>
constexpr TUnitEntry ClassUnit(const char* name) {
  return {name,
          [] {
            for (const TClassInfo* cls : Classes()) RegisterClass(*cls);
          },
          [] {
            for (const TClassInfo* cls : Classes()) UnRegisterClass(*cls);
          }};
}

// The package information record.
struct TPackageInfo {
  const char* Name;
  TPackageUsage Usage;
  const char* const* Requires;
  uint32_t RequiresCount;
  const TUnitEntry* Units;
  uint32_t UnitCount;
  const TResourceTable* Resources;  // may be null
};

class TModule {
public:
  const std::string& Name() const { return fName; }
  TModuleKind Kind() const { return fKind; }
  // The file the module was loaded from (the program's path for the program).
  const std::string& FileName() const { return fFileName; }
  // False once the module was unloaded.
  bool Loaded() const { return fLoaded; }
  // The package information record; nullptr for modules that are no package.
  const TPackageInfo* PackageInfo() const { return fPackage; }
  // The resource table (an empty one when the module has none).
  const TResourceTable& Resources() const { return *fResources; }

private:
  friend struct TModuleAccess;
  TModule() = default;
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;

  std::string fName;
  std::string fFileName;
  const void* fLinkMap = nullptr;  // the dynamic loader's record of the module's file
  const TPackageInfo* fPackage = nullptr;
  const TResourceTable* fResources = nullptr;
  void* fHandle = nullptr;  // dlopen handle, when loaded by name
  int fOpenCount = 0;       // LoadPackage / LoadLibraryForResources calls not yet undone
  TModuleKind fKind = mkLibrary;
  bool fLoaded = true;
};

// The loaded modules, first loaded first.
std::vector<HMODULE> LoadedModules();
// A loaded module by name (case-insensitive); nullptr when none.
HMODULE FindModule(const std::string& name);
// The loaded module whose code or data holds `address`; nullptr when none.
HMODULE FindModuleOf(const void* address);

// Registers a package and runs its start-up steps in order. Raises
// EPackageError when a required package is not registered, when a package of
// that name is already registered, or when a step fails (after undoing the
// steps that ran). `anchor` is an address inside the package's file.
HMODULE RegisterPackage(const TPackageInfo& info, const void* anchor);
// Runs the shut-down steps in reverse order and forgets the package. Raises
// EPackageError when other registered packages still require it.
void UnregisterPackage(const TPackageInfo& info);

// Registers a module that is no package: the program or a resource library.
HMODULE RegisterModule(const std::string& name, TModuleKind kind, const TResourceTable* resources,
                       const void* anchor);
void UnregisterModule(HMODULE module);

// Entry points called from the ELF constructor and destructor of a shared
// library (KIV_PACKAGE, generated resource registration). They never throw:
// a failure is kept for LoadPackage to report and written to standard error
// when the library was loaded by the program's loader.
void PackageLoadEntry(const TPackageInfo& info, const void* anchor) noexcept;
void PackageUnloadEntry(const TPackageInfo& info) noexcept;
void ModuleLoadEntry(const char* name, TModuleKind kind, const TResourceTable* resources, const void* anchor) noexcept;
void ModuleUnloadEntry(const TResourceTable* resources) noexcept;

// Loads package `name` with dlopen and returns its module; loading a package
// that is already loaded returns it again (each call needs its UnloadPackage).
// `name` is a path (containing "/") or a package name, looked up as
// lib<name>.so, <name>.so and <name> next to the program, in the platform's
// library directory, along LD_LIBRARY_PATH and finally by the system loader.
// Raises EPackageError naming the file and the loader's reason.
HMODULE LoadPackage(const std::string& name);
// Undoes one LoadPackage; the last one unloads the library (running its
// shut-down steps) unless the program links it. Raises EPackageError for a
// module that was not loaded with LoadPackage.
void UnloadPackage(HMODULE module);

// Loads a library for its resources (a package or a library built with a
// registered resource table), searched like LoadPackage. Raises EPackageError.
HMODULE LoadLibraryForResources(const std::string& name);
// The same without raising: nullptr on failure, with the reason in `error`.
HMODULE SafeLoadLibrary(const std::string& name, std::string* error = nullptr) noexcept;
// Undoes one LoadLibraryForResources / SafeLoadLibrary.
void FreeLibrary(HMODULE module);

// The directories LoadPackage searches, in order.
std::vector<std::string> ModuleSearchPath();

}  // namespace plat

namespace plat::detail {
// One per translation unit, so its address lies in the module (program or
// shared library) the unit is linked into.
[[maybe_unused]] static const char kModuleAnchor = 0;
}  // namespace plat::detail

// The module the calling code belongs to (nullptr when that code's file
// registered no module). A macro, so it names the module of the code that
// uses it.
#define KIV_THIS_MODULE() (::plat::FindModuleOf(&::plat::detail::kModuleAnchor))

// Registers package `info` (a constant TPackageInfo of namespace scope) for
// the shared library this is compiled into: start-up at load, shut-down at
// unload. Use once per package, in the package frame, which is listed last
// among the package's sources.
#define KIV_PACKAGE(info)                                                        \
  namespace {                                                                    \
  __attribute__((constructor)) void KivPackageLoad() { ::plat::PackageLoadEntry(info, &info); } \
  __attribute__((destructor)) void KivPackageUnload() { ::plat::PackageUnloadEntry(info); } \
  }
