// The user-interaction interface: the question record, the script that
// answers headless, and the person's side (a real popup menu window and a
// modal loop that waits for them).
#include "platform/ui/Automation.h"

#include <algorithm>
#include <cctype>

#include "platform/backends/Backend.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {

// Joins the strings with ", " between them. An empty list gives an empty string, so a description
// then reads "items: )". Used by the question descriptions and the menu-path error text.
std::string Join(const std::vector<std::string>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    out += list[i];
  }
  return out;
}

// The popup menu a person sees: one row per item; a click runs it, Escape or
// a click elsewhere closes it.
class TPopupListWindow : public TCustomControl {
  KIV_CLASS(TPopupListWindow, TCustomControl)
public:
  // Keeps only the visible items as rows, in their order. Indexes into fRows are what fHot, RowAt
  // and Choose use, so a hidden item never takes a row. The window has no parent and stays hidden
  // until Run sizes and shows it.
  TPopupListWindow(TMenuItem& items) : TCustomControl(nullptr), fItems(items) {
    SetVisible(false);
    SetColor(clMenu);
    Canvas()->Font()->SetName("MS Sans Serif");
    Canvas()->Font()->SetSize(8);
    for (int i = 0; i < items.Count(); ++i)
      if (items.Items(i)->Visible()) fRows.push_back(items.Items(i));
  }

  // Runs the menu at (x, y) until the person chooses or dismisses.
  TMenuItem* Run(int32_t x, int32_t y) {
    // The width is at least 120 pixels and grows to the widest caption plus its shortcut text plus
    // 48 of padding. For example, a caption 60 wide with a shortcut 30 wide gives 138.
    int32_t width = 120;
    for (TMenuItem* item : fRows) {
      std::string text = StripHotkey(item->Caption());
      std::string shortcut = ShortCutToText(item->ShortCut());
      width = std::max(width, Canvas()->TextWidth(text) + Canvas()->TextWidth(shortcut) + 48);
    }
    // The height is 4 pixels plus 18 per item and 8 per separator. Paint and RowAt must use the
    // same sizes, starting the first row at y = 2, or clicks land on the wrong row.
    int32_t height = 4;
    for (TMenuItem* item : fRows) height += item->IsLine() ? 8 : 18;
    SetBounds(x, y, width, height);
    HandleNeeded();
    // Shown topmost without activation. Capture sends all mouse input here, including clicks
    // outside the window, which WndProc treats as dismissal.
    SetWindowPos(Handle(), HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetCapture(Handle());
    // The guard lets the loop notice that a handled message destroyed this window. It then returns
    // null without touching its members.
    TObjectGuard guard(this);
    // A nested message loop runs until a row is chosen, the menu is dismissed or the application
    // terminates. Losing the capture to another window also counts as dismissal.
    while (!fDone && Application && !Application->Terminated()) {
      Application->HandleMessage();
      if (guard.Destroyed()) return nullptr;
      if (GetCapture() != Handle()) fDone = true;
    }
    ReleaseCapture();
    return fChosen;
  }

protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    // Made as a bordered top-level popup with no parent window, so it can lie outside the bounds
    // of any form.
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = 0;
  }
  bool IsTopLevelControl() const override { return true; }

