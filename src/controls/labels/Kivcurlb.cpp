// Number words for cheques (NumToWords) and the currency label, whose
// caption is always the words of its Value (see the design note of
// Kivcurlb.h).
#include "controls/labels/Kivcurlb.h"

#include <cmath>

#include "foundation/Kivconst.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Format.h"
#include "platform/core/MathUtils.h"

namespace kiv {

namespace {

// The word "and", loaded once by the module's start-up step.
std::string& AndWord() {
  // One string shared by every label; And() fills it on first use if the start-up step has not
  // run, and the shut-down step empties it again.
  static std::string word;
  return word;
}

const std::string& And() {
  if (AndWord().empty()) AndWord() = LoadStr(16235);  // called before start-up
  return AndWord();
}

// Catalogue lookups by digit: Word(3) reads 16203, TeenWord(4) reads 16214 and TensWord(2) reads
// 16222, within the ranges of the design note.
std::string Word(int digit) { return LoadStr(16200 + digit); }
std::string TeenWord(int digit) { return LoadStr(16210 + digit); }
std::string TensWord(int digit) { return LoadStr(16220 + digit); }

// Every rejection in Words leaves through here as an EConvertError that names the amount.
[[noreturn]] void Fail(double amount, const char* why) {
  throw plat::EConvertError("Cannot write " + plat::FloatToStr(amount) + " in words: " + why);
}

// Words of a whole number 0 .. 2^31-1, each followed by a blank.
std::string IntegerWords(int32_t value) {
  // The digits are walked from the right, and p gives the place a digit fills within its
  // three-digit group. Each piece goes in front of the words built so far. Example 1014: the 4 has
  // a 1 before it, so TeenWord(4) is used and the 1 is skipped. The 0 hundreds digit adds nothing.
  // The leading 1 adds Word(1) and, because p is 4, scale word 16231.
  const std::string digits = std::to_string(value);
  const int n = static_cast<int>(digits.size());
  std::string out;
  for (int i = n - 1; i >= 0; --i) {
    const int p = n - i;  // position from the right, 1 = rightmost
    const int d = digits[static_cast<size_t>(i)] - '0';
    switch (p % 3) {
      case 0:  // hundreds digit of a group
        if (d >= 1) out = Word(d) + " " + LoadStr(16236) + " " + out;
        break;
      case 2:  // tens digit
        if (d >= 1) out = TensWord(d) + " " + out;
        break;
      default: {  // ones digit of a group
        std::string piece;
        bool groupEmpty = false;
        if (i == 0) {
          piece = Word(d) + " ";  // the only place "zero" comes from
        } else if (digits[static_cast<size_t>(i - 1)] == '1') {
          piece = TeenWord(d) + " ";
          --i;  // the tens digit is taken with its ones digit
        } else if (d >= 1) {
          piece = Word(d) + " ";
        } else {
          // A zero ones digit adds only the scale word, and only when its group has a non-zero
          // digit. For 1000000 the group at p 4 is all zeros, so scale word 16231 is left out.
          bool tensZero = digits[static_cast<size_t>(i - 1)] == '0';
          bool hundredsZero = i < 2 || digits[static_cast<size_t>(i - 2)] == '0';
          groupEmpty = tensZero && hundredsZero;
        }
        // p / 3 picks the scale word: p 4 gives 16231, p 7 gives 16232 and p 10 gives 16233.
        if (!groupEmpty && p > 1) piece += LoadStr(16230 + p / 3) + " ";
        out = piece + out;
      }
    }
  }
  return out;
}

std::string Words(double amount, const std::string& currencyText, const std::string& fractionText,
                  TCurrFractionFormat format, bool handleException) {
  if (!std::isfinite(amount)) Fail(amount, "not a number");
  if (amount < 0) Fail(amount, "negative amount");
  // The cents are the part after the point, rounded half to even. For 1.999 that part gives 99.9,
  // which rounds to 100, so 1 is carried into the whole and the cents become 0. With ffNoFraction
  // the part after the point is dropped, so 1.99 is written as one.
  double whole = std::trunc(amount);
  int64_t cents = 0;
  if (format != ffNoFraction) {
    cents = plat::RoundHalfEven((amount - whole) * 100.0);
    if (cents >= 100) {  // x.995 and more: a full unit, not 100 cents
      whole += 1;
      cents -= 100;
    }
  }
  // The test comes after the carry, so the int32_t cast below never gets more than 2147483647.
  if (whole > 2147483647.0) Fail(amount, "too large");

  std::string tail;
  // Precision .2 gives at least two digits, so 5 cents becomes 05, as in 05/100.
  const std::string centFigure = plat::Format("%.2d", cents);
  switch (format) {
    case ffNoFraction:
      tail = currencyText;
      break;
    case ffHundredths:
      tail = And() + " " + centFigure + "/100";
      if (!currencyText.empty()) tail += " " + currencyText;
      break;
    case ffUnitsDigits:
    case ffUnitsWords: {
      std::string figure = format == ffUnitsDigits
                               ? centFigure
                               : NumToWords(static_cast<double>(cents), "", "", ffNoFraction, false, handleException);
      tail = And() + " " + figure;
      if (!fractionText.empty()) tail += " " + fractionText;
      if (!currencyText.empty()) tail = currencyText + " " + tail;
      break;
    }
  }
  std::string result = IntegerWords(static_cast<int32_t>(whole)) + tail;
  // IntegerWords ends every word with a blank. With ffNoFraction and an empty currency text, the
  // result would end in one, and it is trimmed here.
  if (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

}  // namespace

std::string NumToWords(double amount, const std::string& currencyText, const std::string& fractionText,
                       TCurrFractionFormat format, bool firstUpperCase, bool handleException) {
  std::string result;
  try {
    result = Words(amount, currencyText, fractionText, format, handleException);
  } catch (const plat::Exception&) {
    if (!handleException) throw;
    return LoadStr(16237);
  }
  // Only an ASCII lower-case first letter is raised; any other first character is left alone.
  if (firstUpperCase && !result.empty() && result[0] >= 'a' && result[0] <= 'z')
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  return result;
}

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomCurrencyLabel)
  b.Declare("CurrFractionFormat", &TCustomCurrencyLabel::CurrFractionFormat,
            &TCustomCurrencyLabel::SetCurrFractionFormat)
      .Default(ffHundredths);
  b.Declare("CurrFractionText", &TCustomCurrencyLabel::CurrFractionText, &TCustomCurrencyLabel::SetCurrFractionText);
  b.Declare("CurrText", &TCustomCurrencyLabel::CurrText, &TCustomCurrencyLabel::SetCurrText);
  b.Declare("FirstUpperCase", &TCustomCurrencyLabel::FirstUpperCase, &TCustomCurrencyLabel::SetFirstUpperCase)
      .Default(true);
  b.Declare("HandleException", &TCustomCurrencyLabel::HandleException, &TCustomCurrencyLabel::SetHandleException)
      .Default(true);
  b.Declare("Value", &TCustomCurrencyLabel::Value, &TCustomCurrencyLabel::SetValue);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCurrencyLabel)
  for (const char* name : {"CurrFractionFormat", "CurrFractionText", "CurrText", "FirstUpperCase", "HandleException",
                           "Value", "AutoSize", "Align", "Alignment", "Color", "DragCursor", "DragMode", "Enabled",
                           "FocusControl", "Font", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
                           "ShowAccelChar", "ShowHint", "Transparent", "Visible", "WordWrap", "OnClick", "OnDblClick",
                           "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TCustomCurrencyLabel.

TCustomCurrencyLabel::TCustomCurrencyLabel(plat::TComponent* owner) : plat::TCustomLabel(owner) {
  // The caption is derived: a rename must never replace it by the name.
  fControlStyle -= plat::csSetCaption;
  // This runs while the object is still a TCustomCurrencyLabel, so a descendant's override of
  // UpdateCaption is not reached here. The caption starts as the words for 0 in the default
  // layout.
  UpdateCaption();
}

void TCustomCurrencyLabel::SetCurrFractionFormat(TCurrFractionFormat value) {
  // Equal values return early, so assigning the same value again does not redo the words.
  if (fCurrFractionFormat == value) return;
  fCurrFractionFormat = value;
  UpdateCaption();
}

void TCustomCurrencyLabel::SetCurrFractionText(const std::string& value) {
  if (fCurrFractionText == value) return;
  fCurrFractionText = value;
  UpdateCaption();
}

void TCustomCurrencyLabel::SetCurrText(const std::string& value) {
  if (fCurrText == value) return;
  fCurrText = value;
  UpdateCaption();
}

void TCustomCurrencyLabel::SetFirstUpperCase(bool value) {
  if (fFirstUpperCase == value) return;
  fFirstUpperCase = value;
  UpdateCaption();
}

void TCustomCurrencyLabel::SetValue(double value) {
  // A NaN never equals itself, so assigning one always recomputes (and fails).
  if (fValue == value) return;
  fValue = value;
  UpdateCaption();
}

void TCustomCurrencyLabel::UpdateCaption() {
  // Calls TControl::SetText by its qualified name. TCurrencyLabel deletes its own SetText and
  // SetCaption, so this is the path by which its text changes.
  plat::TControl::SetText(
      NumToWords(fValue, fCurrText, fCurrFractionText, fCurrFractionFormat, fFirstUpperCase, fHandleException));
}

void TCustomCurrencyLabel::Loaded() {
  plat::TCustomLabel::Loaded();
  // The setters already ran while the label was read, perhaps before HandleException or the texts
  // held their stored values. Recomputing after the base step uses the settings as finally read.
  UpdateCaption();
}

void TCustomCurrencyLabel::DefineProperties(plat::TFiler& filer) {
  plat::TCustomLabel::DefineProperties(filer);
  // The last argument is the write condition, so the marker is written only while the text is
  // empty. Reading a true marker clears the text the constructor set.
  filer.DefineProperty(
      "EmptyCurrText", [this](plat::TReader& r) { if (r.ReadBoolean()) SetCurrText(""); },
      [](plat::TWriter& w) { w.WriteBoolean(true); }, fCurrText.empty());
  filer.DefineProperty(
      "EmptyCurrFractionText", [this](plat::TReader& r) { if (r.ReadBoolean()) SetCurrFractionText(""); },
      [](plat::TWriter& w) { w.WriteBoolean(true); }, fCurrFractionText.empty());
}

// ---------------------------------------------------------------------------
// Module start-up and shut-down.

// Also registers the label for streaming while the package is loaded, so
// that form files may name it.
void KivcurlbStartUp() {
  // Fills the shared word before any label needs it, so And() need not load it on demand.
  AndWord() = LoadStr(16235);
  plat::RegisterClass(TCurrencyLabel::StaticClass());
}

void KivcurlbShutDown() {
  plat::UnRegisterClass(TCurrencyLabel::StaticClass());
  // Empties the shared word and gives back its memory; a later And() loads it again from the
  // catalogue.
  AndWord().clear();
  AndWord().shrink_to_fit();
}

}  // namespace kiv
