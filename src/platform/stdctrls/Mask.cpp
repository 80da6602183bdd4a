// TCustomMaskEdit / TMaskEdit and the edit-mask routines: parsing masks,
// laying Text out as the edit text and back, typing into the positions of
// the mask, blanking them, validation on leaving, and Escape to undo the
// changes made since the edit got the focus. Each position of a mask holds
// one character; the edit text is their UTF-8 concatenation.
#include "platform/stdctrls/Mask.h"

#include <algorithm>

#include "platform/core/Clipboard.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Publishes EditMask and routes focus enter/exit, cut and paste to the masked handlers below.
KIV_BEGIN_CLASS(TCustomMaskEdit)
  b.Declare("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
  b.Message(CM_ENTER, &TCustomMaskEdit::CMEnter);
  b.Message(CM_EXIT, &TCustomMaskEdit::CMExit);
  b.Message(WM_CUT, &TCustomMaskEdit::WMCut);
  b.Message(WM_PASTE, &TCustomMaskEdit::WMPaste);
KIV_END_CLASS

KIV_BEGIN_CLASS(TMaskEdit)
  for (const char* name :
       {"AutoSelect", "AutoSize", "BorderStyle", "CharCase", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled",
        "EditMask", "Font", "MaxLength", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PasswordChar",
        "PopupMenu", "ReadOnly", "ShowHint", "TabOrder", "TabStop", "Text", "Visible", "OnChange", "OnClick",
        "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
        "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  // These two entries override the defaults of the earlier publish loop: ParentColor defaults to
  // false and TabStop to true.
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

namespace {

// The three fields of a mask.
struct TMaskFields {
  // The mask field: everything before the first of the two field separators.
  std::string Mask;
  // Whether Text keeps the literals. It is true unless the second field starts with '0'.
  bool Save = true;
  char Blank = DefaultBlank;
};

// Splits on the last two unescaped ';'. For example "00:00;0;*" gives Mask "00:00", Save false and
// Blank '*'. "000;0" has one separator, which is then taken as the start of the save field, so
// Blank stays DefaultBlank. "a;b;1;x" keeps "a;b" as the mask.
TMaskFields SplitMask(const std::string& editMask) {
  TMaskFields f;
  // The field separators are the last two ';' that are not escaped.
  std::vector<size_t> seps;
  for (size_t i = 0; i < editMask.size(); ++i) {
    if (editMask[i] == '\\') {
      // A backslash hides the next character, so an escaped ';' is never a separator.
      ++i;
      continue;
    }
    if (editMask[i] == ';') seps.push_back(i);
  }
  if (seps.empty()) {
    f.Mask = editMask;
    return f;
  }
  size_t first = seps.size() >= 2 ? seps[seps.size() - 2] : seps.back();
  f.Mask = editMask.substr(0, first);
  std::string rest = editMask.substr(first + 1);
  size_t semi = rest.find(';');
  std::string save = semi == std::string::npos ? rest : rest.substr(0, semi);
  // An empty save field keeps the default true. Any first character other than '0' means save.
  if (!save.empty()) f.Save = save[0] != '0';
  // The blank is the first character after the second separator. An empty third field keeps the
  // default.
  if (semi != std::string::npos && semi + 1 < rest.size()) f.Blank = rest[semi + 1];
  return f;
}

// The characters of a UTF-8 text, one per cell.
std::vector<std::string> Cells(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    // NextCharPos gives the end of the UTF-8 character that starts at i, so each cell holds one
    // complete character.
    size_t n = stdctrls::NextCharPos(s, i);
    out.push_back(s.substr(i, n - i));
    i = n;
  }
  return out;
}

std::string Join(const std::vector<std::string>& cells) {
  std::string s;
  for (const std::string& c : cells) s += c;
  return s;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) {
  // Counts as letters the ASCII letters and the code points from 0xC0 below 0x2000, except 0xD7
  // and 0xF7.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}

}  // namespace

bool MaskGetMaskSave(const std::string& editMask) { return SplitMask(editMask).Save; }

char MaskGetMaskBlank(const std::string& editMask) { return SplitMask(editMask).Blank; }

// Runs the value through a throwaway unowned edit, so the layout is exactly what DefaultHandler
// produces for WM_SETTEXT.
std::string FormatMaskText(const std::string& editMask, const std::string& value) {
  TMaskEdit probe(nullptr);
  probe.SetEditMask(editMask);
  probe.SetText(value);
  return probe.EditText();
}

// -- TCustomMaskEdit ------------------------------------------------------------------

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

// Builds one TMaskPos per cell of the edit text. '!', '>', '<' and '<>' produce no position. The
// case mode applies to the input positions after it: ">LL<ll" gives four positions, the first two
// upper case and the last two lower case.
void TCustomMaskEdit::Parse() {
  TMaskFields f = SplitMask(fEditMask);
  fSave = f.Save;
  fBlank = f.Blank;
  fMask.clear();
  fReverse = false;
  int caseMode = 0;
  const std::string& m = f.Mask;
  for (size_t i = 0; i < m.size(); ++i) {
    char c = m[i];
    TMaskPos p;
    switch (c) {
      case '!':
        fReverse = true;
        continue;
      case '>':
        if (i + 1 < m.size() && m[i + 1] == '<') {
          caseMode = 0;
          ++i;
        } else {
          caseMode = 1;
        }
        continue;
      case '<':
        if (i + 1 < m.size() && m[i + 1] == '>') {
          caseMode = 0;
          ++i;
        } else {
          caseMode = 2;
        }
        continue;
      case '\\':
        // A trailing backslash with nothing after it adds no position.
        if (i + 1 < m.size()) {
          p.Char = m[++i];
          fMask.push_back(p);
        }
        continue;
      case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#':
        p.Literal = false;
        p.Char = c;
        p.Case = caseMode;
        p.Optional = c == 'l' || c == 'a' || c == 'c' || c == '9' || c == '#';
        fMask.push_back(p);
        continue;
      // The separators are read from FormatSettings when the mask is parsed, so a later change of
      // the settings shows only after the next parse.
      case ':': p.Char = FormatSettings().TimeSeparator; break;
      case '/': p.Char = FormatSettings().DateSeparator; break;
      case '_': p.Char = ' '; break;
      default: p.Char = c; break;
    }
    fMask.push_back(p);
  }
}

void TCustomMaskEdit::SetEditMask(const std::string& value) {
  if (value == fEditMask) return;
  // Reads the text under the old mask before fEditMask changes, so the same value is laid out
  // again under the new mask.
  std::string text = IsMasked() ? Text() : TCustomEdit::GetText();
  fEditMask = value;
  Parse();
  if (!IsMasked()) {
    SetMaxLength(0);
    fSettingEditText = true;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    fSettingEditText = false;
    return;
  }
  // MaxLength is lifted first so the new layout isn't truncated, then set to the byte size of the
  // laid-out edit text.
  SetMaxLength(0);
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SetMaxLength(static_cast<int32_t>(EditText().size()));
}

std::string TCustomMaskEdit::EditText() const { return TCustomEdit::GetText(); }

// While fSettingEditText is set, DefaultHandler passes the value through unchanged, so value must
// already be laid out in the mask. The flag is cleared even when SetText throws.
void TCustomMaskEdit::SetEditText(const std::string& value) {
  fSettingEditText = true;
  try {
    TControl::SetText(value);
  } catch (...) {
    fSettingEditText = false;
    throw;
  }
  fSettingEditText = false;
}

// Turns the edit text back into Text: blanks become spaces, and literals are kept only when the
// mask saves them. With mask "(999)", Save false and blank '_', the edit text "(12_)" gives "12 ".
std::string TCustomMaskEdit::GetText() const {
  std::string edit = TCustomEdit::GetText();
  if (!IsMasked()) return edit;
  std::vector<std::string> cells = Cells(edit);
  std::string out;
  std::string blank(1, fBlank);
  for (size_t i = 0; i < fMask.size() && i < cells.size(); ++i) {
    if (fMask[i].Literal) {
      if (fSave) out += cells[i];
    } else {
      out += cells[i] == blank ? std::string(" ") : cells[i];
    }
  }
  return out;
}

void TCustomMaskEdit::DefaultHandler(TMessage& m) {
  // Text given to a masked edit is laid out in the mask first.
  if (m.Msg == WM_SETTEXT && IsMasked() && !fSettingEditText) {
    // A null LParam is treated as an empty text, so every input position ends up blank.
    std::vector<std::string> value = Cells(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
    std::string blank(1, fBlank);
    // Positions and characters pair up from the left, or with '!' from the
    // right, so that a short text leaves its blanks at the other end.
    const size_t n = fMask.size();
    std::vector<std::string> cells(n);
    size_t used = 0;
    // With mask "999" and value "7", the normal layout is "7__". With '!', the steps run from pos
    // 2 down to 0 and read value from its end, giving "__7".
    for (size_t step = 0; step < n; ++step) {
      const size_t pos = fReverse ? n - 1 - step : step;
      const TMaskPos& p = fMask[pos];
      const bool more = used < value.size();
      const std::string* next = more ? &value[fReverse ? value.size() - 1 - used : used] : nullptr;
      if (p.Literal) {
        cells[pos] = std::string(1, p.Char);
        // A text with literals has them at their places.
        if (fSave && more) ++used;
        continue;
      }
      if (!more) {
        cells[pos] = blank;
        continue;
      }
      ++used;
      char32_t ch = stdctrls::CharAt(*next, 0);
      // A space, the blank itself, or a character the position refuses becomes a blank. Accepts
      // may change ch to its case, so the converted character is what gets stored.
      if (*next == " " || *next == blank || !Accepts(pos, ch))
        cells[pos] = blank;
      else
        cells[pos] = Utf8Encode(ch);
    }
    std::string formatted = Join(cells);
    // The laid-out text goes to the base handler in a new message. `formatted` lives until that
    // handler returns.
    TMessage inner{WM_SETTEXT, m.WParam, reinterpret_cast<LPARAM>(formatted.c_str()), 0};
    TCustomEdit::DefaultHandler(inner);
    m.Result = inner.Result;
    return;
  }
  TCustomEdit::DefaultHandler(m);
}

// ch is in and out: positions marked upper or lower case convert ASCII characters before the class
// check. Literals and positions past the end accept nothing.
bool TCustomMaskEdit::Accepts(size_t pos, char32_t& ch) const {
  if (pos >= fMask.size() || fMask[pos].Literal) return false;
  const TMaskPos& p = fMask[pos];
  if (p.Case == 1 && ch < 0x80) ch = static_cast<char32_t>(std::toupper(static_cast<int>(ch)));
  if (p.Case == 2 && ch < 0x80) ch = static_cast<char32_t>(std::tolower(static_cast<int>(ch)));
  switch (p.Char) {
    case 'L':
    case 'l': return IsLetter(ch);
    case 'A':
    case 'a': return IsLetter(ch) || IsDigit(ch);
    case 'C':
    case 'c': return ch >= 32;
    case '0':
    case '9': return IsDigit(ch);
    case '#': return IsDigit(ch) || ch == '+' || ch == '-';
    default: return false;
  }
}

// Returns fMask.size() when no input position is left at or after pos.
size_t TCustomMaskEdit::NextInput(size_t pos) const {
  while (pos < fMask.size() && fMask[pos].Literal) ++pos;
  return pos;
}

// Returns npos when there is no input position before pos.
size_t TCustomMaskEdit::PrevInput(size_t pos) const {
  while (pos > 0) {
    --pos;
    if (!fMask[pos].Literal) return pos;
  }
  return std::string::npos;
}

// Blanks the input cells in the half-open range [from, to). Literals keep their characters, so the
// cell count never changes.
void TCustomMaskEdit::BlankRange(std::string& text, size_t from, size_t to) const {
  std::vector<std::string> cells = Cells(text);
  for (size_t i = from; i < to && i < cells.size() && i < fMask.size(); ++i)
    if (!fMask[i].Literal) cells[i] = std::string(1, fBlank);
  text = Join(cells);
}

// The edit text becomes `text`, as one change of the person, with the
// caret in front of cell `caret`.
void TCustomMaskEdit::ApplyEdit(const std::string& text, size_t caret) {
  // The caret cell is turned into a byte offset by summing the UTF-8 sizes of the cells before it.
  std::vector<std::string> cells = Cells(text);
  size_t byte = 0;
  for (size_t i = 0; i < caret && i < cells.size(); ++i) byte += cells[i].size();
  // An unchanged text is not replaced, so Modified stays as it was.
  if (text != EditText()) {
    Perform(EM_SETSEL, 0, -1);
    Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text.c_str()));
    SetModified(true);
  }
  Perform(EM_SETSEL, byte, static_cast<LPARAM>(byte));
}

void TCustomMaskEdit::InputChar(char32_t ch) {
  std::string text = EditText();
  std::vector<std::string> cells = Cells(text);
  // Byte positions to cells.
  auto cellOf = [&cells](size_t byte) {
    size_t at = 0, i = 0;
    for (; i < cells.size() && at < byte; ++i) at += cells[i].size();
    return i;
  };
  size_t start = cellOf(static_cast<size_t>(SelStart()));
  size_t end = cellOf(static_cast<size_t>(SelStart() + SelLength()));
  // A selection is blanked first, and the character then goes into the first input position at or
  // after its start.
  if (end > start) {
    BlankRange(text, start, end);
    cells = Cells(text);
  }
  size_t pos = NextInput(start);
  if (pos >= fMask.size()) {
    MessageBeep(0);
    return;
  }
  if (!Accepts(pos, ch)) {
    MessageBeep(0);
    return;
  }
  cells[pos] = Utf8Encode(ch);
  // The caret lands before the next input position, skipping literals, or at the end when none is
  // left.
  ApplyEdit(Join(cells), NextInput(pos + 1));
}

// Checks every input position. A required one that is blank, a space or missing fails. A filled
// one fails when Accepts refuses it or would change its case, so 'a' under '>L' is invalid. badPos
// is the first failing cell.
bool TCustomMaskEdit::Valid(const std::string& text, size_t& badPos) const {
  std::vector<std::string> cells = Cells(text);
  std::string blank(1, fBlank);
  for (size_t i = 0; i < fMask.size(); ++i) {
    if (fMask[i].Literal) continue;
    bool empty = i >= cells.size() || cells[i] == blank || cells[i] == " ";
    if (empty) {
      if (fMask[i].Optional) continue;
      badPos = i;
      return false;
    }
    char32_t ch = stdctrls::CharAt(cells[i], 0);
    char32_t original = ch;
    if (!Accepts(i, ch) || ch != original) {
      badPos = i;
      return false;
    }
  }
  return true;
}

// The base edit always allows changes. Subclasses narrow this.
bool TCustomMaskEdit::EditCanModify() { return true; }

void TCustomMaskEdit::Reset() {
  if (!Modified()) return;
  // fOldValue is already laid out, so it is set raw through SetEditText.
  SetEditText(fOldValue);
  SetModified(false);
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
}

// Checks only masked edits the person has changed.
void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !Modified()) return;
  size_t bad = 0;
  if (Valid(EditText(), bad)) return;
  if (!Designing()) {
    TObjectGuard guard(this);
    // fReEnter stops CMEnter from overwriting fOldValue during the refocus, so Escape still
    // restores the text from before the first focus.
    fReEnter = true;
    SetFocus();
    // Taking the focus can run code that destroys the edit. The guard stops the method from
    // touching it afterwards.
    if (guard.Destroyed()) return;
    fReEnter = false;
  }
  std::vector<std::string> cells = Cells(EditText());
  size_t byte = 0;
  for (size_t i = 0; i < bad && i < cells.size(); ++i) byte += cells[i].size();
  // Selects the failing cell as a byte range before the exception is thrown, e.g. bad = 2 with
  // one-byte cells selects bytes 2 to 3.
  Perform(EM_SETSEL, byte, static_cast<LPARAM>(byte + (bad < cells.size() ? cells[bad].size() : 0)));
  ValidateError();
}

