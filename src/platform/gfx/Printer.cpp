// TPrinter: page surfaces, zlib compression and the PDF writer.
#include "platform/gfx/Printer.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/Stream.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TPrinter)
KIV_IMPLEMENT_CLASS(TRecordingPrinter)

namespace {

// Paper sizes in millimetres (portrait).
void PaperMM(TPaperSize p, double& w, double& h) {
  // Unknown values fall back to A4 (210 x 297 mm), which is also the default paper.
  switch (p) {
    case psLetter: w = 215.9; h = 279.4; break;
    case psLegal: w = 215.9; h = 355.6; break;
    case psA5: w = 148; h = 210; break;
    case psA3: w = 297; h = 420; break;
    default: w = 210; h = 297; break;
  }
}

std::string Compress(const std::string& raw) {
  // compressBound gives the worst-case output size, so one compress2 call at level 6 has room.
  // Afterwards, size holds the real length.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw EPrinter("Cannot compress the page image");
  out.resize(size);
  return out;
}

std::string PdfString(const std::string& s) {
  std::string out = "(";
  for (char c : s) {
    // Parentheses and backslashes are escaped with a backslash so the title stays one PDF literal
    // string; for example, a(b) becomes (a\(b\)).
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Builds the whole file in memory. Each obj call records the object's byte offset and numbers it
// by position, so the order of the calls fixes the object numbers used in references and in the
// xref table.
void WritePdf(const std::string& fileName, const std::string& title, int32_t dpi,
              const std::vector<std::tuple<int32_t, int32_t, std::string>>& pages) {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  auto obj = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    // Object numbers start at 1: after the push, offsets.size() is the new object's number.
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  size_t n = pages.size();
  // Objects: 1 catalog, 2 pages, 3 info, then per page: page, contents, image.
  std::string kids;
  // Page i uses objects 4+3i (page), 5+3i (contents) and 6+3i (image). For example, the second
  // page (i = 1) uses 7, 8 and 9.
  for (size_t i = 0; i < n; ++i) kids += std::to_string(4 + 3 * i) + " 0 R ";
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  obj("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  obj("<< /Title " + PdfString(title) + " /Producer (KIV platform) >>");
  for (size_t i = 0; i < n; ++i) {
    auto& [w, h, data] = pages[i];
    char size[64];
    // PDF units are 1/72 inch, so a page w pixels wide at dpi is w*72/dpi points wide. For
    // example, 2480 pixels at 300 dpi give 595.2 points.
    std::snprintf(size, sizeof size, "%.4f %.4f", w * 72.0 / dpi, h * 72.0 / dpi);
    std::string content = std::string("q ") + size + " 0 0 cm";
    // The matrix needs four numbers: width 0 0 height.
    std::snprintf(size, sizeof size, "%.4f 0 0 %.4f 0 0", w * 72.0 / dpi, h * 72.0 / dpi);
    // The content stream scales the unit image square to the full page and draws it, with the
    // graphics state saved and restored by q/Q.
    content = std::string("q ") + size + " cm /Im0 Do Q";
    std::snprintf(size, sizeof size, "%.4f %.4f", w * 72.0 / dpi, h * 72.0 / dpi);
    size_t img = 6 + 3 * i;
    obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(size) + "] /Resources << /XObject << /Im0 " +
        std::to_string(img) + " 0 R >> >> /Contents " + std::to_string(5 + 3 * i) + " 0 R >>");
    obj("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    // The image stream carries the page bytes as given; the header declares them as
    // Flate-compressed 8-bit RGB.
    obj("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(data.size()) +
        " >>\nstream\n" + data + "\nendstream");
  }
  size_t xref = pdf.size();
  // The xref table starts with the free entry for object 0, so it has one more entry than there
  // are objects. The trailer's Size matches that count.
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // Each xref entry is exactly 20 bytes: a ten-digit offset, generation 00000, n, a space and a
    // newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  // The file is written under a name ending in the process id and then renamed over the target. If
  // the rename fails, the temporary file is removed and errno is reported.
  std::string temp = fileName + ".tmp" + std::to_string(::getpid());
  WriteFileBytes(temp, pdf);
  if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
    int err = errno;
    std::remove(temp.c_str());
    throw EPrinter("Cannot write \"" + fileName + "\": " + SysErrorMessage(err));
  }
}

// --- TPrinter ----------------------------------------------------------------

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

// Passing true requires a running job and passing false requires none; otherwise EPrinter is
// thrown.
void TPrinter::CheckPrinting(bool printing) const {
  if (printing && !fPrinting) throw EPrinter("Printer is not currently printing");
  if (!printing && fPrinting) throw EPrinter("Printing in progress");
}

int32_t TPrinter::PageWidth() const {
  double w, h;
  PaperMM(fPaperSize, w, h);
  double mm = fOrientation == poPortrait ? w : h;
  // Converts millimetres to pixels as mm / 25.4 inches times dpi, truncated; landscape swaps width
  // and height. For example, A4 portrait at 300 dpi gives 210 / 25.4 * 300 = 2480.3, so 2480.
  return static_cast<int32_t>(mm / 25.4 * fResolution);
}

int32_t TPrinter::PageHeight() const {
  double w, h;
  PaperMM(fPaperSize, w, h);
  double mm = fOrientation == poPortrait ? h : w;
  return static_cast<int32_t>(mm / 25.4 * fResolution);
}

void TPrinter::SetResolution(int32_t dpi) {
  CheckPrinting(false);
  // Settings that change the page size are refused while a job runs, because the current page
  // surface was sized from them.
  if (dpi < 72 || dpi > 1200) throw EPrinter("Printer resolution " + std::to_string(dpi) + " dpi is not supported");
  fResolution = dpi;
}

void TPrinter::SetOrientation(TPrinterOrientation value) {
  CheckPrinting(false);
  fOrientation = value;
}

void TPrinter::SetPaperSize(TPaperSize value) {
  CheckPrinting(false);
  fPaperSize = value;
}

TCanvas* TPrinter::Canvas() {
  // The canvas is created on first use, with its font scaled to the current resolution, and the
  // same object is kept for the printer's lifetime.
  if (!fCanvas) {
    fCanvas = std::make_unique<TCanvas>();
    fCanvas->Font()->SetPixelsPerInch(fResolution);
  }
  return fCanvas.get();
}

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  fPrinting = true;
  fAborted = false;
  fPageNumber = 1;
  fPages.clear();
  // The same canvas object for every job (callers may hold it), with fresh
  // state; the font scales with the resolution.
  TCanvas* c = Canvas();
  // Pops saved canvas states until RestoreDC returns false.
  while (c->RestoreDC(-1)) {
  }
  TPen pen;
  TBrush brush;
  TFont font;
  font.SetPixelsPerInch(fResolution);
  font.SetSize(10);
  // The default-constructed tools and the explicit settings below reset whatever the previous job
  // left on the canvas.
  c->Pen()->Assign(&pen);
  c->Brush()->Assign(&brush);
  c->Font()->Assign(&font);
  c->SelectClipRgn(nullptr);
  c->SetOrigin({0, 0});
  c->SetBrushOrigin({0, 0});
  c->SetCopyMode(SRCCOPY);
  c->SetTextAlign(TA_LEFT | TA_TOP);
  c->SetTextFlags(0);
  c->SetPolyFillMode(ALTERNATE);
  c->MoveTo(0, 0);
  // StartPage is virtual, so a recording printer sets up its own first page here.
  StartPage();
}

void TPrinter::StartPage() {
  // The page is shrunk to zero first, so the resize starts from nothing and every pixel gets the
  // white fill.
  fPage.SetSize(0, 0);
  fPage.SetSize(PageWidth(), PageHeight(), kPixelWhite);
  fCanvas->SetSurface(&fPage);
}

// Converts the 0x00RRGGBB pixels to packed RGB bytes, row by row from the top, and stores them
// compressed along with the page size.
void TPrinter::FinishPage() {
  std::string rgb;
  rgb.reserve(static_cast<size_t>(fPage.Width()) * static_cast<size_t>(fPage.Height()) * 3);
  for (int32_t y = 0; y < fPage.Height(); ++y) {
    const uint32_t* row = fPage.Row(y);
    for (int32_t x = 0; x < fPage.Width(); ++x) {
      rgb.push_back(static_cast<char>((row[x] >> 16) & 0xFF));
      rgb.push_back(static_cast<char>((row[x] >> 8) & 0xFF));
      rgb.push_back(static_cast<char>(row[x] & 0xFF));
    }
  }
  fPages.push_back({fPage.Width(), fPage.Height(), Compress(rgb)});
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  // The current page is stored before the counter advances, and then a fresh white page replaces
  // it.
  FinishPage();
  ++fPageNumber;
  StartPage();
}

std::string TPrinter::EndDoc() {
  CheckPrinting(true);
  FinishPage();
  std::string file;
  // Whatever WriteJob throws, the job is ended and the pages are dropped before the exception is
  // passed on, so a new BeginDoc is possible. On this path fPage and fLastFileName are left
  // unchanged.
  try {
    file = WriteJob();
  } catch (...) {
    fPrinting = false;
    fPages.clear();
    fCanvas->SetSurface(nullptr);
    throw;
  }
  fPrinting = false;
  fPages.clear();
  fCanvas->SetSurface(nullptr);
  fPage.SetSize(0, 0);
  fLastFileName = file;
  return file;
}

std::string TPrinter::WriteJob() {
  std::string file = fOutputFileName;
  // The default name is the title (or document when there is none), with slashes, backslashes,
  // colons and control characters replaced by underscores. It goes in $HOME/Documents when that is
  // a directory and in the current directory otherwise; for example, the title a/b gives a_b.pdf.
  if (file.empty()) {
    std::string dir = ".";
    const char* home = std::getenv("HOME");
    if (home && *home && IsDir(std::string(home) + "/Documents")) dir = std::string(home) + "/Documents";
    std::string name = fTitle.empty() ? "document" : fTitle;
    for (char& c : name)
      if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
    file = dir + "/" + name + ".pdf";
  }
  std::vector<std::tuple<int32_t, int32_t, std::string>> pages;
  // The compressed data is moved out of fPages, which EndDoc clears right afterwards.
  for (auto& p : fPages) pages.emplace_back(p.Width, p.Height, std::move(p.Compressed));
  WritePdf(file, fTitle, fResolution, pages);
  return file;
}

// Does nothing outside a job. Otherwise it drops the pages, detaches the canvas and marks the job
// as aborted, without writing a file.
void TPrinter::Abort() {
  if (!fPrinting) return;
  fPrinting = false;
  fAborted = true;
  fPages.clear();
  if (fCanvas) fCanvas->SetSurface(nullptr);
  fPage.SetSize(0, 0);
}

// --- TRecordingPrinter -------------------------------------------------------

void TRecordingPrinter::Record(const TCanvasCall& call) {
  // Calls that arrive before the job's first StartPage have no page list and are dropped.
  if (!fRecorded.empty()) fRecorded.back().push_back(call);
}

void TRecordingPrinter::StartPage() {
  // The first page of a job clears the previous job's recordings, and each page then gets its own
  // call list.
  if (fPageNumber == 1) fRecorded.clear();
  fRecorded.emplace_back();
  fCanvas->SetRecorder(this);
  // Without rendering, the canvas gets no new surface, so the calls are only recorded.
  if (fRender) {
    fPage.SetSize(0, 0);
    fPage.SetSize(PageWidth(), PageHeight(), kPixelWhite);
    fCanvas->SetSurface(&fPage);
  }
}

// Nothing is compressed or stored, because the recorded calls serve as the pages.
void TRecordingPrinter::FinishPage() {}

// Counts the job and writes no file, so EndDoc returns an empty name.
std::string TRecordingPrinter::WriteJob() {
  ++fJobs;
  return {};
}

// --- The process-wide printer ------------------------------------------------

namespace {
std::unique_ptr<TPrinter>& GlobalPrinter() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}
}  // namespace

TPrinter* Printer() {
  auto& p = GlobalPrinter();
  // The printer is created lazily on the first call; after SetPrinter(nullptr), the next call
  // creates a fresh default printer.
  if (!p) p = std::make_unique<TPrinter>();
  return p.get();
}

TPrinter* SetPrinter(TPrinter* printer) {
  auto& p = GlobalPrinter();
  // The old printer is released, not deleted, so ownership passes to the caller.
  TPrinter* old = p.release();
  p.reset(printer);
  return old;
}

}  // namespace plat
