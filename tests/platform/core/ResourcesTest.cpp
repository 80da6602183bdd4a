// Named resources and numbered strings across modules: kinds, free-form
// types, case, the search order of modules, and the errors for what is missing.
#include <gtest/gtest.h>

#include "platform/core/Modules.h"
#include "platform/core/Resources.h"

namespace {

using plat::HMODULE;

// An address inside the test program.
const char kAnchor = 0;

// Tables as the resource compiler lays them out: upper-case names sorted by
// name, kind and type name; strings sorted by id.
constexpr unsigned char kGlyph[] = "BM-glyph";
// Checks resource and string lookup across two registered modules whose tables are built by hand
// in the resource compiler's layout. It covers matching by name regardless of case, matching by
// kind or by a free-form type name, and searching every module with the latest registered first.
// It also covers empty string entries that still count as found, and error texts that name the
// resource, its kind or type, and the module. The fixture registers both modules before each test
// and unregisters them afterwards, and one test registers a third table of format strings.
constexpr unsigned char kForm[] = "object F: TF\nend\n";
constexpr unsigned char kWave[] = "RIFF....WAVE";
constexpr unsigned char kData[] = "\0\1\2";
// Each length counts the bytes without the array's trailing zero: for example 17 for the form text
// and 3 for the raw data.
constexpr plat::TResourceEntry kFirstEntries[] = {
    {"DING", plat::rkCustom, "WAVE", kWave, 12},
    {"SHARED", plat::rkBitmap, "", kGlyph, 8},
    {"SHARED", plat::rkForm, "", kForm, 17},
    {"SHARED", plat::rkRCData, "", kData, 3},
};
// Ids are sorted, negative ones included; id 101 is a real entry with empty text.
constexpr plat::TStringEntry kFirstStrings[] = {{-5, "minus five", 10}, {100, "first", 5}, {101, "", 0}};
// The counts must match the arrays: 4 entries and 3 strings.
constexpr plat::TResourceTable kFirst = {kFirstEntries, 4, kFirstStrings, 3};

constexpr unsigned char kOther[] = "second glyph";
// Same name and kind as the first module's bitmap, so all-module searches show which module wins.
constexpr plat::TResourceEntry kSecondEntries[] = {{"SHARED", plat::rkBitmap, "", kOther, 12}};
constexpr plat::TStringEntry kSecondStrings[] = {{100, "second", 6}, {200, "only second", 11}};
constexpr plat::TResourceTable kSecond = {kSecondEntries, 1, kSecondStrings, 2};

class Resources : public testing::Test {
protected:
  void SetUp() override {
    fFirst = plat::RegisterModule("restest_first", plat::mkLibrary, &kFirst, &kAnchor);
    // Registered second, so all-module searches meet it first.
    fSecond = plat::RegisterModule("restest_second", plat::mkLibrary, &kSecond, &kAnchor);
  }
  void TearDown() override {
    // One test unregisters the second module itself; checking Loaded avoids unregistering it
    // twice.
    if (fSecond->Loaded()) plat::UnregisterModule(fSecond);
    plat::UnregisterModule(fFirst);
  }
  // Turns a thrown plat::Exception into "Class: message" so tests compare the whole text; without
  // a throw it returns "no error".
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const plat::Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "no error";
  }

  HMODULE fFirst = nullptr;
  HMODULE fSecond = nullptr;
};

TEST_F(Resources, FindsByNameAndKindIgnoringCase) {
  struct Case {
    const char* Name;
    plat::TResourceKind Kind;
    const unsigned char* Expected;
  };
  // Names match regardless of case but only whole: "SHARE" and "SHAREDX" miss, and so does a name
  // under a kind it lacks (icon).
  for (Case c : {Case{"SHARED", plat::rkBitmap, kGlyph}, {"shared", plat::rkForm, kForm},
                 {"Shared", plat::rkRCData, kData}, {"SHARED", plat::rkIcon, nullptr},
                 {"SHARE", plat::rkBitmap, nullptr}, {"SHAREDX", plat::rkBitmap, nullptr}}) {
    const plat::TResourceEntry* e = plat::FindResource(fFirst, c.Name, c.Kind);
    EXPECT_EQ(e ? e->Data : nullptr, c.Expected) << c.Name << " " << plat::ResourceKindName(c.Kind);
  }
  plat::TResourceBytes data = plat::LoadResource(fFirst, "shared", plat::rkRCData);
  EXPECT_EQ(data.Size, 3u);
  EXPECT_EQ(data.Module, fFirst);
  // View keeps embedded zero bytes, so all 3 bytes compare.
  EXPECT_EQ(std::string(data.View()), std::string("\0\1\2", 3));
}

