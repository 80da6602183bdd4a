// Amounts of money in words, the way a cheque writes them, and the currency
// label that shows them.
//
// Design note
// -----------
// NumToWords writes the integer part in English words ("one hundred twenty
// three"), then the fraction in one of four layouts. Words come from the
// string catalogue (ones and teens 16200-16219, tens 16221-16229, scale words
// 16231-16234, "and" 16235, "hundred" 16236, "#ERROR#" 16237). The cheque
// style has no "and" after hundreds, no hyphens and no singular ("one
// dollars").
//
// Three rules keep the words right where a literal reading would print a
// wrong cheque: the cents are rounded first and a full 100 is carried into
// the whole amount (1.999 is "two and 00/100 dollars"); every negative amount
// fails, as do amounts that are not finite numbers; and 14 is "fourteen".
// A failure either raises EConvertError or, when handled, gives "#ERROR#".
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/TypeInfo.h"

namespace kiv {

KIV_ENUM(TCurrFractionFormat, ffHundredths, ffUnitsDigits, ffUnitsWords, ffNoFraction)

// The amount in words; see the design note. Amounts of 2^31 and more, and
// negative or non-finite ones, fail.
std::string NumToWords(double amount, const std::string& currencyText, const std::string& fractionText,
                       TCurrFractionFormat format, bool firstUpperCase, bool handleException);

// Module start-up and shut-down steps (the package frame runs them).
void KivcurlbStartUp();
void KivcurlbShutDown();

}  // namespace kiv
