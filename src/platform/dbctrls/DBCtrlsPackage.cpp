// The package frame of the data-aware controls. The start-up of its first
// unit registers the control classes for streaming (so forms that name them
// can be read) and lets a field give the focus to the control that shows
// it; the second registers the data grid, its column classes and the
// navigator. Shut-downs undo both. Listed last among the sources.
#include <iterator>
#include <vector>

#include "platform/core/Modules.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"

namespace {

using plat::TClassInfo;

// Function-local, because the steps run from the library's constructor.
const std::vector<const TClassInfo*>& ControlClasses() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TDBText::StaticClass(),          &plat::TDBEdit::StaticClass(),
      &plat::TDBMemo::StaticClass(),          &plat::TDBImage::StaticClass(),
      &plat::TDBListBox::StaticClass(),       &plat::TDBComboBox::StaticClass(),
      &plat::TDBCheckBox::StaticClass(),      &plat::TDBRadioGroup::StaticClass(),
      &plat::TDBLookupListBox::StaticClass(), &plat::TDBLookupComboBox::StaticClass(),
      &plat::TDBLookupList::StaticClass(),    &plat::TDBLookupCombo::StaticClass(),
  };
  return classes;
}

const std::vector<const TClassInfo*>& GridClasses() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TDBGrid::StaticClass(), &plat::TColumn::StaticClass(), &plat::TColumnTitle::StaticClass(),
      &plat::TDBGridColumns::StaticClass(), &plat::TDBNavigator::StaticClass()};
  return classes;
}

plat::TControlFocusHandler gPreviousFocusHandler;

// A field asks for its control (TField::FocusControl): a window control
// that can take the focus takes it.
bool FocusFieldControl(plat::TComponent* control) {
  auto* win = dynamic_cast<plat::TWinControl*>(control);
  if (win == nullptr || !win->CanFocus()) return false;
  win->SetFocus();
  return true;
}

void StartUp() {
  for (const TClassInfo* cls : ControlClasses()) plat::RegisterClass(*cls);
  gPreviousFocusHandler = plat::SetControlFocusHandler(&FocusFieldControl);
}

void ShutDown() {
  plat::SetControlFocusHandler(gPreviousFocusHandler);
  gPreviousFocusHandler = nullptr;
  for (const TClassInfo* cls : ControlClasses()) plat::UnRegisterClass(*cls);
}

constexpr plat::TUnitEntry kUnits[] = {
    {"DBCtrls", &StartUp, &ShutDown},
    plat::ClassUnit<&GridClasses>("DBGrids"),
};

constexpr plat::TPackageInfo kPackage = {
    "plat_dbctrls", plat::puAnyTime, nullptr, 0, kUnits, static_cast<uint32_t>(std::size(kUnits)), nullptr,
};

}  // namespace

KIV_PACKAGE(kPackage)
