// The module registry: packages and resource modules register here from the
// ELF constructors of their libraries, packages run their start-up and
// shut-down steps, and LoadPackage / LoadLibraryForResources find libraries
// by name and open them with dlopen.
//
// The registry is allocated once and never freed: library destructors run
// while the process exits, after static objects may already be gone, and
// handles given out stay readable memory for the life of the process.
#include "platform/core/Modules.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/core/ModulesPrivate.h"
#include "platform/core/Text.h"

namespace plat {

namespace {

// Shared empty table given to modules registered without resources, so fResources is never null
// and Resources() can dereference it without a check.
const TResourceTable kEmptyTable{nullptr, 0, nullptr, 0};

// A package whose start failed, kept until LoadPackage reports it or the
// library goes.
struct TFailure {
  std::string Package;
  // The loader's record of the failing library's file, matched by Adopt after dlopen; null when
  // dladdr1 could not place the anchor.
  const void* LinkMap = nullptr;
  std::string Message;
};

// All three lists are read and changed only while Mutex is held; the TModule objects they point to
// are never deleted.
struct TRegistry {
  std::mutex Mutex;
  std::vector<TModule*> Loaded;   // in load order
  std::vector<TModule*> Retired;  // unloaded; kept so that old handles stay readable
  std::vector<TFailure> Failures;
};

// Built on first use, so an ELF constructor that runs before this file's other statics still finds
// a registry; C++ makes the first initialisation of a local static thread-safe.
TRegistry& Registry() {
  static TRegistry* registry = new TRegistry;
  return *registry;
}

// Depth of dlopen/dlclose calls made by this thread through the functions
// below; library constructors that run inside them report to the caller
// instead of the standard error stream.
thread_local int tLoaderDepth = 0;

// Restores the depth on every exit, including when the lookup below throws.
struct TLoaderScope {
  TLoaderScope() { ++tLoaderDepth; }
  ~TLoaderScope() { --tLoaderDepth; }
};

std::string ProgramFileName() {
  char buffer[4096];
  // readlink does not add a terminating NUL, so the string is built from the returned length;
  // failure gives an empty name.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

struct TLinkInfo {
  const void* LinkMap = nullptr;
  std::string FileName;
};

// The loaded file that holds `address`.
TLinkInfo LinkInfoOf(const void* address) {
  TLinkInfo result;
  Dl_info info;
  struct link_map* map = nullptr;
  // dladdr1 returns 0 when the address lies in no loaded object; the main program's link map has
  // an empty l_name, hence the fallback to the program's path below.
  if (address == nullptr || dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr)
    return result;
  result.LinkMap = map;
  result.FileName = map->l_name != nullptr ? map->l_name : "";
  if (result.FileName.empty()) result.FileName = ProgramFileName();
  return result;
}

// Returns the same link_map pointer that dladdr1 gives for an address in that file, which lets
// Adopt match a dlopen handle to the module its constructor registered; null when dlinfo fails.
const void* LinkMapOfHandle(void* handle) {
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// Only valid inside a catch handler: the bare rethrow classifies the exception in flight, and
// without one C++ calls std::terminate.
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// dlerror returns the last error and clears it, which is why callers call dlerror() before each
// dlopen or dlclose to drop stale text.
std::string DlError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown dynamic loader error";
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  // The size test keeps substr inside the string.
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// File names to try for a module name: lib<name>.so, <name>.so, <name>; a
// name with a classic library extension (.dll, .bpl) also tries its stem.
std::vector<std::string> CandidateNames(const std::string& name) {
  // Example: "foo.dll" gives the stems "foo.dll" and "foo", so the result is libfoo.dll.so,
  // foo.dll.so, foo.dll, libfoo.so, foo.so, foo; the size test keeps a bare ".dll" from producing
  // an empty stem.
  std::vector<std::string> stems{name};
  for (const char* ext : {".dll", ".bpl"})
    if (EndsWithNoCase(name, ext) && name.size() > 4) stems.push_back(name.substr(0, name.size() - 4));
  std::vector<std::string> result;
  auto add = [&](const std::string& n) {
    if (std::find(result.begin(), result.end(), n) == result.end()) result.push_back(n);
  };
  for (const std::string& stem : stems) {
    // A name already holding ".so", such as "libx.so.1", is tried as given first; the later add of
    // the same string is then skipped as a duplicate.
    bool hasSo = stem.find(".so") != std::string::npos;
    if (hasSo) add(stem);
    add("lib" + stem + ".so");
    add(stem + ".so");
    add(stem);
  }
  return result;
}

struct TOpened {
  void* Handle = nullptr;
  std::string FileName;
};

// Finds and opens a library; raises EPackageError naming the file and the
// loader's reason. `what` is "package" or "library" for messages.
TOpened OpenLibrary(const std::string& name, int flags, const char* what) {
  // An empty name fails before any search or dlopen is attempted.
  if (name.empty()) throw EPackageError(std::string("Cannot load ") + what + ": no name given");
  TLoaderScope scope;
  // A name with a slash goes straight to dlopen, which treats it as a path and searches nothing.
  if (name.find('/') != std::string::npos) {
    dlerror();
    void* handle = dlopen(name.c_str(), flags);
    if (handle == nullptr) throw EPackageError(std::string("Cannot load ") + what + " \"" + name + "\": " + DlError());
    return {handle, name};
  }
  std::vector<std::string> names = CandidateNames(name);
  std::vector<std::string> dirs = ModuleSearchPath();
  // Directories form the outer loop, so an earlier directory wins over a preferred file name: with
  // foo.so in the first directory and libfoo.so in the second, the first directory's foo.so is
  // opened.
  for (const std::string& dir : dirs)
    for (const std::string& file : names) {
      std::string path = dir + "/" + file;
      // Only an existing regular file is opened; once one exists, a dlopen failure raises at once
      // instead of trying later candidates.
      if (!IsRegularFile(path)) continue;
      dlerror();
      void* handle = dlopen(path.c_str(), flags);
      if (handle == nullptr)
        throw EPackageError(std::string("Cannot load ") + what + " \"" + path + "\": " + DlError());
      return {handle, path};
    }
  // Last, the system loader's own search (run path, cache, default directories).
  std::string firstError;
  // Bare file names let dlopen do its own search; only the first failure text is kept for the
  // message.
  for (const std::string& file : names) {
    dlerror();
    void* handle = dlopen(file.c_str(), flags);
    if (handle != nullptr) return {handle, file};
    if (firstError.empty()) firstError = DlError();
  }
  auto join = [](const std::vector<std::string>& items) {
    std::string text;
    // Joins as "a", "a or b", "a, b or c".
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return text;
  };
  std::string message = std::string("Cannot load ") + what + " \"" + name + "\": found no " + join(names);
  if (!dirs.empty()) message += " in " + join(dirs) + ",";
  message += " nor on the system library path (" + firstError + ")";
  throw EPackageError(message);
}

}  // namespace

// Everything that touches the private fields of TModule.
struct TModuleAccess {
  // The only place TModule objects are made; they start with fLoaded true and no dlopen handle or
  // open count.
  static TModule* Create(const std::string& name, TModuleKind kind, const TPackageInfo* package,
                         const TResourceTable* resources, const TLinkInfo& link) {
    TModule* m = new TModule;
    m->fName = name;
    m->fKind = kind;
    m->fPackage = package;
    m->fResources = resources != nullptr ? resources : &kEmptyTable;
    m->fLinkMap = link.LinkMap;
    m->fFileName = link.FileName;
    return m;
  }

  // Caller holds the lock.
  static TModule* LoadedPackage(TRegistry& r, const std::string& name) {
    // Only packages are compared, so a resource module of the same name neither blocks nor
    // satisfies a package requirement.
    for (TModule* m : r.Loaded)
      if (m->fPackage != nullptr && SameText(m->fName, name)) return m;
    return nullptr;
  }

  // Identity is the address of the information record, not its name.
  static TModule* LoadedByInfo(TRegistry& r, const TPackageInfo& info) {
    for (TModule* m : r.Loaded)
      if (m->fPackage == &info) return m;
    return nullptr;
  }

  // Searched newest first, so when several modules share one file the latest registration is
  // returned.
  static TModule* LoadedByLinkMap(TRegistry& r, const void* linkMap) {
    if (linkMap == nullptr) return nullptr;
    for (auto it = r.Loaded.rbegin(); it != r.Loaded.rend(); ++it)
      if ((*it)->fLinkMap == linkMap) return *it;
    return nullptr;
  }

  // The module moves to Retired instead of being freed, so handles stay readable and answer
  // Loaded() == false; a module not in Loaded is left as it is, so a second retire changes
  // nothing.
  static void Retire(TModule* m) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Mutex);
    auto it = std::find(r.Loaded.begin(), r.Loaded.end(), m);
    if (it == r.Loaded.end()) return;
    r.Loaded.erase(it);
    m->fLoaded = false;
    m->fHandle = nullptr;
    m->fOpenCount = 0;
    r.Retired.push_back(m);
  }

