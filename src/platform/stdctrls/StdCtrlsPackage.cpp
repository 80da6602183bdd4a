// The package frame of the standard controls: its information record and
// its modules in order. The start-up step of each module registers its
// control classes for streaming (so forms that name them can be read from
// text); the shut-down step takes them out again. Listed last among the
// sources.
#include <iterator>
#include <vector>

#include "platform/core/Modules.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ComCtrls.h"
#include "platform/stdctrls/CommonDialogs.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/FileCtrl.h"
#include "platform/stdctrls/Grids.h"
#include "platform/stdctrls/LoginDialog.h"
#include "platform/stdctrls/Mask.h"
#include "platform/stdctrls/MessageForms.h"
#include "platform/stdctrls/Notebook.h"
#include "platform/stdctrls/Outline.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/stdctrls/Spin.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/stdctrls/TabNotBk.h"
#include "platform/stdctrls/Tabs.h"
#include "platform/stdctrls/TreeView.h"

namespace {

using plat::TClassInfo;

// The classes of each module. Function-local, because the steps run from
// the library's constructor (before dynamic initialisation may have run).
template <int Module>
const std::vector<const TClassInfo*>& ModuleClasses();

// The ten classes of the StdCtrls module. Each specialisation gives one module its list; the
// primary template has no body, so a module number without a specialisation fails at link time.
template <>
const std::vector<const TClassInfo*>& ModuleClasses<0>() {
  // Built on the first call, so the list exists whenever a step asks for it, whatever order other
  // globals are set up in; C++ makes that first initialisation thread-safe.
  static const std::vector<const TClassInfo*> classes = {
      &plat::TLabel::StaticClass(),    &plat::TEdit::StaticClass(),        &plat::TMemo::StaticClass(),
      &plat::TButton::StaticClass(),   &plat::TCheckBox::StaticClass(),    &plat::TRadioButton::StaticClass(),
      &plat::TListBox::StaticClass(),  &plat::TComboBox::StaticClass(),    &plat::TGroupBox::StaticClass(),
      &plat::TScrollBar::StaticClass(),
  };
  // Every call returns the same vector.
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<1>() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TPanel::StaticClass(), &plat::TBevel::StaticClass(),      &plat::TShape::StaticClass(),
      &plat::TImage::StaticClass(), &plat::TRadioGroup::StaticClass(),
  };
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<2>() {
  static const std::vector<const TClassInfo*> classes = {&plat::TBitBtn::StaticClass(),
                                                         &plat::TSpeedButton::StaticClass()};
  return classes;
}

// A module with one class keeps the vector form, so every ClassUnit entry reads its list the same
// way.
template <>
const std::vector<const TClassInfo*>& ModuleClasses<3>() {
  static const std::vector<const TClassInfo*> classes = {&plat::TMaskEdit::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<4>() {
  static const std::vector<const TClassInfo*> classes = {&plat::TStatusBar::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<5>() {
  static const std::vector<const TClassInfo*> classes = {&plat::TSpinButton::StaticClass(),
                                                         &plat::TSpinEdit::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<6>() {
  static const std::vector<const TClassInfo*> classes = {&plat::TScrollBox::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<7>() {
  static const std::vector<const TClassInfo*> classes = {&plat::TDrawGrid::StaticClass(),
                                                         &plat::TStringGrid::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<8>() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TNotebook::StaticClass(), &plat::TPage::StaticClass(), &plat::TTabSet::StaticClass(),
      &plat::TTabbedNotebook::StaticClass(), &plat::TTabPage::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<9>() {
  static const std::vector<const TClassInfo*> classes = {&plat::TOutline::StaticClass(),
                                                         &plat::TTreeView::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<10>() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TDirectoryListBox::StaticClass(), &plat::TDriveComboBox::StaticClass(),
      &plat::TFileListBox::StaticClass(), &plat::TFilterComboBox::StaticClass()};
  return classes;
}

template <>
const std::vector<const TClassInfo*>& ModuleClasses<11>() {
  static const std::vector<const TClassInfo*> classes = {
      &plat::TOpenDialog::StaticClass(),  &plat::TSaveDialog::StaticClass(),
      &plat::TFontDialog::StaticClass(),  &plat::TColorDialog::StaticClass(),
      &plat::TPrintDialog::StaticClass(), &plat::TPrinterSetupDialog::StaticClass(),
      &plat::TFindDialog::StaticClass(),  &plat::TReplaceDialog::StaticClass()};
  return classes;
}

// Modules in start-up order. The first twelve wrap a class list: ClassUnit takes the list function
// as a template argument, so the table holds only names and function pointers, and building it
// calls nothing. The last two bring their own start-up and shut-down functions.
constexpr plat::TUnitEntry kUnits[] = {
    plat::ClassUnit<&ModuleClasses<0>>("StdCtrls"),
    plat::ClassUnit<&ModuleClasses<1>>("ExtCtrls"),
    plat::ClassUnit<&ModuleClasses<2>>("Buttons"),
    plat::ClassUnit<&ModuleClasses<3>>("Mask"),
    plat::ClassUnit<&ModuleClasses<4>>("ComCtrls"),
    plat::ClassUnit<&ModuleClasses<5>>("Spin"),
    plat::ClassUnit<&ModuleClasses<6>>("ScrollBox"),
    plat::ClassUnit<&ModuleClasses<7>>("Grids"),
    plat::ClassUnit<&ModuleClasses<8>>("Notebooks"),
    plat::ClassUnit<&ModuleClasses<9>>("Outlines"),
    plat::ClassUnit<&ModuleClasses<10>>("FileCtrl"),
    plat::ClassUnit<&ModuleClasses<11>>("Dialogs"),
    {"LoginDialog", &plat::LoginDialogStartUp, &plat::LoginDialogShutDown},
    {"MessageForms", &plat::MessageFormsStartUp, &plat::MessageFormsShutDown},
};

// The unit count comes from std::size, so it always matches kUnits.
constexpr plat::TPackageInfo kPackage = {
    "plat_stdctrls", plat::puAnyTime, nullptr, 0, kUnits, static_cast<uint32_t>(std::size(kUnits)), nullptr,
};

}  // namespace

KIV_PACKAGE(kPackage)
