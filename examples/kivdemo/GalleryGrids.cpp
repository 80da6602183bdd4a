// The gallery page of the grids, page containers, outlines, tree views and
// file controls: a string grid with headings, a range selected and a wider
// column; an owner-drawn draw grid; a notebook turned by a tab set under
// it; a tabbed notebook with two rows of tabs; an outline and a tree view
// with open and closed branches; and the drive, directory, filter and file
// lists on /usr.
#include "Gallery.h"

#include <string>

#include "platform/stdctrls/FileCtrl.h"
#include "platform/stdctrls/Grids.h"
#include "platform/stdctrls/Notebook.h"
#include "platform/stdctrls/Outline.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/stdctrls/TabNotBk.h"
#include "platform/stdctrls/Tabs.h"
#include "platform/stdctrls/TreeView.h"

namespace kivdemo {

using namespace plat;

namespace {

// Controls placed on a notebook page are still owned by the page's form when it has one, so they
// are freed with it and named in one namespace; the parent owns them only when it has no form.
template <class T>
T* Add(TWinControl* parent, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  TComponent* owner = GetParentForm(parent) ? static_cast<TComponent*>(GetParentForm(parent)) : parent;
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

// Bold, auto-sized heading label; the 200 by 14 bounds are only a starting size that auto-size
// then fits to the caption.
void AddHeading(TForm* form, const char* name, const char* caption, int32_t x, int32_t y) {
  auto* label = Add<TLabel>(form, name, x, y, 200, 14);
  label->SetAutoSize(true);
  label->SetCaption(caption);
  label->Font()->SetStyle({fsBold});
}

// Colour swatches in the draw grid: a hue per column, lighter down the rows.
void DrawSwatch(TObject* sender, int32_t col, int32_t row, TRect rect, TGridDrawState state) {
  // The cast holds because this handler is hooked to the draw grid alone.
  auto* grid = static_cast<TDrawGrid*>(sender);
  // Fixed cells are left as the grid draws them.
  if (state.Contains(gdFixed)) return;
  const TColor hues[] = {clRed, clOlive, clGreen, clTeal, clBlue, clPurple};
  // With seven columns, column 6 wraps round to hues[0].
  TColor base = ColorToRGB(hues[col % 6]);
  // Each row lightens by 30 per channel, so row 7 adds 210.
  int32_t lift = row * 30;
  // Takes one byte-wide channel and adds the lift, capped at 255; with clOlive (0x008080) on row 3
  // that gives 218, 218 and 90.
  auto part = [&](int shift) { return std::min(255, static_cast<int32_t>((base >> shift) & 0xFF) + lift); };
  TCanvas* c = grid->Canvas();
  // Puts the three channels back into the same byte positions they were read from.
  c->Brush()->SetColor(TColor(part(0) | (part(8) << 8) | (part(16) << 16)));
  // A 3-pixel inset leaves a gap round each swatch.
  TRect inner{rect.Left + 3, rect.Top + 3, rect.Right - 3, rect.Bottom - 3};
  c->FillRect(inner);
}

TForm* CreateGridsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "Grids", "Grids, notebooks, outlines, trees and file lists", 760, 560);

  AddHeading(form, "GridHeading", "String grid (range selected) and draw grid", 8, 4);
  auto* strings = Add<TStringGrid>(form, "StringGrid", 8, 22, 360, 150);
  strings->SetColCount(6);
  strings->SetRowCount(12);
  strings->SetDefaultColWidth(56);
  strings->SetDefaultRowHeight(20);
  // Column 1 holds the names, so it gets 90 pixels against the default 56.
  strings->SetColWidths(1, 90);
  // Editing and column resizing are added to the options the grid already has.
  strings->SetOptions(strings->Options() + goEditing + goColSizing);
  const char* heads[] = {"", "Customer", "Q1", "Q2", "Q3", "Q4"};
  const char* names[] = {"Ashford", "Brandt", "Corliss", "Delmar", "Eames", "Fulton",
                         "Garrow",  "Hale",   "Irwin",   "Jessup", "Kemble"};
  // Row 0 holds the headings; its first cell stays empty above the row numbers.
  for (int c = 0; c < 6; ++c) strings->SetCells(c, 0, heads[c]);
  for (int r = 1; r < 12; ++r) {
    strings->SetCells(0, r, std::to_string(r));
    strings->SetCells(1, r, names[r - 1]);
    // The values fall in 100 to 999; for row 1, column 2, 37 + 106 = 143, giving 243.
    for (int c = 2; c < 6; ++c) strings->SetCells(c, r, std::to_string((r * 37 + c * 53) % 900 + 100));
  }
  // Selects columns 2 to 4 of rows 2 to 4.
  strings->SetSelection({2, 2, 4, 4});

