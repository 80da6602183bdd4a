// The text-editing engine behind TCustomEdit, TCustomMemo and the edit part
// of TCustomComboBox: the classic edit window's text, caret, selection,
// single-level undo (which a second undo takes back), layout with word wrap,
// scrolling, hit testing, keys, mouse selection, clipboard and painting.
#include "platform/stdctrls/EditEngine.h"

#include <algorithm>
#include <climits>

#include "platform/core/Clipboard.h"
#include "platform/core/SysUtils.h"

namespace plat::stdctrls {

namespace {

// Works on single bytes of the UTF-8 text; CR and LF are ASCII, so they never occur inside a
// multibyte sequence and a byte test is enough.
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

// Classes used by word movement (WordLeft, WordRight) and by double-click selection. Any code
// point at or above 0x80 counts as a word character, so non-ASCII letters join words; ASCII that
// is not a blank, a break, a letter, a digit or '_' is punctuation.
enum TCharClass { ccSpace, ccBreak, ccWord, ccPunct };
TCharClass ClassOf(char32_t c) {
  if (c == ' ' || c == '\t') return ccSpace;
  if (c == '\r' || c == '\n') return ccBreak;
  if (c < 0x80 && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'))
    return ccPunct;
  return ccWord;
}

// Undo kinds that merge with the previous change of the same kind.
constexpr int kTyping = 1;
// kDeleting is shared by Delete and Backspace; kOther never merges (Snapshot excludes it). A
// fLastKind of 0 means no run is open to merge with.
constexpr int kDeleting = 2;
constexpr int kOther = 3;

}  // namespace

// -- Configuration --------------------------------------------------------------

void TEditEngine::SetMultiLine(bool value) {
  // Only an actual change drops the layout, since single and multiple lines lay out differently.
  if (fMultiLine == value) return;
  fMultiLine = value;
  fLayoutValid = false;
}

// Wrapped text never scrolls sideways (ClampScroll and SetScrollX also hold this), so turning wrap
// on drops any horizontal offset.
void TEditEngine::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  fLayoutValid = false;
  if (value) fScrollX = 0;
}

void TEditEngine::SetAlignment(TAlignment value) { fAlignment = value; }

// With a password character every character measures as the mask, so the widths and the wrap
// points change.
void TEditEngine::SetPasswordChar(char32_t value) {
  fPasswordChar = value;
  fLayoutValid = false;
}

// 1 is upper case and 2 lower case (see ApplyCase); setting 0 leaves the current text as it is.
// Caret and anchor are clamped so they stay within the converted text and on its character
// boundaries; the undo state is left alone.
void TEditEngine::SetCharCase(int value) {
  fCharCase = value;
  if (value != 0) {
    std::string converted = ApplyCase(fText);
    if (converted != fText) {
      fText = converted;
      ++fVersion;
      fCaret = Clamp(fCaret);
      fAnchor = Clamp(fAnchor);
      fLayoutValid = false;
    }
  }
}

void TEditEngine::SetFont(TFont* font) {
  fFont = font;
  fLayoutValid = false;
}

// An unchanged rectangle keeps the current layout.
void TEditEngine::SetFormatRect(const TRect& r) {
  if (r == fRect) return;
  fRect = r;
  fLayoutValid = false;
}

void TEditEngine::SetTabStops(std::vector<int32_t> stops) {
  fTabStops = std::move(stops);
  fLayoutValid = false;
}

std::string TEditEngine::ApplyCase(const std::string& s) const {
  if (fCharCase == 1) return AnsiUpperCase(s);
  if (fCharCase == 2) return AnsiLowerCase(s);
  return s;
}

// -- Text and selection -----------------------------------------------------------

void TEditEngine::SetText(const std::string& text) {
  // A text set in code is a fresh start: no undo, not modified, scrolled to the top left, caret at
  // 0.
  fText = fCharCase != 0 ? ApplyCase(text) : text;
  ++fVersion;
  fCaret = fAnchor = 0;
  fUndoValid = false;
  fLastKind = 0;
  fModified = false;
  fTopLine = 0;
  fScrollX = 0;
  fDesiredX = -1;
  fLayoutValid = false;
}

// Moves a position back onto a character boundary. Example: in "aé" (bytes 'a', 0xC3, 0xA9)
// position 2 is a continuation byte, so it becomes 1; in "a\r\nb" position 2 sits between CR and
// LF, so it becomes 1.
size_t TEditEngine::Clamp(size_t pos) const {
  if (pos > fText.size()) pos = fText.size();
  while (pos > 0 && pos < fText.size() && (static_cast<unsigned char>(fText[pos]) & 0xC0) == 0x80) --pos;
  // Never between the CR and the LF of a line break.
  if (pos > 0 && pos < fText.size() && fText[pos] == '\n' && fText[pos - 1] == '\r') --pos;
  return pos;
}

// An explicit selection ends any merge run of typing or deleting and forgets the column kept for
// up and down.
void TEditEngine::SetSelection(size_t anchor, size_t caret) {
  fAnchor = Clamp(anchor);
  fCaret = Clamp(caret);
  fDesiredX = -1;
  fLastKind = 0;
}

// A CR LF pair is one step, so the caret never lands between its two bytes; other characters step
// by their UTF-8 length.
size_t TEditEngine::NextPos(size_t pos) const {
  if (pos >= fText.size()) return fText.size();
  if (fText[pos] == '\r' && pos + 1 < fText.size() && fText[pos + 1] == '\n') return pos + 2;
  return NextCharPos(fText, pos);
}

// Mirror of NextPos: steps back over a CR LF pair as one unit.
size_t TEditEngine::PrevPos(size_t pos) const {
  if (pos == 0) return 0;
  if (pos >= 2 && fText[pos - 1] == '\n' && fText[pos - 2] == '\r') return pos - 2;
  return PrevCharPos(fText, pos);
}

// Example in "foo  bar": from 5 (before "bar") it skips the two blanks back to 3, then the run
// "foo" back to 0. When the character before is a break, it steps back over that break only.
size_t TEditEngine::WordLeft(size_t pos) const {
  // Back over blanks, then to the start of the word (or run of punctuation).
  while (pos > 0 && ClassOf(CharAt(fText, PrevPos(pos))) == ccSpace) pos = PrevPos(pos);
  if (pos == 0) return 0;
  TCharClass k = ClassOf(CharAt(fText, PrevPos(pos)));
  if (k == ccBreak) return PrevPos(pos);
  while (pos > 0 && ClassOf(CharAt(fText, PrevPos(pos))) == k) pos = PrevPos(pos);
  return pos;
}

// Example in "foo  bar": from 0 it passes "foo" to 3, then the blanks to 5. On a break it steps
// over just that break, so every line start is a stop.
size_t TEditEngine::WordRight(size_t pos) const {
  // Over the rest of the word, then over the blanks after it.
  if (pos >= fText.size()) return fText.size();
  TCharClass k = ClassOf(CharAt(fText, pos));
  if (k == ccBreak) return NextPos(pos);
  if (k != ccSpace)
    while (pos < fText.size() && ClassOf(CharAt(fText, pos)) == k) pos = NextPos(pos);
  while (pos < fText.size() && ClassOf(CharAt(fText, pos)) == ccSpace) pos = NextPos(pos);
  return pos;
}

// -- Editing ----------------------------------------------------------------------

void TEditEngine::Snapshot(int kind) {
  // Merges only when an undo state exists, the kind can merge, it matches the last change's kind,
  // the caret is where that change ended and nothing is selected. Otherwise the state before this
  // change becomes the undo point, so typing "abc" undoes as one step.
  bool merge = fUndoValid && kind != kOther && kind == fLastKind && fCaret == fLastEnd && fAnchor == fCaret;
  if (!merge) {
    fUndoText = fText;
    fUndoAnchor = fAnchor;
    fUndoCaret = fCaret;
    fUndoValid = true;
  }
  fLastKind = kind;
}

// With `user` set, read-only (when checkReadOnly), the case setting, the single-line cut and the
// maximum length apply; without it the text goes in as given. Returns false when nothing changed.
bool TEditEngine::ReplaceSelection(const std::string& with, bool undoable, bool user, bool checkReadOnly) {
  std::string text = with;
  if (user) {
    if (fReadOnly && checkReadOnly) return false;
    if (fCharCase != 0) text = ApplyCase(text);
    if (!fMultiLine) {
      // A single line keeps the first line of what is put in.
      size_t br = text.find_first_of("\r\n");
      if (br != std::string::npos) text.erase(br);
    }
    if (fMaxLength > 0) {
      // Lengths are in bytes. Room is the maximum less the text kept outside the selection.
      // Example: maximum 10, text 8 bytes, 3 selected: 5 kept, room 5; when the kept text already
      // fills the maximum, room is 0.
      size_t room = fText.size() - SelLength() < fMaxLength ? fMaxLength - (fText.size() - SelLength()) : 0;
      text.erase(FitUtf8(text, room));
    }
  }
  size_t start = SelStart(), length = SelLength();
  // Replacing nothing with nothing leaves the text, undo and caret untouched.
  if (length == 0 && text.empty()) return false;
  if (undoable) {
    int kind = kOther;
    // A user insertion of at most 4 bytes with no selection covers one UTF-8 character, i.e. a
    // keystroke, so keystrokes merge; pastes and replaced selections are kOther and each undoes
    // alone.
    if (user && length == 0 && !text.empty() && text.size() <= 4) kind = kTyping;
    Snapshot(kind);
  } else {
    // A change made without undo still ends any merge run, so the next undoable change takes a new
    // snapshot.
    fLastKind = 0;
  }
  fText.replace(start, length, text);
  ++fVersion;
  fCaret = fAnchor = start + text.size();
  // Where the change ended; Snapshot and the delete paths compare the next change's position with
  // it to decide on merging.
  fLastEnd = fCaret;
  if (user) fModified = true;
  fDesiredX = -1;
  fLayoutValid = false;
  return true;
}

// Swaps the current state with the saved one, so Undo twice restores the text. The edit counts as
// modified afterwards even when the original text comes back.
bool TEditEngine::Undo() {
  if (!fUndoValid) return false;
  std::string text = fUndoText;
  size_t anchor = fUndoAnchor, caret = fUndoCaret;
  // The undone state becomes the new undo state, so a second undo redoes.
  fUndoText = fText;
  fUndoAnchor = fAnchor;
  fUndoCaret = fCaret;
  fText = text;
  ++fVersion;
  fLayoutValid = false;
  fAnchor = Clamp(anchor);
  fCaret = Clamp(caret);
  fLastKind = 0;
  fModified = true;
  fDesiredX = -1;
  return true;
}

// -- Layout -----------------------------------------------------------------------

int TEditEngine::LineHeight() const {
  // Without a font a line is 13 pixels tall; with one, at least 1.
  if (fFont == nullptr) return 13;
  return std::max(1, fFont->Instance().Metrics().tmHeight);
}

// `x` is the pixel position within the line, which only tabs need. Tabs go to the first stop past
// x, else a regular step: the single stop when there is exactly one, otherwise 8 average
// characters. Example: stops {40}, x 50: no stop past 50, step 40, width 40 - 10 = 30; no stops,
// average width 7, x 10: step 56, width 46.
int32_t TEditEngine::CharWidth(char32_t c, int32_t x) const {
  if (fFont == nullptr) return 0;
  TFontInstance& f = fFont->Instance();
  if (fPasswordChar != 0) return f.Advance(fPasswordChar);
  if (c == '\t') {
    for (int32_t stop : fTabStops)
      if (stop > x) return stop - x;
    int32_t step = std::max(1, 8 * f.Metrics().tmAveCharWidth);
    if (!fTabStops.empty() && fTabStops.size() == 1) step = std::max(1, fTabStops[0]);
    return step - (x % step);
  }
  return f.Advance(c);
}

// x0 is where the run starts in the line, so tabs inside it measure from their true place.
int32_t TEditEngine::TextWidthBetween(size_t from, size_t to, int32_t x0) const {
  int32_t x = x0;
  for (size_t i = from; i < to && i < fText.size(); i = NextCharPos(fText, i)) x += CharWidth(CharAt(fText, i), x);
  return x - x0;
}

// Each line is {Start, End, Next}: a wrapped line ends where the next one starts (Next == End), a
// line closed by a hard break has Next past the break. A single-line edit is one line holding the
// whole text, breaks included.
void TEditEngine::Relayout() {
  fLayoutValid = true;
  fLines.clear();
  if (!fMultiLine) {
    fLines.push_back({0, fText.size(), fText.size()});
    ClampScroll();
    return;
  }
  int32_t width = fRect.Width();
  // Without a positive width or a font no wrap points can be measured, so only hard breaks split
  // lines.
  bool wrap = fWordWrap && width > 0 && fFont != nullptr;
  size_t p = 0;
  for (;;) {
    size_t hard = p;
    while (hard < fText.size() && !IsBreak(fText[hard])) ++hard;
    if (wrap) {
      size_t lineStart = p;
      for (;;) {
        int32_t x = 0;
        size_t i = lineStart, lastBreak = std::string::npos;
        while (i < hard) {
          char32_t c = CharAt(fText, i);
          int32_t w = CharWidth(c, x);
          // Blanks may hang over the right edge; anything else breaks there.
          if (x + w > width && i > lineStart && !IsSpace(c)) break;
          x += w;
          i = NextCharPos(fText, i);
          // The break point is set after the blank, so blanks end the wrapped line and the next
          // one starts with the following word.
          if (IsSpace(c)) lastBreak = i;
        }
        if (i >= hard) {
          fLines.push_back({lineStart, hard, hard});
          break;
        }
        // Breaks after the last blank when there is one, else at the character that did not fit.
        // Example: "hello world" with room for "hello wor": the first line is "hello " (0 to 6)
        // and "world" starts at 6.
        size_t brk = lastBreak != std::string::npos && lastBreak > lineStart ? lastBreak : i;
        fLines.push_back({lineStart, brk, brk});
        lineStart = brk;
      }
    } else {
      fLines.push_back({p, hard, hard});
    }
    // A text ending in a break loops once more with p at the end and adds an empty last line, so
    // the caret after the break has a line to stand on.
    if (hard >= fText.size()) break;
    // CR LF counts as two bytes, a lone CR or LF as one.
    size_t next = hard + ((fText[hard] == '\r' && hard + 1 < fText.size() && fText[hard + 1] == '\n') ? 2 : 1);
    fLines.back().Next = next;
    p = next;
  }
  ClampScroll();
}

// Keeps the top line within the lines present; fLines always holds at least one line after
// Relayout.
void TEditEngine::ClampScroll() {
  int count = static_cast<int>(fLines.size());
  fTopLine = std::clamp(fTopLine, 0, std::max(0, count - 1));
  if (fWordWrap && fMultiLine) fScrollX = 0;
  if (fScrollX < 0) fScrollX = 0;
}

int TEditEngine::LineCount() {
  EnsureLayout();
  return static_cast<int>(fLines.size());
}

const TEditLine& TEditEngine::Line(int index) {
  EnsureLayout();
  // An index out of range gives the first or last line instead.
  index = std::clamp(index, 0, static_cast<int>(fLines.size()) - 1);
  return fLines[static_cast<size_t>(index)];
}

int TEditEngine::LineFromChar(size_t pos) {
  EnsureLayout();
  pos = std::min(pos, fText.size());
  // The last line starting at or before `pos` (a wrapped line's end is the next one's start).
  auto it = std::upper_bound(fLines.begin(), fLines.end(), pos,
                             [](size_t p, const TEditLine& l) { return p < l.Start; });
  if (it == fLines.begin()) return 0;
  int index = static_cast<int>(it - fLines.begin()) - 1;
  return index;
}

size_t TEditEngine::LineIndex(int line) {
  EnsureLayout();
  // npos for a line that does not exist.
  if (line < 0 || line >= static_cast<int>(fLines.size())) return std::string::npos;
  return fLines[static_cast<size_t>(line)].Start;
}

int TEditEngine::VisibleLineCount() const {
  if (!fMultiLine) return 1;
  // At least one line even when the box is shorter than a line; height 40 with 13-pixel lines
  // gives 3.
  return std::max(1, fRect.Height() / LineHeight());
}

int32_t TEditEngine::MaxLineWidth() {
  EnsureLayout();
  int32_t w = 0;
  for (const TEditLine& l : fLines) w = std::max(w, TextWidthBetween(l.Start, l.End));
  return w;
}

int32_t TEditEngine::LineLeft(int line) {
  const TEditLine& l = Line(line);
  int32_t left = fRect.Left - fScrollX;
  if (fAlignment == taLeftJustify) return left;
  int32_t w = TextWidthBetween(l.Start, l.End);
  int32_t room = fRect.Width() - w;
  if (room <= 0) return left;
  return fAlignment == taRightJustify ? left + room : left + room / 2;
}

// Returns whether either offset moved, so callers repaint only on a change; the sideways part is
// ignored while wrapping.
bool TEditEngine::ScrollBy(int32_t dx, int lines) {
  EnsureLayout();
  int oldTop = fTopLine;
  int32_t oldX = fScrollX;
  if (fMultiLine) {
    int maxTop = std::max(0, static_cast<int>(fLines.size()) - 1);
    fTopLine = std::clamp(fTopLine + lines, 0, maxTop);
  }
  if (!(fMultiLine && fWordWrap)) fScrollX = std::max(0, fScrollX + dx);
  return oldTop != fTopLine || oldX != fScrollX;
}

void TEditEngine::SetTopLine(int line) {
  EnsureLayout();
  fTopLine = std::clamp(line, 0, std::max(0, static_cast<int>(fLines.size()) - 1));
}

void TEditEngine::SetScrollX(int32_t x) {
  if (fMultiLine && fWordWrap) return;
  fScrollX = std::max(0, x);
}

// Brings the caret line into view, then, unless wrapping, the caret column. Example: width 200,
// caret x 450, scroll 0: right edge 199, so the scroll becomes 450 - 150 = 300, leaving the caret
// three quarters across; leaving on the left puts it a quarter across.
void TEditEngine::ScrollCaret() {
  EnsureLayout();
  int line = LineFromChar(fCaret);
  if (fMultiLine) {
    int visible = VisibleLineCount();
    if (line < fTopLine) fTopLine = line;
    if (line >= fTopLine + visible) fTopLine = line - visible + 1;
  }
  if (fMultiLine && fWordWrap) return;
  const TEditLine& l = Line(line);
  int32_t x = TextWidthBetween(l.Start, fCaret);
  int32_t width = std::max(1, fRect.Width());
  int32_t right = fScrollX + width - 1;
  if (x < fScrollX) fScrollX = std::max(0, x - width / 4);
  else if (x > right) fScrollX = std::max(0, x - width * 3 / 4);
  if (fScrollX > 0) {
    // Never leave empty room on the right that the text could fill.
    int32_t full = TextWidthBetween(l.Start, l.End);
    if (!fMultiLine && full - fScrollX < width - 1) fScrollX = std::max(0, full - width + 1);
  }
}

// -- Geometry ---------------------------------------------------------------------

TPoint TEditEngine::PosFromChar(size_t pos) {
  // Lines outside the view give points above or below the rectangle; a position inside a line
  // break maps to the end of its line.
  EnsureLayout();
  pos = Clamp(pos);
  int line = LineFromChar(pos);
  const TEditLine& l = Line(line);
  int32_t x = LineLeft(line) + TextWidthBetween(l.Start, std::min(pos, l.End));
  int32_t y = fRect.Top + (line - fTopLine) * LineHeight();
  return {x, y};
}

size_t TEditEngine::CharFromPos(TPoint p) {
  EnsureLayout();
  int line = fTopLine + (p.Y - fRect.Top) / LineHeight();
  // C++ division truncates toward zero, so points above the rectangle are floored by hand.
  // Example: line height 13, p.Y one pixel above the top: the line above the top line, where plain
  // division would give the top line itself.
  if (p.Y < fRect.Top) line = fTopLine - 1 - (fRect.Top - p.Y - 1) / LineHeight();
  line = std::clamp(line, 0, static_cast<int>(fLines.size()) - 1);
  const TEditLine& l = fLines[static_cast<size_t>(line)];
  int32_t x = LineLeft(line);
  size_t best = l.Start;
  int32_t local = 0;
  for (size_t i = l.Start; i < l.End; i = NextCharPos(fText, i)) {
    int32_t w = CharWidth(CharAt(fText, i), local);
    // Left of a character's middle: before it.
    if (p.X < x + local + (w + 1) / 2) return i;
    local += w;
    best = NextCharPos(fText, i);
  }
  return std::min(best, l.End);
}

// -- Keys and mouse ---------------------------------------------------------------

TEditEngine::TKeyResult TEditEngine::KeyDown(uint16_t key, bool shift, bool ctrl) {
  EnsureLayout();
  size_t caret = fCaret;
  bool keepDesired = false;
  switch (key) {
    case VK_LEFT:
      // Without Shift or Ctrl, an arrow collapses a selection to its near edge instead of moving;
      // Ctrl moves by words.
      if (!shift && SelLength() > 0 && !ctrl)
        caret = SelStart();
      else
        caret = ctrl ? WordLeft(fCaret) : PrevPos(fCaret);
      break;
    case VK_RIGHT:
      if (!shift && SelLength() > 0 && !ctrl)
        caret = SelEnd();
      else
        caret = ctrl ? WordRight(fCaret) : NextPos(fCaret);
      break;
    case VK_HOME:
      // In several lines Home and End go to the ends of the displayed line, which for wrapped text
      // is part of a hard line.
      caret = ctrl || !fMultiLine ? 0 : Line(LineFromChar(fCaret)).Start;
      break;
    case VK_END:
      caret = ctrl || !fMultiLine ? fText.size() : Line(LineFromChar(fCaret)).End;
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!fMultiLine) {
        // A single line: up and page up act as left, down and page down as right.
        if (key == VK_UP || key == VK_PRIOR)
          caret = PrevPos(fCaret);
        else
          caret = NextPos(fCaret);
        break;
      }
      int line = LineFromChar(fCaret);
      const TEditLine& cur = Line(line);
      // The column is kept across successive up and down keys (keepDesired), so passing a short
      // line returns to the column where the moves began.
      if (fDesiredX < 0) fDesiredX = TextWidthBetween(cur.Start, fCaret);
      int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -VisibleLineCount() : VisibleLineCount();
      int target = std::clamp(line + step, 0, LineCount() - 1);
      // Page keys also scroll the top line by the same number of lines.
      if (key == VK_PRIOR || key == VK_NEXT) fTopLine = std::clamp(fTopLine + step, 0, std::max(0, LineCount() - 1));
      const TEditLine& l = Line(target);
      size_t best = l.Start;
      int32_t local = 0;
      for (size_t i = l.Start; i < l.End; i = NextCharPos(fText, i)) {
        int32_t w = CharWidth(CharAt(fText, i), local);
        if (fDesiredX < local + (w + 1) / 2) break;
        local += w;
        best = NextCharPos(fText, i);
      }
      caret = std::min(best, l.End);
      // A wrapped line ends where the next begins: stay on the line aimed at.
      if (caret == l.End && l.Next == l.End && target + 1 < LineCount() && caret > l.Start) caret = PrevPos(caret);
      keepDesired = true;
      break;
    }
    // Shift+Delete cuts and Ctrl+Delete deletes to the next word stop. Repeated deletes at one
    // place are one undo step whose saved caret is that place.
    case VK_DELETE: {
      if (fReadOnly) return krNone;
      if (shift) return CutToClipboard() ? krChanged : krNone;
      if (SelLength() == 0) {
        if (fCaret >= fText.size()) return krNone;
        size_t c = fCaret;
        size_t end = ctrl ? WordRight(c) : NextPos(c);
        // A run of deletions at the same place is one change to undo.
        bool merge = fUndoValid && fLastKind == kDeleting && fLastEnd == c;
        if (!merge) {
          fUndoText = fText;
          fUndoAnchor = c;
          fUndoCaret = c;
          fUndoValid = true;
        }
        fLastKind = kDeleting;
        fText.erase(c, end - c);
        ++fVersion;
        fAnchor = fCaret = c;
        fLastEnd = c;
        fModified = true;
        fLayoutValid = false;
        fDesiredX = -1;
        ScrollCaret();
        return krChanged;
      }
      if (ReplaceSelection("", true, true)) {
        ScrollCaret();
        return krChanged;
      }
      return krNone;
    }
    // Shift+Insert pastes and Ctrl+Insert copies; other combinations do nothing.
    case VK_INSERT:
      if (shift && !ctrl) return PasteFromClipboard() ? krChanged : krNone;
      if (ctrl && !shift) CopyToClipboard();
      return krNone;
    default:
      return krNone;
  }
  // With Shift the anchor stays, so the move extends the selection.
  fCaret = caret;
  if (!shift) fAnchor = caret;
  if (!keepDesired) fDesiredX = -1;
  fLastKind = 0;
  ScrollCaret();
  return krMoved;
}

