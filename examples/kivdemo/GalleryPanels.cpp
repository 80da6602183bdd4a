// The gallery page of the library's panels: edge panels with several edge
// sets and bevels, a speed panel arranging picture speed buttons in a grid, a
// drag panel the user moves by a press and sizes by its frame (in a window),
// and a hint bar at the bottom showing the hints of the page's controls.
#include "Gallery.h"

#include <memory>
#include <string>

#include "controls/buttons/Kivbtn.h"
#include "controls/panels/Kivpanel.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"

namespace kivdemo {

using namespace plat;

namespace {

template <class T>
T* Add(TWinControl* parent, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* c = new T(parent->Owner() != nullptr ? parent->Owner() : parent);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

void AddHeading(TForm* form, const char* name, const char* caption, int32_t x, int32_t y) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetLeft(x);
  label->SetTop(y);
  label->SetCaption(caption);
  label->Font()->SetStyle({fsBold});
}

// A 16 x 16 glyph on a fuchsia (transparent) ground: a filled square, circle
// or triangle in `color`.
std::unique_ptr<TPicture> Glyph(int kind, TColor color) {
  TBitmap bitmap(16, 16);
  TCanvas& c = *bitmap.Canvas();
  c.Brush()->SetColor(clFuchsia);
  c.FillRect({0, 0, 16, 16});
  c.Pen()->SetColor(clBlack);
  c.Brush()->SetColor(color);
  switch (kind % 3) {
    case 0: c.Rectangle(2, 2, 14, 14); break;
    case 1: c.Ellipse(2, 2, 14, 14); break;
    default: c.Polygon({{8, 1}, {14, 14}, {2, 14}}); break;
  }
  auto picture = std::make_unique<TPicture>();
  picture->SetBitmap(&bitmap);
  return picture;
}

TForm* CreatePanelsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "Panels", "Edge, speed and drag panels and the hint bar", 640, 420);

  // Edge panels: one per edge set, raised and lowered, some with a border.
  AddHeading(form, "EdgeHeading", "Edge panels: bevels on chosen edges", 8, 4);
  struct Edges {
    const char* caption;
    kiv::TBevelEdges edges;
  };
  const Edges sets[] = {{"All four", {kiv::beLeft, kiv::beTop, kiv::beRight, kiv::beBottom}},
                        {"Top, bottom", {kiv::beTop, kiv::beBottom}},
                        {"Left, right", {kiv::beLeft, kiv::beRight}},
                        {"Top, left", {kiv::beLeft, kiv::beTop}},
                        {"Bottom only", {kiv::beBottom}}};
  for (int i = 0; i < 5; ++i) {
    for (int row = 0; row < 2; ++row) {
      auto* edge =
          Add<kiv::TEdgePanel>(form, "Edge" + std::to_string(row * 5 + i), 8 + i * 124, 24 + row * 52, 116, 44);
      edge->SetBevelEdges(sets[i].edges);
      edge->SetCaption(sets[i].caption);
      edge->SetBevelWidth(2);
      if (row == 1) {
        edge->SetBevelOuter(bvLowered);
        edge->SetBevelInner(bvRaised);
        edge->SetBevelWidth(1);
        edge->SetBorderWidth(2);
        edge->SetColor(TColor(0xE0E8F0));
      }
      edge->SetHint(std::string(sets[i].caption) + (row == 0 ? ", raised" : ", lowered with a border"));
      edge->SetShowHint(true);
    }
  }

  // A speed panel of picture speed buttons, arranged in three columns.
  AddHeading(form, "SpeedHeading", "Speed panel: 3 columns", 8, 134);
  auto* speed = Add<kiv::TSpeedPanel>(form, "Speed", 8, 154, 10, 10);
  speed->SetBevelInner(bvLowered);
  const TColor colors[] = {clRed, clLime, clBlue, clYellow, clAqua, clPurple, clTeal, clOlive};
  const char* names[] = {"Red", "Green", "Blue", "Yellow", "Aqua", "Purple", "Teal", "Olive"};
  for (int i = 0; i < 8; ++i) {
    auto* button = Add<kiv::TPicSpeedBtn>(speed, std::string("SpeedBtn") + names[i], i * 30, 0, 24, 24);
    std::unique_ptr<TPicture> glyph = Glyph(i, colors[i]);
    button->SetPicture(glyph.get());
    button->SetHint(std::string(names[i]) + "|A " + names[i] + " button of the speed panel");
  }
  speed->SetCtrlWidth(28);
  speed->SetCtrlHeight(26);
  speed->SetMarginCol(2);
  speed->SetMarginRow(2);
  speed->SetCtrlCols(3);
  speed->SetAutoSize(true);

  // A drag panel on a sunken ground: moved by a press, sized by its frame.
  AddHeading(form, "DragHeading", "Drag panel: press to move, drag the frame to size", 200, 134);
  auto* ground = Add<kiv::TEdgePanel>(form, "DragGround", 200, 154, 432, 200);
  ground->SetBevelOuter(bvLowered);
  ground->SetColor(TColor(0xD8D8D8));
  auto* drag = Add<kiv::TDragPanel>(ground, "Drag", 30, 30, 180, 90);
  drag->SetBevelOuter(bvRaised);
  drag->SetCaption("Drag me");
  drag->SetColor(TColor(0xC0E0FF));
  drag->SetSizeMinWidth(80);
  drag->SetSizeMinHeight(40);
  drag->SetSizeMaxWidth(400);
  drag->SetSizeMaxHeight(180);
  drag->SetHint("Drag panel|Moves within its ground, between 80 x 40 and 400 x 180");

  // The hint bar shows the focused control's hint after its bar.
  auto* edit = Add<TEdit>(form, "HintEdit", 8, 320, 180, 22);
  edit->SetText("Focused: its hint is shown");
  edit->SetHint("Edit|The edit's long hint, shown by the hint bar");
  auto* bar = new kiv::THintBar(form);
  bar->SetName("HintBar");
  bar->SetParent(form);
  bar->SetHintPrefix(" ");
  bar->SetShowActiveControl(true);
  // The edit is the only control that takes the focus: shown, the form focuses it.
  return form;
}

}  // namespace

static TGalleryRegistration panels("Panels", &CreatePanelsGallery);

}  // namespace kivdemo
