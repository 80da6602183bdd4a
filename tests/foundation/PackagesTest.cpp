// The three packages and their frames, loading packages and resource
// libraries by name, and the start-up and shut-down steps of their modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "fixtures/StepLog.h"
#include "platform/core/Modules.h"
#include "support/TestSupport.h"

namespace {

using plat::HMODULE;

// Copies the package's unit names in stored order, so a whole list can be compared at once.
std::vector<std::string> UnitNames(HMODULE module) {
  std::vector<std::string> names;
  const plat::TPackageInfo* info = module->PackageInfo();
  for (uint32_t i = 0; i < info->UnitCount; ++i) names.push_back(info->Units[i].Name);
  return names;
}

// Returns the names of the required packages in the order the package info lists them.
std::vector<std::string> Requires(HMODULE module) {
  const plat::TPackageInfo* info = module->PackageInfo();
  return std::vector<std::string>(info->Requires, info->Requires + info->RequiresCount);
}

// Gives the module's position in LoadedModules. A module that is absent yields the list's size.
int LoadIndex(HMODULE module) {
  std::vector<HMODULE> all = plat::LoadedModules();
  return static_cast<int>(std::find(all.begin(), all.end(), module) - all.begin());
}

// Runs the action and turns a plat::Exception into "ClassName: Message". It returns "no error"
// when nothing is thrown, so a search for an expected message then fails. Other exception types
// pass through.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const plat::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no error";
}

// kivdb30 requires KIV30, so KIV30 must sit earlier in the load order. The lower-case lookup of
// "kivdb30" shows that names are matched regardless of case.
TEST(Packages, RunTimePackagesAreRegisteredInDependencyOrder) {
  HMODULE kiv30 = plat::FindModule("KIV30");
  HMODULE kivdb30 = plat::FindModule("kivdb30");
  ASSERT_NE(kiv30, nullptr);
  ASSERT_NE(kivdb30, nullptr);
  EXPECT_LT(LoadIndex(kiv30), LoadIndex(kivdb30));
  EXPECT_EQ(kiv30->Kind(), plat::mkPackage);
  EXPECT_NE(kiv30->FileName().find("libKIV30.so"), std::string::npos) << kiv30->FileName();
  EXPECT_EQ(kiv30->PackageInfo()->Usage, plat::puRunTimeOnly);
  EXPECT_EQ(kivdb30->PackageInfo()->Usage, plat::puRunTimeOnly);
  EXPECT_TRUE(Requires(kiv30).empty());
  EXPECT_EQ(Requires(kivdb30), std::vector<std::string>{"KIV30"});
}

// Because KIV30 is loaded, GetClass resolves these component classes by name, and each has exactly
// the name asked for.
TEST(Packages, TheLoadedPackageLetsFormFilesNameItsComponents) {
  for (const char* name : {"TPicSpeedBtn", "TRepSpeedBtn", "TToggleBtn", "TPicBtn", "TRotLabel", "TCurrencyLabel"}) {
    const plat::TClassInfo* cls = plat::GetClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_STREQ(cls->Name, name);
  }
}

