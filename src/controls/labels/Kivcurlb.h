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
//
// TCustomCurrencyLabel is a platform label whose caption is always
// NumToWords of its Value with its texts and layout; UpdateCaption is the
// one place the caption is derived (descendants such as the data-aware
// label override it). Every setter that changes the words recomputes the
// caption at once, also while the label is read from a form, and Loaded
// does it once more. HandleException is only read at the next recompute.
// TCurrencyLabel publishes the behaviour and makes Caption read-only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/TypeInfo.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kiv {

KIV_ENUM(TCurrFractionFormat, ffHundredths, ffUnitsDigits, ffUnitsWords, ffNoFraction)

// The amount in words; see the design note. Amounts of 2^31 and more, and
// negative or non-finite ones, fail.
std::string NumToWords(double amount, const std::string& currencyText, const std::string& fractionText,
                       TCurrFractionFormat format, bool firstUpperCase, bool handleException);

class TCustomCurrencyLabel : public plat::TCustomLabel {
  KIV_CLASS(TCustomCurrencyLabel, plat::TCustomLabel)
public:
  explicit TCustomCurrencyLabel(plat::TComponent* owner);

  TCurrFractionFormat CurrFractionFormat() const { return fCurrFractionFormat; }
  void SetCurrFractionFormat(TCurrFractionFormat value);
  const std::string& CurrFractionText() const { return fCurrFractionText; }
  void SetCurrFractionText(const std::string& value);
  const std::string& CurrText() const { return fCurrText; }
  void SetCurrText(const std::string& value);
  bool FirstUpperCase() const { return fFirstUpperCase; }
  void SetFirstUpperCase(bool value);
  // Read at the next recompute only; setting it does not refresh the caption.
  bool HandleException() const { return fHandleException; }
  void SetHandleException(bool value) { fHandleException = value; }
  double Value() const { return fValue; }
  void SetValue(double value);

protected:
  // Sets the control text to the words of Value. With HandleException off a
  // conversion failure leaves here (and the setter or Loaded that called it).
  virtual void UpdateCaption();
  void Loaded() override;
  // An empty currency or fraction text is written as a marker, because an
  // empty string property is never written and would come back as the
  // constructor's "dollars" / "cents".
  void DefineProperties(plat::TFiler& filer) override;

private:
  TCurrFractionFormat fCurrFractionFormat = ffHundredths;
  std::string fCurrFractionText = "cents";
  std::string fCurrText = "dollars";
  bool fFirstUpperCase = true;
  bool fHandleException = true;
  double fValue = 0;
};

class TCurrencyLabel : public TCustomCurrencyLabel {
  KIV_CLASS(TCurrencyLabel, TCustomCurrencyLabel)
public:
  explicit TCurrencyLabel(plat::TComponent* owner) : TCustomCurrencyLabel(owner) {}

  // The caption is the words of Value and changes only through UpdateCaption.
  std::string GetCaption() const { return Text(); }
  void SetCaption(const std::string&) = delete;
  void SetText(const std::string&) = delete;
};

// Module start-up and shut-down steps (the package frame runs them).
void KivcurlbStartUp();
void KivcurlbShutDown();

}  // namespace kiv
