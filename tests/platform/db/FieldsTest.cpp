// Fields: conversions between stored values, types and text, conversion and
// range errors, display and edit formats, validation order, calculated and
// lookup fields, blobs and blob streams.
#include <gtest/gtest.h>

#include <limits>

#include "DbTestSupport.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "support/TestSupport.h"

using namespace plat;
using namespace dbtest;

namespace {

// Each test starts on an appended, unposted record with Id 1, so field writes are allowed until
// the test posts or cancels.
class FieldsTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    MakeTable("all", {"Id:Integer", "S:String:5", "Sm:Smallint", "W:Word", "B:Boolean", "Fl:Float", "Cu:Currency",
                      "Bc:BCD:2", "D:Date", "T:Time", "Dt:DateTime", "By:Bytes:4", "Vb:VarBytes:8", "Ai:AutoInc",
                      "Bl:Blob", "M:Memo", "G:Graphic"},
              {":Id:P"});
    fTable = NewTable("all");
    fTable->Open();
    fTable->Append();
    fTable->FieldByName("Id")->SetAsInteger(1);
  }
  // Inside the fixture, this F names the field lookup and hides dbtest's F value helper.
  TField* F(const char* name) { return fTable->FieldByName(name); }
  TTable* fTable = nullptr;
};

TEST_P(FieldsTest, FieldClassesFollowTheTypes) {
  struct Case {
    const char* field;
    TFieldType type;
    const char* cls;
    int32_t dataSize;
  } cases[] = {{"S", ftString, "TStringField", 6},     {"Sm", ftSmallint, "TSmallintField", 2},
               {"W", ftWord, "TWordField", 2},         {"B", ftBoolean, "TBooleanField", 2},
               {"Fl", ftFloat, "TFloatField", 8},      {"Cu", ftCurrency, "TCurrencyField", 8},
               {"Bc", ftBCD, "TBCDField", 8},          {"D", ftDate, "TDateField", 4},
               {"T", ftTime, "TTimeField", 4},         {"Dt", ftDateTime, "TDateTimeField", 8},
               {"By", ftBytes, "TBytesField", 4},      {"Vb", ftVarBytes, "TVarBytesField", 10},
               {"Ai", ftAutoInc, "TAutoIncField", 4},  {"Bl", ftBlob, "TBlobField", 0},
               {"M", ftMemo, "TMemoField", 0},         {"G", ftGraphic, "TGraphicField", 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(F(c.field)->DataType(), c.type);
    EXPECT_STREQ(F(c.field)->ClassName(), c.cls);
    EXPECT_EQ(F(c.field)->DataSize(), c.dataSize);
  }
  // These checks pin the numeric values of two enumerators.
  EXPECT_EQ(static_cast<int>(ftDateTime), 11);
  EXPECT_EQ(static_cast<int>(ftTypedBinary), 21);
  EXPECT_EQ(F("S")->Size(), 5);
  EXPECT_EQ(F("Id")->FieldNo(), 1);
  EXPECT_EQ(F("Fl")->Alignment(), taRightJustify);
  EXPECT_EQ(F("S")->Alignment(), taLeftJustify);
}

TEST_P(FieldsTest, ConversionsAndTheirErrors) {
  F("S")->SetAsString("abcdefgh");  // cut to the size
  EXPECT_EQ(F("S")->AsString(), "abcde");
  F("S")->SetAsString("42");
  EXPECT_EQ(F("S")->AsInteger(), 42);
  F("S")->SetAsString("1z");
  // The stored text "1z" is not an integer, so reading it as one throws EConvertError.
  EXPECT_THROW(F("S")->AsInteger(), EConvertError);
  F("Sm")->SetAsString("123");
  EXPECT_EQ(F("Sm")->AsInteger(), 123);
  EXPECT_DOUBLE_EQ(F("Sm")->AsFloat(), 123.0);
  try {
    F("Sm")->SetAsString("12a");
    FAIL();
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value for field 'Sm'");
  }
  EXPECT_THROW(F("Sm")->SetAsInteger(40000), EDatabaseError);  // out of the type's range
  EXPECT_THROW(F("W")->SetAsInteger(-1), EDatabaseError);
  F("W")->SetAsInteger(65535);
  EXPECT_EQ(F("W")->AsInteger(), 65535);
  F("B")->SetAsString("t");
  EXPECT_TRUE(F("B")->AsBoolean());
  EXPECT_EQ(F("B")->AsString(), "True");
  EXPECT_THROW(F("B")->SetAsString("maybe"), EConvertError);
  // Display values are given as "true text;false text", and SetAsString matches them ignoring
  // case, so "no" stores false and shows "No".
  static_cast<TBooleanField*>(F("B"))->SetDisplayValues("Yes;No");
  F("B")->SetAsString("no");
  EXPECT_EQ(F("B")->DisplayText(), "No");
  F("Fl")->SetAsString("2.5");
  EXPECT_DOUBLE_EQ(F("Fl")->AsFloat(), 2.5);
  EXPECT_EQ(F("Fl")->AsInteger(), 2);  // half to even
  EXPECT_THROW(F("Fl")->SetAsString("2,5x"), EConvertError);
  static_cast<TFloatField*>(F("Fl"))->SetMinValue(0);
  static_cast<TFloatField*>(F("Fl"))->SetMaxValue(10);
  try {
    F("Fl")->SetAsFloat(11);
    FAIL();
  } catch (EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "11 is not a valid value for field 'Fl'. The allowed range is 0 to 10");
  }
  F("Bc")->SetAsString("12.3456");
  // The raw value counts ten-thousandths, so 12.3456 is raw 123456.
  EXPECT_EQ(F("Bc")->AsCurrency(), TCurrency::FromRaw(123456));
  F("D")->SetAsDateTime(EncodeDate(2024, 2, 29) + 0.75);
  // The 0.75 of a day is dropped by the date field.
  EXPECT_DOUBLE_EQ(F("D")->AsDateTime(), EncodeDate(2024, 2, 29));  // the time is dropped
  F("T")->SetAsDateTime(EncodeDate(2024, 2, 29) + 0.5);
  // The date part is dropped, leaving 0.5, which is noon.
  EXPECT_DOUBLE_EQ(F("T")->AsDateTime(), 0.5);
  EXPECT_THROW(F("Dt")->SetAsString("not a date"), EConvertError);
  EXPECT_THROW(F("D")->AsBoolean(), EDatabaseError);  // no such conversion
  // Empty text clears a value.
  F("Sm")->SetAsString("");
  EXPECT_TRUE(F("Sm")->IsNull());
  F("Fl")->Clear();
  EXPECT_TRUE(F("Fl")->IsNull());
  EXPECT_EQ(F("Fl")->AsString(), "");
}