  // Runs the shut-down steps of the first `count` units, last first; returns
  // the first failure (steps must not throw; one that does is reported and
  // the others still run).
  static std::string ShutDownUnits(const TPackageInfo& info, uint32_t count) {
    std::string firstError;
    // Counts down from count-1 to 0; a count of 0 runs nothing.
    for (uint32_t i = count; i-- > 0;) {
      const TUnitEntry& unit = info.Units[i];
      if (unit.ShutDown == nullptr) continue;
      try {
        unit.ShutDown();
      } catch (...) {
        if (firstError.empty())
          firstError = std::string("Package ") + info.Name + ": the shut-down of module " + unit.Name +
                       " failed: " + CurrentExceptionText();
      }
    }
    return firstError;
  }

  static HMODULE RegisterPackage(const TPackageInfo& info, const void* anchor) {
    TRegistry& r = Registry();
    TLinkInfo link = LinkInfoOf(anchor);
    TModule* m = nullptr;
    {
      std::lock_guard<std::mutex> lock(r.Mutex);
      // A package of the same name registered from any file is a conflict.
      if (TModule* other = LoadedPackage(r, info.Name))
        throw EPackageError(std::string("Package ") + info.Name + " is already loaded from " + other->fFileName);
      for (uint32_t i = 0; i < info.RequiresCount; ++i) {
        const char* required = info.Requires[i];
        if (LoadedPackage(r, required) != nullptr) continue;
        std::string message =
            std::string("Package ") + info.Name + " requires package " + required + ", which is not loaded";
        for (const TFailure& f : r.Failures)
          if (SameText(f.Package, required)) message += " (" + f.Message + ")";
        throw EPackageError(message);
      }
      // Pushed before any step runs, so each step already finds its package among the loaded
      // modules.
      m = Create(info.Name, mkPackage, &info, info.Resources, link);
      r.Loaded.push_back(m);
    }
    // The package is visible (its strings and resources can be found) while
    // its steps run; the lock is not held, so steps may load modules.
    uint32_t started = 0;
    // On failure `started` is the index of the throwing unit; only units 0..started-1 are shut
    // down. Example: unit 2 throws, so units 1 and then 0 are shut down, and the message names
    // unit 2.
    try {
      for (; started < info.UnitCount; ++started)
        if (info.Units[started].StartUp != nullptr) info.Units[started].StartUp();
    } catch (...) {
      std::string reason = CurrentExceptionText();
      ShutDownUnits(info, started);
      Retire(m);
      throw EPackageError(std::string("Package ") + info.Name + ": the start-up of module " +
                          info.Units[started].Name + " failed: " + reason);
    }
    return m;
  }