TEST(Packages, ModuleListsInPackageOrder) {
  const std::vector<std::string> kiv30{
      "Kivforms", "Kivatlab", "Kivconst", "Stopform", "Kivwav",   "Kivmem",   "Kivbtn",   "Kivexctl",
      "Kivutilm", "Kivutilg", "Kivutilf", "Kivutil",  "Kivtimag", "Kivsubfm", "Kivsplit", "Kivpanel",
      "Kivshape", "Kivmm",    "Kivhandl", "Kivmemo",  "Kivlist",  "Kivlabel", "Kivkeys",  "Kivhighl",
      "Kivfdir",  "Kivexcep", "Kivcurlb", "Kivcompf", "Stopwtch"};
  const std::vector<std::string> kivdb30{
      "Kivfrnge", "Kivfqryp", "Kivutild", "Kivnpinf", "Kivfinfo", "Kivnp",    "Kivfnpsg", "Kivedwin",
      "Kivfdbim", "Kivfdbme", "Kivdbaut", "Kivnpedt", "Kivffind", "Kivnpbtn", "Kivhgrid", "Kivfnphg",
      "Kivfnpds", "Kivfnpdg", "Kivnpflt", "Kivffndk", "Kivdbrng", "Kivfiltr", "Kivfflds", "Kivffltr",
      "Kividcbo", "Kivdblr",  "Kivdbgrd", "Kivdbctl", "Kivdbexc", "Kivdbcur", "Kivdbatl", "Kivdbacc"};
  const std::vector<std::string> dcl{"Kivdfspl", "Kivfwavl", "Kivfwav", "Kivdfnav", "Kivdsncn", "Kivdfnpb",
                                     "kivfstr",  "Kivfmm",   "Kivdflin", "Kivdfexq", "KivProp"};
  EXPECT_EQ(UnitNames(plat::FindModule("KIV30")), kiv30);
  EXPECT_EQ(UnitNames(plat::FindModule("KIVDB30")), kivdb30);

  // The design package requires KIVDB30, so it is placed after KIVDB30. Unloading it removes it
  // from lookup and marks the handle not Loaded, while the handle can still be queried.
  HMODULE design = plat::LoadPackage("dclKIVxx");
  EXPECT_EQ(design, plat::FindModule("dclKIVxx"));
  EXPECT_EQ(UnitNames(design), dcl);
  EXPECT_EQ(design->PackageInfo()->Usage, plat::puDesignTimeOnly);
  EXPECT_EQ(Requires(design), (std::vector<std::string>{"KIVDB30", "KIV30"}));
  EXPECT_GT(LoadIndex(design), LoadIndex(plat::FindModule("KIVDB30")));
  plat::UnloadPackage(design);
  EXPECT_EQ(plat::FindModule("dclKIVxx"), nullptr);
  EXPECT_FALSE(design->Loaded());
  // The run-time packages stay: the program links them.
  EXPECT_NE(plat::FindModule("KIV30"), nullptr);
  EXPECT_NE(plat::FindModule("KIVDB30"), nullptr);
}

TEST(Packages, StepsRunOnceInPackageOrderAndInReverseAtUnload) {
  // TakeSteps drains the step log, and this first call clears anything left by earlier tests.
  // Loading the dependent package first loads and starts base.
  kivtest::TakeSteps();
  HMODULE dependent = plat::LoadPackage("kivtest_pkgdependent");
  EXPECT_EQ(kivtest::TakeSteps(), (std::vector<std::string>{"base.TbA.start", "base.TbC.start base text in kivtest_pkgbase",
                                                            "dep.TdX.start"}));
  HMODULE base = plat::FindModule("kivtest_pkgbase");
  ASSERT_NE(base, nullptr);
  EXPECT_LT(LoadIndex(base), LoadIndex(dependent));

  // Loading again runs nothing; only the last unload shuts the package down.
  EXPECT_EQ(plat::LoadPackage("kivtest_pkgdependent"), dependent);
  // Loading by name or by file name returns the same handle, and each load is one more reference.
  // After three loads, two unloads leave the package running and log nothing.
  EXPECT_EQ(plat::LoadPackage(dependent->FileName()), dependent);
  EXPECT_TRUE(kivtest::TakeSteps().empty());
  plat::UnloadPackage(dependent);
  plat::UnloadPackage(dependent);
  EXPECT_TRUE(kivtest::TakeSteps().empty());
  EXPECT_TRUE(dependent->Loaded());

  // The last unload stops the units in reverse: the dependent first, then base. Base is unloaded
  // with it.
  plat::UnloadPackage(dependent);
  EXPECT_EQ(kivtest::TakeSteps(),
            (std::vector<std::string>{"dep.TdX.stop", "base.TbB.stop", "base.TbA.stop"}));
  EXPECT_FALSE(dependent->Loaded());
  EXPECT_FALSE(base->Loaded());
  EXPECT_EQ(plat::FindModule("kivtest_pkgbase"), nullptr);
  // A handle that is no longer loaded cannot be unloaded again.
  EXPECT_NE(ErrorOf([&] { plat::UnloadPackage(dependent); }).find("was not loaded with LoadPackage"),
            std::string::npos);

  // A new load starts the package afresh.
  HMODULE again = plat::LoadPackage("kivtest_pkgbase");
  // Loading base on its own starts it afresh and logs its two start steps again.
  EXPECT_EQ(kivtest::TakeSteps().size(), 2u);
  plat::UnloadPackage(again);
  EXPECT_EQ(kivtest::TakeSteps(), (std::vector<std::string>{"base.TbB.stop", "base.TbA.stop"}));
}

