// Building the demo's forms in code: a control placed on its parent, a
// navigation button with a glyph from the package resources, a column of
// labelled data-aware edits, and a step run once when a form is first
// activated.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace kivdemo {

// A control of class T named `name`, owned by `owner`, on `parent` at the bounds given.
template <class T>
T* Add(plat::TWinControl* parent, plat::TComponent* owner, const std::string& name, int32_t x, int32_t y, int32_t w,
       int32_t h) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

// A navigation button of class T on `panel` at (`x`, `y`), its glyph read from
// the resource `glyph`; `x` moves past it, with a wider gap after the last
// button of a group.
template <class T>
T* AddNavButton(plat::TWinControl* panel, plat::TComponent* owner, const std::string& name, const char* glyph,
                const std::string& hint, int32_t y, int32_t& x, bool groupEnd = false) {
  auto* button = new T(owner);
  button->SetName(name);
  button->SetBounds(x, y, 25, 25);
  plat::TBitmap picture;
  picture.LoadFromResourceName(glyph);
  button->Picture()->SetBitmap(&picture);
  button->SetHint(hint);
  button->SetShowHint(true);
  button->SetParent(panel);
  x += groupEnd ? 31 : 25;
  return button;
}

// One row per field from the top of the form's data area: the field's name as
// a label, then a data-aware edit on `source` (rows 28 pixels apart).
inline void AddFieldEdits(plat::TForm* form, plat::TDataSource* source, std::initializer_list<const char*> fields,
                          int32_t labelWidth, int32_t editWidth) {
  int32_t row = 0;
  for (const char* field : fields) {
    auto* label = Add<plat::TLabel>(form, form, std::string(field) + "Label", 10, 44 + 28 * row, labelWidth, 16);
    label->SetCaption(field);
    auto* edit =
        Add<plat::TDBEdit>(form, form, std::string(field) + "Edit", 10 + labelWidth, 40 + 28 * row, editWidth, 22);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    ++row;
  }
}

// Runs `step` once, when `form` is first activated (a gallery page opens its
// dialogs only once it is on screen and the focus follows it).
inline void OnFirstActivate(plat::TForm* form, void (*step)(plat::TForm*)) {
  form->SetOnActivate([form, step](plat::TObject*) {
    // Clearing the handler frees this lambda: only the copies are used after it.
    plat::TForm* page = form;
    void (*run)(plat::TForm*) = step;
    page->SetOnActivate(nullptr);
    run(page);
  });
}

}  // namespace kivdemo
