// Number words of the currency label: the cheque layouts, the group and
// scale rules, and the failure path; the label's caption, when it is
// recomputed, and its round trip through a form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

#include "controls/labels/Kivcurlb.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextForm.h"
#include "platform/ui/Forms.h"

using namespace kiv;

namespace {

// One row of the word table: the amount, the layout and the two texts passed to NumToWords, and
// the exact text expected with the first letter left lowercase and failures turned into error
// text.
struct WordsCase {
  double amount;
  TCurrFractionFormat format;
  const char* currency;
  const char* fraction;
  const char* expected;
};

}  // namespace

// Each row is checked with FirstUpperCase off and HandleException on. Cents are rounded before the
// words are built: 1.999 drops its fraction under ffNoFraction and gives "one dollars", but under
// the other layouts it rounds to 200 cents, carries a whole unit and gives "two". 0.125 gives 12
// cents, the even neighbour of 12.5. An empty currency text leaves no word behind, as in "five and
// 25".
TEST(NumToWords, LayoutsGroupsAndScales) {
  const WordsCase cases[] = {
      {123.45, ffHundredths, "dollars", "cents", "one hundred twenty three and 45/100 dollars"},
      {123.45, ffUnitsDigits, "dollars", "cents", "one hundred twenty three dollars and 45 cents"},
      {123.45, ffUnitsWords, "dollars", "cents", "one hundred twenty three dollars and forty five cents"},
      {123.45, ffNoFraction, "dollars", "cents", "one hundred twenty three dollars"},
      {0, ffHundredths, "dollars", "cents", "zero and 00/100 dollars"},
      {0, ffNoFraction, "", "cents", "zero"},
      {14, ffNoFraction, "dollars", "cents", "fourteen dollars"},
      {10, ffNoFraction, "dollars", "cents", "ten dollars"},
      {20, ffNoFraction, "dollars", "cents", "twenty dollars"},
      {21, ffNoFraction, "dollars", "cents", "twenty one dollars"},
      {110, ffNoFraction, "dollars", "cents", "one hundred ten dollars"},
      {119, ffNoFraction, "dollars", "cents", "one hundred nineteen dollars"},
      {1, ffNoFraction, "dollars", "cents", "one dollars"},
      {1000, ffNoFraction, "dollars", "cents", "one thousand dollars"},
      {1001, ffNoFraction, "dollars", "cents", "one thousand one dollars"},
      {1000000, ffNoFraction, "dollars", "cents", "one million dollars"},
      {1010000, ffNoFraction, "dollars", "cents", "one million ten thousand dollars"},
      {100000, ffNoFraction, "dollars", "cents", "one hundred thousand dollars"},
      {2147483647, ffNoFraction, "dollars", "cents",
       "two billion one hundred forty seven million four hundred eighty three thousand six hundred forty seven "
       "dollars"},
      {7.00, ffUnitsWords, "dollars", "cents", "seven dollars and zero cents"},
      {5.25, ffUnitsDigits, "", "", "five and 25"},
      {0.5, ffUnitsDigits, "euro", "", "zero euro and 50"},
      {1.999, ffNoFraction, "dollars", "cents", "one dollars"},  // the fraction is dropped, not rounded
      // Cents are rounded first and a full hundred carried into the whole amount.
      {1.999, ffHundredths, "dollars", "cents", "two and 00/100 dollars"},
      {1.999, ffUnitsWords, "dollars", "cents", "two dollars and zero cents"},
      {19.995, ffUnitsDigits, "dollars", "cents", "twenty dollars and 00 cents"},
      {0.125, ffHundredths, "", "", "zero and 12/100"},  // half to the even cent
  };
  // The amount and the format number are streamed with a failing row so it can be told apart from
  // the others.
  for (const WordsCase& c : cases)
    EXPECT_EQ(NumToWords(c.amount, c.currency, c.fraction, c.format, false, true), c.expected)
        << c.amount << " format " << int(c.format);
}

// Only the very first letter is raised to uppercase; the currency and fraction words keep the case
// they were given.
TEST(NumToWords, FirstUpperCase) {
  EXPECT_EQ(NumToWords(123.45, "dollars", "cents", ffHundredths, true, true),
            "One hundred twenty three and 45/100 dollars");
  EXPECT_EQ(NumToWords(0, "dollars", "cents", ffHundredths, true, true), "Zero and 00/100 dollars");
}