// TxA starts and then TxB fails. TxA's stop step runs to undo the start, and the package is not
// registered. The final TakeSteps discards the log of the second attempt.
TEST(Packages, FailedStartUpUndoesTheStepsThatRan) {
  kivtest::TakeSteps();
  std::string error = ErrorOf([] { plat::LoadPackage("kivtest_pkgbroken"); });
  EXPECT_NE(error.find("EPackageError"), std::string::npos) << error;
  EXPECT_NE(error.find("libkivtest_pkgbroken.so"), std::string::npos) << error;
  EXPECT_NE(error.find("module TxB"), std::string::npos) << error;
  EXPECT_NE(error.find("no device for TxB"), std::string::npos) << error;
  EXPECT_EQ(kivtest::TakeSteps(), (std::vector<std::string>{"broken.TxA.start", "broken.TxA.stop"}));
  EXPECT_EQ(plat::FindModule("kivtest_pkgbroken"), nullptr);
  // The failure is reported again, not remembered as a success.
  EXPECT_NE(ErrorOf([] { plat::LoadPackage("kivtest_pkgbroken"); }).find("no device for TxB"), std::string::npos);
  kivtest::TakeSteps();
}

TEST(Packages, MissingRequirementFailsTheStart) {
  kivtest::TakeSteps();
  // The missing requirement is caught before any unit starts, so the step log stays empty.
  std::string error = ErrorOf([] { plat::LoadPackage("kivtest_pkgorphan"); });
  EXPECT_NE(error.find("requires package kivtest_nowhere, which is not loaded"), std::string::npos) << error;
  EXPECT_TRUE(kivtest::TakeSteps().empty());
  EXPECT_EQ(plat::FindModule("kivtest_pkgorphan"), nullptr);
}

TEST(Packages, LoadErrorsNameTheFileAndTheReason) {
  // The message for a missing package names the expected library file and the program directory
  // that was searched.
  std::string missing = ErrorOf([] { plat::LoadPackage("kivtest_absent"); });
  EXPECT_NE(missing.find("EPackageError: Cannot load package \"kivtest_absent\": found no libkivtest_absent.so"),
            std::string::npos)
      << missing;
  EXPECT_NE(missing.find(kivtest::ProgramDir()), std::string::npos) << missing;

  std::string junk = kivtest::TestPath("libjunk.so");
  kivtest::WriteFile(junk, "this is no shared object");
  // For a file that is no shared object, the message quotes the given path and then adds the
  // loader's own reason.
  std::string bad = ErrorOf([&] { plat::LoadPackage(junk); });
  EXPECT_NE(bad.find("Cannot load package \"" + junk + "\": "), std::string::npos) << bad;
  EXPECT_NE(bad.find("libjunk.so:"), std::string::npos) << bad;  // the loader's own reason follows

  // LoadPackage refuses a resource library, and LoadLibraryForResources refuses a module that
  // registers no resources.
  std::string notPackage = ErrorOf([] { plat::LoadPackage("kivtest_reslib"); });
  EXPECT_NE(notPackage.find("it is no package"), std::string::npos) << notPackage;
  std::string noResources = ErrorOf([] { plat::LoadLibraryForResources("kivtest_steplog"); });
  EXPECT_NE(noResources.find("registers no resources"), std::string::npos) << noResources;

  std::string reason;
  // On failure SafeLoadLibrary returns null and writes the reason. It maps the ".dll" name to
  // "libkivtest_absent.so".
  EXPECT_EQ(plat::SafeLoadLibrary("kivtest_absent.dll", &reason), nullptr);
  EXPECT_NE(reason.find("libkivtest_absent.so"), std::string::npos) << reason;
}

