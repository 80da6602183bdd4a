// Kivutilf: the text and file-name routines (pure byte-wise functions), the
// clipboard shortcut, the two ways of printing a list of strings and the
// capture and printing of a control's client area.
#include "foundation/Kivutilf.h"

#include <algorithm>
#include <vector>

#include "platform/core/Clipboard.h"
#include "platform/core/MathUtils.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Printer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

namespace {

// Only the bytes of a to z and A to Z shift by 32; the bytes of multi-byte UTF-8 characters are at
// least 0x80 and pass through unchanged.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Byte offset of the first match of `find` in `source` at or after `from`;
// npos when there is none or `find` is empty.
size_t FindText(std::string_view find, std::string_view source, size_t from, bool caseSensitive) {
  // The size test subtracts only after `from` is known to fit, so it cannot wrap, and it lets the
  // loop below stop at the last start that leaves room for the whole of `find`.
  if (find.empty() || from > source.size() || find.size() > source.size() - from) return std::string_view::npos;
  if (caseSensitive) return source.find(find, from);
  for (size_t i = from; i + find.size() <= source.size(); ++i) {
    size_t k = 0;
    while (k < find.size() && AsciiUpper(source[i + k]) == AsciiUpper(find[k])) ++k;
    if (k == find.size()) return i;
  }
  return std::string_view::npos;
}

// Offset of the file-name part of a path (just after the last '/').
size_t FileNameStart(std::string_view path) {
  size_t slash = path.rfind(plat::PathDelim);
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Ends a print job that failed part-way so that the printer is free again.
void AbortJob(plat::TPrinter* printer) noexcept {
  try {
    // Aborts only a job that is still open.
    if (printer->Printing()) printer->Abort();
  } catch (...) {
    // The original failure is the one the caller needs to see.
  }
}

}  // namespace

// -- Text --------------------------------------------------------------------

std::string kivLTrim(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return std::string(text.substr(start));
}

std::string kivRTrim(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string kivLRTrim(std::string_view text) { return kivLTrim(kivRTrim(text)); }

std::string kivProperCase(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  bool wordStart = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    // Utf8Decode advances pos past the whole character, and start keeps its first byte, so the raw
    // bytes can be copied unchanged.
    uint32_t code = plat::Utf8Decode(text, pos);
    if (code < 0x80) {
      char c = AsciiLower(static_cast<char>(code));
      if (c == ' ') {
        // Only a blank starts a word; a digit or punctuation mark keeps wordStart set, so in
        // "1xyz" the x is capitalised.
        wordStart = true;
      } else if (wordStart && c >= 'a' && c <= 'z') {
        c = AsciiUpper(c);
        wordStart = false;
      }
      result += c;
      continue;
    }
    // A letter beyond ASCII keeps its case but is the word's first letter,
    // so the letter after it is not capitalised.
    std::string_view character = text.substr(start, pos - start);
    // A character whose upper and lower forms differ is a letter and ends the word start; any
    // other character leaves it as it was.
    if (code < 0x110000 && plat::AnsiUpperCase(character) != plat::AnsiLowerCase(character)) wordStart = false;
    result.append(character);
  }
  return result;
}

std::string kivReplaceStr(std::string_view find, std::string_view replacement, std::string_view source,
                          bool caseSensitive) {
  size_t pos = FindText(find, source, 0, caseSensitive);
  if (pos == std::string_view::npos) return std::string(source);
  std::string result;
  // A match was found, so `find` is no longer than `source` and the subtraction cannot wrap.
  result.reserve(source.size() - find.size() + replacement.size());
  result.append(source.substr(0, pos));
  result.append(replacement);
  result.append(source.substr(pos + find.size()));
  return result;
}

std::string kivReplaceAll(std::string_view find, std::string_view replacement, std::string_view source,
                          bool caseSensitive) {
  std::string result;
  size_t done = 0;
  for (;;) {
    size_t pos = FindText(find, source, done, caseSensitive);
    if (pos == std::string_view::npos) break;
    result.append(source.substr(done, pos - done));
    result.append(replacement);
    // The search resumes after the match, never inside the replacement: replacing "aa" by X in
    // "aaa" matches at 0, then searches "a" from offset 2 and gives "Xa".
    done = pos + find.size();
  }
  result.append(source.substr(done));
  return result;
}

// -- File names --------------------------------------------------------------

std::string kivFileNamePart(std::string_view path) {
  std::string_view name = path.substr(FileNameStart(path));
  // Searching only the name part ignores full stops in directories: "/a.b/c" gives "c".
  size_t dot = name.find('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string kivReplaceFileExt(std::string_view path, std::string_view extension) {
  size_t nameStart = FileNameStart(path);
  // The search starts at the name, so "/a.b/c" with ".INI" gives "/a.b/c.INI" instead of cutting
  // at the directory's full stop.
  size_t dot = path.find('.', nameStart);
  std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
  result.append(extension);
  return result;
}

// -- Clipboard ---------------------------------------------------------------

void kivStrToClip(const std::string& text) { plat::Clipboard().SetAsText(text); }

// -- Printing ----------------------------------------------------------------

void kivPrintStrings(const plat::TStrings& lines) {
  plat::TPrinter* printer = plat::Printer();
  printer->BeginDoc();
  try {
    plat::TCanvas* canvas = printer->Canvas();
    plat::TTextMetric metrics;
    canvas->GetTextMetrics(metrics);
    // At least 1, so y always advances, even with a font whose metrics report no height.
    const int32_t lineHeight = std::max<int32_t>(1, metrics.tmHeight + metrics.tmExternalLeading);
    const int32_t pageHeight = printer->PageHeight();
    int32_t y = 0;
    auto writeLine = [&](const std::string& text) {
      // A break needs y > 0, so a line taller than the page is still printed at the top of a fresh
      // page rather than causing one new page after another.
      if (y > 0 && y + lineHeight > pageHeight) {
        printer->NewPage();
        y = 0;
      }
      // An empty line prints nothing but still takes up its line height.
      if (!text.empty()) canvas->TextOut(0, y, text);
      y += lineHeight;
    };
    for (int i = 0; i < lines.Count(); ++i) {
      // A text device starts a new line at every line break inside an entry.
      std::string entry = lines.Strings(i);
      size_t start = 0;
      for (size_t k = 0; k < entry.size(); ++k) {
        if (entry[k] != '\r' && entry[k] != '\n') continue;
        writeLine(entry.substr(start, k - start));
        // A CR followed by LF is one break, so "a\r\nb" gives two lines while "a\n\nb" gives
        // three, with an empty one between.
        if (entry[k] == '\r' && k + 1 < entry.size() && entry[k + 1] == '\n') ++k;
        start = k + 1;
      }
      writeLine(entry.substr(start));
    }
    printer->EndDoc();
  } catch (...) {
    AbortJob(printer);
    throw;
  }
}

void kivPrintStringsFormat(const plat::TStrings& lines, uint8_t left, uint8_t linesPerPage) {
  // The destructor restores the default cursor when the function returns or when an exception
  // leaves it.
  struct CursorScope {
    CursorScope() {
      if (plat::Screen != nullptr) plat::Screen->SetCursor(plat::crHourGlass);
    }
    ~CursorScope() {
      if (plat::Screen != nullptr) plat::Screen->SetCursor(plat::crDefault);
    }
  } cursor;
  plat::TPrinter* printer = plat::Printer();
  printer->BeginDoc();
  try {
    constexpr int32_t kLineSpacing = 100;
    int lineCount = 0;
    int32_t y = 0;
    for (int i = 0; i < lines.Count(); ++i) {
      ++lineCount;
      y += kLineSpacing;
      // With linesPerPage 3 the lines land at 100, 200 and 300; the fourth raises lineCount to 4,
      // starts a new page and prints at 100 with lineCount reset to 1.
      if (lineCount > linesPerPage) {
        printer->NewPage();
        y = kLineSpacing;
        lineCount = 1;
      }
      printer->Canvas()->TextOut(left, y, lines.Strings(i));
    }
    printer->EndDoc();
  } catch (...) {
    AbortJob(printer);
    throw;
  }
}

// -- Control capture ---------------------------------------------------------

std::unique_ptr<plat::TBitmap> kivGetControlBitmap(plat::TWinControl* control) {
  if (control == nullptr) throw plat::EInvalidOperation("kivGetControlBitmap needs a control");
  plat::HWND window = control->Handle();
  plat::TRect client = control->ClientRect();
  auto bitmap = std::make_unique<plat::TBitmap>(client.Width(), client.Height());
  plat::TDeviceContext context = plat::TDeviceContext::OnSurface(*bitmap->Surface());
  plat::HDC dc = context.Handle();
  {
    // This canvas paints only the white ground and is released at the end of this block, before
    // the control draws into the same device context.
    plat::TDCCanvas canvas(dc);
    canvas.Brush()->SetColor(plat::clWhite);
    canvas.Brush()->SetStyle(plat::bsSolid);
    canvas.FillRect(client);
  }
  // The device context travels in the message parameters, so the control erases and paints into
  // the bitmap instead of its window.
  plat::SendMessage(window, plat::WM_ERASEBKGND, static_cast<plat::WPARAM>(dc), static_cast<plat::LPARAM>(dc));
  plat::SendMessage(window, plat::WM_PAINT, static_cast<plat::WPARAM>(dc), 0);
  return bitmap;
}

void kivPrintControlImage(plat::TWinControl* control) {
  plat::TPrinter* printer = plat::Printer();
  printer->BeginDoc();
  try {
    std::unique_ptr<plat::TBitmap> bitmap = kivGetControlBitmap(control);
    int32_t width = bitmap->Width();
    int32_t height = bitmap->Height();
    // Without a screen object, 96 pixels per inch are assumed.
    int32_t screenDpi = plat::Screen != nullptr ? plat::Screen->PixelsPerInch() : 96;
    // The same physical size as on the screen.
    int32_t printedWidth = plat::MulDiv(width, printer->Resolution(), screenDpi);
    // For example, 200 pixels at 96 dpi on a 600 dpi printer become 1250 printer pixels; the
    // height is scaled the same way.
    int32_t printedHeight = plat::MulDiv(height, printer->Resolution(), screenDpi);
    // A control with an empty client area prints an empty page.
    if (width > 0 && height > 0)
      printer->Canvas()->StretchSurface({0, 0, printedWidth, printedHeight}, *bitmap->Surface(),
                                        {0, 0, width, height}, plat::SRCCOPY);
    bitmap.reset();
    printer->EndDoc();
  } catch (...) {
    AbortJob(printer);
    throw;
  }
}

}  // namespace kiv
