// The data-aware choice and picture controls on real tables: check boxes
// with their value lists, radio groups with Values, list and combo boxes,
// the lookup controls showing the list field and storing the key, the
// picture control with the clipboard; and what every control shares:
// CM_GETDATALINK, the published DataSource and registration for forms.
#include <gtest/gtest.h>

#include "DBCtrlsTestSupport.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/core/TypeInfo.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "support/UiTestSupport.h"

using namespace plat;
using namespace dbctrltest;

namespace {

class DBChoiceTest : public DbCtrlsTest {
protected:
  template <class T>
  T* Bound(const std::string& field, int32_t x, int32_t y, int32_t w = -1, int32_t h = -1) {
    T* c = Make<T>(x, y, w, h);
    c->SetDataSource(fSource);
    c->SetDataField(field);
    return c;
  }
};

TEST_P(DBChoiceTest, CheckBoxShowsItsValueListsAndStoresTheFirstValue) {
  auto* flag = Bound<TDBCheckBox>("Flag", 10, 10, 120, 20);
  auto* done = Bound<TDBCheckBox>("Done", 10, 40, 120, 20);
  flag->SetValueChecked("Yes;Y");
  flag->SetValueUnchecked("No;N");
  fItems->Open();
  EXPECT_EQ(flag->State(), cbChecked);
  EXPECT_EQ(done->State(), cbChecked);
  fItems->Next();
  EXPECT_EQ(flag->State(), cbUnchecked);
  EXPECT_EQ(done->State(), cbUnchecked);
  // Space toggles and edits; the first value of the list is stored.
  Click(flag);
  EXPECT_EQ(flag->State(), cbChecked);
  EXPECT_EQ(fItems->State(), dsEdit);
  Click(done);
  fItems->Post();
  EXPECT_EQ(Stored(2, "Flag"), "Yes");
  EXPECT_EQ(Stored(2, "Done"), "True");
  // A value in neither list, or null, shows grayed.
  Exec("UPDATE \"items.db\" SET Flag = 'Q', Done = NULL WHERE Id = 1");
  fItems->Refresh();
  fItems->First();
  EXPECT_EQ(flag->State(), cbGrayed);
  EXPECT_EQ(done->State(), cbGrayed);
  // Read-only: a click beeps and changes nothing.
  done->SetReadOnly(true);
  ClearMessageBeepLog();
  Click(done);
  EXPECT_EQ(done->State(), cbGrayed);
  EXPECT_EQ(Beeps(), 1);
}

TEST_P(DBChoiceTest, RadioGroupSelectsByValueAndStoresTheChosenValue) {
  auto* kind = Bound<TDBRadioGroup>("Kind", 10, 10, 150, 100);
  kind->Values()->SetText("fresh\ndried\n");
  fItems->Open();
  // Captions given after the field was shown select its item.
  kind->Items()->SetText("Fresh\nDried\nFrozen");
  EXPECT_EQ(kind->ItemIndex(), 0);
  fItems->Next();
  EXPECT_EQ(kind->ItemIndex(), 1);
  // An item without a value stands for its caption.
  Click(kind->Buttons(2));
  EXPECT_EQ(kind->Value(), "Frozen");
  fItems->Post();
  EXPECT_EQ(Stored(2, "Kind"), "Frozen");
  // A value no item has selects nothing.
  Exec("UPDATE \"items.db\" SET Kind = 'other' WHERE Id = 1");
  fItems->Refresh();
  fItems->First();
  EXPECT_EQ(kind->ItemIndex(), -1);
  fSource->SetAutoEdit(false);
  ClearMessageBeepLog();
  Click(kind->Buttons(1));
  EXPECT_EQ(kind->ItemIndex(), -1);
  EXPECT_EQ(fItems->State(), dsBrowse);
  EXPECT_GE(Beeps(), 1);
}

TEST_P(DBChoiceTest, ListAndComboBoxesChooseTheFieldText) {
  auto* list = Bound<TDBListBox>("Kind", 10, 10, 120, 80);
  list->Items()->SetText("dried\nfresh\nfrozen");
  auto* combo = Bound<TDBComboBox>("Name", 200, 10, 120);
  combo->Items()->SetText("Apple\nPear\nPlum");
  fItems->Open();
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "Apple");
  Click(list);
  Press(VK_DOWN);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(fItems->State(), dsEdit);
  Click(combo);
  Press(VK_DOWN);
  EXPECT_EQ(combo->Text(), "Pear");
  Click(list);
  fItems->Post();
  EXPECT_EQ(Stored(1, "Kind"), "frozen");
  EXPECT_EQ(Stored(1, "Name"), "Pear");
  // Typing into the combo's edit, then Escape, brings the field back.
  Click(combo);
  combo->SelectAll();
  Type("Fig");
  EXPECT_EQ(combo->Text(), "Fig");
  Press(VK_ESCAPE);
  EXPECT_EQ(combo->Text(), "Pear");
  fItems->Cancel();
  // Read-only: moving the selection beeps and leaves it.
  list->SetReadOnly(true);
  ClearMessageBeepLog();
  Click(list);
  Press(VK_UP);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_GE(Beeps(), 1);
}

