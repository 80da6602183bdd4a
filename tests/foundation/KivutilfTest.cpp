// Text, file-name, clipboard, printing and capture routines of Kivutilf.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Kivutilf.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Printer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

using namespace kiv;
using plat::TCanvasCall;

namespace {

// -- Text ----------------------------------------------------------------------

TEST(KivutilfText, TrimmingRemovesBlanksOnly) {
  // Each input with its expected left, right and two-sided trims.
  struct Case {
    const char* in;
    const char* left;
    const char* right;
    const char* both;
  } const cases[] = {
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\tx ", "\tx ", "\tx", "\tx"},
      {" x\n", "x\n", " x\n", "x\n"},
      // A no-break space (U+00A0) is no blank.
      {" \xC2\xA0" "caf\xC3\xA9 ", "\xC2\xA0" "caf\xC3\xA9 ", " \xC2\xA0" "caf\xC3\xA9", "\xC2\xA0" "caf\xC3\xA9"},
  };
  // Only the space character is trimmed: the tab in "\tx " and the newline in " x\n" survive every
  // trim.
  for (const Case& c : cases) {
    EXPECT_EQ(kivLTrim(c.in), c.left) << '"' << c.in << '"';
    EXPECT_EQ(kivRTrim(c.in), c.right) << '"' << c.in << '"';
    EXPECT_EQ(kivLRTrim(c.in), c.both) << '"' << c.in << '"';
  }
}

// A letter opens a word only when preceded by a space or the start of the text; tab, apostrophe,
// hyphen and digits do not open one, and the rest of each word is lowered.
TEST(KivutilfText, ProperCaseStartsWordsAtBlanksOnly) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"hELLO wORLD", "Hello World"},
      {"o'neil", "O'neil"},
      {"jean-paul", "Jean-paul"},
      {"1xyz def", "1Xyz Def"},
      {"a  b", "A  B"},
      {"  lead", "  Lead"},
      {"", ""},
      {"x\ty", "X\ty"},
      // UTF-8: letters beyond ASCII keep their case and count as a word's
      // first letter; other characters behave like punctuation.
      {"\xC3\x9C" "BER alles", "\xC3\x9C" "ber Alles"},
      {"\xC3\xA9mile zola", "\xC3\xA9mile Zola"},
      {"\xC2\xAB" "hello\xC2\xBB you", "\xC2\xAB" "Hello\xC2\xBB You"},
  };
  for (const Case& c : cases) EXPECT_EQ(kivProperCase(c.in), c.out) << '"' << c.in << '"';
}

TEST(KivutilfText, ReplaceKeepsTheWholeSource) {
  // A 300-character tail checks that the text far past a match is copied whole.
  const std::string tail(300, 't');
  struct Case {
    const char* name;
    std::string find, replacement, source;
    bool caseSensitive;
    // first is the result of replacing the first match only, all the result of replacing every
    // match.
    std::string first, all;
  } const cases[] = {
      {"case-insensitive match keeps the replacement's case", "XYZ", "AbC", "wxyzw", false, "wAbCw", "wAbCw"},
      {"case-sensitive finds nothing", "XYZ", "AbC", "wxyzw", true, "wxyzw", "wxyzw"},
      {"empty text to find", "", "x", "abc", false, "abc", "abc"},
      {"no match", "q", "x", "abc", true, "abc", "abc"},
      {"empty source", "a", "b", "", true, "", ""},
      {"replacement containing the text does not loop", "a", "aa", "aaa", true, "aaaa", "aaaaaa"},
      {"matches do not overlap", "aa", "b", "aaaaa", true, "baaa", "bba"},
      {"deleting", "-", "", "a-b-c", true, "ab-c", "abc"},
      {"whole remainder after a match", "X", "Y", "aX" + tail, true, "aY" + tail, "aY" + tail},
      {"matches far apart", "X", "Y", "X" + tail + "X" + tail + "X", true, "Y" + tail + "X" + tail + "X",
       "Y" + tail + "Y" + tail + "Y"},
      {"UTF-8 text", "K\xC3\xB6ln", "Z\xC3\xBCrich", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", true,
       "Gr\xC3\xBC\xC3\x9F" "e aus Z\xC3\xBCrich", "Gr\xC3\xBC\xC3\x9F" "e aus Z\xC3\xBCrich"},
      {"ASCII letters fold inside UTF-8 text", "stra\xC3\x9F" "e", "Weg", "STRA\xC3\x9F" "E und Stra\xC3\x9F" "e",
       false, "Weg und Stra\xC3\x9F" "e", "Weg und Weg"},
      {"letters beyond ASCII match only in the same case", "\xC3\xA4", "ae", "\xC3\x84 \xC3\xA4", false,
       "\xC3\x84 ae", "\xC3\x84 ae"},
  };
  // Searching resumes after each inserted replacement: "a" to "aa" on "aaa" gives six a's, and
  // "aa" on "aaaaa" matches at 0 and 2 only, giving "bba".
  for (const Case& c : cases) {
    EXPECT_EQ(kivReplaceStr(c.find, c.replacement, c.source, c.caseSensitive), c.first) << c.name;
    EXPECT_EQ(kivReplaceAll(c.find, c.replacement, c.source, c.caseSensitive), c.all) << c.name;
  }
}