// `ch` is a typed character; Ctrl with a letter arrives as its control code (1 for A, 3 for C, and
// so on).
TEditEngine::TKeyResult TEditEngine::Char(char32_t ch) {
  switch (ch) {
    case 1:  // Ctrl+A
      SelectAll();
      return krMoved;
    case 3:  // Ctrl+C
      CopyToClipboard();
      return krNone;
    case 22:  // Ctrl+V
      return PasteFromClipboard() ? krChanged : krNone;
    case 24:  // Ctrl+X
      return CutToClipboard() ? krChanged : krNone;
    case 26:  // Ctrl+Z
      // Undo does not check read-only itself, so the check sits here.
      if (fReadOnly) return krNone;
      if (Undo()) {
        ScrollCaret();
        return krChanged;
      }
      return krNone;
    case 8: {  // Backspace
      if (fReadOnly) return krNone;
      if (SelLength() == 0) {
        if (fCaret == 0) return krNone;
        // Stepping back over CR LF removes both bytes. Setting fLastEnd to `from` lets the next
        // backspace at the new caret merge into the same undo step.
        size_t from = PrevPos(fCaret);
        bool merge = fUndoValid && fLastKind == kDeleting && fLastEnd == fCaret;
        if (!merge) {
          fUndoText = fText;
          fUndoAnchor = fCaret;
          fUndoCaret = fCaret;
          fUndoValid = true;
        }
        fLastKind = kDeleting;
        fText.erase(from, fCaret - from);
        ++fVersion;
        fCaret = fAnchor = from;
        fLastEnd = from;
        fModified = true;
        fLayoutValid = false;
        fDesiredX = -1;
        ScrollCaret();
        return krChanged;
      }
      if (ReplaceSelection("", true, true)) {
        ScrollCaret();
        return krChanged;
      }
      return krNone;
    }
    case '\r':
      if (!fMultiLine) return krNone;
      // Enter inserts CR LF in several lines and does nothing in one; a bare LF is ignored.
      if (ReplaceSelection("\r\n", true, true)) {
        ScrollCaret();
        return krChanged;
      }
      return krNone;
    case '\n':
      return krNone;
    default:
      break;
  }
  // Other control codes below space (except tab) and DEL are not inserted.
  if (ch < 32 && ch != '\t') return krNone;
  if (ch == 127) return krNone;
  if (ReplaceSelection(Utf8Encode(ch), true, true)) {
    ScrollCaret();
    return krChanged;
  }
  return krNone;
}

