// The gallery page of the record views: a table of contacts edited in
// data-aware edits, a memo and a data grid under a navigation panel with
// moving buttons, the data-source edit button and the blob edit button. When
// the page shows, the data-source button opens each of its four views in turn
// and the blob button opens the memo editor of the notes; headless, a picture
// of each goes to demo-output/ next to the page's.
#include "FormBuild.h"
#include "Gallery.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/Kivfdbme.h"
#include "navpanel/Kivnp.h"
#include "navpanel/Kivnpbtn.h"
#include "navpanel/Kivnpedt.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"

namespace kivdemo {

using namespace plat;

namespace {

template <class T>
T* AddButton(kiv::TNavPanel* panel, TComponent* owner, const std::string& name, std::unique_ptr<TBitmap> glyph,
             int32_t& x) {
  auto* button = new T(owner);
  button->SetName(name);
  button->SetBounds(x, 2, 25, 25);
  button->Picture()->SetBitmap(glyph.get());
  button->SetHint(name);
  button->SetShowHint(true);
  button->SetParent(panel);
  x += 25;
  return button;
}

std::unique_ptr<TBitmap> ResourceGlyph(const char* name) {
  auto glyph = std::make_unique<TBitmap>();
  glyph->LoadFromResourceName(name);
  return glyph;
}

// A 16 x 16 glyph on an olive ground (the transparent colour of the
// library's glyphs): a small table for the data-source button, a picture
// frame for the blob button.
std::unique_ptr<TBitmap> DrawnGlyph(bool table) {
  auto glyph = std::make_unique<TBitmap>(16, 16);
  TCanvas* c = glyph->Canvas();
  c->Brush()->SetColor(clOlive);
  c->FillRect({0, 0, 16, 16});
  c->Pen()->SetColor(clNavy);
  c->Brush()->SetColor(clWhite);
  if (table) {
    c->Rectangle(1, 2, 15, 14);
    c->Brush()->SetColor(clNavy);
    c->FillRect({1, 2, 15, 5});
    for (int32_t y : {8, 11}) {
      c->MoveTo(1, y);
      c->LineTo(15, y);
    }
    c->MoveTo(6, 5);
    c->LineTo(6, 14);
  } else {
    c->Rectangle(1, 2, 15, 14);
    c->Brush()->SetColor(clYellow);
    c->Pen()->SetColor(clOlive);
    c->Ellipse(9, 4, 13, 8);
    c->Brush()->SetColor(clGreen);
    c->Pen()->SetColor(clGreen);
    c->Polygon({{2, 13}, {6, 7}, {10, 13}});
  }
  return glyph;
}

const char* const kContacts[][3] = {
    {"Ada Brook", "Leeds", "Prefers calls in the morning."},
    {"Bruno Keller", "Basel", "Orders paper stock every quarter.\r\nAsk about the new catalogue."},
    {"Carla Mendes", "Porto", "Met at the trade fair in May."},
    {"Dmitri Volkov", "Riga", "Invoices go to the head office."},
    {"Elena Rossi", "Turin", "Pays by transfer within ten days."},
    {"Finn Larsen", "Aarhus", "New customer since March."},
};

// The table lives in demo-data/record-views/; it is made afresh each run.
TTable* ContactsTable(TComponent* owner) {
  std::string dir = std::filesystem::absolute("demo-data/record-views").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* table = new TTable(owner);
  table->SetName("Contacts");
  table->SetDatabaseName(dir);
  table->SetTableName("contacts.db");
  table->FieldDefs().Add("Id", ftInteger);
  table->FieldDefs().Add("Name", ftString, 24);
  table->FieldDefs().Add("City", ftString, 16);
  table->FieldDefs().Add("Notes", ftMemo);
  table->CreateTable();
  table->Open();
  int32_t id = 1;
  for (const auto& contact : kContacts)
    table->AppendRecord(
        {TDbValue::Integer(id++), TDbValue::Text(contact[0]), TDbValue::Text(contact[1]), TDbValue::Text(contact[2])});
  table->First();
  return table;
}

// Opens each view of the data-source button and the blob button's memo
// editor, saving a picture of each when headless, and closes them again.
void OpenViews(TForm* form) {
  auto* views = form->FindComponentOf<kiv::TnpDataSourceEdit>("DataSourceEdit");
  auto* blob = form->FindComponentOf<kiv::TnpBlobEdit>("BlobEdit");
  auto* notes = form->FindComponentOf<TDBMemo>("NotesMemo");
  auto* table = form->FindComponentOf<TTable>("Contacts");
  if (views == nullptr || blob == nullptr || notes == nullptr || table == nullptr) return;
  struct stat info {};
  const bool save = stat("demo-output", &info) == 0;
  table->Next();
  const struct {
    kiv::TnpDataView View;
    const char* File;
  } shots[] = {
      {kiv::npvRecord, "demo-output/RecordView.png"},
      {kiv::npvGrid, "demo-output/GridView.png"},
      {kiv::npvHGrid, "demo-output/HorzGridView.png"},
      {kiv::npvSplit, "demo-output/SplitView.png"},
  };
  for (const auto& shot : shots) {
    views->SetDataView(shot.View);
    views->Click();
    kiv::TnpAutoForm* view = views->Form();
    if (view == nullptr) continue;
    input::Settle();
    if (save) view->SaveToPng(shot.File);
    view->Close();
    Application->ProcessMessages();
  }
  // The blob button edits the memo the focus is in.
  if (notes->CanFocus()) notes->SetFocus();
  input::Settle();
  if (!blob->Enabled()) return;
  blob->Click();
  input::Settle();
  for (int i = 0; i < notes->ComponentCount(); ++i) {
    auto* editor = ObjectCast<kiv::TkivafMemoFieldEdit>(notes->Components(i));
    if (editor == nullptr) continue;
    if (save) editor->SaveToPng("demo-output/BlobEditMemo.png");
    editor->Close();
    break;
  }
  Application->ProcessMessages();
  if (notes->CanFocus()) notes->SetFocus();
}

TForm* CreateRecordViewsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "RecordViews", "Record views of a data source", 500, 300);
  auto* source = new TDataSource(form);
  source->SetName("ContactsSource");
  source->SetDataSet(ContactsTable(form));