// The name part ends at the first full stop of the last path component, so "/dir/my.file.txt"
// gives "my", and the new extension replaces everything from that stop on.
TEST(KivutilfFileNames, ExtensionIsFoundInTheFileNameOnly) {
  struct Case {
    const char* path;
    const char* namePart;
    const char* withIni;
  } const cases[] = {
      {"/app/prog.exe", "prog", "/app/prog.INI"},
      {"/my.dir/app.exe", "app", "/my.dir/app.INI"},
      // A directory with a full stop never takes the extension.
      {"/opt/my.app/prog", "prog", "/opt/my.app/prog.INI"},
      // No full stop: the extension is appended.
      {"README", "README", "README.INI"},
      {"/dir/my.file.txt", "my", "/dir/my.INI"},
      {".profile", "", ".INI"},
      {"/home/u/.profile", "", "/home/u/.INI"},
      {"/dir/", "", "/dir/.INI"},
      {"", "", ".INI"},
      {"/donn\xC3\xA9" "es.v1/\xC3\xA9t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9", "/donn\xC3\xA9" "es.v1/\xC3\xA9t\xC3\xA9.INI"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kivFileNamePart(c.path), c.namePart) << c.path;
    EXPECT_EQ(kivReplaceFileExt(c.path, ".INI"), c.withIni) << c.path;
  }
  // An empty extension removes the old one.
  EXPECT_EQ(kivReplaceFileExt("/a/b.log", ""), "/a/b");
}

TEST(KivutilfClipboard, TextReplacesTheWholeContents) {
  // A bitmap format is placed first so the test can show that text removes every other format.
  plat::Clipboard().SetData(plat::CF_BITMAP, std::string("pixels"));
  // The UTF-8 text and its CR LF pair come back unchanged.
  kivStrToClip("Gr\xC3\xBC\xC3\x9F" "e\r\nline two");
  EXPECT_EQ(plat::Clipboard().AsText(), "Gr\xC3\xBC\xC3\x9F" "e\r\nline two");
  EXPECT_FALSE(plat::Clipboard().HasFormat(plat::CF_BITMAP));
  kivStrToClip("");
  EXPECT_EQ(plat::Clipboard().AsText(), "");
}

// -- Printing ------------------------------------------------------------------

// Installs a recording printer for one test and puts the previous one back.
class KivutilfPrint : public ::testing::Test {
protected:
  void SetUp() override {
    fPrinter = new plat::TRecordingPrinter;
    // SetPrinter returns the previous printer, which is kept here and handed back in TearDown.
    fOld.reset(plat::SetPrinter(fPrinter));
  }
  void TearDown() override {
    // Restoring returns the recording printer, which is deleted; the cursor is reset because the
    // formatted-printing tests leave it changed.
    delete plat::SetPrinter(fOld.release());
    if (plat::Screen != nullptr) plat::Screen->SetCursor(plat::crDefault);
  }
  // The text calls of each page.
  std::vector<std::vector<TCanvasCall>> TextPages() const {
    std::vector<std::vector<TCanvasCall>> pages;
    for (const auto& page : fPrinter->Pages()) {
      pages.emplace_back();
      for (const TCanvasCall& call : page)
        if (call.Op == plat::coTextOut) pages.back().push_back(call);
    }
    return pages;
  }
  int32_t LineHeight() {
    plat::TTextMetric tm;
    fPrinter->Canvas()->GetTextMetrics(tm);
    // The step between plain-text lines is the font height plus its external leading.
    return tm.tmHeight + tm.tmExternalLeading;
  }

