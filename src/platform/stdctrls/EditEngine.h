// TEditEngine: the text-editing engine the edit, memo and combo box windows
// share. Private to the standard controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stdctrls/StdCtrlsPrivate.h"

namespace plat::stdctrls {

// One line of an edit as it shows: [Start, End) are its characters, Next is
// where the next line starts (after the line break, or equal to End for a
// line that word wrap ended).
struct TEditLine {
  size_t Start = 0;
  size_t End = 0;
  size_t Next = 0;
};

// The state and behaviour of an edit window: text, caret and selection,
// single-level undo, layout into lines (with word wrap), scrolling, hit
// testing, painting, and the keys and mouse actions of the classic edit.
// Positions are byte offsets into the UTF-8 text; a CR LF pair is one step.
class TEditEngine {
public:
  explicit TEditEngine(bool multiLine) : fMultiLine(multiLine) {}

  // Configuration.
  bool MultiLine() const { return fMultiLine; }
  void SetMultiLine(bool value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  char32_t PasswordChar() const { return fPasswordChar; }
  void SetPasswordChar(char32_t value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  // 0: no limit; in bytes.
  size_t MaxLength() const { return fMaxLength; }
  void SetMaxLength(size_t value) { fMaxLength = value; }
  // 0 normal, 1 upper case, 2 lower case.
  int CharCase() const { return fCharCase; }
  void SetCharCase(int value);
  // The font measuring and drawing the text (not owned).
  void SetFont(TFont* font);
  // The formatting rectangle in client coordinates.
  const TRect& FormatRect() const { return fRect; }
  void SetFormatRect(const TRect& r);
  // Tab stops in pixels from the line start (empty: every 8 average characters).
  void SetTabStops(std::vector<int32_t> stops);

  // Text.
  const std::string& Text() const { return fText; }
  // Replaces the text: caret at the start, no selection, undo emptied.
  void SetText(const std::string& text);
  bool Modified() const { return fModified; }
  // Goes up with every change of the text.
  uint64_t Version() const { return fVersion; }
  void SetModified(bool value) { fModified = value; }

  // Selection: the anchor stays, the caret moves.
  size_t Caret() const { return fCaret; }
  size_t Anchor() const { return fAnchor; }
  size_t SelStart() const { return fCaret < fAnchor ? fCaret : fAnchor; }
  size_t SelEnd() const { return fCaret < fAnchor ? fAnchor : fCaret; }
  size_t SelLength() const { return SelEnd() - SelStart(); }
  std::string SelText() const { return fText.substr(SelStart(), SelLength()); }
  // Positions are clamped to the text and to character boundaries.
  void SetSelection(size_t anchor, size_t caret);
  void SelectAll() { SetSelection(0, fText.size()); }

  // Editing; each returns true when the text changed. `user` marks changes
  // made by the person (they obey ReadOnly, MaxLength and CharCase and set
  // Modified); an undoable change can be taken back with Undo.
  // `checkReadOnly` false lets a program's change through a read-only edit.
  bool ReplaceSelection(const std::string& with, bool undoable, bool user, bool checkReadOnly = true);
  bool Undo();
  bool CanUndo() const { return fUndoValid; }
  void EmptyUndo() { fUndoValid = false; }

  // Lines.
  int LineCount();
  const TEditLine& Line(int index);
  int LineFromChar(size_t pos);
  size_t LineIndex(int line);
  int LineHeight() const;
  int FirstVisibleLine() const { return fTopLine; }
  int VisibleLineCount() const;
  int32_t ScrollX() const { return fScrollX; }
  // Widest line in pixels (the horizontal scroll range).
  int32_t MaxLineWidth();
  // Scrolls by whole lines and pixels; returns true when anything moved.
  bool ScrollBy(int32_t dx, int lines);
  void SetTopLine(int line);
  void SetScrollX(int32_t x);
  // Scrolls so that the caret is in view.
  void ScrollCaret();

  // Geometry (client coordinates).
  TPoint PosFromChar(size_t pos);
  size_t CharFromPos(TPoint p);

  // Keys and mouse. A key result tells what happened.
  enum TKeyResult : uint8_t { krNone, krMoved, krChanged };
  // Navigation and deletion keys (arrows, Home, End, page keys, Delete).
  TKeyResult KeyDown(uint16_t key, bool shift, bool ctrl);
  // A typed character (printable text, Backspace, Tab, Enter in multi-line).
  TKeyResult Char(char32_t ch);
  void MouseDown(TPoint p, bool shift);
  void MouseMove(TPoint p);
  void SelectWordAt(TPoint p);

  // Clipboard.
  bool CopyToClipboard();
  bool CutToClipboard();
  bool PasteFromClipboard();

  // Painting on a canvas whose font is the edit's font.
  struct TPaintInfo {
    bool Focused = false;
    bool Enabled = true;
    bool ShowSelection = true;
    TColor TextColor = clWindowText;
  };
  void Paint(TCanvas& canvas, const TPaintInfo& info);

private:
  void Relayout();
  void EnsureLayout() {
    if (!fLayoutValid) Relayout();
  }
  int32_t CharWidth(char32_t c, int32_t x) const;
  int32_t TextWidthBetween(size_t from, size_t to, int32_t x0 = 0) const;
  int32_t LineLeft(int line);
  std::string Display(size_t from, size_t to) const;
  size_t Clamp(size_t pos) const;
  size_t NextPos(size_t pos) const;
  size_t PrevPos(size_t pos) const;
  size_t WordLeft(size_t pos) const;
  size_t WordRight(size_t pos) const;
  void Snapshot(int kind);
  std::string ApplyCase(const std::string& s) const;
  void ClampScroll();

  std::string fText;
  size_t fCaret = 0;
  size_t fAnchor = 0;
  bool fMultiLine = false;
  bool fWordWrap = false;
  TAlignment fAlignment = taLeftJustify;
  char32_t fPasswordChar = 0;
  bool fReadOnly = false;
  size_t fMaxLength = 0;
  int fCharCase = 0;
  bool fModified = false;
  uint64_t fVersion = 0;
  TFont* fFont = nullptr;
  TRect fRect;
  std::vector<int32_t> fTabStops;
  // Layout.
  bool fLayoutValid = false;
  std::vector<TEditLine> fLines;
  int fTopLine = 0;
  int32_t fScrollX = 0;
  int32_t fDesiredX = -1;  // the column kept while moving up and down
  // Undo: the text and selection before the last change; typing in a row
  // (kind 1) and deleting in a row (kind 2) merge into one change.
  bool fUndoValid = false;
  std::string fUndoText;
  size_t fUndoAnchor = 0;
  size_t fUndoCaret = 0;
  int fLastKind = 0;
  size_t fLastEnd = 0;
};

}  // namespace plat::stdctrls