TEST_P(FieldsTest, EmptyTextOfABooleanFieldIsItsEmptyDisplayValue) {
  auto* b = static_cast<TBooleanField*>(F("B"));
  struct Case {
    const char* displayValues;
    int stored;  // -1 for NULL
  } cases[] = {{"True;False", -1}, {"Yes;", 0}, {";No", 1}, {"Ja;Nein", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayValues);
    b->SetDisplayValues(c.displayValues);
    // The field is set to the opposite value first, so the check proves that the empty text wrote
    // the value.
    b->SetAsBoolean(c.stored != 1);  // the other value first
    b->SetAsString("");
    EXPECT_EQ(b->IsNull(), c.stored < 0);
    if (c.stored >= 0) {
      EXPECT_EQ(b->AsBoolean(), c.stored == 1);
      EXPECT_EQ(b->AsString(), "");  // and it shows as the empty text
    }
  }
  // The named values still read as before.
  b->SetDisplayValues("Yes;");
  b->SetAsString("y");
  EXPECT_TRUE(b->AsBoolean());
  // With "Yes;", false has the empty text, so "no" names no value and is refused.
  EXPECT_THROW(b->SetAsString("no"), EConvertError);
}

TEST_P(FieldsTest, MoneyAtTheEdgesOfTheRangeRoundTripsExactly) {
  // Through a BCD field, a posted and re-read row, a query parameter that
  // finds the row, and a parameter that writes it.
  const TCurrency values[] = {
      TCurrency::FromRaw(1),
      TCurrency::FromRaw(std::numeric_limits<int64_t>::max()),
      TCurrency::FromRaw(std::numeric_limits<int64_t>::min()),
      TCurrency::FromRaw((int64_t{1} << 53) - 1),
      TCurrency::FromRaw(int64_t{1} << 53),
      TCurrency::FromRaw((int64_t{1} << 53) + 1),
      TCurrency::FromRaw(1000000000000002500),  // 1e14 + 0.25
      TCurrency::FromRaw(-50000000000002500),
      TCurrency::FromRaw(1234567890123450000),
  };
  MakeTable("money", {"Id:Integer", "Amount:BCD:4"}, {":Id:P"});
  auto* t = NewTable("money");
  t->Open();
  int id = 0;
  for (TCurrency v : values) {
    t->Append();
    t->FieldByName("Id")->SetAsInteger(++id);
    t->FieldByName("Amount")->SetAsCurrency(v);
    EXPECT_EQ(t->FieldByName("Amount")->AsCurrency(), v) << v.ToDecimalText();
    t->Post();
  }
  t->Close();
  t->Open();
  auto* insert = NewQuery("INSERT INTO \"money.db\" (Id, Amount) VALUES (:Id, :Amount)");
  // Id < 100 keeps out the rows that the insert query adds at 100 + id.
  auto* find = NewQuery("SELECT Id FROM \"money.db\" WHERE Amount = :Amount AND Id < 100");
  id = 0;
  for (TCurrency v : values) {
    SCOPED_TRACE(v.ToDecimalText());
    ++id;
    ASSERT_TRUE(t->LocateValues("Id", {I(id)}, {}));
    EXPECT_EQ(t->FieldByName("Amount")->AsCurrency(), v);
    EXPECT_EQ(t->FieldByName("Amount")->AsString(), CurrToStr(v));
    EXPECT_EQ(t->FieldByName("Amount")->AsFloat(), v.ToDouble());
    // A locate on the BCD field by its text form must find the same row.
    EXPECT_TRUE(t->LocateValues("Amount", {S(CurrToStr(v))}, {}));
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), id);

    find->Close();
    find->ParamByName("Amount")->SetAsBCD(v);
    EXPECT_EQ(find->ParamByName("Amount")->AsCurrency(), v);
    find->Open();
    EXPECT_EQ(Column(find, "Id"), std::vector<std::string>{std::to_string(id)});

    insert->ParamByName("Id")->SetAsInteger(100 + id);
    insert->ParamByName("Amount")->SetAsCurrency(v);
    insert->ExecSQL();
  }
  // Refresh brings in the rows written by the insert query, so their amounts can be checked
  // against the originals.
  t->Refresh();
  for (int i = 1; i <= id; ++i) {
    ASSERT_TRUE(t->LocateValues("Id", {I(100 + i)}, {}));
    EXPECT_EQ(t->FieldByName("Amount")->AsCurrency(), values[i - 1]) << values[i - 1].ToDecimalText();
  }
}