TEST_F(Resources, TypeNamesSelectKindsOrFreeFormTypes) {
  // A type name that is no known kind matches the free-form type ignoring case, while "RCDATA" and
  // "bitmap" select the built-in kinds; the custom kind without a type name misses DING.
  EXPECT_EQ(plat::FindResource(fFirst, "ding", "wave")->Data, kWave);
  EXPECT_EQ(plat::FindResource(fFirst, "ding", "WAV"), nullptr);
  EXPECT_EQ(plat::FindResource(fFirst, "shared", "RCDATA")->Data, kData);
  EXPECT_EQ(plat::FindResource(fFirst, "shared", "bitmap")->Data, kGlyph);
  EXPECT_EQ(plat::FindResource(fFirst, "ding", plat::rkCustom), nullptr);
}

TEST_F(Resources, AllModulesSearchTheLatestFirst) {
  // A null module searches all modules, latest first: the second module's bitmap wins.
  EXPECT_EQ(plat::FindResource(nullptr, "SHARED", plat::rkBitmap)->Data, kOther);
  EXPECT_EQ(plat::FindResource(nullptr, "SHARED", plat::rkForm)->Data, kForm);  // only in the first
  EXPECT_EQ(plat::LoadResource(nullptr, "shared", plat::rkForm).Module, fFirst);
  EXPECT_EQ(plat::LoadStr(100), "second");
  EXPECT_EQ(plat::LoadStr(200), "only second");
  EXPECT_EQ(plat::LoadStr(-5), "minus five");
  plat::UnregisterModule(fSecond);
  EXPECT_EQ(plat::FindResource(nullptr, "SHARED", plat::rkBitmap)->Data, kGlyph);
  EXPECT_EQ(plat::LoadStr(100), "first");
  // With no module holding the id, LoadStr yields an empty string.
  EXPECT_EQ(plat::LoadStr(200), "");
}

TEST_F(Resources, StringsOfOneModuleAndEmptyEntries) {
  std::string text = "unchanged";
  EXPECT_TRUE(plat::FindStr(fFirst, 100, text));
  EXPECT_EQ(text, "first");
  // On a miss, the output string keeps its previous text.
  EXPECT_FALSE(plat::FindStr(fFirst, 200, text));
  EXPECT_EQ(text, "first");
  // An entry may be empty; it still hides later modules' entries of that id.
  EXPECT_TRUE(plat::FindStr(101, text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(plat::FindStr(102, text));
  EXPECT_EQ(plat::LoadStr(102), "");
}

TEST_F(Resources, MissingResourcesRaiseNamingThemselves) {
  // The kind shows by display name in parentheses, a null module reads "any loaded module", and a
  // free-form type reads "of type" in upper case.
  EXPECT_EQ(ErrorOf([&] { plat::LoadResource(fFirst, "Nothing", plat::rkCursor); }),
            "EResNotFound: Resource Nothing (cursor) not found in module restest_first");
  EXPECT_EQ(ErrorOf([&] { plat::LoadResource(nullptr, "Nothing", plat::rkRCData); }),
            "EResNotFound: Resource Nothing (raw data) not found in any loaded module");
  EXPECT_EQ(ErrorOf([&] { plat::LoadResource(fFirst, "Chime", "wave"); }),
            "EResNotFound: Resource Chime of type WAVE not found in module restest_first");
  EXPECT_EQ(ErrorOf([&] { plat::TResourceStream s(fFirst, "TNOFORM", plat::rkForm); }),
            "EResNotFound: Resource TNOFORM (form) not found in module restest_first");
  plat::UnregisterModule(fSecond);
  // A handle kept after unregistering gives its own message naming the module.
  EXPECT_EQ(ErrorOf([&] { plat::LoadResource(fSecond, "SHARED", plat::rkBitmap); }),
            "EResNotFound: Resource SHARED (bitmap) not found: module restest_second is no longer loaded");
  std::string text;
  EXPECT_FALSE(plat::FindStr(fSecond, 200, text));
}

TEST_F(Resources, StreamOverAResource) {
  // A stream over the resource's bytes, sized 17; writes throw EWriteError.
  plat::TResourceStream stream(fFirst, "Shared", plat::rkForm);
  EXPECT_EQ(stream.Size(), 17);
  EXPECT_EQ(stream.ReadAll(), "object F: TF\nend\n");
  EXPECT_THROW(stream.WriteByte(1), plat::EWriteError);
}

TEST_F(Resources, FormattedStringsTakeTypedArguments) {
  // The lengths count the format text: 24 and 9.
  static constexpr plat::TStringEntry strings[] = {{1, "%s has %d items; %% done", 24}, {2, "%s and %s", 9}};
  static constexpr plat::TResourceTable table = {nullptr, 0, strings, 2};
  HMODULE m = plat::RegisterModule("restest_format", plat::mkLibrary, &table, &kAnchor);
  // "%%" becomes "%", and each placeholder takes its argument in order.
  EXPECT_EQ(plat::FmtLoadStr(1, "list", 3), "list has 3 items; % done");
  // Substituted text is not scanned again, so the "%d" argument stays literal.
  EXPECT_EQ(plat::FmtLoadStr(2, std::string("%d"), "%s"), "%d and %s");
  // Too few arguments for the placeholders throws EConvertError.
  EXPECT_THROW(plat::FmtLoadStr(2, "one"), plat::EConvertError);
  plat::UnregisterModule(m);
}

}  // namespace