  plat::TRecordingPrinter* fPrinter = nullptr;
  std::unique_ptr<plat::TPrinter> fOld;
};

// A list whose entry `failAt` cannot be read; it notes the screen cursor
// while it is being printed.
class TFailingStrings : public plat::TStringList {
public:
  // -1 means no entry fails.
  int FailAt = -1;
  // Mutable because Get is const and records every read.
  mutable std::vector<plat::TCursor> Cursors;

protected:
  // Every read notes the screen cursor first, then throws for FailAt.
  std::string Get(int index) const override {
    if (plat::Screen != nullptr) Cursors.push_back(plat::Screen->Cursor());
    if (index == FailAt) throw plat::EStringListError("cannot read line " + std::to_string(index));
    return plat::TStringList::Get(index);
  }
};

TEST_F(KivutilfPrint, PlainTextFlowsOverPagesAtTheFontsLineHeight) {
  fPrinter->SetResolution(72);
  fPrinter->SetPaperSize(plat::psA5);
  plat::TStringList lines;
  for (int i = 1; i <= 100; ++i) lines.Add("line " + std::to_string(i));
  // Entry 1 now holds a line break and prints as two lines, so 100 entries give 101 lines.
  lines.SetStrings(1, "first half\r\nsecond half");
  kivPrintStrings(lines);

  EXPECT_EQ(fPrinter->JobCount(), 1);
  EXPECT_FALSE(fPrinter->Printing());
  const int32_t height = LineHeight();
  ASSERT_GT(height, 0);
  // Whole lines only: the page height is divided by the line height and rounded down.
  const int perPage = fPrinter->PageHeight() / height;
  auto pages = TextPages();
  // 101 printed lines (one entry holds a line break).
  ASSERT_EQ(static_cast<int>(pages.size()), (101 + perPage - 1) / perPage);
  EXPECT_EQ(static_cast<int>(pages[0].size()), perPage);
  EXPECT_EQ(pages[0][0].Text, "line 1");
  EXPECT_EQ(pages[0][1].Text, "first half");
  EXPECT_EQ(pages[0][2].Text, "second half");
  EXPECT_EQ(pages[0][3].Text, "line 3");
  for (int k = 0; k < perPage; ++k) {
    EXPECT_EQ(pages[0][k].Args[0], 0);
    // Lines start at x 0 and step down by exactly one line height from y 0.
    EXPECT_EQ(pages[0][k].Args[1], k * height) << "line " << k;
  }
  // The next page starts at the top with the next line.
  EXPECT_EQ(pages[1][0].Args[1], 0);
  EXPECT_EQ(pages[1][0].Text, "line " + std::to_string(perPage));
  EXPECT_EQ(pages.back().back().Text, "line 100");
}

// Even with no entries one job is sent with one empty page.
TEST_F(KivutilfPrint, AnEmptyListPrintsOneEmptyPage) {
  plat::TStringList lines;
  kivPrintStrings(lines);
  EXPECT_EQ(fPrinter->JobCount(), 1);
  ASSERT_EQ(fPrinter->Pages().size(), 1u);
  EXPECT_TRUE(TextPages()[0].empty());
}