  // Rows are drawn from y = 2 with the same heights as Run and RowAt. A separator is an etched
  // line in the middle of its 8 pixels. "v" or "o" (for a radio item) marks a checked item, and
  // ">" marks an item with sub-items.
  void Paint() override {
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(clMenu);
    Canvas()->FillRect(r);
    int32_t y = 2;
    for (size_t i = 0; i < fRows.size(); ++i) {
      TMenuItem* item = fRows[i];
      if (item->IsLine()) {
        TRect line{2, y + 3, r.Right - 2, y + 5};
        Canvas()->DrawEdge(line, EDGE_ETCHED, BF_TOP);
        y += 8;
        continue;
      }
      TRect row{2, y, r.Right - 2, y + 18};
      bool hot = static_cast<int>(i) == fHot && item->Enabled();
      Canvas()->Brush()->SetColor(hot ? clHighlight : clMenu);
      Canvas()->FillRect(row);
      Canvas()->Brush()->SetStyle(bsClear);
      // A disabled item is grey and never drawn highlighted, even when it is the hot row.
      Canvas()->Font()->SetColor(!item->Enabled() ? clGrayText : hot ? clHighlightText : clMenuText);
      TRect text{row.Left + 18, row.Top, row.Right - 8, row.Bottom};
      Canvas()->DrawText(item->Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      std::string shortcut = ShortCutToText(item->ShortCut());
      if (!shortcut.empty()) Canvas()->DrawText(shortcut, text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
      if (item->Checked()) Canvas()->TextOut(row.Left + 4, row.Top + 2, item->RadioItem() ? "o" : "v");
      if (item->Count() > 0) Canvas()->TextOut(row.Right - 10, row.Top + 2, ">");
      Canvas()->Brush()->SetStyle(bsSolid);
      y += 18;
    }
  }

  // The listed messages are consumed here and never reach the base class. All other messages fall
  // through to TCustomControl::WndProc.
  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case WM_MOUSEMOVE: {
        // RowAt takes y first, then x.
        int row = RowAt(GET_Y_LPARAM(m.LParam), GET_X_LPARAM(m.LParam));
        if (row != fHot) {
          fHot = row;
          Invalidate();
        }
        return;
      }
      case WM_LBUTTONUP: {
        int row = RowAt(GET_Y_LPARAM(m.LParam), GET_X_LPARAM(m.LParam));
        // Releasing the button on a separator or outside the menu closes it with no choice.
        if (row < 0) {
          fDone = true;
          return;
        }
        Choose(row);
        return;
      }
      // A press outside the rows dismisses the menu. A press on a row does nothing; the choice
      // waits for the button-up.
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        if (RowAt(GET_Y_LPARAM(m.LParam), GET_X_LPARAM(m.LParam)) < 0) fDone = true;
        return;
      case WM_KEYDOWN:
        if (m.WParam == VK_ESCAPE) fDone = true;
        if (m.WParam == VK_RETURN && fHot >= 0) Choose(fHot);
        if (m.WParam == VK_DOWN || m.WParam == VK_UP) {
          int n = static_cast<int>(fRows.size());
          for (int k = 0; k < n; ++k) {
            // Arrow keys move the hot row with wrap-around and skip separators. With 3 rows and no
            // hot row, Down gives (-1+1)%3 = 0 and Up gives (0+2)%3 = 2. The loop is capped at n
            // steps, so a menu made only of separators still ends.
            fHot = ((fHot < 0 ? (m.WParam == VK_DOWN ? -1 : 0) : fHot) + (m.WParam == VK_DOWN ? 1 : n - 1)) % n;
            if (!fRows[static_cast<size_t>(fHot)]->IsLine()) break;
          }
          Invalidate();
        }
        return;
      case WM_CHAR:
        // The first row whose caption's accelerator matches the typed character, as IsAccel
        // judges, is chosen.
        for (size_t i = 0; i < fRows.size(); ++i)
          if (IsAccel(static_cast<char32_t>(m.WParam), fRows[i]->Caption())) {
            Choose(static_cast<int>(i));
            return;
          }
        return;
    }
    TCustomControl::WndProc(m);
  }

private:
  // Returns the fRows index of the item row at the point. It returns -1 when the point is outside
  // the width, above the first row, below the last row or on a separator. For example, with an
  // item then a separator, y = 25 falls in the separator (20..27) and gives -1.
  int RowAt(int32_t y, int32_t x) const {
    if (x < 0 || x >= Width()) return -1;
    int32_t top = 2;
    for (size_t i = 0; i < fRows.size(); ++i) {
      int32_t h = fRows[i]->IsLine() ? 8 : 18;
      if (y >= top && y < top + h) return fRows[i]->IsLine() ? -1 : static_cast<int>(i);
      top += h;
    }
    return -1;
  }

  // Choosing a disabled row does nothing, and the menu stays open.
  void Choose(int row) {
    TMenuItem* item = fRows[static_cast<size_t>(row)];
    if (!item->Enabled()) return;
    if (item->Count() > 0) {
      // A parent item first hears Click, as in FindMenuPath. Its sub-menu then opens 4 pixels
      // inside the right edge, placed at row * 18 below the top.
      item->Click();
      TPopupListWindow sub(*item);
      TMenuItem* chosen = sub.Run(Left() + Width() - 4, Top() + 2 + row * 18);
      // A choice in the sub-menu closes this menu too. Dismissing the sub-menu leaves this one
      // open and takes the capture back from it.
      if (chosen != nullptr) {
        fChosen = chosen;
        fDone = true;
      }
      if (HandleAllocated()) SetCapture(Handle());
      return;
    }
    fChosen = item;
    fDone = true;
  }

  TMenuItem& fItems;
  std::vector<TMenuItem*> fRows;
  int fHot = -1;
  bool fDone = false;
  // Stays null when the menu is dismissed.
  TMenuItem* fChosen = nullptr;
};

KIV_IMPLEMENT_CLASS(TPopupListWindow)

// The person answers: modal forms wait in their loop; menus open as windows.
class TPersonInteraction final : public TUserInteraction {
public:
  bool Interactive() const override { return true; }
  // Nothing to do here: the form's own modal loop waits for the person.
  void ModalFormShown(TCustomForm&, TQuestion&) override {}
  TMenuItem* ChooseMenuItem(TMenuItem& items, int32_t x, int32_t y, TQuestion&) override {
    TPopupListWindow window(items);
    return window.Run(x, y);
  }
};