// Acts only when there is no selection. A caret already on an input position, or with no input
// position after it, stays put.
void TCustomMaskEdit::CheckCursor() {
  if (!IsMasked() || SelLength() > 0) return;
  std::vector<std::string> cells = Cells(EditText());
  size_t at = 0, i = 0;
  auto byte = static_cast<size_t>(SelStart());
  for (; i < cells.size() && at < byte; ++i) at += cells[i].size();
  size_t next = NextInput(i);
  if (next == i || next >= fMask.size()) return;
  size_t to = 0;
  for (size_t k = 0; k < next; ++k) to += cells[k].size();
  Perform(EM_SETSEL, to, static_cast<LPARAM>(to));
}

void TCustomMaskEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // The base handler and OnKeyDown run first, and may consume the key or destroy the edit.
  TCustomEdit::KeyDown(key, shift);
  if (guard.Destroyed() || key == 0 || !IsMasked()) return;
  if (key == VK_ESCAPE && Modified()) {
    Reset();
    key = 0;
    return;
  }
  // Shift+Delete is left to the base edit.
  if (key == VK_DELETE && !shift.Contains(ssShift)) {
    if (ReadOnly() || !EditCanModify()) {
      key = 0;
      return;
    }
    std::string text = EditText();
    std::vector<std::string> cells = Cells(text);
    size_t at = 0, start = 0;
    auto selStart = static_cast<size_t>(SelStart()), selEnd = static_cast<size_t>(SelStart() + SelLength());
    for (; start < cells.size() && at < selStart; ++start) at += cells[start].size();
    size_t end = start;
    for (; end < cells.size() && at < selEnd; ++end) at += cells[end].size();
    // With no selection, Delete blanks the single cell after the caret, and the caret stays in
    // front of it.
    if (end == start) end = start + 1;
    BlankRange(text, start, end);
    ApplyEdit(text, start);
    key = 0;
  }
}

