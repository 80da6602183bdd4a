// The gallery page of the split containers: a vertical bi split holding a
// horizontal one, a tri split, a quad split with its own bar colour, a multi
// split in a three-pane layout, a scrolling bi split whose panes scroll
// together, and a split bar between two windowed controls.
#include <string>

#include "Gallery.h"
#include "controls/panels/Kivsplit.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kivdemo {

using namespace plat;

namespace {

// Places a bold caption at (x, y) on the form. The form is both owner and parent, and the label
// keeps whatever size it gets by default.
void AddHeading(TForm* form, const char* name, const char* caption, int32_t x, int32_t y) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetLeft(x);
  label->SetTop(y);
  label->SetCaption(caption);
  label->Font()->SetStyle({fsBold});
}

// A caption in the middle of a pane.
void Mark(TForm* form, TWinControl* pane, const std::string& name, const std::string& caption) {
  // The form owns the label but the pane is its parent, so the caption sits 6 pixels in from the
  // pane's top-left corner and moves with the pane. Callers build a distinct name for each mark
  // from a prefix and the pane index.
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(pane);
  label->SetCaption(caption);
  label->SetLeft(6);
  label->SetTop(6);
}

// Works for any split class whose constructor takes the form. The form is both owner and parent,
// so the split is placed in form coordinates.
template <class T>
T* AddSplit(TForm* form, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* split = new T(form);
  split->SetName(name);
  split->SetParent(form);
  split->SetBounds(x, y, w, h);
  return split;
}

// Lays out six demos in a grid of three columns and two rows. The columns start at x 8, 220 and
// 432, each 200 wide with 12 pixels between. The rows start at y 24 and 196, each 140 high, with
// each heading 20 pixels above its demo.
TForm* CreateSplitsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "Splits", "Split containers and the split bar", 640, 380);

  AddHeading(form, "BiHeading", "Bi split holding a bi split", 8, 4);
  auto* outer = AddSplit<kiv::TBiSplit>(form, "Outer", 8, 24, 200, 140);
  outer->SetSplitHPos(80);
  Mark(form, outer->GetPane(0), "OuterLeft", "Left");
  // The inner split lives in pane 1 of the outer one. Together with alClient, this makes it fill
  // that pane and follow the outer bar when the bar moves.
  auto* inner = new kiv::TBiSplit(form);
  inner->SetName("Inner");
  inner->SetParent(outer->GetPane(1));
  inner->SetAlign(alClient);
  inner->SetLayout(kiv::bslHorz);
  // The pane already has its own frame, so the inner split drops its outer bevel.
  inner->SetBevelOuter(bvNone);
  inner->SetSplitVPos(60);
  Mark(form, inner->GetPane(0), "InnerTop", "Top");
  Mark(form, inner->GetPane(1), "InnerBottom", "Bottom");

  AddHeading(form, "TriHeading", "Tri split", 220, 4);
  auto* tri = AddSplit<kiv::TTriSplit>(form, "Tri", 220, 24, 200, 140);
  tri->SetSplitHPos(70);
  tri->SetSplitVPos(80);
  tri->SetThickness(4);
  // A tri split has three panes, numbered 0 to 2.
  for (int i = 0; i < 3; ++i) Mark(form, tri->GetPane(i), "TriMark" + std::to_string(i), "Pane " + std::to_string(i));

  AddHeading(form, "QuadHeading", "Quad split, own bar colour", 432, 4);
  auto* quad = AddSplit<kiv::TQuadSplit>(form, "Quad", 432, 24, 200, 140);
  // The colour, thickness and bevel set here apply to this quad split alone, which sets it apart
  // from the other demos.
  quad->SetSplitColor(clNavy);
  quad->SetThickness(5);
  quad->SetSplitBevel(bsLowered);
  for (int i = 0; i < 4; ++i) Mark(form, quad->GetPane(i), "QuadMark" + std::to_string(i), std::to_string(i));

  AddHeading(form, "MultiHeading", "Multi split, top-left-right", 8, 176);
  auto* multi = AddSplit<kiv::TMultiSplit>(form, "Multi", 8, 196, 200, 140);
  // Only the vertical position is set for this layout; the horizontal one keeps its default.
  multi->SetLayout(kiv::mslTopLeftRight);
  multi->SetSplitVPos(50);
  multi->SetSplitColor(clTeal);
  multi->SetBorderStyle(bsSingle);
  for (int i = 0; i < 3; ++i)
    Mark(form, multi->GetPane(i), "MultiMark" + std::to_string(i), "Pane " + std::to_string(i));

  AddHeading(form, "ScrollHeading", "Scrolling panes in step", 220, 176);
  auto* scrolling = AddSplit<kiv::TSBiSplit>(form, "Scrolling", 220, 196, 200, 140);
  // Labels, which take no focus: a focused control would scroll itself into view.
  for (int i = 0; i < 2; ++i)
    for (int line = 0; line < 24; ++line) {
      auto* label = new TLabel(form);
      label->SetName("Line" + std::to_string(i) + "_" + std::to_string(line));
      label->SetParent(scrolling->GetScrollPane(i));
      label->SetLeft(4);
      label->SetTop(4 + line * 16);
      label->SetCaption((i == 0 ? "Left " : "Right ") + std::to_string(line + 1));
    }
  scrolling->SetSplitHPos(100);
  // Synchronising is switched on after the panes are filled; the message sent at show time relies
  // on it.
  scrolling->SetSyncVScroll(true);
  // Once the panes are on the screen, scrolling the left one scrolls both.
  form->SetOnShow(TNotifyEvent([scrolling](TObject*) {
    // MAKEWPARAM puts SB_THUMBPOSITION in the low word and the position 60 in the high word. Only
    // pane 0 receives the message; pane 1 reaches 60 through the synchronisation.
    scrolling->GetScrollPane(0)->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60), 0);
  }));

  AddHeading(form, "BarHeading", "Split bar between two windows", 432, 176);
  auto* host = new TPanel(form);
  host->SetName("BarHost");
  host->SetParent(form);
  host->SetBounds(432, 196, 200, 140);
  host->SetBevelOuter(bvLowered);
  // Two memos act as the windowed controls on either side of the bar; both are children of the
  // lowered host panel.
  auto* left = new TMemo(form);
  left->SetName("BarLeft");
  left->SetParent(host);
  left->SetText("Window A");
  auto* right = new TMemo(form);
  right->SetName("BarRight");
  right->SetParent(host);
  right->SetText("Window B");
  auto* bar = new kiv::TSplitBar(form);
  bar->SetName("Bar");
  bar->SetParent(host);
  bar->SetWindowA(left);
  bar->SetWindowB(right);
  // The bar is linked to window A and window B, then set to position 80 inside the 200-wide host.
  bar->SetPos(80);

  auto* note = new TLabel(form);
  note->SetName("Note");
  note->SetParent(form);
  note->SetLeft(8);
  // Top 350 puts the note just below the lower row, which ends at 196 + 140 = 336.
  note->SetTop(350);
  note->SetCaption(
      "Drag a bar, or focus a split and use the arrow keys; over the quad split's crossing both bars move.");
  return form;
}

}  // namespace

// A namespace-scope object, so its constructor runs during static initialisation, before main. It
// pairs the page name "Splits" with CreateSplitsGallery.
static TGalleryRegistration splits("Splits", &CreateSplitsGallery);

}  // namespace kivdemo