  static void UnregisterPackage(const TPackageInfo& info, bool checkRequired) {
    TRegistry& r = Registry();
    TModule* m = nullptr;
    {
      std::lock_guard<std::mutex> lock(r.Mutex);
      m = LoadedByInfo(r, info);
      if (m == nullptr) throw EPackageError(std::string("Package ") + info.Name + " is not loaded");
      // Only the public UnregisterPackage checks requirers; the ELF destructor path passes false,
      // so it never throws for that reason.
      if (checkRequired)
        for (TModule* other : r.Loaded) {
          if (other == m || other->fPackage == nullptr) continue;
          for (uint32_t i = 0; i < other->fPackage->RequiresCount; ++i)
            if (SameText(other->fPackage->Requires[i], info.Name))
              throw EPackageError(std::string("Package ") + info.Name + " is still required by package " +
                                  other->fName);
        }
    }
    // Steps run without the lock; the package is retired even when a step failed, and the first
    // failure is raised afterwards.
    std::string error = ShutDownUnits(info, info.UnitCount);
    Retire(m);
    if (!error.empty()) throw EPackageError(error);
  }

  static HMODULE RegisterModule(const std::string& name, TModuleKind kind, const TResourceTable* resources,
                                const void* anchor) {
    if (kind == mkPackage) throw EPackageError("Module " + name + ": packages register with their package information");
    TLinkInfo link = LinkInfoOf(anchor);
    TRegistry& r = Registry();
    // There is no duplicate check, so one name may be registered more than once; FindModule then
    // returns the newest.
    std::lock_guard<std::mutex> lock(r.Mutex);
    TModule* m = Create(name, kind, nullptr, resources, link);
    r.Loaded.push_back(m);
    return m;
  }