void TCustomMaskEdit::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TCustomEdit::KeyPress(key);
  if (guard.Destroyed() || key == 0 || !IsMasked()) return;
  // Enter and Escape pass through. Escape is handled in KeyDown.
  if (key == '\r' || key == 27) return;
  if (key < 32 && key != 8) {
    // The clipboard keys keep their meaning.
    return;
  }
  if (ReadOnly() || !EditCanModify()) {
    key = 0;
    // A read-only edit swallows the key silently. An edit that only EditCanModify refuses also
    // beeps.
    if (!ReadOnly()) MessageBeep(0);
    return;
  }
  if (key == 8) {
    std::string text = EditText();
    std::vector<std::string> cells = Cells(text);
    size_t at = 0, start = 0;
    auto selStart = static_cast<size_t>(SelStart()), selEnd = static_cast<size_t>(SelStart() + SelLength());
    for (; start < cells.size() && at < selStart; ++start) at += cells[start].size();
    size_t end = start;
    for (; end < cells.size() && at < selEnd; ++end) at += cells[end].size();
    if (end > start) {
      BlankRange(text, start, end);
      ApplyEdit(text, start);
    } else {
      // Backspace with no selection blanks the nearest input position before the caret, skipping
      // literals, and the caret moves there. At the first input position nothing happens.
      size_t prev = PrevInput(start);
      if (prev != std::string::npos) {
        BlankRange(text, prev, prev + 1);
        ApplyEdit(text, prev);
      }
    }
    key = 0;
    return;
  }
  InputChar(key);
  // The key is consumed so the base edit never inserts the character itself.
  key = 0;
}

