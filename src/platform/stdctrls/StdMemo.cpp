// TCustomMemo / TMemo: the multi-line edit with Lines, word wrap, scroll
// bars, WantReturns and WantTabs. Lines are the text's lines as separated by
// line breaks (word wrap does not split them); they change the text through
// EM_SETSEL and EM_REPLACESEL, so every change reports EN_CHANGE.
#include "platform/stdctrls/StdMemo.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/stdctrls/EditEngine.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"

namespace plat {

using stdctrls::TEditEngine;

// The Lines of a memo.
class TMemoStrings : public TStrings {
  // Presents the memo's engine text as a TStrings list without holding a copy of it: it keeps only
  // the start offset of each line, rebuilt when the engine's version changes, and it writes every
  // change back through the memo's messages. Every member dereferences fMemo without a check.
  KIV_CLASS(TMemoStrings, TStrings)
public:
  explicit TMemoStrings(TCustomMemo* memo = nullptr) : fMemo(memo) {}

  int Count() const override {
    Refresh();
    // For "ab\r\ncd\n" the starts are {0,4,7}, and the last one equals the text size 7, so Count
    // is 2. For an empty text the starts are {0}, so Count is 0.
    int n = static_cast<int>(fStarts.size());
    // A last line that is empty (the text ends with a line break, or is
    // empty) is not a line.
    if (n > 0 && fStarts.back() == Text().size()) --n;
    return n;
  }
  // An index equal to Count appends. If the index has a start, including the empty start after a
  // final break, s and a break go before that line. Otherwise the text has no final break, so a
  // break and then s go at the end. For example, "ab" has starts {0} and Count 1, so Insert(1,
  // "x") writes "\r\nx" at offset 2.
  void Insert(int index, const std::string& s) override {
    Refresh();
    int count = Count();
    if (index < 0 || index > count) Fail(index);
    std::string text;
    size_t pos;
    if (static_cast<size_t>(index) < fStarts.size()) {
      pos = fStarts[static_cast<size_t>(index)];
      text = s + "\r\n";
    } else {
      pos = Text().size();
      text = "\r\n" + s;
    }
    Replace(pos, pos, text);
  }
  // Removes the line together with its break, from its start up to the next start. Deleting an
  // unterminated last line leaves the break before it, which now ends the text, so Count still
  // drops by one: "ab\r\ncd" becomes "ab\r\n".
  void Delete(int index) override {
    Refresh();
    if (index < 0 || index >= Count()) Fail(index);
    size_t start = fStarts[static_cast<size_t>(index)];
    size_t next = static_cast<size_t>(index) + 1 < fStarts.size() ? fStarts[static_cast<size_t>(index) + 1] : Text().size();
    Replace(start, next, "");
  }
  // Empties the whole text with one WM_SETTEXT rather than deleting line by line.
  void Clear() override { fMemo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("")); }
  void SetText(const std::string& text) override { fMemo->SetText(text); }

protected:
  // Returns the text from the line's start up to, but not including, its break.
  std::string Get(int index) const override {
    Refresh();
    if (index < 0 || index >= Count()) Fail(index);
    size_t start = fStarts[static_cast<size_t>(index)];
    return Text().substr(start, LineEnd(static_cast<size_t>(index)) - start);
  }
  // Replaces only the line's text and keeps its break.
  void Put(int index, const std::string& s) override {
    Refresh();
    if (index < 0 || index >= Count()) Fail(index);
    Replace(fStarts[static_cast<size_t>(index)], LineEnd(static_cast<size_t>(index)), s);
  }
  // Only the end of an update repaints; the start of one does nothing here.
  void SetUpdateState(bool updating) override {
    if (!updating) fMemo->Invalidate();
  }

private:
  const std::string& Text() const { return fMemo->Engine().Text(); }
  // Where line `i` ends (before its line break).
  size_t LineEnd(size_t i) const {
    const std::string& t = Text();
    size_t end = i + 1 < fStarts.size() ? fStarts[i + 1] : t.size();
    if (end > fStarts[i] && end <= t.size() && i + 1 < fStarts.size()) {
      if (end >= 2 && t[end - 2] == '\r' && t[end - 1] == '\n')
        end -= 2;
      else
        --end;
    }
    return end;
  }
  // Scans for breaks, where "\r\n" counts as one break and a lone '\r' or '\n' counts as one each.
  // The scan is skipped while the engine's version is unchanged. The starts always begin with 0,
  // so they are never empty after a refresh.
  void Refresh() const {
    const TEditEngine& e = fMemo->Engine();
    if (fValid && fVersion == e.Version()) return;
    fStarts.clear();
    const std::string& t = e.Text();
    fStarts.push_back(0);
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r') {
        if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        fStarts.push_back(i + 1);
      } else if (t[i] == '\n') {
        fStarts.push_back(i + 1);
      }
    }
    fVersion = e.Version();
    fValid = true;
  }
  void Replace(size_t from, size_t to, const std::string& with) {
    // EM_REPLACESEL acts on the current selection, so the range [from, to) is selected first.
    fMemo->Perform(EM_SETSEL, from, static_cast<LPARAM>(to));
    fMemo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(with.c_str()));
  }
  [[noreturn]] static void Fail(int index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }

  TCustomMemo* fMemo;
  // These are mutable so that const readers such as Get and Count can refresh the cache. fValid
  // stays false until the first Refresh, so the initial version 0 is never taken as current.
  mutable std::vector<size_t> fStarts;
  mutable uint64_t fVersion = 0;
  mutable bool fValid = false;
};