TEST_P(DBChoiceTest, LookupControlsShowTheListFieldAndStoreTheKey) {
  auto* combo = Bound<TDBLookupComboBox>("CatId", 10, 10, 150);
  combo->SetListSource(fCatSource);
  combo->SetKeyField("Id");
  combo->SetListField("Title");
  auto* list = Bound<TDBLookupListBox>("CatId", 200, 10, 150, 80);
  list->SetListSource(fCatSource);
  list->SetKeyField("Id");
  list->SetListField("Title");
  fCats->Open();
  fItems->Open();
  EXPECT_EQ(combo->Text(), "Fruit");
  EXPECT_EQ(combo->KeyValue(), "10");
  EXPECT_EQ(list->SelectedText(), "Fruit");
  ASSERT_EQ(combo->Items()->Count(), 3);
  // The list dataset keeps its record while the list is read.
  EXPECT_EQ(fCats->FieldByName("Id")->AsInteger(), 10);
  // Typing searches the list text; the key goes to the field at once.
  Click(combo);
  Type("v");
  EXPECT_EQ(combo->Text(), "Veg");
  EXPECT_EQ(fItems->FieldByName("CatId")->AsInteger(), 30);
  EXPECT_EQ(list->SelectedText(), "Veg");
  fItems->Post();
  EXPECT_EQ(Stored(1, "CatId"), "30");
  // The list follows changes of the list dataset.
  fCats->Append();
  fCats->FieldByName("Id")->SetAsInteger(40);
  fCats->FieldByName("Title")->SetAsString("Grain");
  fCats->Post();
  EXPECT_EQ(list->Items()->Count(), 4);
  Click(list, 5, list->ItemRect(3).Top + 3);
  fItems->Post();
  EXPECT_EQ(Stored(1, "CatId"), "40");
  EXPECT_EQ(combo->Text(), "Grain");
}

TEST_P(DBChoiceTest, LookupOnALookupFieldStoresIntoItsKeyField) {
  // Persistent fields: the key, the stored category and its lookup.
  for (const char* name : {"Id", "CatId"}) {
    auto* field = new TIntegerField(fOwner.get());
    field->SetFieldName(name);
    field->SetDataSet(fItems);
  }
  auto* lookup = new TStringField(fOwner.get());
  lookup->SetFieldName("Category");
  lookup->SetFieldKind(fkLookup);
  lookup->SetSize(20);
  lookup->SetLookupDataSet(fCats);
  lookup->SetKeyFields("CatId");
  lookup->SetLookupKeyFields("Id");
  lookup->SetLookupResultField("Title");
  lookup->SetDataSet(fItems);
  auto* combo = Bound<TDBLookupCombo>("Category", 10, 10, 150);
  fCats->Open();
  fItems->Open();
  EXPECT_EQ(combo->Text(), "Fruit");
  Click(combo);
  Type("n");
  fItems->Post();
  EXPECT_EQ(Stored(1, "CatId"), "20");
}

TEST_P(DBChoiceTest, ImageTakesPicturesThroughTheClipboardAndStoresThem) {
  auto* image = Bound<TDBImage>("Pic", 10, 10, 100, 100);
  fItems->Open();
  EXPECT_EQ(image->Picture()->Graphic(), nullptr);
  TBitmap bitmap(20, 10);
  bitmap.Canvas()->Brush()->SetColor(clRed);
  bitmap.Canvas()->FillRect(TRect(0, 0, 20, 10));
  TMemoryStream bytes;
  bitmap.SaveToStream(bytes);
  Clipboard().SetData(CF_BITMAP, bytes.Bytes());
  Click(image);
  Press('V', {ssCtrl});
  EXPECT_EQ(fItems->State(), dsEdit);
  EXPECT_EQ(image->Picture()->Width(), 20);
  fItems->Post();
  // Stored: another record and back shows it again; copied it round-trips.
  fItems->Next();
  EXPECT_EQ(image->Picture()->Graphic(), nullptr);
  fItems->Prior();
  ASSERT_NE(image->Picture()->Graphic(), nullptr);
  EXPECT_EQ(image->Picture()->Height(), 10);
  Clipboard().Clear();
  Press('C', {ssCtrl});
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  // Centred, the picture sits in the middle of the client area; stretched,
  // it fills it.
  const TRect client = image->ClientRect();
  const int32_t cx = client.Width() / 2, cy = client.Height() / 2;
  input::Settle();
  EXPECT_EQ(kivtest::ControlPixel(image, cx, cy), ColorToRGB(clRed));
  EXPECT_EQ(kivtest::ControlPixel(image, 4, 4), ColorToRGB(clWindow));
  image->SetStretch(true);
  input::Settle();
  EXPECT_EQ(kivtest::ControlPixel(image, 4, 4), ColorToRGB(clRed));
  image->SetStretch(false);
  // Cut empties the field; Escape brings the picture back.
  Press('X', {ssCtrl});
  EXPECT_EQ(image->Picture()->Graphic(), nullptr);
  Press(VK_ESCAPE);
  EXPECT_NE(image->Picture()->Graphic(), nullptr);
  // Without AutoDisplay the picture waits for a double click.
  image->SetAutoDisplay(false);
  fItems->Cancel();
  fItems->Next();
  fItems->Prior();
  EXPECT_EQ(image->Picture()->Graphic(), nullptr);
  image->LoadPicture();
  EXPECT_EQ(image->Picture()->Width(), 20);
}

