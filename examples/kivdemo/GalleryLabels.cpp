// The gallery page of the library's labels: rotated labels at several angles
// with their caption and border effects, and currency labels writing amounts
// in words in each fraction layout.
#include "Gallery.h"

#include "controls/labels/Kivcurlb.h"
#include "controls/labels/Kivlabel.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kivdemo {

using namespace plat;

namespace {

// Creates a control of type T with `parent` as both its owner and its visual parent, then places
// it at (x, y); its width and height are not set here, so they are whatever the control type
// starts with.
template <class T>
T* Add(TWinControl* parent, const char* name, int32_t x, int32_t y) {
  auto* c = new T(parent);
  c->SetName(name);
  c->SetParent(parent);
  c->SetLeft(x);
  c->SetTop(y);
  return c;
}

// Builds a bold 12-point rotated label on the form, with RotateCenter turned off. The caption,
// font and both effects are set first, and the angle is applied last.
kiv::TRotLabel* AddRot(TForm* form, const char* name, const char* caption, int32_t x, int32_t y, int angle,
                       kiv::TCaptionEffect captionEffect, kiv::TBorderEffect borderEffect) {
  auto* label = Add<kiv::TRotLabel>(form, name, x, y);
  label->SetRotateCenter(false);
  label->SetCaption(caption);
  label->Font()->SetSize(12);
  label->Font()->SetStyle({fsBold});
  label->CaptionStyle()->SetEffect(captionEffect);
  label->BorderStyle()->SetEffect(borderEffect);
  label->SetAngle(angle);
  return label;
}

// Builds the 640 x 420 labels page. The rotated labels take the upper area, and the currency
// labels form a column starting at y = 270.
TForm* CreateLabelsGallery(TComponent* owner) {
  TForm* form = NewGalleryForm(owner, "Labels", "Labels", 640, 420);

  // Rotated labels: one row of angles, one of effects.
  AddRot(form, "Rot0", "Raised, 0\xC2\xB0", 12, 12, 0, kiv::ceRaised, kiv::beLine);
  auto* upright = AddRot(form, "Rot90", "Lowered, 90\xC2\xB0", 200, 12, 90, kiv::ceLowered, kiv::beRaised);
  upright->SetColor(clWhite);
  AddRot(form, "Rot45", "Shadowed, 45\xC2\xB0", 250, 12, 45, kiv::ceShadowed, kiv::beNone);
  // Doubles the border width, so the raised frame of the upside-down label stands out.
  auto* down = AddRot(form, "Rot180", "Upside down", 12, 60, 180, kiv::ceNormal, kiv::beFrameRaised);
  down->BorderStyle()->SetWidth(2);
  auto* emboss = AddRot(form, "Rot315", "Embossed, 315\xC2\xB0", 420, 12, 315, kiv::ceEmbossRaised, kiv::beLowered);
  emboss->CaptionStyle()->SetOffset(1);
  auto* framed = AddRot(form, "Rot270", "Frame, 270\xC2\xB0", 590, 12, 270, kiv::ceEmbossLowered, kiv::beFrameLowered);
  framed->SetColor(clSilver);
  auto* coloured = AddRot(form, "Rot30", "Coloured shadow", 12, 110, 30, kiv::ceShadowed, kiv::beLine);
  coloured->Font()->SetColor(clNavy);
  coloured->CaptionStyle()->SetColorShadow(clAqua);
  coloured->CaptionStyle()->SetOffset(2);
  coloured->BorderStyle()->SetColorShadow(clNavy);
  // Uses the same raised caption as the first label but with the control disabled, so the two can
  // be compared in the disabled state.
  auto* disabled = AddRot(form, "RotDisabled", "Disabled", 200, 200, 0, kiv::ceRaised, kiv::beNone);
  disabled->SetEnabled(false);

  // Currency labels: the four layouts and the error text.
  struct Row {
    const char* name;
    double value;
    kiv::TCurrFractionFormat format;
  };
  // 2147483647 is the largest 32-bit signed integer, so it shows the no-fraction layout at that
  // limit.
  const Row rows[] = {{"AmountHundredths", 123.45, kiv::ffHundredths},
                      {"AmountDigits", 2048.07, kiv::ffUnitsDigits},
                      {"AmountWords", 1010014.99, kiv::ffUnitsWords},
                      {"AmountNoFraction", 2147483647, kiv::ffNoFraction},
                      {"AmountNegative", -5, kiv::ffHundredths}};
  // Each row moves down by 24, so the five rows sit at y = 270, 294, 318, 342 and 366, and the
  // euro label comes after them at 390.
  int32_t y = 270;
  for (const Row& row : rows) {
    auto* label = Add<kiv::TCurrencyLabel>(form, row.name, 12, y);
    label->SetValue(row.value);
    label->SetCurrFractionFormat(row.format);
    y += 24;
  }
  auto* euro = Add<kiv::TCurrencyLabel>(form, "AmountEuro", 12, y);
  euro->SetCurrText("euro");
  euro->SetCurrFractionText("cent");
  euro->SetCurrFractionFormat(kiv::ffUnitsWords);
  euro->SetFirstUpperCase(false);
  // 1.999 has more than two decimal places, so this value checks how a third decimal is handled
  // when the amount is written in words.
  euro->SetValue(1.999);
  euro->Font()->SetColor(clMaroon);
  return form;
}

}  // namespace

// This object is created during static initialisation and registers the page under "Labels",
// passing the builder function above.
static TGalleryRegistration labels("Labels", &CreateLabelsGallery);

}  // namespace kivdemo