KIV_IMPLEMENT_CLASS(TMemoStrings)

KIV_BEGIN_CLASS(TCustomMemo)
  b.Declare("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
  b.Declare("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
  b.Declare("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  b.Declare("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
  b.Declare("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
  b.Declare("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
  b.Message(WM_GETDLGCODE, &TCustomMemo::WMGetDlgCode);
KIV_END_CLASS

KIV_BEGIN_CLASS(TMemo)
  for (const char* name :
       {"Align", "Alignment", "BorderStyle", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font",
        "HideSelection", "Lines", "MaxLength", "OEMConvert", "ParentColor", "ParentCtl3D", "ParentFont",
        "ParentShowHint", "PopupMenu", "ReadOnly", "ScrollBars", "ShowHint", "TabOrder", "TabStop", "Visible",
        "WantReturns", "WantTabs", "WordWrap", "OnChange", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver",
        "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
        "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), fLines(std::make_unique<TMemoStrings>(this)) {
  fControlStyle = {csCaptureMouse, csDesignInteractive, csClickEvents, csSetCaption, csDoubleClicks};
  // Keeps the position and sets the default size of 185 by 89.
  SetBounds(Left(), Top(), 185, 89);
  // Auto size is off, so the height stays as it was set.
  SetAutoSize(false);
  StyleChanged();
}

TCustomMemo::~TCustomMemo() = default;

// Alignment, scroll bars and word wrap are window styles chosen in CreateParams, so each change
// recreates the window. Setting the same value again does nothing.
void TCustomMemo::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  StyleChanged();
  RecreateWnd();
}

// Copies the given list's lines into the text; the memo keeps its own list and does not take
// ownership of the argument.
void TCustomMemo::SetLines(TStrings* value) { fLines->Assign(value); }

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (fScrollBars == value) return;
  fScrollBars = value;
  StyleChanged();
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  StyleChanged();
  RecreateWnd();
}

// The column is the caret's offset from the start of the engine line that holds it, and the line
// is that line's index in the engine.
TPoint TCustomMemo::CaretPos() const {
  TEditEngine& e = Engine();
  int line = e.LineFromChar(e.Caret());
  return {static_cast<int32_t>(e.Caret() - e.Line(line).Start), line};
}

void TCustomMemo::CreateParams(TCreateParams& params) {
  // Both tables are indexed by enum values, so their order must follow the declarations: ssNone
  // gives 0, ssHorizontal WS_HSCROLL, ssVertical WS_VSCROLL, ssBoth both.
  static const uint32_t kAlignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  static const uint32_t kScrollBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  TCustomEdit::CreateParams(params);
  // Without horizontal auto scrolling, a multi-line edit wraps at the right edge instead of
  // scrolling sideways.
  if (fWordWrap) params.Style &= ~ES_AUTOHSCROLL;
  params.Style |= ES_MULTILINE | kAlignments[fAlignment] | kScrollBars[fScrollBars];
}

void TCustomMemo::KeyPress(char32_t& key) {
  // The inherited handler can run user code that frees the memo, so the key is left alone once
  // that has happened. Otherwise Enter and Tab are cleared to 0 when they are not wanted.
  TObjectGuard guard(this);
  TCustomEdit::KeyPress(key);
  if (guard.Destroyed()) return;
  if (key == '\r' && !fWantReturns) key = 0;
  if (key == '\t' && !fWantTabs) key = 0;
}

// Starts from the inherited dialog code, then sets or clears Tab. Without WantReturns it clears
// DLGC_WANTALLKEYS, so the dialog rather than the memo may take Enter.
void TCustomMemo::WMGetDlgCode(TMessage& message) {
  DispatchInherited(TCustomMemo::StaticClass(), message);
  if (fWantTabs)
    message.Result |= DLGC_WANTTAB;
  else
    message.Result &= ~DLGC_WANTTAB;
  if (!fWantReturns) message.Result &= ~DLGC_WANTALLKEYS;
}

}  // namespace plat
