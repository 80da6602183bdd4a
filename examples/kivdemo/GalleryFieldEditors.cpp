// The gallery page of the auto-edit field: two auto-edits on a small table of
// the local store, one on a memo field and one on a graphic field. When the
// page shows, both are double-clicked, so the memo and graphic field editors
// open beside it; headless, their pictures go to demo-output/ as well.
#include "Gallery.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "data/Kivdbaut.h"
#include "platform/core/Stream.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualKeys.h"

namespace kivdemo {

using namespace plat;

namespace {

// A small picture for the graphic field: sky, sun and a hill.
std::string LandscapeBytes() {
  TBitmap bitmap(120, 80);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(TColor(0xF0C080));
  c->FillRect({0, 0, 120, 80});
  c->Brush()->SetColor(clYellow);
  c->Pen()->SetColor(clOlive);
  c->Ellipse(80, 10, 104, 34);
  c->Brush()->SetColor(clGreen);
  c->Pen()->SetColor(clGreen);
  c->Ellipse(-40, 45, 100, 130);
  c->Brush()->SetColor(TColor(0x008000));
  c->Ellipse(50, 55, 170, 140);
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

TTable* NotesTable(TComponent* owner) {
  std::string dir = std::filesystem::absolute("demo-data/field-editors").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* table = new TTable(owner);
  table->SetDatabaseName(dir);
  table->SetTableName("notes.db");
  table->FieldDefs().Add("Title", ftString, 30);
  table->FieldDefs().Add("Notes", ftMemo);
  table->FieldDefs().Add("Photo", ftGraphic);
  table->CreateTable();
  table->Open();
  table->Append();
  table->FieldByName("Title")->SetAsString("Hill walk");
  table->FieldByName("Notes")->SetAsString(
      "Start at the car park by the old mill.\r\nFollow the stream up to the bridge, then take the path "
      "along the ridge.\r\nThe view from the top is worth the climb.");
  table->FieldByName("Photo")->SetAsString(LandscapeBytes());
  table->Post();
  return table;
}

template <class T>
T* Add(TForm* form, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* c = new T(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(x, y, w, h);
  return c;
}

// Double-clicks both auto-edits, so the editors open; headless, saves their
// pictures next to the page's.
void OpenEditors(TForm* form) {
  for (const char* name : {"NotesEdit", "PhotoEdit"}) {
    auto* edit = form->FindComponentOf<kiv::TDBAutoEdit>(name);
    if (edit == nullptr) continue;
    edit->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    TForm* editor = edit->PopupForm();
    struct stat info {};
    if (editor != nullptr && stat("demo-output", &info) == 0) {
      editor->SaveToPng(std::string("demo-output/") +
                        (std::string(name) == "NotesEdit" ? "MemoFieldEditor.png" : "GraphicFieldEditor.png"));
    }
  }
}

TForm* CreateFieldEditorsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "FieldEditors", "Auto-edit field and field editors", 420, 150);
  auto* source = new TDataSource(form);
  source->SetName("NotesSource");
  source->SetDataSet(NotesTable(form));
  auto* hint = Add<TLabel>(form, "HintLabel", 10, 10, 400, 16);
  hint->SetCaption("Double-click an auto-edit to open its field editor.");
  const struct {
    const char* Label;
    const char* Name;
    const char* Field;
    int32_t Top;
  } rows[] = {
      {"Title", "TitleEdit", "Title", 40}, {"Notes", "NotesEdit", "Notes", 72}, {"Photo", "PhotoEdit", "Photo", 104}};
  for (const auto& row : rows) {
    auto* label = Add<TLabel>(form, std::string(row.Name) + "Label", 10, row.Top + 4, 60, 16);
    label->SetCaption(row.Label);
    auto* edit = Add<kiv::TDBAutoEdit>(form, row.Name, 80, row.Top, 320, 24);
    edit->SetDataSource(source);
    edit->SetDataField(row.Field);
  }
  form->SetOnShow([form](TObject*) { OpenEditors(form); });
  return form;
}

}  // namespace

static TGalleryRegistration fieldEditors("FieldEditors", &CreateFieldEditorsGallery);

}  // namespace kivdemo