TEST_P(FieldsTest, ValuesSurviveAPostAndRead) {
  F("S")->SetAsString("hé");
  F("Sm")->SetAsInteger(-5);
  F("B")->SetAsBoolean(true);
  F("Fl")->SetAsFloat(1.25);
  F("Cu")->SetAsCurrency(TCurrency::FromRaw(12345));
  F("Dt")->SetAsDateTime(EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
  F("By")->SetAsString(std::string("\x01\x00\x02", 3));
  F("M")->SetAsString("line1\r\nline2");
  fTable->Post();
  // AutoInc was never set, yet it reads 1 after the post and 2 for the next row.
  EXPECT_EQ(F("Ai")->AsInteger(), 1);  // given by the table
  fTable->Close();
  fTable->Open();
  EXPECT_EQ(F("S")->AsString(), "hé");
  EXPECT_EQ(F("Sm")->AsInteger(), -5);
  EXPECT_TRUE(F("B")->AsBoolean());
  EXPECT_DOUBLE_EQ(F("Fl")->AsFloat(), 1.25);
  EXPECT_EQ(F("Cu")->AsCurrency(), TCurrency::FromRaw(12345));
  EXPECT_DOUBLE_EQ(F("Dt")->AsDateTime(), EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
  EXPECT_EQ(F("By")->AsString(), std::string("\x01\x00\x02\x00", 4));  // fixed size
  EXPECT_EQ(F("M")->AsString(), "line1\r\nline2");
  EXPECT_EQ(F("M")->DisplayText(), "(MEMO)");
  EXPECT_EQ(F("Bl")->DisplayText(), "(Blob)");
  EXPECT_TRUE(F("Bl")->IsNull());
  fTable->Append();
  fTable->FieldByName("Id")->SetAsInteger(2);
  fTable->Post();
  EXPECT_EQ(F("Ai")->AsInteger(), 2);
}

TEST_P(FieldsTest, DisplayAndEditTextFormats) {
  // The expected texts below assume US-style defaults: a "$" currency sign and m/d/yyyy dates.
  TFormatSettingsGuard keep;
  auto* fl = static_cast<TFloatField*>(F("Fl"));
  fl->SetAsFloat(1234.5);
  EXPECT_EQ(fl->DisplayText(), "1234.5");
  fl->SetDisplayFormat("#,##0.00");
  EXPECT_EQ(fl->DisplayText(), "1,234.50");
  // With no edit format, Text uses the display format; once an edit format is set, it uses that
  // one.
  EXPECT_EQ(fl->Text(), "1,234.50");  // no edit format: the display format
  fl->SetEditFormat("0.0");
  EXPECT_EQ(fl->Text(), "1234.5");
  auto* cu = static_cast<TFloatField*>(F("Cu"));
  cu->SetAsFloat(3.5);
  EXPECT_EQ(cu->DisplayText(), "$3.50");
  // A currency field's DisplayText adds the currency sign, while its Text shows just two decimals.
  EXPECT_EQ(cu->Text(), "3.50");
  auto* dt = static_cast<TDateTimeField*>(F("D"));
  dt->SetAsDateTime(EncodeDate(2020, 1, 2));
  EXPECT_EQ(dt->DisplayText(), "1/2/2020");
  dt->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(dt->DisplayText(), "2020-01-02");
  // OnGetText and OnSetText replace the conversion.
  F("S")->SetOnGetText([](TField*, std::string& text, bool display) { text = display ? "<shown>" : "<edited>"; });
  EXPECT_EQ(F("S")->DisplayText(), "<shown>");
  EXPECT_EQ(F("S")->Text(), "<edited>");
  std::string given;
  F("S")->SetOnSetText([&](TField* f, const std::string& text) {
    given = text;
    f->SetAsString("set");
  });
  // SetText passes the typed text to OnSetText instead of storing it; the handler stores "set".
  F("S")->SetText("typed");
  EXPECT_EQ(given, "typed");
  F("S")->SetOnGetText(nullptr);
  EXPECT_EQ(F("S")->AsString(), "set");
  // Characters a control may accept.
  EXPECT_TRUE(F("Sm")->IsValidChar('7'));
  EXPECT_FALSE(F("Sm")->IsValidChar('x'));
  EXPECT_TRUE(F("Fl")->IsValidChar('.'));
  EXPECT_TRUE(F("S")->IsValidChar('x'));
  // Display properties.
  EXPECT_EQ(F("S")->DisplayName(), "S");
  F("S")->SetDisplayLabel("Short");
  EXPECT_EQ(F("S")->DisplayName(), "Short");
  EXPECT_EQ(F("S")->DisplayWidth(), 5);
  F("S")->SetDisplayWidth(12);
  EXPECT_EQ(F("S")->DisplayWidth(), 12);
}

TEST_P(FieldsTest, ValidationSeesTheNewValueAndCanRefuseIt) {
  std::vector<std::string> log;
  F("Sm")->SetAsInteger(1);
  F("Sm")->SetOnValidate([&](TField* f) {
    log.push_back("validate " + f->AsString());
    if (f->AsInteger() < 0) throw EDatabaseError("negative");
  });
  F("Sm")->SetOnChange([&](TField* f) { log.push_back("change " + f->AsString()); });
  F("Sm")->SetAsInteger(7);
  EXPECT_THROW(F("Sm")->SetAsInteger(-3), EDatabaseError);
  EXPECT_EQ(F("Sm")->AsInteger(), 7);
  // OnValidate sees the new value before it is stored, and OnChange runs only after the value is
  // accepted. The refused -3 gets no change call and leaves 7 in place.
  EXPECT_EQ(log, (std::vector<std::string>{"validate 7", "change 7", "validate -3"}));
  // Writing outside an edit state is refused.
  fTable->Cancel();
  EXPECT_THROW(F("Sm")->SetAsInteger(1), EDatabaseError);
  // A read-only field refuses values.
  fTable->Append();
  F("W")->SetReadOnly(true);
  EXPECT_THROW(F("W")->SetAsInteger(1), EDatabaseError);
}

TEST_P(FieldsTest, CalculatedAndLookupFields) {
  // The fixture's record is dropped and "all" is closed, so that t can open the table with
  // persistent fields.
  fTable->Cancel();
  fTable->Close();
  MakeTable("names", {"Code:Integer", "Label:String:20"}, {":Code:P"});
  Exec("INSERT INTO \"names.db\" VALUES (NULL, 1, 'one')");
  Exec("INSERT INTO \"names.db\" VALUES (NULL, 2, 'two')");
  auto* lookup = NewTable("names");
  lookup->Open();
  auto* t = NewTable("all");
  // Persistent fields: two data fields, one calculated, one lookup.
  auto* id = new TIntegerField(fOwner.get());
  id->SetFieldName("Id");
  id->SetDataSet(t);
  auto* sm = new TSmallintField(fOwner.get());
  sm->SetFieldName("Sm");
  sm->SetDataSet(t);
  auto* twice = new TIntegerField(fOwner.get());
  twice->SetFieldName("Twice");
  twice->SetCalculated(true);
  twice->SetDataSet(t);
  auto* label = new TStringField(fOwner.get());
  label->SetFieldName("Label");
  label->SetFieldKind(fkLookup);
  label->SetLookupDataSet(lookup);
  label->SetKeyFields("Sm");
  label->SetLookupKeyFields("Code");
  label->SetLookupResultField("Label");
  label->SetDataSet(t);
  int calls = 0;
  t->SetOnCalcFields([&](TDataSet* ds) {
    ++calls;
    EXPECT_EQ(ds->State(), dsCalcFields);
    if (!ds->FieldByName("Sm")->IsNull()) ds->FieldByName("Twice")->SetAsInteger(ds->FieldByName("Sm")->AsInteger() * 2);
  });
  // Only the four persistent fields exist, so the dataset does not create default fields.
  t->Open();
  EXPECT_EQ(t->FieldCount(), 4);
  EXPECT_FALSE(t->DefaultFields());
  t->Append();
  id->SetAsInteger(5);
  sm->SetAsInteger(2);  // AutoCalcFields recalculates at once
  EXPECT_EQ(twice->AsInteger(), 4);
  EXPECT_EQ(label->AsString(), "two");
  // A calculated field accepts writes only inside OnCalcFields, where State is dsCalcFields.
  EXPECT_THROW(twice->SetAsInteger(1), EDatabaseError);  // only while calculating
  t->Post();
  EXPECT_EQ(twice->AsInteger(), 4);
  EXPECT_EQ(label->AsString(), "two");
  EXPECT_GT(calls, 0);
  t->Close();
  // Closing the dataset keeps the persistent fields, unlike default fields.
  EXPECT_EQ(t->FieldCount(), 4);  // persistent fields stay
}

TEST_P(FieldsTest, BlobsThroughStreamsAndFiles) {
  auto* bl = static_cast<TBlobField*>(F("Bl"));
  {
    // The stream's writes reach the field by the end of the block, so AsString is read only after
    // the scope closes.
    TBlobStream s(bl, bmWrite);
    s.WriteString("hello ");
    s.WriteString("world");
  }
  EXPECT_EQ(bl->AsString(), "hello world");
  EXPECT_EQ(bl->BlobSize(), 11);
  EXPECT_TRUE(bl->Modified());
  {
    TBlobStream s(bl, bmReadWrite);
    s.Seek(6, soBeginning);
    s.WriteString("there");
    // Truncate cuts the blob at the stream position after "there", so nothing of the old "world"
    // tail survives.
    s.Truncate();
  }
  EXPECT_EQ(bl->AsString(), "hello there");
  fTable->Post();
  {
    TBlobStream r(bl, bmRead);
    EXPECT_EQ(r.ReadAll(), "hello there");
    // A stream opened with bmRead refuses writes with EWriteError.
    EXPECT_THROW(r.WriteString("x"), EWriteError);
  }
  // After Post, the dataset is browsing, so a stream that writes cannot be opened.
  EXPECT_THROW(TBlobStream(bl, bmWrite), EDatabaseError);  // not editing
  std::string file = kivtest::TestPath("blob.bin");
  bl->SaveToFile(file);
  EXPECT_EQ(kivtest::ReadFile(file), "hello there");
  // The file holds a NUL and a 0xff byte, to check that binary content survives the file and
  // stream round trips.
  kivtest::WriteFile(file, std::string("\x00\xff\x10", 3));
  fTable->Edit();
  bl->LoadFromFile(file);
  TMemoryStream out;
  bl->SaveToStream(out);
  EXPECT_EQ(out.Bytes(), std::string("\x00\xff\x10", 3));
  fTable->Post();
  EXPECT_EQ(bl->AsString(), std::string("\x00\xff\x10", 3));
}

// The suite is instantiated for each name returned by TestDrivers.
INSTANTIATE_TEST_SUITE_P(Drivers, FieldsTest, testing::ValuesIn(TestDrivers()));

}  // namespace