void TCustomMaskEdit::CMEnter(TMessage& message) {
  // Coming back after a failed validation keeps the text to go back to.
  if (!fReEnter) fOldValue = EditText();
  // The inherited enter handling runs after fOldValue is saved and before the caret is checked.
  DispatchInherited(TCustomMaskEdit::StaticClass(), message);
  if (IsMasked() && !AutoSelect()) CheckCursor();
}

void TCustomMaskEdit::CMExit(TMessage& message) {
  if (IsMasked() && !Designing()) {
    // If validation throws, the inherited exit handling is not dispatched.
    ValidateEdit();
    CheckCursor();
  }
  DispatchInherited(TCustomMaskEdit::StaticClass(), message);
}

void TCustomMaskEdit::WMCut(TMessage& message) {
  if (!IsMasked()) {
    DispatchInherited(TCustomMaskEdit::StaticClass(), message);
    return;
  }
  if (SelLength() == 0) return;
  // The clipboard gets the selection as shown, literals and blanks included. A read-only edit
  // copies without changing anything.
  Clipboard().SetAsText(SelText());
  if (ReadOnly() || !EditCanModify()) return;
  std::string text = EditText();
  std::vector<std::string> cells = Cells(text);
  size_t at = 0, start = 0;
  auto selStart = static_cast<size_t>(SelStart()), selEnd = static_cast<size_t>(SelStart() + SelLength());
  for (; start < cells.size() && at < selStart; ++start) at += cells[start].size();
  size_t end = start;
  for (; end < cells.size() && at < selEnd; ++end) at += cells[end].size();
  // Cut blanks the selected cells instead of removing them, so the layout keeps its length.
  BlankRange(text, start, end);
  ApplyEdit(text, start);
}

void TCustomMaskEdit::WMPaste(TMessage& message) {
  if (!IsMasked()) {
    DispatchInherited(TCustomMaskEdit::StaticClass(), message);
    return;
  }
  if (ReadOnly() || !EditCanModify() || !Clipboard().HasFormat(CF_TEXT)) return;
  // Each character of the clipboard is typed in turn; those the mask refuses are left out.
  std::string text = Clipboard().AsText();
  // The caret position is re-read for each character, because every accepted character moves it
  // on.
  for (size_t i = 0; i < text.size(); i = stdctrls::NextCharPos(text, i)) {
    char32_t ch = stdctrls::CharAt(text, i);
    std::vector<std::string> cells = Cells(EditText());
    size_t at = 0, cell = 0;
    for (; cell < cells.size() && at < static_cast<size_t>(SelStart()); ++cell) at += cells[cell].size();
    size_t pos = NextInput(cell);
    // Pasting stops once no input position is left after the caret.
    if (pos >= fMask.size()) break;
    if (!Accepts(pos, ch)) continue;
    InputChar(ch);
  }
}

}  // namespace plat
