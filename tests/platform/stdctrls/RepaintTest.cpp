// Repainting a busy form costs what changed: one label of fifty controls
// changes its caption, and only that label's rectangle is painted again.
#include <vector>

#include "StdCtrlsTestSupport.h"
#include "platform/gfx/Surface.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/StdCtrls.h"

namespace stdtest {
namespace {

using RepaintTest = StdCtrlsTest;

// The pixels of the form's window surface, row by row.
std::vector<uint32_t> Snapshot(TForm* form) {
  // Surface pixels are appended row after row, so pixel (x, y) lands at index y * Width + x, the
  // same layout the comparison loop uses; with no surface the vector stays empty.
  TSurface* s = GetWindowSurface(form->Handle());
  std::vector<uint32_t> pixels;
  if (!s) return pixels;
  for (int32_t y = 0; y < s->Height(); ++y) pixels.insert(pixels.end(), s->Row(y), s->Row(y) + s->Width());
  return pixels;
}

TEST_F(RepaintTest, ChangingOneLabelOfFiftyControlsRepaintsOnlyThatLabel) {
  TForm* form = NewForm(620, 400);
  TLabel* changed = nullptr;
  for (int row = 0; row < 10; ++row) {
    // Rows are 36 pixels apart from y = 8; each row holds five controls, so ten rows give fifty,
    // and the label of row 4 sits at y = 8 + 4 * 36 + 4 = 156.
    int32_t y = 8 + row * 36;
    auto* label = Make<TLabel>(form, 8, y + 4, 90, 16);
    // With auto-size off the label stays 90x16 whatever its caption, so the repainted area has a
    // known size.
    label->SetAutoSize(false);
    label->SetCaption("Field " + std::to_string(row));
    if (row == 4) changed = label;
    Make<TEdit>(form, 100, y, 120, 24)->SetText("value");
    Make<TButton>(form, 230, y, 90, 26)->SetCaption("Apply");
    Make<TCheckBox>(form, 330, y, 120, 20)->SetCaption("Checked");
    Make<TPanel>(form, 460, y, 140, 30)->SetCaption("Panel");
  }
  ASSERT_EQ(form->ControlCount(), 50);
  form->Show();
  input::Settle();
  std::vector<uint32_t> before = Snapshot(form);
  ASSERT_FALSE(before.empty());
  // Counter taken after everything has settled, so the later difference counts only the repaint
  // caused by the caption change.
  int64_t painted = PaintedPixelCount();

  changed->SetCaption("Renamed");
  input::Settle();

  // The expected cost is exactly the label's rectangle: 90 * 16 = 1440 pixels.
  EXPECT_EQ(PaintedPixelCount() - painted, int64_t{90} * 16);
  std::vector<uint32_t> after = Snapshot(form);
  ASSERT_EQ(after.size(), before.size());
  TSurface* s = GetWindowSurface(form->Handle());
  TRect window;
  GetWindowRect(form->Handle(), window);
  TPoint at = form->ClientToScreen({changed->Left(), changed->Top()});
  // The label's top-left corner in screen coordinates, minus the window's origin, gives surface
  // coordinates; the rectangle then spans the label's fixed 90x16.
  TRect inside{at.X - window.Left, at.Y - window.Top, at.X - window.Left + 90, at.Y - window.Top + 16};
  int changedInside = 0, changedOutside = 0;
  for (int32_t y = 0; y < s->Height(); ++y)
    for (int32_t x = 0; x < s->Width(); ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(s->Width()) + static_cast<size_t>(x);
      // Unchanged pixels are skipped; only differing ones are sorted into inside or outside the
      // label.
      if (before[i] == after[i]) continue;
      (PtInRect(inside, {x, y}) ? changedInside : changedOutside)++;
    }
  EXPECT_GT(changedInside, 0) << "the new caption was drawn";
  EXPECT_EQ(changedOutside, 0) << "nothing outside the label changed";
}

}  // namespace
}  // namespace stdtest