TEST_F(KivutilfPrint, AFailurePartWayAbortsTheJobAndReachesTheCaller) {
  TFailingStrings lines;
  for (int i = 0; i < 5; ++i) lines.Add("x");
  lines.FailAt = 3;
  // Reading entry 3 throws; the error reaches the caller, and the job is aborted rather than
  // counted, for both printing routines.
  EXPECT_THROW(kivPrintStrings(lines), plat::EStringListError);
  EXPECT_FALSE(fPrinter->Printing());
  EXPECT_EQ(fPrinter->JobCount(), 0);
  EXPECT_THROW(kivPrintStringsFormat(lines, 10, 60), plat::EStringListError);
  EXPECT_FALSE(fPrinter->Printing());
  EXPECT_EQ(fPrinter->JobCount(), 0);
  // The printer takes the next job.
  lines.FailAt = -1;
  kivPrintStrings(lines);
  EXPECT_EQ(fPrinter->JobCount(), 1);
}

TEST_F(KivutilfPrint, FormattedLinesAre100PixelsApartWithAFixedCountPerPage) {
  plat::TStringList lines;
  for (int i = 1; i <= 61; ++i) lines.Add("row " + std::to_string(i));
  // Left margin 25 and 60 lines per page; each line sits 100 pixels below the last, the first at y
  // 100.
  kivPrintStringsFormat(lines, 25, 60);
  auto pages = TextPages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 60u);
  for (int k = 0; k < 60; ++k) {
    EXPECT_EQ(pages[0][k].Args[0], 25);
    EXPECT_EQ(pages[0][k].Args[1], 100 * (k + 1));
    EXPECT_EQ(pages[0][k].Text, "row " + std::to_string(k + 1));
  }
  ASSERT_EQ(pages[1].size(), 1u);
  EXPECT_EQ(pages[1][0].Text, "row 61");
  // Row 61 starts the second page again at y 100.
  EXPECT_EQ(pages[1][0].Args[1], 100);
}

TEST_F(KivutilfPrint, ZeroLinesPerPageStartsANewPageBeforeEveryLine) {
  plat::TStringList lines;
  lines.Add("a");
  lines.Add("b");
  lines.Add("c");
  // A count of zero starts a new page before each line, so the first page stays empty and three
  // lines give four pages.
  kivPrintStringsFormat(lines, 0, 0);
  auto pages = TextPages();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_TRUE(pages[0].empty());
  for (int p = 1; p <= 3; ++p) {
    ASSERT_EQ(pages[p].size(), 1u);
    EXPECT_EQ(pages[p][0].Text, std::string(1, static_cast<char>('a' + p - 1)));
    EXPECT_EQ(pages[p][0].Args[1], 100);
  }
}

TEST_F(KivutilfPrint, FormattedPrintingShowsTheHourglassAndEndsOnTheDefaultCursor) {
  ASSERT_NE(plat::Screen, nullptr);
  TFailingStrings lines;
  lines.Add("one");
  lines.Add("two");
  plat::Screen->SetCursor(plat::crCross);
  kivPrintStringsFormat(lines, 0, 10);
  // Only the first run's reads are checked: both entries were read while the hourglass showed.
  ASSERT_EQ(lines.Cursors.size(), 2u);
  EXPECT_EQ(lines.Cursors[0], plat::crHourGlass);
  EXPECT_EQ(plat::Screen->Cursor(), plat::crDefault);

  plat::Screen->SetCursor(plat::crCross);
  lines.FailAt = 1;
  EXPECT_THROW(kivPrintStringsFormat(lines, 0, 10), plat::EStringListError);
  // The cursor returns to crDefault even when reading throws, not to the crCross set before.
  EXPECT_EQ(plat::Screen->Cursor(), plat::crDefault);
}

// -- Capture -------------------------------------------------------------------

// A window control that erases in its colour and paints a red square, with a
// windowless child that paints itself blue.
class TPaintedControl : public plat::TCustomControl {
  KIV_CLASS(TPaintedControl, TCustomControl)
public:
  // The control erases in lime, not its parent's colour.
  explicit TPaintedControl(plat::TComponent* owner) : TCustomControl(owner) {
    SetColor(plat::clLime);
    SetParentColor(false);
  }

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(plat::clRed);
    // FillRect leaves out the right and bottom edges, so red covers pixels 2 to 9 in both
    // directions.
    Canvas()->FillRect({2, 2, 10, 10});
  }
};
KIV_IMPLEMENT_CLASS(TPaintedControl)