// An interaction set by SetUserInteraction wins over everything. gForceScript sends questions to
// the script even when the backend is interactive.
TUserInteraction* gInteraction = nullptr;
bool gForceScript = false;

// Walks a path such as "File/Open" one level per '/'-separated part. Each part is compared with
// SameText against the visible, non-separator captions, with hotkey markers stripped from both.
// When captions repeat, the last match wins. Every item on the way is clicked before its children
// are searched. On failure, null is returned and error names the items that were there.
TMenuItem* FindMenuPath(TMenuItem& items, const std::string& path, std::string& error) {
  TMenuItem* level = &items;
  TMenuItem* found = nullptr;
  size_t start = 0;
  // The condition uses <=, so a trailing '/' still checks an empty last part.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    found = nullptr;
    std::vector<std::string> names;
    for (int i = 0; i < level->Count(); ++i) {
      TMenuItem* item = level->Items(i);
      if (!item->Visible() || item->IsLine()) continue;
      names.push_back(StripHotkey(item->Caption()));
      if (SameText(StripHotkey(item->Caption()), StripHotkey(part))) found = item;
    }
    if (found == nullptr) {
      error = "names no item of the menu (items: " + Join(names) + ")";
      return nullptr;
    }
    if (!found->Enabled()) {
      error = "names the disabled item " + StripHotkey(found->Caption());
      return nullptr;
    }
    if (slash == std::string::npos) break;
    found->Click();  // a parent item hears that it opens
    level = found;
    start = slash + 1;
  }
  return found;
}

}  // namespace

const char* QuestionKindName(TQuestionKind kind) {
  switch (kind) {
    case qkMessageBox: return "message box";
    case qkMessageDialog: return "message dialog";
    case qkInputQuery: return "input query";
    case qkModalForm: return "modal form";
    case qkPopupMenu: return "popup menu";
  }
  // Reached only for a kind value outside the listed cases.
  return "question";
}

// Gives, for example, "popup menu (items: Cut, Copy)" or "message box "Save?" (caption "App";
// buttons: Yes, No)".
std::string TQuestion::Describe() const {
  std::string out = QuestionKindName(Kind);
  switch (Kind) {
    case qkModalForm: out += " " + FormClass + " \"" + Caption + "\""; break;
    case qkPopupMenu:
      if (!Caption.empty()) out += " " + Caption;
      out += " (items: " + Join(Items) + ")";
      break;
    default:
      out += " \"" + Text + "\" (" + (DialogType.empty() ? std::string() : DialogType + "; ") + "caption \"" +
             Caption + "\"; buttons: " + Join(Buttons) + ")";
  }
  return out;
}

std::string TScriptedAnswer::Describe() const {
  switch (Type) {
    case Result: return "modal result " + std::to_string(ModalResult);
    case Button: return "button " + Text;
    case Input: return std::string("input \"") + Text + "\" and " + (ModalResult == mrOk ? "OK" : "Cancel");
    case Menu: return "menu item " + (Text.empty() ? std::string("(dismiss)") : Text);
    case Dialog: {
      std::string out = "dialog values";
      for (const auto& [name, value] : Values) out += " " + name + "=\"" + value + "\"";
      if (Values.empty()) out += " (none)";
      // The button text, when given, is named instead of the modal result.
      return out + " and " + (!Text.empty() ? Text : ModalResult == mrOk ? std::string("OK") : std::string("Cancel"));
    }
  }
  return "answer";
}

// Each Answer method appends to one first-in, first-out queue. Questions take answers strictly in
// the order they were added.
void TAutomationScript::AnswerWith(int32_t modalResult) {
  TScriptedAnswer a;
  a.Type = TScriptedAnswer::Result;
  a.ModalResult = modalResult;
  fAnswers.push_back(a);
}

void TAutomationScript::AnswerWithButton(const std::string& caption) {
  TScriptedAnswer a;
  a.Type = TScriptedAnswer::Button;
  a.Text = caption;
  fAnswers.push_back(a);
}

void TAutomationScript::AnswerInput(const std::string& value, bool ok) {
  TScriptedAnswer a;
  a.Type = TScriptedAnswer::Input;
  a.Text = value;
  a.ModalResult = ok ? mrOk : mrCancel;
  fAnswers.push_back(a);
}

void TAutomationScript::AnswerMenu(const std::string& itemPath) {
  TScriptedAnswer a;
  a.Type = TScriptedAnswer::Menu;
  a.Text = itemPath;
  fAnswers.push_back(a);
}

void TAutomationScript::AnswerDialog(int32_t modalResult, std::vector<std::pair<std::string, std::string>> values) {
  TScriptedAnswer a;
  a.Type = TScriptedAnswer::Dialog;
  a.ModalResult = modalResult;
  a.Values = std::move(values);
  fAnswers.push_back(a);
}