// Each failing amount is tried under every layout twice: with handling on it yields the text
// "#ERROR#", and with handling off the same call throws EConvertError. 2147483647 is the largest
// amount the table spells out, so 2147483648 and -2147483648 both fail, as do NaN and both
// infinities.
TEST(NumToWords, FailuresGiveErrorTextOrRaise) {
  const double failing[] = {-1,
                            -0.5,  // strictly between -1 and 0: negative too
                            -2147483648.0,
                            2147483648.0,
                            1e300,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (double amount : failing) {
    for (TCurrFractionFormat f : {ffHundredths, ffUnitsDigits, ffUnitsWords, ffNoFraction}) {
      EXPECT_EQ(NumToWords(amount, "dollars", "cents", f, true, true), "#ERROR#") << amount;
      EXPECT_THROW(NumToWords(amount, "dollars", "cents", f, true, false), plat::EConvertError) << amount;
    }
  }
  // The carried cent makes 2^31 of the largest amount; dropping the fraction keeps it.
  for (TCurrFractionFormat f : {ffHundredths, ffUnitsDigits, ffUnitsWords})
    EXPECT_EQ(NumToWords(2147483647.999, "", "", f, false, true), "#ERROR#");
  // Under ffNoFraction the .999 is dropped, so the amount stays 2147483647 and its words start
  // with "two billion"; only the first eleven characters are compared.
  EXPECT_EQ(NumToWords(2147483647.999, "", "", ffNoFraction, false, true).substr(0, 11), "two billion");
}

// Handling is off here, so treating -0.0 as negative would throw instead of returning text.
TEST(NumToWords, NegativeZeroIsZero) {
  // -0.0 is not below zero: it must not fail nor print a minus sign.
  EXPECT_EQ(NumToWords(-0.0, "dollars", "cents", ffUnitsWords, false, false), "zero dollars and zero cents");
}

// ---------------------------------------------------------------------------
// The currency label.

namespace {

// Counts how often the caption is derived.
class TCountingCurrencyLabel : public TCurrencyLabel {
public:
  using TCurrencyLabel::TCurrencyLabel;
  // Public so a test can reset it after construction and read it after each setter.
  int Updates = 0;

protected:
  // Counts first, then defers to the base class so the caption is still derived as usual.
  void UpdateCaption() override {
    ++Updates;
    TCurrencyLabel::UpdateCaption();
  }
};

}  // namespace

// With no setter called, the defaults alone give the caption: zero in the hundredths layout with
// "dollars", first letter uppercase and error handling on.
TEST(CurrencyLabel, NewLabelShowsZeroWords) {
  TCurrencyLabel label(nullptr);
  EXPECT_EQ(label.GetCaption(), "Zero and 00/100 dollars");
  EXPECT_EQ(label.CurrText(), "dollars");
  EXPECT_EQ(label.CurrFractionText(), "cents");
  EXPECT_EQ(label.CurrFractionFormat(), ffHundredths);
  EXPECT_TRUE(label.FirstUpperCase());
  EXPECT_TRUE(label.HandleException());
  EXPECT_TRUE(label.AutoSize());
  // A rename never replaces the words by the name.
  label.SetName("Amount");
  EXPECT_EQ(label.GetCaption(), "Zero and 00/100 dollars");
}

// Each step runs one setter and adds its expected recompute count to a running total. Setting an
// equal value adds nothing, a change adds exactly one, and "euro" to "Euro" counts as a change
// because the text compare is case sensitive. SetHandleException adds no recompute even when the
// flag changes.
TEST(CurrencyLabel, SettersRecomputeOnlyOnChange) {
  TCountingCurrencyLabel label(nullptr);
  // Reset because the constructor may already derive the caption, which would skew the totals.
  label.Updates = 0;
  struct Step {
    std::function<void()> set;
    int updates;  // calls of UpdateCaption the step adds
    const char* caption;
  };
  const Step steps[] = {
      {[&] { label.SetValue(123.45); }, 1, "One hundred twenty three and 45/100 dollars"},
      {[&] { label.SetValue(123.45); }, 0, "One hundred twenty three and 45/100 dollars"},
      {[&] { label.SetCurrFractionFormat(ffUnitsWords); }, 1, "One hundred twenty three dollars and forty five cents"},
      {[&] { label.SetCurrFractionFormat(ffUnitsWords); }, 0, "One hundred twenty three dollars and forty five cents"},
      {[&] { label.SetCurrText("euro"); }, 1, "One hundred twenty three euro and forty five cents"},
      {[&] { label.SetCurrText("euro"); }, 0, "One hundred twenty three euro and forty five cents"},
      {[&] { label.SetCurrText("Euro"); }, 1, "One hundred twenty three Euro and forty five cents"},  // case counts
      {[&] { label.SetCurrFractionText("cent"); }, 1, "One hundred twenty three Euro and forty five cent"},
      {[&] { label.SetCurrFractionText("cent"); }, 0, "One hundred twenty three Euro and forty five cent"},
      {[&] { label.SetFirstUpperCase(false); }, 1, "one hundred twenty three Euro and forty five cent"},
      {[&] { label.SetFirstUpperCase(false); }, 0, "one hundred twenty three Euro and forty five cent"},
      {[&] { label.SetHandleException(false); }, 0, "one hundred twenty three Euro and forty five cent"},
  };
  // Running total of UpdateCaption calls the steps so far should have caused, compared after every
  // step.
  int expected = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].set();
    expected += steps[i].updates;
    EXPECT_EQ(label.Updates, expected) << "step " << i;
    EXPECT_EQ(label.GetCaption(), steps[i].caption) << "step " << i;
  }
}