// Shift+click extends the selection from the existing anchor.
void TEditEngine::MouseDown(TPoint p, bool shift) {
  size_t pos = CharFromPos(p);
  fCaret = pos;
  if (!shift) fAnchor = pos;
  fDesiredX = -1;
  fLastKind = 0;
  ScrollCaret();
}

// Called while dragging: the caret follows and the anchor stays where the press put it.
void TEditEngine::MouseMove(TPoint p) {
  fCaret = CharFromPos(p);
  fDesiredX = -1;
  ScrollCaret();
}

void TEditEngine::SelectWordAt(TPoint p) {
  size_t pos = CharFromPos(p);
  if (fText.empty()) return;
  // At the end of the text the character before is taken.
  size_t at = pos < fText.size() ? pos : PrevPos(pos);
  TCharClass k = ClassOf(CharAt(fText, at));
  if (k == ccBreak) {
    SetSelection(pos, pos);
    return;
  }
  // Selects the run of the same class around the point: a word, a run of punctuation or a run of
  // blanks; a break selects nothing.
  size_t a = at, b = at;
  while (a > 0 && ClassOf(CharAt(fText, PrevPos(a))) == k) a = PrevPos(a);
  while (b < fText.size() && ClassOf(CharAt(fText, b)) == k) b = NextPos(b);
  fAnchor = a;
  fCaret = b;
  fLastKind = 0;
  ScrollCaret();
}