TEST(Packages, ResourceLibraryLoadedByName) {
  // Both loads here return the same handle, so it has two references. The first FreeLibrary leaves
  // it in use, and only the second at the end unloads it.
  HMODULE lib = plat::LoadLibraryForResources("kivtest_reslib");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->Kind(), plat::mkLibrary);
  EXPECT_EQ(lib->Name(), "kivtest_reslib");
  EXPECT_EQ(plat::SafeLoadLibrary("kivtest_reslib.dll"), lib);  // the classic name finds it too
  plat::FreeLibrary(lib);

  struct Case {
    const char* Name;
    const char* Type;
    const char* File;
  };
  // Names and type names match regardless of case. The same name under a different type selects
  // another resource: "BLOB" as RCDATA gives blob.bin, but as Bitmap gives glyph.bmp.
  const Case cases[] = {
      {"CheckGlyph", "BITMAP", "glyph.bmp"}, {"checkglyph", "bitmap", "glyph.bmp"}, {"BLOB", "RCDATA", "blob.bin"},
      {"blob", "Bitmap", "glyph.bmp"},       {"Ding", "WAVE", "ding.wav"},          {"ttestform", "form", "TestForm.txt"},
  };
  // Each resource must equal its fixture file byte for byte. The search with a null module must
  // return the same data pointer.
  for (const Case& c : cases) {
    plat::TResourceBytes bytes = plat::LoadResource(lib, c.Name, c.Type);
    std::string expected = kivtest::ReadFile(std::string(PROJECT_FIXTURES) + "/" + c.File);
    EXPECT_EQ(std::string(bytes.View()), expected) << c.Name << " " << c.Type;
    EXPECT_EQ(bytes.Module, lib);
    // Searching all modules finds the same bytes.
    EXPECT_EQ(plat::LoadResource(nullptr, c.Name, c.Type).Data, bytes.Data);
  }
  // "Ding" is stored under the WAVE type name, so neither RCDATA nor an unnamed custom kind finds
  // it.
  EXPECT_EQ(plat::FindResource(lib, "Ding", plat::rkRCData), nullptr);
  EXPECT_EQ(plat::FindResource(lib, "Ding", plat::rkCustom), nullptr);  // a custom kind needs its type name

  plat::TResourceStream stream(lib, "TTestForm", plat::rkForm);
  EXPECT_EQ(stream.ReadAll().substr(0, 26), "object TestForm: TTestForm");

  // Its strings come first while it is loaded, then the catalogue's again.
  EXPECT_EQ(plat::LoadStr(16221), "TEN (resource library)");
  EXPECT_EQ(plat::LoadStr(90003), "tab\there \"quoted\" back\\slash A");
  EXPECT_EQ(plat::LoadStr(90004), "Gr\xC3\xBC\xC3\x9F" "e");
  std::string text = "x";
  // FindStr returns true for a string defined as empty and overwrites "x" with it.
  EXPECT_TRUE(plat::FindStr(90002, text));
  EXPECT_EQ(text, "");
  plat::FreeLibrary(lib);
  EXPECT_FALSE(lib->Loaded());
  // Once the library is freed, lookups fall back: 16221 reads "ten" again, and the library's
  // bitmap is no longer found.
  EXPECT_EQ(plat::LoadStr(16221), "ten");
  EXPECT_EQ(plat::LoadStr(90001), "");
  EXPECT_EQ(plat::FindResource(nullptr, "CheckGlyph", plat::rkBitmap), nullptr);
}

// A standard kind appears in lower case in parentheses, while a custom type is named after "of
// type". A null module reads as "any loaded module".
TEST(Packages, MissingResourceNamesItself) {
  std::string error = ErrorOf([] { plat::LoadResource(plat::FindModule("KIV30"), "NOSUCHGLYPH", plat::rkBitmap); });
  EXPECT_EQ(error, "EResNotFound: Resource NOSUCHGLYPH (bitmap) not found in module KIV30");
  error = ErrorOf([] { plat::LoadResource(nullptr, "Chime", "WAVE"); });
  EXPECT_EQ(error, "EResNotFound: Resource Chime of type WAVE not found in any loaded module");
  error = ErrorOf([] { plat::TResourceStream s(nullptr, "TNOFORM", plat::rkForm); });
  EXPECT_EQ(error, "EResNotFound: Resource TNOFORM (form) not found in any loaded module");
}

TEST(Packages, OwnModuleOfTheCaller) {
  // Loading the package for resources gives the same handle that FindModule returns. FindModuleOf
  // maps an address inside its resource data back to it.
  HMODULE lib = plat::LoadLibraryForResources("kivtest_pkgbase");
  EXPECT_EQ(lib, plat::FindModule("kivtest_pkgbase"));
  // An address inside the package's resource data belongs to the package.
  const plat::TResourceEntry* glyph = plat::FindResource(lib, "PKGGLYPH", plat::rkBitmap);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(plat::FindModuleOf(glyph->Data), lib);
  plat::FreeLibrary(lib);
  // An address of LoadPackage itself belongs to no module.
  EXPECT_EQ(plat::FindModuleOf(reinterpret_cast<const void*>(&plat::LoadPackage)), nullptr);  // plat_core is no module
}

TEST(Packages, TheProgramIsAModuleOfItsOwn) {
  // The program has a module of its own, of kind mkProgram. The search with a null module finds
  // the program's form and strings.
  HMODULE program = KIV_THIS_MODULE();
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->Name(), "test_foundation");
  EXPECT_EQ(program->Kind(), plat::mkProgram);
  EXPECT_EQ(program->FileName(), kivtest::ProgramDir() + "/test_foundation");
  // Loaded after the packages it links, so searched before them.
  EXPECT_GT(LoadIndex(program), LoadIndex(plat::FindModule("KIVDB30")));
  EXPECT_EQ(plat::LoadResource(nullptr, "TProgramForm", plat::rkForm).Module, program);
  EXPECT_EQ(plat::LoadStr(90500), "program text");
}

}  // namespace