// The handling flag is only read while the caption is recomputed, so turning it off leaves an
// existing error caption in place until some other setter fires.
TEST(CurrencyLabel, HandleExceptionTakesEffectAtTheNextRecompute) {
  TCurrencyLabel label(nullptr);
  label.SetValue(-5);
  EXPECT_EQ(label.GetCaption(), "#ERROR#");
  // Switching handling off alone neither refreshes nor raises.
  label.SetHandleException(false);
  EXPECT_EQ(label.GetCaption(), "#ERROR#");
  // The next change recomputes and the failure reaches the setter's caller.
  EXPECT_THROW(label.SetCurrText("euro"), plat::EConvertError);
  EXPECT_EQ(label.CurrText(), "euro");  // the value is stored before the words fail
  // NaN fails like a negative amount, and with handling off the setter raises the failure to its
  // caller.
  EXPECT_THROW(label.SetValue(std::numeric_limits<double>::quiet_NaN()), plat::EConvertError);
  // A valid amount recovers.
  label.SetValue(3);
  // The caption uses "euro", which the failed setter stored before its words failed.
  EXPECT_EQ(label.GetCaption(), "Three and 00/100 euro");
  label.SetHandleException(true);
  // With handling back on, 2^31 turns into error text instead of an exception.
  label.SetValue(2147483648.0);
  EXPECT_EQ(label.GetCaption(), "#ERROR#");
}

// Each label is set up through its setters, the form is written to text and read into a fresh
// form. The caption must not be written for the label; the reloaded label has to derive the same
// caption again from the stored amount, layout and texts.
TEST(CurrencyLabel, SurvivesAFormRoundTrip) {
  plat::RegisterClass(TCurrencyLabel::StaticClass());
  struct Case {
    double value;
    TCurrFractionFormat format;
    const char* currency;
    const char* fraction;
    bool upper;
  };
  const Case cases[] = {
      {1234.56, ffUnitsWords, "euro", "cent", false},
      {0, ffUnitsDigits, "pounds", "pence", true},
      {5.25, ffUnitsDigits, "", "", true},           // empty texts stay empty
      {7, ffHundredths, "", "cents", true},
      {-3, ffNoFraction, "dollars", "cents", true},  // an error caption comes back as an error caption
  };
  for (const Case& c : cases) {
    auto form = std::make_unique<plat::TForm>(nullptr);
    form->SetName("CurrencyForm");
    auto* label = new TCurrencyLabel(form.get());
    label->SetParent(form.get());
    label->SetName("Amount");
    label->SetValue(c.value);
    label->SetCurrFractionFormat(c.format);
    label->SetCurrText(c.currency);
    label->SetCurrFractionText(c.fraction);
    label->SetFirstUpperCase(c.upper);
    // Kept so the caption of the reloaded label can be compared with the one the setters produced.
    const std::string caption = label->GetCaption();
    const std::string text = plat::ComponentToText(form.get());
    // The search for "Caption" starts at the TCurrencyLabel entry, so a Caption written earlier in
    // the text for the form itself does not count.
    EXPECT_EQ(text.find("Caption", text.find("TCurrencyLabel")), std::string::npos) << text;

    auto copy = std::make_unique<plat::TForm>(nullptr);
    plat::TextToComponent(text, copy.get());
    // Looked up by the name "Amount" given before saving.
    auto* back = copy->FindComponentOf<TCurrencyLabel>("Amount");
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->GetCaption(), caption) << text;
    EXPECT_EQ(back->CurrText(), c.currency);
    EXPECT_EQ(back->CurrFractionText(), c.fraction);
    // Compared exactly, so the amount must come back from text without rounding; -3 returns as -3
    // even though its caption is error text.
    EXPECT_EQ(back->Value(), c.value);
  }
}