  static void RemoveFailures(const TPackageInfo& info) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.Mutex);
    // Removes the failures kept under this package name.
    std::erase_if(r.Failures, [&](const TFailure& f) { return SameText(f.Package, info.Name); });
  }

  // After dlopen: the module the library registered, counted as opened once
  // more. Otherwise closes the library again and raises.
  static HMODULE Adopt(const TOpened& opened, bool packageOnly, const char* what) {
    TRegistry& r = Registry();
    const void* linkMap = LinkMapOfHandle(opened.Handle);
    std::string failure;
    bool notPackage = false;
    {
      std::lock_guard<std::mutex> lock(r.Mutex);
      // A library that was already loaded (for instance linked by the program) does not rerun its
      // constructor on dlopen, but its module is still found here by link map.
      if (TModule* m = LoadedByLinkMap(r, linkMap)) {
        if (!packageOnly || m->fPackage != nullptr) {
          ++m->fOpenCount;
          // The handle of the latest open is kept; Close passes it to dlclose once for each open.
          m->fHandle = opened.Handle;
          return m;
        }
        notPackage = true;
      } else {
        // A failure kept by PackageLoadEntry under this file's link map is reported once and then
        // dropped.
        auto it = std::find_if(r.Failures.begin(), r.Failures.end(),
                               [&](const TFailure& f) { return f.LinkMap == linkMap; });
        if (it != r.Failures.end()) {
          failure = it->Message;
          r.Failures.erase(it);
        }
      }
    }
    {
      TLoaderScope scope;
      // The reference this dlopen took is released before raising, so a rejected library is not
      // left with an extra open.
      dlclose(opened.Handle);
    }
    std::string file = "\"" + opened.FileName + "\"";
    // A kept start-up failure takes precedence over "no package", which takes precedence over
    // "registers nothing".
    if (!failure.empty()) throw EPackageError(std::string("Cannot load ") + what + " " + file + ": " + failure);
    if (notPackage) throw EPackageError(std::string("Cannot load package ") + file + ": it is no package");
    throw EPackageError(std::string("Cannot load ") + what + " " + file +
                        (packageOnly ? ": it registers no package information" : ": it registers no resources"));
  }

  static void Close(HMODULE module, bool package) {
    TRegistry& r = Registry();
    void* handle = nullptr;
    {
      std::lock_guard<std::mutex> lock(r.Mutex);
      TModule* m = const_cast<TModule*>(module);
      bool loaded = m != nullptr && std::find(r.Loaded.begin(), r.Loaded.end(), m) != r.Loaded.end();
      // An open count of 0 means the module was registered by the program's loader or by a
      // constructor, not through LoadPackage or LoadLibraryForResources, so there is no dlopen to
      // undo.
      if (!loaded || m->fOpenCount == 0 || (package && m->fPackage == nullptr)) {
        std::string name = m != nullptr ? m->fName : std::string("(none)");
        throw EPackageError(std::string(package ? "Package " : "Library ") + name + " was not loaded with " +
                            (package ? "LoadPackage" : "LoadLibraryForResources"));
      }
      handle = m->fHandle;
      if (--m->fOpenCount == 0) m->fHandle = nullptr;
    }
    // dlclose runs after the lock is released: library destructors call PackageUnloadEntry, which
    // takes the same non-recursive mutex.
    TLoaderScope scope;
    dlerror();
    if (dlclose(handle) != 0) throw EPackageError("Cannot unload module: " + DlError());
  }

  static void UnregisterModule(HMODULE module) {
    TModule* m = const_cast<TModule*>(module);
    // A null handle is ignored.
    if (m == nullptr) return;
    if (m->fPackage != nullptr) throw EPackageError("Module " + m->fName + " is a package; unregister its package information");
    Retire(m);
  }

  // Matches the table pointer, newest first and never a package; a module registered with a null
  // table holds kEmptyTable, so passing null matches nothing.
  static void UnregisterByTable(const TResourceTable* resources) {
    TModule* found = nullptr;
    {
      TRegistry& r = Registry();
      std::lock_guard<std::mutex> lock(r.Mutex);
      for (auto it = r.Loaded.rbegin(); it != r.Loaded.rend(); ++it)
        if ((*it)->fPackage == nullptr && (*it)->fResources == resources) {
          found = *it;
          break;
        }
    }
    if (found != nullptr) Retire(found);
  }

  // Lets the free functions below read the private link map.
  static const void* LinkMapOf(const TModule& m) { return m.fLinkMap; }
};