// What every data-aware control answers: its link through CM_GETDATALINK,
// DataSource and DataField published by name, its class registered.
TEST_P(DBChoiceTest, EveryControlAnswersItsDataLinkAndPublishesItsSource) {
  const TClassInfo* classes[] = {
      &TDBText::StaticClass(),           &TDBEdit::StaticClass(),       &TDBMemo::StaticClass(),
      &TDBImage::StaticClass(),          &TDBListBox::StaticClass(),    &TDBComboBox::StaticClass(),
      &TDBCheckBox::StaticClass(),       &TDBRadioGroup::StaticClass(), &TDBLookupListBox::StaticClass(),
      &TDBLookupComboBox::StaticClass(), &TDBLookupList::StaticClass(), &TDBLookupCombo::StaticClass(),
  };
  fItems->Open();
  for (const TClassInfo* cls : classes) {
    SCOPED_TRACE(cls->Name);
    EXPECT_EQ(GetClass(cls->Name), cls);
    auto* control = static_cast<TControl*>(cls->Factory(fForm));
    control->SetParent(fForm);
    const TPropInfo* source = GetPropInfo(*cls, "DataSource");
    const TPropInfo* field = GetPropInfo(*cls, "DataField");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(field, nullptr);
    SetObjectProp(control, *source, fSource);
    SetStrProp(control, *field, "Name");
    auto* link = reinterpret_cast<TFieldDataLink*>(control->Perform(CM_GETDATALINK, 0, 0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->DataSource(), fSource);
    EXPECT_EQ(link->Field(), fItems->FieldByName("Name"));
    delete control;
  }
}

// A form file names the controls and their settings, the older lookup
// names included, and the data source is found again by name.
TEST_P(DBChoiceTest, FormsWriteAndReadTheControlsByName) {
  auto* source = new TDataSource(fForm);
  source->SetName("Src");
  auto* edit = Make<TDBEdit>(10, 10, 120);
  edit->SetName("NameEdit");
  edit->SetDataSource(source);
  edit->SetDataField("Name");
  edit->SetReadOnly(true);
  auto* check = Make<TDBCheckBox>(10, 40, 120, 20);
  check->SetName("FlagCheck");
  check->SetValueChecked("Yes;Y");
  auto* group = Make<TDBRadioGroup>(10, 70, 120, 80);
  group->SetName("KindGroup");
  group->Values()->SetText("a\nb");
  auto* older = Make<TDBLookupCombo>(200, 10, 120);
  older->SetName("CatCombo");
  older->SetListSource(source);
  older->SetKeyField("Id");
  older->SetListField("Title");
  const std::string text = ComponentToText(fForm);
  EXPECT_NE(text.find("object NameEdit: TDBEdit"), std::string::npos) << text;
  EXPECT_NE(text.find("LookupField = 'Id'"), std::string::npos) << text;
  EXPECT_EQ(text.find("ListField"), std::string::npos) << text;

  std::unique_ptr<TForm> copy(new TForm(nullptr));
  TextToComponent(text, copy.get());
  auto* edit2 = copy->FindComponentOf<TDBEdit>("NameEdit");
  auto* check2 = copy->FindComponentOf<TDBCheckBox>("FlagCheck");
  auto* group2 = copy->FindComponentOf<TDBRadioGroup>("KindGroup");
  auto* older2 = copy->FindComponentOf<TDBLookupCombo>("CatCombo");
  ASSERT_TRUE(edit2 && check2 && group2 && older2);
  EXPECT_EQ(edit2->DataSource(), copy->FindComponent("Src"));
  EXPECT_EQ(edit2->DataField(), "Name");
  EXPECT_TRUE(edit2->ReadOnly());
  EXPECT_EQ(check2->ValueChecked(), "Yes;Y");
  EXPECT_EQ(check2->ValueUnchecked(), "False");
  EXPECT_EQ(group2->Values()->Count(), 2);
  EXPECT_EQ(older2->ListSource(), copy->FindComponent("Src"));
  EXPECT_EQ(older2->KeyField(), "Id");
  EXPECT_EQ(older2->ListField(), "Title");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DBChoiceTest, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace
