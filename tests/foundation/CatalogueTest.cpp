// The string catalogue as the packages see it: texts by id, formatted texts
// with typed arguments, and ids without an entry.
#include <gtest/gtest.h>

#include <set>

#include "foundation/Kivconst.h"
#include "platform/core/Modules.h"

namespace {

TEST(Catalogue, TextsByIdExactly) {
  struct Case {
    int32_t Id;
    const char* Text;
  };
  const Case cases[] = {
      {16000, "Commit all changes in this transaction?"},
      {16003, "<Primary Key>"},
      {16004, "';' not found in item '%s'.  Expected format 'ItemText;IndexNumber'"},
      {16008, "Index number '%d' not found in DataSet.IndexDefs"},
      // Filter pairs are returned whole; splitting them is the file dialog's business.
      {16009, "Bitmaps (*.BMP)|*.bmp|All Files (*.*)|*.*"},
      {16013, "All Files (*.*)|*.*"},
      {16026, "Invalid filter handle.  Filter must be prepared before use"},
      {16036, "NULL only allowed with '=' and '<>'"},
      {16040, "nothing"},
      {16043, "Error %d loading DLL '%s'"},
      {16049, "%s%sThis path does not exist.%sPlease enter a different path."},
      {16054, "%s%sInvalid Filename.%sPlease enter a different path."},
      {16100, "First record reached.  Continue searching from last record?"},
      {16104, "%d values replaced."},
      {16200, "zero"},
      {16213, "thirteen"},
      {16214, "fourteen"},  // printed on cheques: spelt right
      {16219, "nineteen"},
      {16221, "ten"},
      {16229, "ninety"},
      {16231, "thousand"},
      {16234, "trillion"},
      {16235, "and"},
      {16236, "hundred"},
      {16237, "#ERROR#"},
      {16238, "#NULL#"},
  };
  for (const Case& c : cases) EXPECT_EQ(kiv::LoadStr(c.Id), c.Text) << c.Id;
}

TEST(Catalogue, IdsWithoutEntryAreEmpty) {
  for (int32_t id : {16220, 16230, 16055, 16099, 16105, 16199, 16239, 15999, 0, -1})
    EXPECT_EQ(kiv::LoadStr(id), "") << id;
}

TEST(Catalogue, HoldsExactlyTheDocumentedIds) {
  std::set<int32_t> expected;
  for (int32_t id = 16000; id <= 16054; ++id) expected.insert(id);
  for (int32_t id = 16100; id <= 16104; ++id) expected.insert(id);
  for (int32_t id = 16200; id <= 16238; ++id)
    if (id != 16220 && id != 16230) expected.insert(id);
  plat::HMODULE kiv30 = plat::FindModule("KIV30");
  ASSERT_NE(kiv30, nullptr);
  const plat::TResourceTable& table = kiv30->Resources();
  std::set<int32_t> actual;
  for (uint32_t i = 0; i < table.StringCount; ++i) {
    actual.insert(table.Strings[i].Id);
    EXPECT_FALSE(std::string(table.Strings[i].Text, table.Strings[i].Length).empty()) << table.Strings[i].Id;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(table.StringCount, 97u);
}

TEST(Catalogue, FormatsWithTypedArguments) {
  EXPECT_EQ(kiv::FmtLoadStr(16102, "xyz"), "'xyz' not found.");
  EXPECT_EQ(kiv::FmtLoadStr(16043, 5, "x.dll"), "Error 5 loading DLL 'x.dll'");
  EXPECT_EQ(kiv::FmtLoadStr(16104, 12), "12 values replaced.");
  EXPECT_EQ(kiv::FmtLoadStr(16008, -3), "Index number '-3' not found in DataSet.IndexDefs");
  EXPECT_EQ(kiv::FmtLoadStr(16049, std::string("/data/x"), "\n", "\n"),
            "/data/x\nThis path does not exist.\nPlease enter a different path.");
  // Argument texts are inserted as they are, never read as formats.
  EXPECT_EQ(kiv::FmtLoadStr(16102, "%s%d%%"), "'%s%d%%' not found.");
  EXPECT_EQ(kiv::FmtLoadStr(16043, 7, "%s"), "Error 7 loading DLL '%s'");
}

TEST(Catalogue, FoundFromEveryPackage) {
  // This program links KIVDB30 only; KIV30 came with it and carries the texts.
  plat::HMODULE db = plat::FindModule("KIVDB30");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->Resources().StringCount, 0u);
  std::string text;
  EXPECT_FALSE(plat::FindStr(db, 16221, text));
  EXPECT_EQ(plat::LoadStr(16221), "ten");

  plat::HMODULE dcl = plat::LoadPackage("dclKIVxx");
  EXPECT_EQ(plat::LoadStr(16102), "'%s' not found.");
  EXPECT_EQ(kiv::FmtLoadStr(16102, "abc"), "'abc' not found.");
  // The design-time table is wired but holds no texts yet.
  EXPECT_FALSE(plat::FindStr(dcl, 15000, text));
  EXPECT_EQ(plat::LoadStr(15000), "");
  plat::UnloadPackage(dcl);
}

}  // namespace
