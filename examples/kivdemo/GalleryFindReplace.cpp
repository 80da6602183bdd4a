// The gallery page of find and replace: a table of cities edited in
// data-aware edits and a data grid under a navigation panel with moving
// buttons and the find button. When the page shows, the find button opens
// its dialog, searches for "Paris" and switches the dialog to replace mode;
// headless, both looks of the dialog are saved next to the page's picture.
#include "FormBuild.h"
#include "Gallery.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "navpanel/Kivffind.h"
#include "navpanel/Kivnp.h"
#include "navpanel/Kivnpbtn.h"
#include "navpanel/Kivnpedt.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Input.h"

namespace kivdemo {

using namespace plat;

namespace {

const char* const kPlaces[][2] = {{"Louvre", "Paris"},       {"Colosseum", "Rome"},     {"Brandenburg Gate", "Berlin"},
                                  {"Eiffel Tower", "Paris"}, {"Vigeland Park", "Oslo"}, {"Pantheon", "Rome"},
                                  {"Sacre-Coeur", "Paris"},  {"Reichstag", "Berlin"}};

// The table lives in demo-data/find-replace/; it is made afresh each run.
TTable* PlacesTable(TComponent* owner) {
  std::string dir = std::filesystem::absolute("demo-data/find-replace").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto* table = new TTable(owner);
  table->SetName("Places");
  table->SetDatabaseName(dir);
  table->SetTableName("places.db");
  table->FieldDefs().Add("Id", ftInteger);
  table->FieldDefs().Add("Sight", ftString, 30);
  table->FieldDefs().Add("City", ftString, 20);
  table->CreateTable();
  table->Open();
  int32_t id = 1;
  for (const auto& place : kPlaces)
    table->AppendRecord({TDbValue::Integer(id++), TDbValue::Text(place[0]), TDbValue::Text(place[1])});
  table->First();
  return table;
}

// Opens the find dialog over the City edit, finds "Paris" and switches the
// dialog to replace mode, saving a picture of each look when headless.
void OpenDialog(TForm* form) {
  auto* find = form->FindComponentOf<kiv::TnpFindReplace>("Find");
  auto* city = form->FindComponentOf<TWinControl>("CityEdit");
  if (find == nullptr || city == nullptr) return;
  if (city->CanFocus()) city->SetFocus();
  input::Settle();
  find->SetFindText("Paris");
  find->Click();
  kiv::TkivsfDBFindReplace* dialog = find->Dialog();
  if (dialog == nullptr) return;
  find->Find();
  input::Settle();
  struct stat info {};
  const bool save = stat("demo-output", &info) == 0;
  if (save) dialog->SaveToPng("demo-output/FindDialog.png");
  dialog->btnReplace->Click();
  dialog->edtReplace->SetText("Lutetia");
  input::Settle();
  if (save) dialog->SaveToPng("demo-output/ReplaceDialog.png");
}

TForm* CreateFindReplaceGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "FindReplace", "Find and replace", 480, 260);
  auto* source = new TDataSource(form);
  source->SetName("PlacesSource");
  source->SetDataSet(PlacesTable(form));

  auto* panel = new kiv::TNavPanel(form);
  panel->SetName("PlacesNav");
  panel->SetParent(form);
  panel->SetHeight(30);
  int32_t x = 4;
  AddNavButton<kiv::TnpFirst>(panel, form, "First", "NPFIRST", "First", 2, x);
  AddNavButton<kiv::TnpPrev>(panel, form, "Prev", "NPPREV", "Prev", 2, x);
  AddNavButton<kiv::TnpNext>(panel, form, "Next", "NPNEXT", "Next", 2, x);
  AddNavButton<kiv::TnpLast>(panel, form, "Last", "NPLAST", "Last", 2, x, true);
  auto* find = AddNavButton<kiv::TnpFindReplace>(panel, form, "Find", "NPFIND", "Find", 2, x);
  find->SetOptionsFind(kiv::TnpFindOptions{kiv::nfrDown, kiv::nfrShowProgress, kiv::nfrFocusField, kiv::nfrShowHelp});
  panel->SetDataSource(source);
  panel->SetAutoDataSource(true);
  panel->SetAutoField(true);

  AddFieldEdits(form, source, {"Sight", "City"}, 60, 220);
  auto* grid = Add<TDBGrid>(form, form, "PlacesGrid", 10, 100, 460, 150);
  grid->SetDataSource(source);
  if (kiv::NavPanelNotifier != nullptr) kiv::NavPanelNotifier->AddForm(form);
  // Once the page is active (and the notifier follows its focus), once only.
  OnFirstActivate(form, &OpenDialog);
  return form;
}

}  // namespace

static TGalleryRegistration findReplace("FindReplace", &CreateFindReplaceGallery);

}  // namespace kivdemo