  auto* panel = new kiv::TNavPanel(form);
  panel->SetName("ContactsNav");
  panel->SetParent(form);
  panel->SetHeight(30);
  int32_t x = 4;
  AddButton<kiv::TnpFirst>(panel, form, "First", ResourceGlyph("NPFIRST"), x);
  AddButton<kiv::TnpPrev>(panel, form, "Prev", ResourceGlyph("NPPREV"), x);
  AddButton<kiv::TnpNext>(panel, form, "Next", ResourceGlyph("NPNEXT"), x);
  AddButton<kiv::TnpLast>(panel, form, "Last", ResourceGlyph("NPLAST"), x);
  x += 6;
  auto* views = AddButton<kiv::TnpDataSourceEdit>(panel, form, "DataSourceEdit", DrawnGlyph(true), x);
  views->SetDataSource(source);
  AddButton<kiv::TnpBlobEdit>(panel, form, "BlobEdit", DrawnGlyph(false), x);
  // The buttons are in place before the panel is bound, so they hear the binding.
  panel->SetDataSource(source);
  panel->SetAutoDataSource(true);
  panel->SetAutoField(true);

  AddFieldEdits(form, source, {"Name", "City"}, 50, 180);
  auto* notesLabel = Add<TLabel>(form, form, "NotesLabel", 256, 44, 50, 16);
  notesLabel->SetCaption("Notes");
  auto* notes = Add<TDBMemo>(form, form, "NotesMemo", 306, 40, 184, 50);
  notes->SetDataSource(source);
  notes->SetDataField("Notes");
  auto* grid = Add<TDBGrid>(form, form, "ContactsGrid", 10, 100, 480, 190);
  grid->SetDataSource(source);
  if (kiv::NavPanelNotifier != nullptr) kiv::NavPanelNotifier->AddForm(form);
  // Once the page is active (and the notifier follows its focus), once only.
  OnFirstActivate(form, &OpenViews);
  return form;
}

}  // namespace

static TGalleryRegistration recordViews("RecordViews", &CreateRecordViewsGallery);

}  // namespace kivdemo
