// Gallery page of the picture buttons: every layout in every face style,
// then the states (pressed in a group, disabled, shadowed captions, raised
// and lowered text), the repeat and toggle buttons and the push buttons.
#include <memory>
#include <string>

#include "Gallery.h"
#include "controls/buttons/Kivbtn.h"
#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdCtrls.h"

namespace {

using namespace plat;
using namespace kiv;

// The owner is the form that holds the parent, so that form frees the control; unlike the named
// helpers, no name is set.
template <class T>
T* Add(TWinControl* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* c = new T(GetParentForm(parent));
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

// A fixed 90 x 16 caption label at the given point.
void Label(TWinControl* parent, const std::string& text, int32_t x, int32_t y) {
  auto* l = Add<TLabel>(parent, x, y, 90, 16);
  l->SetCaption(text);
}

// A 16 x 16 sun on a fuchsia (transparent) ground, black outlined, so the
// disabled look embosses its outline.
std::unique_ptr<TPicture> Sun() {
  // A fuchsia ground covers all 16 x 16 pixels, then a yellow disc from 3 to 13 is drawn, then
  // four black rays run from each edge to the disc.
  TBitmap bitmap(16, 16);
  TCanvas& c = *bitmap.Canvas();
  c.Brush()->SetColor(clFuchsia);
  c.FillRect({0, 0, 16, 16});
  c.Pen()->SetColor(clBlack);
  c.Brush()->SetColor(clYellow);
  c.Ellipse(3, 3, 13, 13);
  c.MoveTo(8, 0);
  c.LineTo(8, 3);
  c.MoveTo(8, 13);
  c.LineTo(8, 16);
  c.MoveTo(0, 8);
  c.LineTo(3, 8);
  c.MoveTo(13, 8);
  c.LineTo(16, 8);
  auto picture = std::make_unique<TPicture>();
  picture->SetBitmap(&bitmap);
  return picture;
}

// A two-image strip (up, and a drawn disabled image in white and grey).
std::unique_ptr<TPicture> Arrow() {
  // Two 16-pixel images sit side by side on an olive ground: the normal arrow at x 0 to 15, and
  // the disabled image to its right.
  TBitmap bitmap(32, 16);
  TCanvas& c = *bitmap.Canvas();
  c.Brush()->SetColor(clOlive);
  c.FillRect({0, 0, 32, 16});
  auto arrow = [&](int32_t dx, TColor fill, TColor line) {
    c.Pen()->SetColor(line);
    c.Brush()->SetColor(fill);
    // Seven points: the shaft runs from dx+3 to dx+9 between y 4 and 11, and the head widens to y
    // 1 and 14 and ends at the tip (dx+15, 8).
    c.Polygon({{dx + 3, 4}, {dx + 9, 4}, {dx + 9, 1}, {dx + 15, 8}, {dx + 9, 14}, {dx + 9, 11}, {dx + 3, 11}});
  };
  arrow(0, clLime, clGreen);
  // A white copy is drawn one pixel to the right, then a grey copy at 16 goes over it, so a white
  // rim shows along the grey arrow's right side.
  arrow(17, clWhite, clWhite);
  arrow(16, 0x808080, 0x808080);
  auto picture = std::make_unique<TPicture>();
  picture->SetBitmap(&bitmap);
  return picture;
}

TForm* CreateButtonsGallery(TComponent* owner) {
  TForm* form = kivdemo::NewGalleryForm(owner, "ButtonsGallery", "Picture buttons", 640, 520);
  form->SetColor(clBtnFace);
  // Both pictures are made once and used by the buttons throughout the page.
  std::unique_ptr<TPicture> sun = Sun(), arrow = Arrow();

  // Layouts (rows) by styles (columns), without the popup look.
  const char* styles[] = {"AutoDetect", "New", "Win31", "Thin", "ThinBlack"};
  // Each array index is cast to TkivButtonLayout or TkivButtonStyle below, so the order of each
  // array must follow the order of the enumerators.
  const char* layouts[] = {"GlyphLeft", "GlyphRight", "GlyphTop", "GlyphBottom", "GlyphCenter", "GlyphTiled"};
  for (int s = 0; s < 5; ++s) Label(form, styles[s], 110 + 104 * s, 8);
  for (int l = 0; l < 6; ++l) {
    // A glyph above or below the caption needs a taller button: 44 pixels instead of 30.
    const int32_t h = l == ablGlyphTop || l == ablGlyphBottom ? 44 : 30;
    // Rows are 48 apart, so the last layout row (l = 5) is at y 268; columns are 104 apart, so the
    // last starts at 526 and ends at 622, inside the 640-pixel client width.
    const int32_t y = 28 + 48 * l;
    Label(form, layouts[l], 8, y + 8);
    for (int s = 0; s < 5; ++s) {
      auto* b = Add<TPicSpeedBtn>(form, 110 + 104 * s, y, 96, h);
      b->SetPicture(sun.get());
      b->SetCaption(l == ablGlyphTiled ? "Tiled" : "Caption");
      b->SetLayout(static_cast<TkivButtonLayout>(l));
      b->SetStyle(static_cast<TkivButtonStyle>(s));
      b->SetPopup(false);
    }
  }

  // States.
  const int32_t row = 28 + 48 * 6 + 8;
  // row is 28 + 48 * 6 + 8 = 324, 8 pixels below where the layout grid ends.
  Label(form, "States", 8, row + 8);
  auto* up = Add<TPicSpeedBtn>(form, 110, row, 96, 30);
  up->SetPicture(arrow.get());
  up->SetCaption("Group");
  // Up and Down share group index 1, and Down starts as the group's pressed button.
  up->SetGroupIndex(1);
  auto* down = Add<TPicSpeedBtn>(form, 214, row, 96, 30);
  down->SetPicture(arrow.get());
  down->SetCaption("Down");
  down->SetGroupIndex(1);
  down->SetDown(true);
  auto* disabled = Add<TPicSpeedBtn>(form, 318, row, 96, 30);
  disabled->SetPicture(sun.get());
  disabled->SetCaption("Disabled");
  disabled->SetPopup(false);
  disabled->SetEnabled(false);
  auto* shadowed = Add<TPicSpeedBtn>(form, 422, row, 96, 30);
  shadowed->SetPicture(arrow.get());
  shadowed->SetCaption("Shadow");
  shadowed->SetPopup(false);
  // Disabled with SetDisabledShadow, this button shows the arrow strip's drawn disabled image in
  // its shadowed form.
  shadowed->SetDisabledShadow(true);
  shadowed->SetEnabled(false);
  auto* flat = Add<TPicSpeedBtn>(form, 526, row, 96, 30);
  flat->SetPicture(sun.get());
  // Unlike its neighbours, this button has no SetPopup call.
  flat->SetCaption("Popup");

  // The later rows are 40 apart: row2 is 364 and row3 is 404, so the 34-pixel push buttons end at
  // 438 within the 520-pixel client height.
  const int32_t row2 = row + 40;
  Label(form, "Text, repeat", 8, row2 + 8);
  auto* raised = Add<TPicSpeedBtn>(form, 110, row2, 96, 30);
  raised->SetCaption("Raised");
  raised->SetTextStyle(tsRaised);
  raised->SetPopup(false);
  raised->SetStyle(absNew);
  auto* lowered = Add<TPicSpeedBtn>(form, 214, row2, 96, 30);
  lowered->SetCaption("Lowered");
  lowered->SetTextStyle(tsLowered);
  lowered->SetPopup(false);
  lowered->SetStyle(absNew);
  auto* repeat = Add<TRepSpeedBtn>(form, 318, row2, 96, 30);
  repeat->SetPicture(arrow.get());
  repeat->SetCaption("Repeat");
  repeat->SetPopup(false);
  // Toggle buttons show one off and one set down.
  auto* toggleOff = Add<TToggleBtn>(form, 422, row2, 96, 30);
  toggleOff->SetCaption("Toggle off");
  auto* toggleOn = Add<TToggleBtn>(form, 526, row2, 96, 30);
  toggleOn->SetCaption("Toggle on");
  toggleOn->SetDown(true);

  const int32_t row3 = row2 + 40;
  Label(form, "Push buttons", 8, row3 + 10);
  auto* ok = Add<TPicBtn>(form, 110, row3, 96, 34);
  ok->SetPicture(arrow.get());
  // The & marks D as the caption's accelerator, and SetDefault makes this the form's default
  // button.
  ok->SetCaption("&Default");
  ok->SetDefault(true);
  auto* old = Add<TPicBtn>(form, 214, row3, 96, 34);
  old->SetPicture(sun.get());
  old->SetCaption("Win31");
  old->SetStyle(absWin31);
  auto* thin = Add<TPicBtn>(form, 318, row3, 96, 34);
  thin->SetPicture(sun.get());
  thin->SetCaption("Top");
  thin->SetLayout(ablGlyphTop);
  thin->SetStyle(absThinBlack);
  auto* off = Add<TPicBtn>(form, 422, row3, 96, 34);
  off->SetPicture(sun.get());
  off->SetCaption("Disabled");
  off->SetEnabled(false);
  auto* pop = Add<TPicBtn>(form, 526, row3, 96, 34);
  pop->SetPicture(arrow.get());
  pop->SetCaption("Popup");
  pop->SetPopup(true);
  return form;
}

// The constructor of this namespace-scope object registers the page during static initialisation,
// so GalleryPages lists it.
kivdemo::TGalleryRegistration reg("Buttons", &CreateButtonsGallery);

}  // namespace