// -- Clipboard --------------------------------------------------------------------

bool TEditEngine::CopyToClipboard() {
  // An edit with a password character never puts its text on the clipboard.
  if (fPasswordChar != 0 || SelLength() == 0) return false;
  Clipboard().SetAsText(SelText());
  return true;
}

bool TEditEngine::CutToClipboard() {
  if (fPasswordChar != 0 || fReadOnly || SelLength() == 0) return false;
  Clipboard().SetAsText(SelText());
  bool changed = ReplaceSelection("", true, true);
  if (changed) ScrollCaret();
  return changed;
}

bool TEditEngine::PasteFromClipboard() {
  if (fReadOnly || !Clipboard().HasFormat(CF_TEXT)) return false;
  std::string text = Clipboard().AsText();
  // Example: "a\nb" becomes "a\r\nb"; LF already after CR and lone CRs stay. A single line keeps
  // only the first line, cut in ReplaceSelection.
  if (fMultiLine) {
    // Lines from elsewhere may end in LF alone; the edit keeps CR LF.
    std::string fixed;
    fixed.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) fixed += '\r';
      fixed += text[i];
    }
    text.swap(fixed);
  }
  bool changed = ReplaceSelection(text, true, true);
  if (changed) ScrollCaret();
  return changed;
}

// -- Painting ---------------------------------------------------------------------

