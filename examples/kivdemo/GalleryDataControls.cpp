// The gallery page of the data-aware controls: every control bound to a
// small product table (made afresh in demo-data/ next to the screenshots)
// on its first record: text, edit, memo, picture, list and combo boxes, a
// check box, a radio group and the lookup controls on a category table.
#include "Gallery.h"

#include <filesystem>
#include <string>

#include "platform/core/Stream.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kivdemo {

using namespace plat;

namespace {

// Named variant: the form is both owner and parent of the control.
template <class T>
T* Add(TForm* form, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* c = new T(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(x, y, w, h);
  return c;
}

// Caption labels are a fixed 120 x 14 pixels.
void AddCaption(TForm* form, const std::string& name, const char* caption, int32_t x, int32_t y) {
  auto* label = Add<TLabel>(form, name, x, y, 120, 14);
  label->SetCaption(caption);
}

// Returns the same pointer, so setters can be chained after Add without a cast.
template <class T>
T* Bind(T* control, TDataSource* source, const char* field) {
  control->SetDataSource(source);
  control->SetDataField(field);
  return control;
}

// A table of the demo's data folder, made afresh.
TTable* NewTable(TForm* form, const std::string& dir, const char* name) {
  // The form owns the table, and its database name is the data folder's path.
  auto* table = new TTable(form);
  table->SetDatabaseName(dir);
  table->SetTableName(name);
  return table;
}

// A small picture for the first product: a sun over a field.
std::string ProductPicture() {
  // A 72 x 56 bitmap: a ground colour, a strip from y 38 to the bottom, and a disc. It is saved to
  // a memory stream and returned as the bytes loaded into the Photo blob.
  TBitmap bitmap(72, 56);
  TCanvas& c = *bitmap.Canvas();
  c.Brush()->SetColor(TColor(0xF0D8A0));
  c.FillRect(TRect(0, 0, 72, 56));
  c.Brush()->SetColor(TColor(0x30A040));
  c.FillRect(TRect(0, 38, 72, 56));
  c.Brush()->SetColor(TColor(0x20C0F0));
  c.Pen()->SetColor(TColor(0x1080D0));
  c.Ellipse(40, 6, 62, 28);
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

TForm* CreateDataControlsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "DataControls", "Data controls", 640, 400);
  const std::string dir = std::filesystem::absolute("demo-data/dbctrls").string();
  // Removing and recreating the folder means both CreateTable calls below always start in an empty
  // folder, and any earlier edits are gone on each run.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  TTable* cats = NewTable(form, dir, "cats.db");
  // Only Id is marked required (last argument true), and the primary index is on Id.
  cats->FieldDefs().Add("Id", ftInteger, 0, true);
  cats->FieldDefs().Add("Title", ftString, 20, false);
  cats->IndexDefs()->Add("", "Id", {ixPrimary});
  cats->CreateTable();
  cats->Open();
  // AppendRecord takes values in field-definition order: Id, then Title.
  for (auto [id, title] : {std::pair{10, "Fruit"}, {20, "Nuts"}, {30, "Vegetables"}})
    cats->AppendRecord({TDbValue::Integer(id), TDbValue::Text(title)});
  // Leaves the category table on its first record, 10 "Fruit".
  cats->First();

  TTable* items = NewTable(form, dir, "products.db");
  struct {
    const char* Name;
    TFieldType Type;
    int32_t Size;
  } fields[] = {{"Id", ftInteger, 0},      {"Name", ftString, 20},  {"Price", ftCurrency, 0},
                {"Organic", ftBoolean, 0}, {"Kind", ftString, 10},  {"Origin", ftString, 20},
                {"Notes", ftMemo, 0},      {"Photo", ftGraphic, 0}, {"CatId", ftInteger, 0}};
  // Every product field is added with its required flag false.
  for (auto& f : fields) items->FieldDefs().Add(f.Name, f.Type, f.Size, false);
  items->IndexDefs()->Add("", "Id", {ixPrimary});
  items->CreateTable();
  items->Open();
  // The first product is built field by field between Append and Post, so that the Photo blob can
  // be loaded from a stream.
  items->Append();
  items->FieldByName("Id")->SetAsInteger(1);
  items->FieldByName("Name")->SetAsString("Cox apples");
  items->FieldByName("Price")->SetAsFloat(2.45);
  items->FieldByName("Organic")->SetAsBoolean(true);
  items->FieldByName("Kind")->SetAsString("fresh");
  items->FieldByName("Origin")->SetAsString("Kent");
  // The \r\n gives the memo a second line.
  items->FieldByName("Notes")->SetAsString("Crisp and sweet.\r\nPicked in late September.");
  {
    TMemoryStream picture(ProductPicture());
    // The cast relies on the ftGraphic field being a TBlobField; the block ends the stream's life
    // right after the load.
    static_cast<TBlobField*>(items->FieldByName("Photo"))->LoadFromStream(picture);
  }
  items->FieldByName("CatId")->SetAsInteger(10);
  items->Post();
  // Nine values in field order; Photo gets a default-constructed TDbValue, and Organic is given as
  // integer 0.
  items->AppendRecord({TDbValue::Integer(2), TDbValue::Text("Walnuts"), TDbValue::Real(6.8), TDbValue::Integer(0),
                       TDbValue::Text("dried"), TDbValue::Text("Grenoble"), TDbValue::Text("In shell."), TDbValue(),
                       TDbValue::Integer(20)});
  // Back on record 1, "Cox apples", which every bound control shows.
  items->First();
  // The cast relies on Price having been defined as ftCurrency; right-justifying affects how bound
  // controls align the price.
  static_cast<TCurrencyField*>(items->FieldByName("Price"))->SetAlignment(taRightJustify);

  auto* source = new TDataSource(form);
  source->SetName("ProductSource");
  source->SetDataSet(items);
  auto* catSource = new TDataSource(form);
  catSource->SetName("CategorySource");
  catSource->SetDataSet(cats);

  AddCaption(form, "TextCaption", "TDBText", 8, 10);
  // Bind returns the TDBText itself, so its font can be set bold in the same statement.
  Bind(Add<TDBText>(form, "NameText", 120, 10, 180, 16), source, "Name")->Font()->SetStyle({fsBold});
  AddCaption(form, "EditCaption", "TDBEdit", 8, 36);
  Bind(Add<TDBEdit>(form, "NameEdit", 120, 32, 180, 24), source, "Name");
  Bind(Add<TDBEdit>(form, "PriceEdit", 120, 60, 180, 24), source, "Price");
  AddCaption(form, "MemoCaption", "TDBMemo", 8, 92);
  Bind(Add<TDBMemo>(form, "NotesMemo", 120, 90, 180, 70), source, "Notes");
  AddCaption(form, "ImageCaption", "TDBImage", 8, 172);
  Bind(Add<TDBImage>(form, "PhotoImage", 120, 170, 180, 90), source, "Photo");
  auto* organic = Bind(Add<TDBCheckBox>(form, "OrganicCheck", 120, 270, 180, 20), source, "Organic");
  organic->SetCaption("Organic (TDBCheckBox)");
  auto* kind = Bind(Add<TDBRadioGroup>(form, "KindGroup", 120, 296, 180, 94), source, "Kind");
  kind->SetCaption("Kind (TDBRadioGroup)");
  // Items are the captions shown and Values the stored field text, paired by position, so the
  // first record's "fresh" selects "Fresh".
  kind->Items()->SetText("Fresh\nDried\nFrozen");
  kind->Values()->SetText("fresh\ndried\nfrozen");

  AddCaption(form, "ListCaption", "TDBListBox", 320, 10);
  auto* origins = Add<TDBListBox>(form, "OriginList", 436, 10, 196, 64);
  origins->Items()->SetText("Grenoble\nKent\nValencia\nSicily");
  // The list is filled before binding, so the record's Origin, "Kent", has an entry to match.
  Bind(origins, source, "Origin");
  AddCaption(form, "ComboCaption", "TDBComboBox", 320, 86);
  auto* combo = Add<TDBComboBox>(form, "OriginCombo", 436, 82, 196, 24);
  // The combo copies the same four origins from the list box.
  combo->Items()->Assign(origins->Items());
  Bind(combo, source, "Origin");
  AddCaption(form, "LookupListCaption", "TDBLookupListBox", 320, 120);
  // The product's CatId is looked up against Id in the category table and its Title is shown: the
  // first product's CatId 10 shows "Fruit". The two controls below repeat this set-up on the same
  // catSource.
  auto* lookupList = Bind(Add<TDBLookupListBox>(form, "CategoryList", 436, 120, 196, 64), source, "CatId");
  lookupList->SetListSource(catSource);
  lookupList->SetKeyField("Id");
  lookupList->SetListField("Title");
  AddCaption(form, "LookupComboCaption", "TDBLookupComboBox", 320, 198);
  auto* lookupCombo = Bind(Add<TDBLookupComboBox>(form, "CategoryCombo", 436, 194, 196, 24), source, "CatId");
  lookupCombo->SetListSource(catSource);
  lookupCombo->SetKeyField("Id");
  lookupCombo->SetListField("Title");
  AddCaption(form, "OlderLookupCaption", "TDBLookupCombo", 320, 232);
  auto* older = Bind(Add<TDBLookupCombo>(form, "OlderCategoryCombo", 436, 228, 196, 24), source, "CatId");
  older->SetListSource(catSource);
  older->SetKeyField("Id");
  older->SetListField("Title");
  return form;
}

// Registers the page during static initialisation.
TGalleryRegistration gRegistration("DataControls", &CreateDataControlsGallery);

}  // namespace

}  // namespace kivdemo
