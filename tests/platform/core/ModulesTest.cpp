// Package registration in the process: the order of start-up and shut-down
// steps, required packages, undoing a failed start, and the errors of
// loading by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/core/Modules.h"
#include "support/TestSupport.h"

namespace {

using plat::HMODULE;

// An address inside the test program.
const char kAnchor = 0;

// Records start-up and shut-down steps in the order they run; SetUp clears it before each test.
std::vector<std::string>& Steps() {
  static std::vector<std::string> steps;
  return steps;
}
// When set, StartB throws, so a test can check how a failed start is undone.
bool gFailB = false;

void StartA() { Steps().push_back("A+"); }
void StopA() { Steps().push_back("A-"); }
void StartB() {
  if (gFailB) throw plat::EInvalidOperation("B cannot start");
  Steps().push_back("B+ " + plat::LoadStr(7001));  // its own strings are visible while it starts
}
void StopB() { Steps().push_back("B-"); }
void StopC() { Steps().push_back("C-"); }
void StartD() { Steps().push_back("D+"); }
void StopBad() { throw plat::EInvalidOperation("shut-down trouble"); }

// kBase has one string, id 7001, and four units in order: UnitA with both hooks, UnitNone with
// none, UnitB with both, and UnitC with only a shut-down hook.
constexpr plat::TStringEntry kBaseStrings[] = {{7001, "base text", 9}};
constexpr plat::TResourceTable kBaseTable = {nullptr, 0, kBaseStrings, 1};
constexpr plat::TUnitEntry kBaseUnits[] = {
    {"UnitA", StartA, StopA}, {"UnitNone", nullptr, nullptr}, {"UnitB", StartB, StopB}, {"UnitC", nullptr, StopC}};
constexpr plat::TPackageInfo kBase = {"modtest_base", plat::puRunTimeOnly, nullptr, 0, kBaseUnits, 4, &kBaseTable};

// kTop requires MODTEST_BASE in upper case, while the package is named modtest_base, so the lookup
// of required packages must match names in any case. Its only unit's shut-down always throws.
constexpr const char* kNeedsBase[] = {"MODTEST_BASE"};
constexpr plat::TUnitEntry kTopUnits[] = {{"UnitD", StartD, StopBad}};
constexpr plat::TPackageInfo kTop = {"modtest_top", plat::puDesignTimeOnly, kNeedsBase, 1, kTopUnits, 1, nullptr};

// Returns the class name and message of any plat::Exception that the action throws, or "no error".
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const plat::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no error";
}

class Modules : public testing::Test {
protected:
  // The step log and the failure flag are shared by all tests, so each test starts from a clean
  // state.
  void SetUp() override {
    Steps().clear();
    gFailB = false;
  }
};

// Start-up hooks run in unit order, and missing ones are skipped. Shut-down runs in reverse and
// includes UnitC, which had no start-up. The module's file is the test program, where kAnchor
// lies. After unregistering, the package is not found and its string 7001 reads as empty.
TEST_F(Modules, StartUpInOrderShutDownInReverse) {
  HMODULE base = plat::RegisterPackage(kBase, &kAnchor);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"A+", "B+ base text"}));
  EXPECT_EQ(base->Name(), "modtest_base");
  EXPECT_EQ(base->Kind(), plat::mkPackage);
  EXPECT_EQ(base->PackageInfo(), &kBase);
  EXPECT_EQ(plat::FindModule("MODTEST_base"), base);
  EXPECT_EQ(base->FileName(), kivtest::ProgramDir() + "/test_platform_core");
  auto loaded = plat::LoadedModules();
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), base), loaded.end());

  Steps().clear();
  plat::UnregisterPackage(kBase);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"C-", "B-", "A-"}));
  EXPECT_FALSE(base->Loaded());
  EXPECT_EQ(plat::FindModule("modtest_base"), nullptr);
  EXPECT_EQ(plat::LoadStr(7001), "");
}

// Registering kTop before kBase fails before any step runs. While kTop is loaded, kBase cannot be
// unregistered, and it cannot be registered a second time.
TEST_F(Modules, RequiredPackagesComeFirstAndGoLast) {
  EXPECT_EQ(ErrorOf([] { plat::RegisterPackage(kTop, &kAnchor); }),
            "EPackageError: Package modtest_top requires package MODTEST_BASE, which is not loaded");
  EXPECT_TRUE(Steps().empty());
  HMODULE base = plat::RegisterPackage(kBase, &kAnchor);
  HMODULE top = plat::RegisterPackage(kTop, &kAnchor);
  EXPECT_EQ(top->PackageInfo()->Usage, plat::puDesignTimeOnly);
  EXPECT_EQ(ErrorOf([] { plat::UnregisterPackage(kBase); }),
            "EPackageError: Package modtest_base is still required by package modtest_top");
  EXPECT_TRUE(base->Loaded());
  EXPECT_EQ(ErrorOf([] { plat::RegisterPackage(kBase, &kAnchor); }),
            "EPackageError: Package modtest_base is already loaded from " + base->FileName());
  Steps().clear();
  // A failing shut-down step is reported, the package still goes.
  EXPECT_EQ(ErrorOf([] { plat::UnregisterPackage(kTop); }),
            "EPackageError: Package modtest_top: the shut-down of module UnitD failed: shut-down trouble");
  EXPECT_FALSE(top->Loaded());
  plat::UnregisterPackage(kBase);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"C-", "B-", "A-"}));
  EXPECT_EQ(ErrorOf([] { plat::UnregisterPackage(kBase); }), "EPackageError: Package modtest_base is not loaded");
}

// UnitA has started when StartB throws; the failed registration runs StopA and registers nothing,
// and a later retry works as usual.
TEST_F(Modules, FailedStartUpUndoesWhatRan) {
  gFailB = true;
  EXPECT_EQ(ErrorOf([] { plat::RegisterPackage(kBase, &kAnchor); }),
            "EPackageError: Package modtest_base: the start-up of module UnitB failed: B cannot start");
  // UnitA started and is shut down again; UnitB never started, UnitC never came.
  EXPECT_EQ(Steps(), (std::vector<std::string>{"A+", "A-"}));
  EXPECT_EQ(plat::FindModule("modtest_base"), nullptr);
  gFailB = false;
  Steps().clear();
  plat::RegisterPackage(kBase, &kAnchor);
  plat::UnregisterPackage(kBase);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"A+", "B+ base text", "C-", "B-", "A-"}));
}

// The program module registered at kAnchor owns any address in the program, StartA included, but
// heap memory maps to no module. KIV_THIS_MODULE finds it only while it is registered, and
// UnloadPackage refuses it because it is no package.
TEST_F(Modules, ModulesOfAnAddress) {
  HMODULE m = plat::RegisterModule("modtest_program", plat::mkProgram, nullptr, &kAnchor);
  EXPECT_EQ(plat::FindModuleOf(reinterpret_cast<const void*>(&StartA)), m);
  auto heap = std::make_unique<int>(0);
  EXPECT_EQ(plat::FindModuleOf(heap.get()), nullptr);  // heap memory belongs to no module
  EXPECT_EQ(m->Resources().ResourceCount, 0u);
  EXPECT_EQ(m->PackageInfo(), nullptr);
  EXPECT_EQ(KIV_THIS_MODULE(), m);
  EXPECT_THROW(plat::UnloadPackage(m), plat::EPackageError);
  plat::UnregisterModule(m);
  EXPECT_EQ(KIV_THIS_MODULE(), nullptr);
}

// The search path starts with the program's folder. "plat_core" is found as libplat_core.so but
// refused because it registers no package information. A missing path reports the OS error, and an
// empty name is refused. SafeLoadLibrary returns null and fills the reason with every name it
// tried. FreeLibrary(nullptr) raises.
TEST_F(Modules, LoadingByNameSearchesNextToTheProgramAndReportsFailures) {
  std::vector<std::string> path = plat::ModuleSearchPath();
  ASSERT_GE(path.size(), 2u);
  EXPECT_EQ(path[0], kivtest::ProgramDir());
  // The platform library is a library, but no package and no resource module.
  std::string error = ErrorOf([] { plat::LoadPackage("plat_core"); });
  EXPECT_NE(error.find("/libplat_core.so\": it registers no package information"), std::string::npos) << error;
  error = ErrorOf([] { plat::LoadPackage(kivtest::TestPath("nowhere/libX.so")); });
  EXPECT_NE(error.find("Cannot load package \"" + kivtest::TestPath("nowhere/libX.so") + "\": "), std::string::npos);
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  error = ErrorOf([] { plat::LoadLibraryForResources(""); });
  EXPECT_EQ(error, "EPackageError: Cannot load library: no name given");
  std::string reason;
  EXPECT_EQ(plat::SafeLoadLibrary("modtest_missing", &reason), nullptr);
  EXPECT_NE(reason.find("found no libmodtest_missing.so, modtest_missing.so or modtest_missing in"), std::string::npos)
      << reason;
  EXPECT_THROW(plat::FreeLibrary(nullptr), plat::EPackageError);
}

}  // namespace