  auto* swatches = Add<TDrawGrid>(form, "DrawGrid", 380, 22, 372, 150);
  swatches->SetColCount(7);
  swatches->SetRowCount(8);
  swatches->SetDefaultColWidth(48);
  swatches->SetDefaultRowHeight(22);
  swatches->SetOnDrawCell(TDrawCellEvent(&DrawSwatch));

  AddHeading(form, "PagesHeading", "Notebook with a tab set, and a tabbed notebook", 8, 180);
  auto* notebook = Add<TNotebook>(form, "Notebook", 8, 198, 250, 120);
  // One page per line: Summary, Details and Notes.
  notebook->Pages()->SetText("Summary\r\nDetails\r\nNotes\r\n");
  auto* memo = Add<TMemo>(notebook->PageControl(0), "SummaryMemo", 8, 8, 230, 100);
  memo->Lines()->SetText("The notebook shows one page;\r\nthe tab set below turns it.\r\n");
  auto* tabs = Add<TTabSet>(form, "TabSet", 8, 318, 250, 21);
  // The tabs copy the page names, so tab i matches page i, and the change handler turns the
  // notebook to the chosen tab.
  tabs->Tabs()->Assign(notebook->Pages());
  tabs->SetTabIndex(0);
  tabs->SetOnChange([notebook](TObject*, int32_t newTab, bool&) { notebook->SetPageIndex(newTab); });

  auto* tabbed = Add<TTabbedNotebook>(form, "TabbedNotebook", 270, 192, 482, 150);
  // Six pages at four tabs a row give two rows of tabs.
  tabbed->SetTabsPerRow(4);
  tabbed->Pages()->SetText("General\r\nAddress\r\nOrders\r\nPayments\r\nNotes\r\nHistory\r\n");
  // Page 2 is Orders, where the list and the check box below are placed.
  tabbed->SetPageIndex(2);
  auto* orders = Add<TListBox>(tabbed->PageControl(2), "OrdersList", 8, 8, 200, 60);
  orders->Items()->SetText("1001 Bicycle\r\n1002 Lamp\r\n1003 Bell\r\n");
  orders->SetItemIndex(1);
  Add<TCheckBox>(tabbed->PageControl(2), "ShippedCheck", 220, 8, 120, 20)->SetCaption("Shipped");

  AddHeading(form, "TreesHeading", "Outline and tree view", 8, 350);
  auto* outline = Add<TOutline>(form, "Outline", 8, 368, 180, 184);
  // Leading tabs set each line's depth, so World and Space are the top-level items.
  outline->Lines()->SetText(
      "World\r\n\tEurope\r\n\t\tFrance\r\n\t\tItaly\r\n\tAsia\r\n\t\tJapan\r\n\tAmerica\r\nSpace\r\n\tMoon\r\n");
  outline->Items(1)->Expand();
  outline->Items(2)->Expand();
  outline->SetSelectedItem(4);

  auto* tree = Add<TTreeView>(form, "TreeView", 196, 368, 180, 184);
  // Add with a node makes a sibling of it, so Vegetables and Grains are top-level like Fruit,
  // while AddChild nests under its node.
  TTreeNode* fruit = tree->Items()->Add(nullptr, "Fruit");
  tree->Items()->AddChild(fruit, "Apple");
  TTreeNode* pear = tree->Items()->AddChild(fruit, "Pear");
  tree->Items()->AddChild(pear, "Williams");
  tree->Items()->AddChild(pear, "Conference");
  TTreeNode* veg = tree->Items()->Add(fruit, "Vegetables");
  tree->Items()->AddChild(veg, "Leek");
  tree->Items()->Add(fruit, "Grains");
  // Expands Fruit and every branch under it, Pear included; Vegetables stays closed.
  fruit->Expand(true);
  // Keeps Pear highlighted even while the tree lacks focus.
  tree->SetHideSelection(false);
  tree->SetSelected(pear);

  AddHeading(form, "FilesHeading", "Drive, directory, filter and file lists", 386, 350);
  auto* drives = Add<TDriveComboBox>(form, "Drives", 386, 368, 180, 24);
  auto* dirs = Add<TDirectoryListBox>(form, "Directories", 386, 396, 180, 156);
  auto* filter = Add<TFilterComboBox>(form, "Filter", 572, 368, 180, 24);
  auto* files = Add<TFileListBox>(form, "Files", 572, 396, 180, 156);
  // Description and mask alternate between the bars, making two choices.
  filter->SetFilter("All files (*.*)|*.*|Text (*.txt)|*.txt");
  // Chains the lists: the filter and the directory list drive the file list, and the drive box
  // drives the directory list.
  filter->SetFileList(files);
  files->SetShowGlyphs(true);
  files->SetFileType({ftNormal, ftDirectory});
  dirs->SetFileList(files);
  drives->SetDirList(dirs);
  dirs->SetDirectory("/usr");
  drives->SetDrive("/usr");
  return form;
}

}  // namespace

// Files the factory under the key "Grids" at program start.
static TGalleryRegistration grids("Grids", &CreateGridsGallery);

}  // namespace kivdemo
