// The printer: a two-page job as a PDF file, aborting, defaults and the
// recording printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/gfx/Printer.h"
#include "support/TestSupport.h"

using namespace plat;

namespace {

// Output of a shell command; `ok` tells whether it succeeded.
std::string RunCommand(const std::string& cmd, bool& ok) {
  // Collects the command's standard output; `ok` ends up false when popen fails or the command
  // exits non-zero, and whatever output was read is still returned so callers can print it.
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) {
    ok = false;
    return out;
  }
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  ok = pclose(f) == 0;
  return out;
}

}  // namespace

TEST(Printer, TwoPageJobWritesAValidPdf) {
  TPrinter printer;
  printer.SetResolution(100);
  printer.SetTitle("Report");
  std::string file = kivtest::TestPath("report.pdf");
  printer.SetOutputFileName(file);
  EXPECT_EQ(printer.PageWidth(), 826);  // A4 at 100 dpi
  EXPECT_EQ(printer.PageHeight(), 1169);
  // The pointer is fetched before BeginDoc and compared afterwards: BeginDoc keeps the same canvas
  // object but resets its font, so the Courier New set here is gone.
  TCanvas* early = printer.Canvas();  // taken before the job: stays valid
  early->Font()->SetName("Courier New");
  printer.BeginDoc();
  EXPECT_EQ(printer.Canvas(), early);
  EXPECT_EQ(early->Font()->Name(), "MS Sans Serif");  // every job starts fresh
  EXPECT_EQ(early->Font()->Size(), 10);
  EXPECT_TRUE(printer.Printing());
  // A second BeginDoc while a job is running is rejected.
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  printer.Canvas()->TextOut(100, 100, "Page one");
  printer.Canvas()->Brush()->SetColor(clRed);
  printer.Canvas()->FillRect({0, 0, 50, 50});
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 2);
  printer.Canvas()->TextOut(100, 100, "Page two");
  EXPECT_EQ(printer.EndDoc(), file);
  EXPECT_FALSE(printer.Printing());
  std::string pdf = kivtest::ReadFile(file);
  // Structural checks need no external tool: the header, two pages in the page tree, compressed
  // content streams and the end marker as the last six bytes.
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("/FlateDecode"), std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  bool ok = false;
  // The exit status of `command -v` tells whether pdfinfo is on the PATH; without it the test ends
  // here as skipped.
  RunCommand("command -v pdfinfo >/dev/null 2>&1", ok);
  if (!ok) GTEST_SKIP() << "pdfinfo not installed; structure checked without it";
  std::string info = RunCommand("pdfinfo '" + file + "' 2>&1", ok);
  EXPECT_TRUE(ok) << info;
  // Returns the text after "name:" with leading spaces dropped, up to the end of that line; an
  // absent field gives an empty string, and a field on a last line without a newline runs to the
  // end of the output.
  auto field = [&](const std::string& name) {
    size_t at = info.find(name + ":");
    if (at == std::string::npos) return std::string();
    size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
  };
  EXPECT_EQ(field("Pages"), "2") << info;
  EXPECT_EQ(field("Title"), "Report") << info;
  // 826 and 1169 pixels at 100 dpi give 826 / 100 × 72 = 594.72 and 1169 / 100 × 72 = 841.68
  // points; only the first 19 characters are compared, so anything pdfinfo appends after the size
  // is ignored.
  EXPECT_EQ(field("Page size").substr(0, 19), "594.72 x 841.68 pts") << info;
}

TEST(Printer, AbortAndDefaultsAndErrors) {
  TPrinter printer;
  printer.SetResolution(72);
  printer.SetTitle("Drop me");
  printer.BeginDoc();
  printer.Canvas()->TextOut(0, 0, "x");
  // Abort drops the page drawn above and ends the job, so NewPage and EndDoc then throw.
  printer.Abort();
  EXPECT_TRUE(printer.Aborted());
  EXPECT_FALSE(printer.Printing());
  EXPECT_THROW(printer.NewPage(), EPrinter);
  EXPECT_THROW(printer.EndDoc(), EPrinter);
  EXPECT_THROW(printer.SetResolution(5), EPrinter);
  // The default file goes to the Documents folder of HOME (the test directory).
  std::string docs = kivtest::TestPath("Documents");
  // The default output folder must exist before the job; mkdir -p also succeeds when it is already
  // there.
  ASSERT_EQ(system(("mkdir -p '" + docs + "'").c_str()), 0);
  printer.SetTitle("Weekly/Report");
  printer.BeginDoc();
  std::string file = printer.EndDoc();
  // The default name is the title with its slash turned into an underscore, plus ".pdf".
  EXPECT_EQ(file, docs + "/Weekly_Report.pdf");
  EXPECT_TRUE(kivtest::FileExists(file));
  // A job that cannot be written reports it and leaves no job running.
  printer.SetOutputFileName(kivtest::TestPath("missing/dir/out.pdf"));
  printer.BeginDoc();
  // EndDoc fails because the directory does not exist, yet Printing must be false afterwards,
  // since BeginDoc throws while a job is still running.
  EXPECT_ANY_THROW(printer.EndDoc());
  EXPECT_FALSE(printer.Printing());
  printer.SetOrientation(poLandscape);
  // Landscape swaps the page sides, so the width exceeds the height.
  EXPECT_GT(printer.PageWidth(), printer.PageHeight());
}

TEST(Printer, RecordingPrinterKeepsEachPagesCalls) {
  auto* rec = new TRecordingPrinter;
  // SetPrinter installs rec globally and returns the previous printer, which `old` holds; the last
  // line reinstates it and deletes the recording printer that SetPrinter then returns.
  std::unique_ptr<TPrinter> old(SetPrinter(rec));
  EXPECT_EQ(Printer(), rec);
  Printer()->BeginDoc();
  Printer()->Canvas()->TextOut(10, 10, "first");
  Printer()->NewPage();
  Printer()->Canvas()->Rectangle(0, 0, 5, 5);
  Printer()->Canvas()->TextOut(10, 10, "second");
  Printer()->EndDoc();
  // Pages() keeps one list of recorded calls per page, split at NewPage.
  ASSERT_EQ(rec->Pages().size(), 2u);
  EXPECT_EQ(rec->Pages()[0].size(), 1u);
  EXPECT_EQ(rec->Pages()[0][0].Text, "first");
  EXPECT_EQ(rec->Pages()[1][0].Op, coRectangle);
  // The second call on page two is the TextOut; 10 × 300 / 72 = 41.67 rounds to 42, stored
  // negative as a character height.
  EXPECT_EQ(rec->Pages()[1][1].Font.Height, -42);  // 10 pt at 300 dpi
  EXPECT_EQ(rec->JobCount(), 1);
  delete SetPrinter(old.release());
}