std::string TEditEngine::Display(size_t from, size_t to) const {
  // Masked text shows one mask per character, not per byte.
  if (fPasswordChar == 0) return fText.substr(from, to - from);
  std::string s;
  std::string mask = Utf8Encode(fPasswordChar);
  for (size_t i = from; i < to; i = NextCharPos(fText, i)) s += mask;
  return s;
}

// Draws from the top line until a line starts below the rectangle, clipped to it. Each line is
// drawn as runs split at the selection edges and at tabs; x carries on from run to run so tab
// widths come out right.
void TEditEngine::Paint(TCanvas& canvas, const TPaintInfo& info) {
  EnsureLayout();
  TCanvasStateGuard state(canvas);
  canvas.IntersectClipRect(fRect.Left, fRect.Top, fRect.Right, fRect.Bottom);
  int lh = LineHeight();
  bool selection = info.ShowSelection && SelLength() > 0;
  size_t selA = SelStart(), selB = SelEnd();
  TColor textColor = info.Enabled ? info.TextColor : clGrayText;
  canvas.SetBkMode(TRANSPARENT);
  canvas.Brush()->SetStyle(bsClear);
  for (int i = fTopLine; i < static_cast<int>(fLines.size()); ++i) {
    int32_t y = fRect.Top + (i - fTopLine) * lh;
    if (y >= fRect.Bottom) break;
    const TEditLine& l = fLines[static_cast<size_t>(i)];
    int32_t x0 = LineLeft(i);
    // Runs of unselected and selected text; tabs split runs.
    size_t pos = l.Start;
    int32_t x = 0;
    while (pos < l.End) {
      bool inSel = selection && pos >= selA && pos < selB;
      size_t runEnd = pos;
      while (runEnd < l.End && (selection && runEnd >= selA && runEnd < selB) == inSel &&
             (fPasswordChar != 0 || fText[runEnd] != '\t'))
        runEnd = NextCharPos(fText, runEnd);
      // A tab shows only as its width, filled when selected; with a password character tabs stay
      // in runs and draw as masks.
      bool tab = runEnd == pos;  // a tab alone
      if (tab) runEnd = NextCharPos(fText, pos);
      int32_t w = TextWidthBetween(pos, runEnd, x);
      if (inSel) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(clHighlight);
        canvas.FillRect({x0 + x, y, x0 + x + w, y + lh});
        canvas.Brush()->SetStyle(bsClear);
        canvas.SetBkMode(TRANSPARENT);
      }
      if (!tab) {
        canvas.Font()->SetColor(inSel ? clHighlightText : textColor);
        canvas.SetBkMode(TRANSPARENT);
        canvas.TextOut(x0 + x, y, Display(pos, runEnd));
      }
      x += w;
      pos = runEnd;
    }
    // A selected line break shows as a little highlighted room after the line.
    if (selection && l.Next > l.End && l.End >= selA && l.End < selB) {
      int32_t w = std::max(2, fFont ? fFont->Instance().Metrics().tmAveCharWidth / 2 : 2);
      canvas.Brush()->SetStyle(bsSolid);
      canvas.Brush()->SetColor(clHighlight);
      canvas.FillRect({x0 + x, y, x0 + x + w, y + lh});
      canvas.Brush()->SetStyle(bsClear);
    }
  }
  // The caret is a one-pixel inverted bar, drawn only when focused, enabled and at least partly in
  // view.
  if (info.Focused && info.Enabled) {
    TPoint c = PosFromChar(fCaret);
    if (c.Y + lh > fRect.Top && c.Y < fRect.Bottom) canvas.InvertRect({c.X, c.Y, c.X + 1, c.Y + lh});
  }
}

}  // namespace plat::stdctrls
