// The gallery page of the library's shapes, lines and frames: every shape
// form with bevels, border rings and captions in each alignment, with and
// without word wrap; lines in the four directions with each arrow style and
// a few sizes, one taking the mouse only on the line; frames with and
// without a border, raised and lowered.
#include "Gallery.h"

#include <string>

#include "controls/graphics/Kivshape.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kivdemo {

using namespace plat;

namespace {

template <class T>
T* Add(TWinControl* parent, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* c = new T(parent);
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

TForm* CreateShapesGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "Shapes", "Shapes, lines and frames", 760, 560);

  // Shapes: one row with word wrap, one without, each form once per row;
  // each row has every horizontal and every vertical alignment.
  AddHeading(form, "ShapesHeading", "Shapes: word wrap (top row), single line (bottom row)", 8, 4);
  const TShapeType forms[] = {stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle};
  const char* formNames[] = {"Rectangle", "Square", "Rounded", "Rounded square", "Ellipse", "Circle"};
  const TAlignment aligns[] = {taLeftJustify, taCenter, taRightJustify};
  const char* alignNames[] = {"left", "centre", "right"};
  const kiv::TVerticalAlign valigns[] = {kiv::vaTop, kiv::vaCenter, kiv::vaBottom};
  const char* valignNames[] = {"top", "middle", "bottom"};
  const TColor faces[] = {clBtnFace, clSilver, TColor(0xC0DCC0), TColor(0xF0CAA6), clBtnFace, TColor(0xA6CAF0)};
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 6; ++i) {
      const int k = row * 6 + i;
      const int a = (i + row) % 3, v = (i / 2 + row) % 3;
      auto* shape = Add<kiv::TkivShape>(form, "Shape" + std::to_string(k), 8 + i * 124, 24 + row * 96, 118, 88);
      shape->SetShape(forms[i]);
      shape->Brush()->SetColor(faces[i]);
      shape->SetAlignment(aligns[a]);
      shape->SetAlignVertical(valigns[v]);
      shape->SetWordWrap(row == 0);
      // A single line is cut at the interior's sides, so the second row says less.
      const std::string where = std::string(alignNames[a]) + " " + valignNames[v];
      shape->SetCaption(row == 0 ? std::string(formNames[i]) + ", " + where : where);
      shape->Font()->SetName("Arial");
      shape->Font()->SetSize(8);
      if (row == 1) {
        // Lowered outside, raised inside, a ring of the face colour between.
        shape->SetBevelOuter(bvLowered);
        shape->SetBevelInner(bvRaised);
        shape->SetBorderWidth(3);
        shape->SetBevelWidth(2);
      } else if (i % 2 == 1) {
        shape->SetBorderWidth(2);
      }
    }
  }

  // Lines: each direction with each arrow style, at two sizes.
  AddHeading(form, "LinesHeading", "Lines: solid, box and open heads; the red one takes clicks only on the line", 8,
             220);
  const kiv::TArrowStyle styles[] = {kiv::ahSolid, kiv::ahBox, kiv::ahLine};
  const kiv::TArrows arrows[] = {kiv::arBoth, kiv::arEnd, kiv::arStart};
  for (int s = 0; s < 3; ++s) {
    const std::string n = std::to_string(s);
    auto* h = Add<kiv::TLine>(form, "Horizontal" + n, 8, 240 + s * 28, 150 + s * 30, 24);
    h->SetArrowStyle(styles[s]);
    h->SetArrows(arrows[s]);
    h->SetArrowSize(10 + 4 * s);
    auto* v = Add<kiv::TLine>(form, "Vertical" + n, 250 + s * 36, 240, 28, 80 + s * 20);
    v->SetDirection(kiv::diVertical);
    v->SetArrowStyle(styles[s]);
    v->SetArrows(arrows[s]);
    auto* down = Add<kiv::TLine>(form, "Falling" + n, 372 + s * 96, 240, 80, 80 + s * 10);
    down->SetDirection(kiv::diToptoBottom);
    down->SetArrowStyle(styles[s]);
    down->SetArrows(arrows[s]);
    auto* up = Add<kiv::TLine>(form, "Rising" + n, 372 + s * 96, 346, 80, 60);
    up->SetDirection(kiv::diBottomtoTop);
    up->SetArrowStyle(styles[s]);
    up->SetArrows(arrows[(s + 1) % 3]);
    up->SetArrowSize(8 + 6 * s);
  }
  auto* thick = Add<kiv::TLine>(form, "ThickLine", 8, 330, 220, 30);
  thick->SetLineWidth(4);
  thick->SetColor(clNavy);
  thick->SetArrowSize(16);
  auto* dashed = Add<kiv::TLine>(form, "DashedLine", 8, 362, 220, 20);
  dashed->SetLineStyle(psDash);
  dashed->SetColor(clMaroon);
  dashed->SetArrowStyle(kiv::ahBox);
  auto* clipped = Add<kiv::TLine>(form, "ClippedLine", 680, 240, 70, 160);
  clipped->SetDirection(kiv::diToptoBottom);
  clipped->SetColor(clRed);
  clipped->SetLineWidth(3);
  clipped->SetClipMouse(true);
  clipped->SetHint("Only the line and its heads take the mouse");
  clipped->SetShowHint(true);

  // Frames over a coloured panel, so that what lies beneath shows through.
  AddHeading(form, "FramesHeading", "Frames: raised and lowered, with and without a border", 8, 414);
  auto* back = Add<TPanel>(form, "FrameBack", 8, 434, 744, 118);
  back->SetBevelOuter(bvNone);
  back->SetCaption("");
  back->SetColor(TColor(0xE0F0FF));
  struct FrameSpec {
    TPanelBevel outer, inner;
    int32_t border;
    TBorderStyle style;
    TColor color;
    int32_t corner;
  };
  const FrameSpec frames[] = {{bvRaised, bvLowered, 0, bsNone, clBtnFace, 20},
                              {bvLowered, bvRaised, 0, bsSingle, clBtnFace, 20},
                              {bvRaised, bvLowered, 4, bsSingle, clTeal, 12},
                              {bvLowered, bvNone, 3, bsNone, clOlive, 30}};
  for (int i = 0; i < 4; ++i) {
    const FrameSpec& f = frames[i];
    auto* frame = Add<kiv::TFrame>(back, "Frame" + std::to_string(i), 8 + i * 184, 8, 172, 100);
    frame->SetBevelOuter(f.outer);
    frame->SetBevelInner(f.inner);
    frame->SetBorderWidth(f.border);
    frame->SetBorderStyle(f.style);
    frame->SetColor(f.color);
    frame->SetCornerWidth(f.corner);
    frame->SetBevelWidth(i == 3 ? 2 : 1);
    auto* inside = new TLabel(back);
    inside->SetName("FrameText" + std::to_string(i));
    inside->SetParent(back);
    inside->SetLeft(40 + i * 184);
    inside->SetTop(50);
    inside->SetTransparent(true);
    inside->SetCaption(std::string(f.outer == bvRaised ? "Raised" : "Lowered") +
                       (f.style == bsSingle ? ", bordered" : ""));
  }
  return form;
}

}  // namespace

static TGalleryRegistration shapes("Shapes", &CreateShapesGallery);

}  // namespace kivdemo
