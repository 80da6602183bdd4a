// TPrinter: print jobs rendered into page images and written as a PDF file.
//
// Design note
// -----------
// Each page is a surface at the printer's resolution (300 dpi A4 portrait by
// default) painted through the printer's canvas. NewPage and EndDoc compress
// the finished page (zlib); EndDoc writes a PDF with one page image per page,
// sized so that it prints at the resolution, to OutputFileName (by default
// "<Title>.pdf" in the user's Documents folder, or the current folder when
// there is none). The file is written to a temporary name and renamed, so a
// failed job never leaves half a file. Abort drops the pages.
//
// TRecordingPrinter keeps every page's canvas calls instead (tests install it
// with SetPrinter); it can also render, and writes no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Object.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasRecord.h"

namespace plat {

KIV_DECLARE_EXCEPTION(EPrinter, Exception);

KIV_ENUM(TPrinterOrientation, poPortrait, poLandscape)
KIV_ENUM(TPaperSize, psA4, psLetter, psLegal, psA5, psA3)

class TPrinter : public TObject {
  KIV_CLASS(TPrinter, TObject)
public:
  TPrinter();
  ~TPrinter() override;

  // Starts a job: EPrinter "Printing in progress" when one is running.
  void BeginDoc();
  void NewPage();
  // Finishes the job and writes the file; returns its path.
  std::string EndDoc();
  void Abort();

  TCanvas* Canvas();
  bool Printing() const { return fPrinting; }
  bool Aborted() const { return fAborted; }
  int PageNumber() const { return fPageNumber; }
  // Page size in pixels at the resolution.
  int32_t PageWidth() const;
  int32_t PageHeight() const;
  int32_t Resolution() const { return fResolution; }
  // Dots per inch (72 .. 1200); not during a job.
  void SetResolution(int32_t dpi);
  TPrinterOrientation Orientation() const { return fOrientation; }
  void SetOrientation(TPrinterOrientation value);
  TPaperSize PaperSize() const { return fPaperSize; }
  void SetPaperSize(TPaperSize value);
  const std::string& Title() const { return fTitle; }
  void SetTitle(const std::string& value) { fTitle = value; }
  int Copies() const { return fCopies; }
  void SetCopies(int value) { fCopies = value > 0 ? value : 1; }
  // Where EndDoc writes; empty for the default.
  const std::string& OutputFileName() const { return fOutputFileName; }
  void SetOutputFileName(const std::string& value) { fOutputFileName = value; }
  // The file the last job wrote.
  const std::string& LastFileName() const { return fLastFileName; }
  // Printer names (one: the PDF printer) and the selected one.
  std::vector<std::string> Printers() const { return {"PDF"}; }
  int PrinterIndex() const { return 0; }

protected:
  virtual void StartPage();
  virtual void FinishPage();
  // Writes the job; returns the file name.
  virtual std::string WriteJob();
  void CheckPrinting(bool printing) const;

  std::unique_ptr<TCanvas> fCanvas;
  TSurface fPage;
  struct TPageImage {
    int32_t Width, Height;
    std::string Compressed;  // RGB, zlib
  };
  std::vector<TPageImage> fPages;
  bool fPrinting = false;
  bool fAborted = false;
  int fPageNumber = 0;

private:
  int32_t fResolution = 300;
  TPrinterOrientation fOrientation = poPortrait;
  TPaperSize fPaperSize = psA4;
  std::string fTitle;
  int fCopies = 1;
  std::string fOutputFileName;
  std::string fLastFileName;
};

class TRecordingPrinter : public TPrinter, private TCanvasRecorder {
  KIV_CLASS(TRecordingPrinter, TPrinter)
public:
  TRecordingPrinter() = default;
  // With rendering on the pages are also painted (PageSurface() holds the
  // current one).
  bool Render() const { return fRender; }
  void SetRender(bool value) { fRender = value; }
  const std::vector<std::vector<TCanvasCall>>& Pages() const { return fRecorded; }
  int JobCount() const { return fJobs; }
  const TSurface& PageSurface() const { return fPage; }

protected:
  void StartPage() override;
  void FinishPage() override;
  std::string WriteJob() override;

private:
  void Record(const TCanvasCall& call) override;
  bool fRender = false;
  std::vector<std::vector<TCanvasCall>> fRecorded;
  int fJobs = 0;
};

// The process-wide printer (created on first use).
TPrinter* Printer();
// Replaces the process-wide printer (taking ownership); returns the old one,
// which the caller then owns.
TPrinter* SetPrinter(TPrinter* printer);

// Writes a PDF of page images (RGB rows, 8 bits per channel, zlib compressed)
// at `dpi`.
void WritePdf(const std::string& fileName, const std::string& title, int32_t dpi,
              const std::vector<std::tuple<int32_t, int32_t, std::string>>& pages);

}  // namespace plat
