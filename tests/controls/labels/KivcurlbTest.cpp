// Number words of the currency label: the cheque layouts, the group and
// scale rules, and the failure path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/labels/Kivcurlb.h"
#include "platform/core/Exceptions.h"

using namespace kiv;

namespace {

struct WordsCase {
  double amount;
  TCurrFractionFormat format;
  const char* currency;
  const char* fraction;
  const char* expected;
};

}  // namespace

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
  for (const WordsCase& c : cases)
    EXPECT_EQ(NumToWords(c.amount, c.currency, c.fraction, c.format, false, true), c.expected)
        << c.amount << " format " << int(c.format);
}

TEST(NumToWords, FirstUpperCase) {
  EXPECT_EQ(NumToWords(123.45, "dollars", "cents", ffHundredths, true, true),
            "One hundred twenty three and 45/100 dollars");
  EXPECT_EQ(NumToWords(0, "dollars", "cents", ffHundredths, true, true), "Zero and 00/100 dollars");
}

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
  EXPECT_EQ(NumToWords(2147483647.999, "", "", ffNoFraction, false, true).substr(0, 11), "two billion");
}