void TAutomationScript::AnswerDialogButton(const std::string& button,
                                           std::vector<std::pair<std::string, std::string>> values) {
  TScriptedAnswer a;
  a.Type = TScriptedAnswer::Dialog;
  a.Text = button;
  a.Values = std::move(values);
  fAnswers.push_back(a);
}

// The front answer is taken only if it is a dialog answer. Otherwise the queue is left as it was
// and false is returned.
bool TAutomationScript::TakeDialogAnswer(TScriptedAnswer& answer) {
  if (fAnswers.empty() || fAnswers.front().Type != TScriptedAnswer::Dialog) return false;
  answer = fAnswers.front();
  fAnswers.pop_front();
  return true;
}

void TAutomationScript::OnModalForm(const std::string& formClass, TModalFormAction action, bool everyTime) {
  // Actions are keyed by form class name and run in the order they were added. An everyTime action
  // stays at the front for every later showing of that class.
  fActions[formClass].push_back({std::move(action), everyTime});
}

// The count includes everyTime actions, which never leave their list.
size_t TAutomationScript::PendingActions() const {
  size_t n = 0;
  for (const auto& [name, list] : fActions) n += list.size();
  return n;
}

void TAutomationScript::Reset() {
  fAnswers.clear();
  fActions.clear();
  fQuestions.clear();
}

size_t TAutomationScript::Record(const TQuestion& question) {
  fQuestions.push_back(question);
  // The returned index is what SetAnswer takes later. SetAnswer ignores an index past the end.
  return fQuestions.size() - 1;
}

void TAutomationScript::SetAnswer(size_t index, const std::string& answer) {
  if (index < fQuestions.size()) fQuestions[index].Answer = answer;
}

void TAutomationScript::ModalFormShown(TCustomForm& form, TQuestion& question) {
  auto it = fActions.find(form.ClassName());
  // A registered action for the form's class comes before the answer queue.
  if (it != fActions.end() && !it->second.empty()) {
    Action action = it->second.front();
    if (!action.EveryTime) it->second.pop_front();
    question.Answer = "scripted action";
    action.Run(form);
    return;
  }
  // A menu answer at the front is left for ChooseMenuItem. The form then gets the "No scripted
  // answer" error below.
  if (!fAnswers.empty() && fAnswers.front().Type != TScriptedAnswer::Menu) {
    // Taken before it is applied: pressing a dialog's button may ask a
    // further question (the overwrite question of a save dialog), which
    // takes the next answer.
    TScriptedAnswer answer = fAnswers.front();
    fAnswers.pop_front();
    // An answer already recorded on the question is kept.
    if (question.Answer.empty()) question.Answer = answer.Describe();
    if (!form.ApplyScriptedAnswer(answer))
      throw EUnansweredQuestion("The next scripted answer (" + answer.Describe() + ") does not fit the " +
                                question.Describe());
    return;
  }
  throw EUnansweredQuestion("No scripted answer for the " + question.Describe());
}

// The front answer must be a menu answer. Otherwise the error names the next answer so the
// mismatch is visible.
TMenuItem* TAutomationScript::ChooseMenuItem(TMenuItem& items, int32_t, int32_t, TQuestion& question) {
  if (fAnswers.empty() || fAnswers.front().Type != TScriptedAnswer::Menu)
    throw EUnansweredQuestion("No scripted answer for the " + question.Describe() +
                              (fAnswers.empty() ? std::string() : " (the next one is " + fAnswers.front().Describe() + ")"));
  TScriptedAnswer answer = fAnswers.front();
  // The answer is removed before the lookup, so an answer whose path fails is still used up. An
  // empty path means dismissing the menu.
  fAnswers.pop_front();
  if (answer.Text.empty()) return nullptr;
  std::string error;
  TMenuItem* item = FindMenuPath(items, answer.Text, error);
  if (item == nullptr)
    throw EUnansweredQuestion("The scripted answer \"" + answer.Text + "\" " + error + " for the " +
                              question.Describe());
  return item;
}

TAutomationScript& Automation() {
  // Created on the heap and never deleted, so the script stays usable while static objects are
  // destroyed.
  static auto* script = new TAutomationScript();
  return *script;
}

TUserInteraction& UserInteraction() {
  if (gInteraction != nullptr) return *gInteraction;
  // A person answers only when the backend is interactive and scripts are not forced. Otherwise
  // the automation script answers.
  if (!gForceScript && Backend().Interactive()) {
    static auto* person = new TPersonInteraction();
    return *person;
  }
  return Automation();
}

void SetUserInteraction(TUserInteraction* interaction) { gInteraction = interaction; }

void ForceScript(bool value) { gForceScript = value; }

}  // namespace plat