// ---------------------------------------------------------------------------

bool VisitModulesNewestFirst(const std::function<bool(const TModule&)>& visit) {
  // The visitor runs with the lock held, so it must not call anything that locks the registry, or
  // the thread deadlocks on its own mutex.
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.Mutex);
  for (auto it = r.Loaded.rbegin(); it != r.Loaded.rend(); ++it)
    if (visit(**it)) return true;
  return false;
}

std::vector<HMODULE> LoadedModules() {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.Mutex);
  // Copies the pointers under the lock; because modules are never freed, they stay readable after
  // the lock is released.
  return std::vector<HMODULE>(r.Loaded.begin(), r.Loaded.end());
}

HMODULE FindModule(const std::string& name) {
  HMODULE found = nullptr;
  // Newest first, so the latest registration of a name wins.
  VisitModulesNewestFirst([&](const TModule& m) {
    if (!SameText(m.Name(), name)) return false;
    found = &m;
    return true;
  });
  return found;
}

HMODULE FindModuleOf(const void* address) {
  const void* linkMap = LinkInfoOf(address).LinkMap;
  if (linkMap == nullptr) return nullptr;
  HMODULE found = nullptr;
  VisitModulesNewestFirst([&](const TModule& m) {
    if (TModuleAccess::LinkMapOf(m) != linkMap) return false;
    found = &m;
    return true;
  });
  return found;
}

HMODULE RegisterPackage(const TPackageInfo& info, const void* anchor) {
  return TModuleAccess::RegisterPackage(info, anchor);
}

void UnregisterPackage(const TPackageInfo& info) { TModuleAccess::UnregisterPackage(info, true); }

HMODULE RegisterModule(const std::string& name, TModuleKind kind, const TResourceTable* resources,
                       const void* anchor) {
  return TModuleAccess::RegisterModule(name, kind, resources, anchor);
}

void UnregisterModule(HMODULE module) { TModuleAccess::UnregisterModule(module); }