class TBlueBox : public plat::TGraphicControl {
  KIV_CLASS(TBlueBox, TGraphicControl)
public:
  explicit TBlueBox(plat::TComponent* owner) : TGraphicControl(owner) {}

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(plat::clBlue);
    // Placed at 20,5 with size 10 inside the control, the box covers x 20 to 29 and y 5 to 14,
    // which includes pixel (25,10).
    Canvas()->FillRect(ClientRect());
  }
};
KIV_IMPLEMENT_CLASS(TBlueBox)

class KivutilfCapture : public KivutilfPrint {
protected:
  void SetUp() override {
    KivutilfPrint::SetUp();
    fForm = new plat::TForm(nullptr);
    fForm->SetBounds(50, 50, 300, 200);
    fControl = new TPaintedControl(fForm);
    fControl->SetParent(fForm);
    // The control is 40 by 30 inside the form; the bitmap and the blit below are checked against
    // that size.
    fControl->SetBounds(10, 10, 40, 30);
    auto* box = new TBlueBox(fForm);
    box->SetParent(fControl);
    box->SetBounds(20, 5, 10, 10);
  }
  void TearDown() override {
    // Only the form is deleted here; the control and box were created with it as owner.
    delete fForm;
    KivutilfPrint::TearDown();
  }
  plat::TForm* fForm = nullptr;
  TPaintedControl* fControl = nullptr;
};

TEST_F(KivutilfCapture, ControlBitmapHoldsWhatTheControlPaints) {
  std::unique_ptr<plat::TBitmap> bitmap = kivGetControlBitmap(fControl);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 40);
  EXPECT_EQ(bitmap->Height(), 30);
  plat::TCanvas* c = bitmap->Canvas();
  EXPECT_EQ(c->Pixels(0, 0), plat::ColorToRGB(plat::clLime));    // erased in its colour
  EXPECT_EQ(c->Pixels(5, 5), plat::ColorToRGB(plat::clRed));     // its own painting
  EXPECT_EQ(c->Pixels(9, 9), plat::ColorToRGB(plat::clRed));
  EXPECT_EQ(c->Pixels(10, 10), plat::ColorToRGB(plat::clLime));  // FillRect excludes the edge
  EXPECT_EQ(c->Pixels(25, 10), plat::ColorToRGB(plat::clBlue));  // the windowless child
  EXPECT_EQ(c->Pixels(39, 29), plat::ColorToRGB(plat::clLime));
  // A null control throws EInvalidOperation.
  EXPECT_THROW(kivGetControlBitmap(nullptr), plat::EInvalidOperation);
}

TEST_F(KivutilfCapture, PrintedImageHasTheScreenSizeAtThePrinterResolution) {
  fPrinter->SetResolution(300);
  kivPrintControlImage(fControl);
  EXPECT_EQ(fPrinter->JobCount(), 1);
  ASSERT_EQ(fPrinter->Pages().size(), 1u);
  // The loop keeps the last stretch blit on the page.
  const TCanvasCall* blit = nullptr;
  for (const TCanvasCall& call : fPrinter->Pages()[0])
    if (call.Op == plat::coStretchBlt) blit = &call;
  ASSERT_NE(blit, nullptr);
  // 40 x 30 screen pixels at 96 dpi are 125 x 94 (93.75 rounded) pixels at 300 dpi.
  EXPECT_EQ(blit->Args[0], 0);
  EXPECT_EQ(blit->Args[1], 0);
  EXPECT_EQ(blit->Args[2], 125);
  EXPECT_EQ(blit->Args[3], 94);
  EXPECT_EQ(blit->Flags, plat::SRCCOPY);
  ASSERT_NE(blit->Image, nullptr);
  EXPECT_EQ(blit->Image->Width(), 40);
  EXPECT_EQ(blit->Image->Height(), 30);
  // A fresh capture gives the reference pixels for comparing the printed image.
  std::unique_ptr<plat::TBitmap> bitmap = kivGetControlBitmap(fControl);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(blit->Image->Pixel(x, y), bitmap->Surface()->Pixel(x, y)) << x << "," << y;
}

}  // namespace
