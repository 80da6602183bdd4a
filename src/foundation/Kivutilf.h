// Kivutilf: text, file-name, clipboard, printing and control-capture routines
// shared by the components.
//
// Text is UTF-8. Only the blank (code 32) is trimmed, and case changes and
// case-insensitive matching touch only the letters a to z and A to Z, so
// other characters pass through unchanged. Because UTF-8 never puts the
// bytes of a valid character inside another, searching valid text for valid
// text never splits a character.
//
// Replacing keeps the whole source around the matches; replacement text is
// never searched again, so a replacement that contains the text to find
// does not loop.
//
// File names: the extension's full stop is looked for only in the file-name
// part of a path (after the last '/'), never in a directory name, and it is
// the first full stop of that name ("a.tar.gz" has the extension ".tar.gz").
//
// Printing goes through the process-wide printer (plat::Printer()). A job
// that fails part-way is aborted, so the printer is ready for the next job,
// and the failure reaches the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {
class TBitmap;
class TStrings;
class TWinControl;
}  // namespace plat

namespace kiv {

// The text without leading / trailing / leading and trailing blanks.
std::string kivLTrim(std::string_view text);
std::string kivRTrim(std::string_view text);
std::string kivLRTrim(std::string_view text);
// Lower case, then the first letter a to z after each blank (and at the
// start) in upper case; only a blank starts a word, and digits and
// punctuation do not use up its start ("1xyz def" gives "1Xyz Def", "o'neil"
// gives "O'neil"). A letter beyond ASCII keeps its case and is the word's
// first letter ("ÜBER alles" gives "Über Alles").
std::string kivProperCase(std::string_view text);

// The source with the first match of `find` replaced by `replacement`; when
// `caseSensitive` is false the letters a to z match regardless of case. An
// empty `find` matches nothing.
std::string kivReplaceStr(std::string_view find, std::string_view replacement, std::string_view source,
                          bool caseSensitive);
// The same for every match, from left to right.
std::string kivReplaceAll(std::string_view find, std::string_view replacement, std::string_view source,
                          bool caseSensitive);

// The file name without its directory and without anything from its first
// full stop on ("/a/my.file.txt" gives "my", "/a/.profile" gives "").
std::string kivFileNamePart(std::string_view path);
// The path with the file name's extension (from its first full stop) replaced
// by `extension`, which brings its own full stop (".INI"); a name without a
// full stop gets `extension` appended.
std::string kivReplaceFileExt(std::string_view path, std::string_view extension);

// Puts `text` on the clipboard, replacing what it held.
void kivStrToClip(const std::string& text);

// Prints the lines as plain text in the printer's current font: each line
// below the previous one (text height plus external leading), a new page
// when the next line would not fit; line breaks inside an entry start new
// lines. An empty list prints one empty page.
void kivPrintStrings(const plat::TStrings& lines);
// Prints the lines at `left` printer pixels from the page's left edge, 100
// printer pixels apart, the first line of each page at 100, `linesPerPage`
// lines per page (0: a new page before every line). Shows the hourglass
// cursor meanwhile and sets the default cursor afterwards, also on failure.
void kivPrintStringsFormat(const plat::TStrings& lines, uint8_t left, uint8_t linesPerPage);

// A new bitmap of the control's client size holding what the control paints
// on a white ground (its erase-background and paint messages, drawn into
// the bitmap). Creates the control's window when it has none.
std::unique_ptr<plat::TBitmap> kivGetControlBitmap(plat::TWinControl* control);
// Prints the control's client area at the top-left corner of one page, at
// the size it has on the screen.
void kivPrintControlImage(plat::TWinControl* control);

}  // namespace kiv