void PackageLoadEntry(const TPackageInfo& info, const void* anchor) noexcept {
  try {
    TModuleAccess::RegisterPackage(info, anchor);
  } catch (...) {
    std::string message = CurrentExceptionText();
    // A second try because the handler may throw (allocation, locking) and the function is
    // noexcept; the failure is kept under the file's link map for Adopt to report.
    try {
      TRegistry& r = Registry();
      std::lock_guard<std::mutex> lock(r.Mutex);
      r.Failures.push_back({info.Name, LinkInfoOf(anchor).LinkMap, message});
    } catch (...) {
    }
    // Depth 0 means no OpenLibrary of this thread is waiting for the reason, so the program's
    // loader started the library and the message goes to standard error.
    if (tLoaderDepth == 0) std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void PackageUnloadEntry(const TPackageInfo& info) noexcept {
  try {
    bool loaded = false;
    {
      TRegistry& r = Registry();
      std::lock_guard<std::mutex> lock(r.Mutex);
      // A package whose start failed was retired or never added, and UnregisterPackage would throw
      // for it, so it is checked first.
      loaded = TModuleAccess::LoadedByInfo(r, info) != nullptr;
    }
    if (loaded) TModuleAccess::UnregisterPackage(info, false);
    // Failures kept for this package are dropped, so none outlives its library.
    TModuleAccess::RemoveFailures(info);
  } catch (...) {
    std::string message = CurrentExceptionText();
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void ModuleLoadEntry(const char* name, TModuleKind kind, const TResourceTable* resources,
                     const void* anchor) noexcept {
  try {
    TModuleAccess::RegisterModule(name, kind, resources, anchor);
  } catch (...) {
    std::string message = CurrentExceptionText();
    std::fprintf(stderr, "Module %s: %s\n", name, message.c_str());
  }
}

void ModuleUnloadEntry(const TResourceTable* resources) noexcept {
  try {
    TModuleAccess::UnregisterByTable(resources);
  } catch (...) {
  }
}

HMODULE LoadPackage(const std::string& name) {
  // RTLD_GLOBAL makes the package's symbols available to libraries loaded after it; resource
  // libraries below use RTLD_LOCAL.
  TOpened opened = OpenLibrary(name, RTLD_NOW | RTLD_GLOBAL, "package");
  return TModuleAccess::Adopt(opened, true, "package");
}

void UnloadPackage(HMODULE module) { TModuleAccess::Close(module, true); }

HMODULE LoadLibraryForResources(const std::string& name) {
  TOpened opened = OpenLibrary(name, RTLD_NOW | RTLD_LOCAL, "library");
  return TModuleAccess::Adopt(opened, false, "library");
}

HMODULE SafeLoadLibrary(const std::string& name, std::string* error) noexcept {
  try {
    return LoadLibraryForResources(name);
  } catch (...) {
    if (error != nullptr) {
      try {
        *error = CurrentExceptionText();
      } catch (...) {
      }
    }
    return nullptr;
  }
}

void FreeLibrary(HMODULE module) { TModuleAccess::Close(module, false); }

std::vector<std::string> ModuleSearchPath() {
  namespace fs = std::filesystem;
  // Order: the program's directory, its ../lib, the platform library's directory, then each
  // LD_LIBRARY_PATH entry; missing directories and duplicates after normalisation are dropped.
  std::vector<std::string> dirs;
  auto add = [&](const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::string normal = fs::path(dir).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    if (std::find(dirs.begin(), dirs.end(), normal) == dirs.end()) dirs.push_back(normal);
  };
  std::string program = ProgramFileName();
  if (!program.empty()) {
    fs::path programDir = fs::path(program).parent_path();
    add(programDir.string());
    add((programDir / ".." / "lib").string());
  }
  // The directory of the platform library itself: the build's (or the
  // installation's) library directory.
  std::string own = LinkInfoOf(reinterpret_cast<const void*>(&ModuleSearchPath)).FileName;
  if (!own.empty()) add(fs::path(own).parent_path().string());
  if (const char* env = std::getenv("LD_LIBRARY_PATH")) {
    std::string list = env;
    size_t start = 0;
    // `<=` also handles a trailing empty entry: "a::b:" yields a, ".", b, "." in turn, an empty
    // entry standing for the current directory, and stops once start passes the end.
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string entry = list.substr(start, end - start);
      add(entry.empty() ? "." : entry);
      start = end + 1;
    }
  }
  return dirs;
}

}  // namespace plat
