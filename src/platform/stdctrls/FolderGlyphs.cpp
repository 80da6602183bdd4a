// The folder and page glyphs of the outline and the file controls.
#include "platform/stdctrls/FolderGlyphs.h"

#include "platform/gfx/Canvas.h"

namespace plat {

std::unique_ptr<TBitmap> MakeFolderGlyph(TFolderGlyph kind) {
  auto bmp = std::make_unique<TBitmap>(16, 16);
  TCanvas& c = *bmp->Canvas();
  c.Brush()->SetColor(clFuchsia);
  c.FillRect({0, 0, 16, 16});
  c.Pen()->SetColor(clBlack);
  if (kind == fgPage) {  // a leaf: a page with a folded corner
    c.Brush()->SetColor(clWhite);
    c.Polygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}});
    c.MoveTo(10, 1);
    c.LineTo(10, 4);
    c.LineTo(13, 4);
  } else if (kind == fgClosedFolder) {  // closed folder
    c.Brush()->SetColor(clYellow);
    c.Polygon({{1, 4}, {6, 4}, {7, 5}, {14, 5}, {14, 13}, {1, 13}});
  } else {  // open folder: the front leaf tilted
    c.Brush()->SetColor(clOlive);
    c.Polygon({{1, 3}, {6, 3}, {7, 4}, {13, 4}, {13, 13}, {1, 13}});
    c.Brush()->SetColor(clYellow);
    c.Polygon({{1, 13}, {4, 7}, {15, 7}, {13, 13}});
  }
  bmp->SetTransparentColor(clFuchsia);
  bmp->SetTransparent(true);
  return bmp;
}

}  // namespace plat
