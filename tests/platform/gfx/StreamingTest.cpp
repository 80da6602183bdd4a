// Graphics in form streams: the "Data" property of pictures and bitmaps,
// fonts, pens and brushes as sub-objects, colour names in the text form.
#include <gtest/gtest.h>

#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Picture.h"

using namespace plat;

namespace {

// A streamable component with four owned graphic objects and a colour, each exposed as a property
// in the class description below.
class TGraphicHolder : public TComponent {
  KIV_CLASS(TGraphicHolder, TComponent)
public:
  explicit TGraphicHolder(TComponent* owner) : TComponent(owner) {}
  TPicture* Picture() const { return fPicture.get(); }
  // Setters Assign into the owned objects rather than replacing them, so pointers from the getters
  // stay valid and reading fills the existing objects.
  void SetPicture(TPicture* value) { fPicture->Assign(value); }
  TBitmap* Glyph() const { return fGlyph.get(); }
  void SetGlyph(TBitmap* value) { fGlyph->Assign(value); }
  TFont* Font() const { return fFont.get(); }
  void SetFont(TFont* value) { fFont->Assign(value); }
  TBrush* Brush() const { return fBrush.get(); }
  void SetBrush(TBrush* value) { fBrush->Assign(value); }
  TColor Color() const { return fColor; }
  void SetColor(TColor value) { fColor = value; }

private:
  // Each graphic object is created with the holder, so no getter returns null.
  std::unique_ptr<TPicture> fPicture = std::make_unique<TPicture>();
  std::unique_ptr<TBitmap> fGlyph = std::make_unique<TBitmap>();
  std::unique_ptr<TFont> fFont = std::make_unique<TFont>();
  std::unique_ptr<TBrush> fBrush = std::make_unique<TBrush>();
  TColor fColor = clBtnFace;
};

KIV_BEGIN_CLASS(TGraphicHolder)
  b.Prop("Picture", &TGraphicHolder::Picture, &TGraphicHolder::SetPicture);
  b.Prop("Glyph", &TGraphicHolder::Glyph, &TGraphicHolder::SetGlyph);
  b.Prop("Font", &TGraphicHolder::Font, &TGraphicHolder::SetFont);
  b.Prop("Brush", &TGraphicHolder::Brush, &TGraphicHolder::SetBrush);
  b.Prop("Color", &TGraphicHolder::Color, &TGraphicHolder::SetColor).Default(clBtnFace).Idents(ColorIdents());
KIV_END_CLASS

void Paint(TBitmap& b) {
  // Colours every pixel by (x + y) % 3: zero gives navy, anything else red, e.g. (0,0) navy, (1,0)
  // red, (2,1) navy, so the comparisons below check a pattern and not one flat colour.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Canvas()->SetPixels(x, y, (x + y) % 3 ? clRed : clNavy);
}

}  // namespace

TEST(GraphicsStreaming, PicturesBitmapsAndToolsRoundTrip) {
  // Registered in both tests, so each one also runs on its own.
  RegisterClass<TGraphicHolder>();
  TGraphicHolder src(nullptr);
  src.SetName("Holder");
  TBitmap pic(5, 4);
  Paint(pic);
  src.Picture()->SetBitmap(&pic);
  src.Glyph()->SetSize(3, 2);
  Paint(*src.Glyph());
  src.Font()->SetName("Arial");
  src.Font()->SetSize(12);
  src.Font()->SetStyle({fsBold, fsItalic});
  src.Font()->SetColor(clHighlight);
  src.Brush()->SetStyle(bsCross);
  src.SetColor(clInfoBk);
  TMemoryStream stream;
  WriteComponentToStream(stream, &src);

  // Converts the binary stream to the text form so property names and values can be searched.
  std::string text = ObjectBinaryToText(stream.Bytes());
  EXPECT_NE(text.find("Picture.Data = {"), std::string::npos) << text;
  EXPECT_NE(text.find("Glyph.Data = {"), std::string::npos) << text;
  EXPECT_NE(text.find("Color = clInfoBk"), std::string::npos) << text;
  EXPECT_NE(text.find("Font.Color = clHighlight"), std::string::npos) << text;
  EXPECT_NE(text.find("Font.Style = [fsBold, fsItalic]"), std::string::npos) << text;
  EXPECT_NE(text.find("Brush.Style = bsCross"), std::string::npos) << text;
  // The size is derived from Height, which is what gets stored; 12 points comes back as Height
  // -16, since 12 × 96 / 72 = 16.
  EXPECT_EQ(text.find("Font.Size"), std::string::npos) << "Size is not stored (Height is)";

  // Writing left the position at the end, so the stream is rewound before reading.
  stream.SetPosition(0);
  TGraphicHolder dst(nullptr);
  ReadComponentFromStream(stream, &dst);
  // The picture's graphic is rebuilt as a TBitmap whose pixels match the bitmap given to
  // SetBitmap.
  ASSERT_TRUE(ObjectCast<TBitmap>(dst.Picture()->Graphic()));
  EXPECT_TRUE(dst.Picture()->Bitmap()->Surface()->SameContent(*pic.Surface()));
  EXPECT_TRUE(dst.Glyph()->Surface()->SameContent(*src.Glyph()->Surface()));
  EXPECT_EQ(dst.Font()->Name(), "Arial");
  EXPECT_EQ(dst.Font()->Height(), -16);
  EXPECT_EQ(dst.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(dst.Font()->Color(), clHighlight);
  EXPECT_EQ(dst.Brush()->Style(), bsCross);
  EXPECT_EQ(dst.Color(), clInfoBk);
}

TEST(GraphicsStreaming, EmptyGraphicsAreNotWrittenAndIconsKeepTheirClass) {
  RegisterClass<TGraphicHolder>();
  TGraphicHolder src(nullptr);
  TMemoryStream empty;
  // A freshly constructed holder has an empty picture and glyph, and for those no Data property is
  // written at all.
  WriteComponentToStream(empty, &src);
  std::string text = ObjectBinaryToText(empty.Bytes());
  EXPECT_EQ(text.find("Data"), std::string::npos) << text;
  TIcon icon;
  TSurface img(2, 2, 0x00FF0000);
  icon.SetImage(img, nullptr);
  src.Picture()->SetIcon(&icon);
  TMemoryStream s;
  WriteComponentToStream(s, &src);
  s.SetPosition(0);
  TGraphicHolder dst(nullptr);
  ReadComponentFromStream(s, &dst);
  // The icon is read back as a TIcon, not as another graphic class, with the same pixels.
  ASSERT_TRUE(ObjectCast<TIcon>(dst.Picture()->Graphic()));
  EXPECT_TRUE(dst.Picture()->Icon()->Image().SameContent(img));
}
