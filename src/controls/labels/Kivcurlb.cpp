// Number words for cheques (NumToWords) and the currency label.
#include "controls/labels/Kivcurlb.h"

#include <cmath>

#include "foundation/Kivconst.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/MathUtils.h"

namespace kiv {

namespace {

// The word "and", loaded once by the module's start-up step.
std::string& AndWord() {
  static std::string word;
  return word;
}

const std::string& And() {
  if (AndWord().empty()) AndWord() = LoadStr(16235);  // called before start-up
  return AndWord();
}

std::string Word(int digit) { return LoadStr(16200 + digit); }
std::string TeenWord(int digit) { return LoadStr(16210 + digit); }
std::string TensWord(int digit) { return LoadStr(16220 + digit); }

[[noreturn]] void Fail(double amount, const char* why) {
  throw plat::EConvertError("Cannot write " + plat::FloatToStr(amount) + " in words: " + why);
}

// Words of a whole number 0 .. 2^31-1, each followed by a blank.
std::string IntegerWords(int32_t value) {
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
          bool tensZero = digits[static_cast<size_t>(i - 1)] == '0';
          bool hundredsZero = i < 2 || digits[static_cast<size_t>(i - 2)] == '0';
          groupEmpty = tensZero && hundredsZero;
        }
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
  double whole = std::trunc(amount);
  int64_t cents = 0;
  if (format != ffNoFraction) {
    cents = plat::RoundHalfEven((amount - whole) * 100.0);
    if (cents >= 100) {  // x.995 and more: a full unit, not 100 cents
      whole += 1;
      cents -= 100;
    }
  }
  if (whole > 2147483647.0) Fail(amount, "too large");

  std::string tail;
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
  if (firstUpperCase && !result.empty() && result[0] >= 'a' && result[0] <= 'z')
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
  return result;
}

void KivcurlbStartUp() { AndWord() = LoadStr(16235); }

void KivcurlbShutDown() {
  AndWord().clear();
  AndWord().shrink_to_fit();
}

}  // namespace kiv
