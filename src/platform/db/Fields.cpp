// The field classes: conversions between stored values, native types and
// text; display and edit formats. Byte and blob fields with the blob stream
// live in FieldsBlob.cpp, the field list in FieldsLists.cpp.
#include "platform/db/Fields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace plat {

namespace {
// Float to integer rounds half to even (the classic Round).
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }
}  // namespace

namespace {

// Indexed by the TFieldType value, so the order must follow the enum. FieldTypeName answers
// "Unknown" for values past the table.
const char* const kFieldTypeNames[] = {"Unknown", "String",   "Smallint", "Integer", "Word",      "Boolean",
                                       "Float",   "Currency", "BCD",      "Date",    "Time",      "DateTime",
                                       "Bytes",   "VarBytes", "AutoInc",  "Blob",    "Memo",      "Graphic",
                                       "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary"};

// Digits and signs; the integer, float and BCD fields add their own extra characters in
// IsValidChar.
bool IsNumberChar(char ch) { return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-'; }

}  // namespace

const char* FieldTypeName(TFieldType type) {
  auto i = static_cast<size_t>(type);
  return i < sizeof kFieldTypeNames / sizeof kFieldTypeNames[0] ? kFieldTypeNames[i] : "Unknown";
}

// ---------------------------------------------------------------------------
// TField

KIV_BEGIN_CLASS(TField)
  b.Prop("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
  b.Prop("Calculated", &TField::Calculated, &TField::SetCalculated).Default(false);
  b.Prop("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
  b.Prop("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
  b.Prop("EditMask", &TField::EditMask, &TField::SetEditMask);
  b.Prop("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
  b.Prop("FieldName", &TField::FieldName, &TField::SetFieldName);
  // Not stored because the index is derived from the field's position in the dataset's list.
  b.Prop("Index", &TField::Index, &TField::SetIndex).Stored(false);
  b.Prop("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
  b.Prop("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
  b.Prop("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
  b.Prop("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
  b.Prop("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
  b.Prop("Required", &TField::Required, &TField::SetRequired).Default(false);
  b.Prop("Size", &TField::Size, &TField::SetSize).Default(0);
  b.Prop("Visible", &TField::Visible, &TField::SetVisible).Default(true);
  b.Prop("OnChange", &TField::OnChange, &TField::SetOnChange);
  b.Prop("OnGetText", &TField::OnGetText, &TField::SetOnGetText);
  b.Prop("OnSetText", &TField::OnSetText, &TField::SetOnSetText);
  b.Prop("OnValidate", &TField::OnValidate, &TField::SetOnValidate);
KIV_END_CLASS

TField::TField(TComponent* owner) : TComponent(owner) {}

// Takes itself out of the dataset's field list so the list never keeps a pointer to a destroyed
// field.
TField::~TField() {
  if (fDataSet) {
    fDataSet->fFields->Remove(this);
    fDataSet = nullptr;
  }
}

// Both the old and the new dataset must pass CheckInactive. The duplicate-name check runs before
// anything changes, so a failure leaves the field where it was. A free notification is registered
// only when the dataset is not the owner, so that Notification can clear fDataSet if that dataset
// goes first.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == fDataSet) return;
  if (fDataSet) fDataSet->CheckInactive();
  if (dataSet) {
    dataSet->CheckInactive();
    if (!fFieldName.empty() && dataSet->FindField(fFieldName))
      DatabaseError(dbmsg::DuplicateName("field", fFieldName));
  }
  if (fDataSet) {
    fDataSet->fFields->Remove(this);
    if (Owner() != fDataSet) fDataSet->RemoveFreeNotification(this);
  }
  fDataSet = dataSet;
  if (dataSet) {
    dataSet->fFields->Add(this);
    if (Owner() != dataSet) dataSet->FreeNotification(this);
  }
}

// Any parent that is not a dataset is ignored.
void TField::SetParentComponent(TComponent* parent) {
  if (auto* ds = ObjectCast<TDataSet>(parent)) SetDataSet(ds);
}

TComponent* TField::GetParentComponent() const { return fDataSet; }

// Renaming a field to its own name passes, since the match found is the field itself. An empty
// name skips the duplicate check.
void TField::SetFieldName(const std::string& value) {
  if (fDataSet && fDataSet->Active()) fDataSet->CheckInactive();
  if (fDataSet && !value.empty()) {
    TField* other = fDataSet->FindField(value);
    if (other && other != this) DatabaseError(dbmsg::DuplicateName("field", value));
  }
  fFieldName = value;
  PropertyChanged(true);
}

void TField::SetFieldKind(TFieldKind value) {
  if (fFieldKind == value) return;
  if (fDataSet) fDataSet->CheckInactive();
  fFieldKind = value;
}

int TField::Index() const { return fDataSet ? fDataSet->fFields->IndexOf(this) : -1; }

// The target is clamped into the list. With 5 fields, SetIndex(9) moves the field to 4 and
// SetIndex(-2) moves it to 0. Without a dataset the call does nothing.
void TField::SetIndex(int value) {
  if (!fDataSet) return;
  int current = Index();
  int count = fDataSet->FieldCount();
  value = std::clamp(value, 0, count - 1);
  if (current == value) return;
  fDataSet->fFields->Move(current, value);
  PropertyChanged(true);
}

void TField::SetSize(int32_t value) {
  if (fDataSet) fDataSet->CheckInactive();
  if (value < 0) DatabaseError("Invalid field size");
  fSize = value;
}

// A label equal to the field name is kept as empty rather than stored twice.
void TField::SetDisplayLabel(const std::string& value) {
  fDisplayLabel = value == fFieldName ? std::string() : value;
  PropertyChanged(true);
}

// A zero or negative width means the class default from DefaultDisplayWidth.
int32_t TField::DisplayWidth() const { return fDisplayWidth > 0 ? fDisplayWidth : DefaultDisplayWidth(); }

void TField::SetDisplayWidth(int32_t value) {
  if (fDisplayWidth == value) return;
  fDisplayWidth = value;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  PropertyChanged(false);
}

void TField::SetVisible(bool value) {
  if (fVisible == value) return;
  fVisible = value;
  PropertyChanged(true);
}

void TField::SetReadOnly(bool value) {
  if (fReadOnly == value) return;
  fReadOnly = value;
  PropertyChanged(true);
}

void TField::SetEditMask(const std::string& value) {
  fEditMask = value;
  PropertyChanged(false);
}

// Sends nothing while the dataset is closed. A layout change is signalled apart from a mere change
// of display, so listeners can choose how much to redo.
void TField::PropertyChanged(bool layoutAffected) {
  if (fDataSet && fDataSet->Active()) fDataSet->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetLookupDataSet(TDataSet* value) {
  if (fLookupDataSet == value) return;
  if (fDataSet) fDataSet->CheckInactive();
  // A field cannot look up values in its own dataset.
  if (value == fDataSet && value) DatabaseError(dbmsg::CircularDataLink);
  if (fLookupDataSet) fLookupDataSet->RemoveFreeNotification(this);
  fLookupDataSet = value;
  if (value) value->FreeNotification(this);
}

// Clears the dataset and lookup pointers when those components are destroyed, so neither is left
// dangling.
void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove) {
    if (component == fLookupDataSet) fLookupDataSet = nullptr;
    if (component == fDataSet) fDataSet = nullptr;
  }
}

bool TField::IsIndexField() const { return fDataSet && fFieldKind == fkData && fDataSet->IsIndexField(this); }

bool TField::CanModify() const {
  if (fReadOnly || fDataSet == nullptr) return false;
  if (fFieldKind != fkData) return false;
  // While a search key is being edited, only index fields may be changed, whatever the dataset
  // otherwise allows.
  if (fDataSet->State() == dsSetKey) return IsIndexField();
  return fDataSet->CanModify();
}

// During validation the pending value is returned instead of the stored one. Otherwise Normalize
// turns whatever kind the driver stored into the form the field class expects. The result is true
// only for a non-null value.
bool TField::GetData(TDbValue& value) const {
  if (fValidating) {
    value = fValidateValue;
    return !value.IsNull();
  }
  if (fDataSet == nullptr) DatabaseError("Field '" + DisplayName() + "' has no dataset");
  if (!fDataSet->GetFieldValue(this, value)) return false;
  Normalize(value);
  return !value.IsNull();
}

void TField::SetData(const TDbValue& value) {
  if (fDataSet == nullptr) DatabaseError("Field '" + DisplayName() + "' has no dataset");
  fDataSet->SetFieldValue(this, value);
}

bool TField::IsNull() const {
  TDbValue v;
  return !GetData(v);
}

void TField::Clear() { SetData(TDbValue()); }

void TField::Change() {
  if (fOnChange) fOnChange(this);
}

void TField::AccessError(const char* typeName) const { DatabaseError(dbmsg::FieldAccessError(DisplayName(), typeName)); }

void TField::RangeError(double value, double min, double max) const {
  DatabaseError(dbmsg::FieldRangeError(value, DisplayName(), min, max));
}

std::string TField::AsString() const {
  std::string text;
  GetText(text, false);
  return text;
}
// The base class raises an access error for every typed accessor; each subclass overrides the
// conversions it supports.
void TField::SetAsString(const std::string&) { AccessError("String"); }
int32_t TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(int32_t) { AccessError("Integer"); }
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }
double TField::AsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(double) { AccessError("DateTime"); }
TCurrency TField::AsCurrency() const { return TCurrency::FromDouble(AsFloat()); }

// The value is sent as a double only when that double lies inside the bound and converts back to
// exactly the same currency. Otherwise it becomes decimal text, so no digit is lost.
TDbValue CurrencyDbValue(TCurrency value) {
  double d = value.ToDouble();
  // Near the ends of the range the nearest double may lie beyond it.
  if (std::fabs(d) <= 922337203685477.5 && TCurrency::FromDouble(d) == value) return TDbValue::Real(d);
  return TDbValue::Text(value.ToDecimalText());
}

// Integers and floats beyond the bounds fail, as do non-finite floats. Text is trimmed and parsed
// as a decimal. Null and other kinds give false, leaving the result untouched.
bool DbValueToCurrency(const TDbValue& value, TCurrency& result) {
  switch (value.Kind) {
    case dvInteger:
      if (value.Int < -922337203685477 || value.Int > 922337203685477) return false;
      result = TCurrency::FromInt(value.Int);
      return true;
    case dvFloat:
      if (!std::isfinite(value.Float) || std::fabs(value.Float) >= 922337203685477.5808) return false;
      result = TCurrency::FromDouble(value.Float);
      return true;
    case dvText: return TCurrency::TryFromDecimalText(Trim(value.Bytes), result);
    default: return false;
  }
}
void TField::SetAsCurrency(TCurrency value) { SetAsFloat(value.ToDouble()); }

void TField::GetText(std::string& text, bool) const {
  TDbValue v;
  text = GetData(v) ? v.Bytes : std::string();
}

void TField::SetTextValue(const std::string& text) { SetAsString(text); }

std::string TField::Text() const {
  std::string text;
  if (fOnGetText)
    fOnGetText(const_cast<TField*>(this), text, false);
  else
    GetText(text, false);
  return text;
}

std::string TField::DisplayText() const {
  std::string text;
  if (fOnGetText)
    fOnGetText(const_cast<TField*>(this), text, true);
  else
    GetText(text, true);
  return text;
}

void TField::SetText(const std::string& value) {
  if (fOnSetText)
    fOnSetText(this, value);
  else
    SetTextValue(value);
}

bool TField::IsValidChar(char) const { return true; }

// The event argument is the address of a local pointer, so listeners can read it only during the
// DataEvent call.
void TField::FocusControl() {
  if (fDataSet == nullptr || !fDataSet->Active()) return;
  TField* field = this;
  fDataSet->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&field));
}

// ---------------------------------------------------------------------------
// TStringField

KIV_BEGIN_CLASS(TStringField)
  b.Prop("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate).Default(true);
KIV_END_CLASS

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataType(ftString);
  SetSize(20);
}

std::string TStringField::AsString() const {
  TDbValue v;
  if (!GetData(v)) return {};
  // Numbers a driver returns for a string column are formatted, not left as empty bytes.
  if (v.Kind == dvInteger) return IntToStr(v.Int);
  if (v.Kind == dvFloat) return FloatToStr(v.Float);
  return v.Bytes;
}

void TStringField::SetAsString(const std::string& value) {
  std::string s = value;
  // With Transliterate on, text longer than Size bytes is cut back to the last character start.
  // For example, with Size 5, "abcdéf" has é in bytes 4–5; s[5] is a continuation byte, so n drops
  // to 4 and "abcd" is kept.
  if (fTransliterate && Size() > 0 && static_cast<int32_t>(s.size()) > Size()) {
    // Cut at a character boundary, never inside a UTF-8 sequence.
    size_t n = static_cast<size_t>(Size());
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
  }
  // Empty text is stored as null, not as an empty string.
  SetData(s.empty() ? TDbValue() : TDbValue::Text(s));
}

int32_t TStringField::AsInteger() const {
  std::string s = AsString();
  int32_t v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError(dbmsg::InvalidIntegerValue(s, DisplayName()));
  return v;
}
void TStringField::SetAsInteger(int32_t value) { SetAsString(IntToStr(value)); }
double TStringField::AsFloat() const {
  std::string s = AsString();
  double v = 0;
  if (!TryStrToFloat(s, v)) throw EConvertError(dbmsg::InvalidFloatValue(s, DisplayName()));
  return v;
}
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }
bool TStringField::AsBoolean() const {
  // Only the first letter counts: T or Y means true, F or N means false, and an empty string means
  // false. Anything else raises.
  std::string s = UpperCase(AsString());
  if (s.empty()) return false;
  if (s[0] == 'T' || s[0] == 'Y') return true;
  if (s[0] == 'F' || s[0] == 'N') return false;
  throw EConvertError(dbmsg::InvalidBoolValue(AsString(), DisplayName()));
}
void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "T" : "F"); }
double TStringField::AsDateTime() const {
  std::string s = AsString();
  double v = 0;
  if (!TryStrToDateTime(s, v)) throw EConvertError(dbmsg::InvalidDateValue(s, DisplayName()));
  return v;
}
void TStringField::SetAsDateTime(double value) { SetAsString(DateTimeToStr(value)); }

// ---------------------------------------------------------------------------
// Numbers

KIV_BEGIN_CLASS(TNumericField)
  b.Prop("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
  b.Prop("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
KIV_END_CLASS

TNumericField::TNumericField(TComponent* owner) : TField(owner) { SetAlignment(taRightJustify); }

void TNumericField::SetDisplayFormat(const std::string& value) {
  fDisplayFormat = value;
  PropertyChanged(false);
}
void TNumericField::SetEditFormat(const std::string& value) {
  fEditFormat = value;
  PropertyChanged(false);
}

KIV_BEGIN_CLASS(TIntegerField)
  b.Prop("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
  b.Prop("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
KIV_END_CLASS

TIntegerField::TIntegerField(TComponent* owner)
    : TIntegerField(owner, ftInteger, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()) {}

TIntegerField::TIntegerField(TComponent* owner, TFieldType type, int64_t minRange, int64_t maxRange)
    : TNumericField(owner), fMinRange(minRange), fMaxRange(maxRange) {
  SetDataType(type);
}

void TIntegerField::Normalize(TDbValue& v) const {
  if (v.Kind == dvFloat) {
    // Floats round half to even, so 2.5 becomes 2 and 3.5 becomes 4. Text that parses as a 64-bit
    // integer becomes an integer; other text stays as given.
    v = TDbValue::Integer(static_cast<int64_t>(RoundEven(v.Float)));
    return;
  }
  if (v.Kind == dvText) {
    int64_t n = 0;
    if (TryStrToInt64(v.Bytes, n)) v = TDbValue::Integer(n);
  }
}

void TIntegerField::StoreInteger(int64_t value) {
  int64_t lo = fMinRange, hi = fMaxRange;
  // MinValue and MaxValue replace the type's range only when one of them is non-zero. For example,
  // a smallint given 40000 with both at zero raises with the range -32768..32767.
  if (fMinValue != 0 || fMaxValue != 0) {
    lo = fMinValue;
    hi = fMaxValue;
  }
  if (value < lo || value > hi) RangeError(static_cast<double>(value), static_cast<double>(lo), static_cast<double>(hi));
  SetData(TDbValue::Integer(value));
}

std::string TIntegerField::AsString() const {
  TDbValue v;
  return GetData(v) ? IntToStr(v.Int) : std::string();
}
void TIntegerField::SetAsString(const std::string& value) {
  std::string s = Trim(value);
  if (s.empty()) {
    Clear();
    return;
  }
  int64_t n = 0;
  if (!TryStrToInt64(s, n)) throw EConvertError(dbmsg::InvalidIntegerValue(value, DisplayName()));
  StoreInteger(n);
}
int32_t TIntegerField::AsInteger() const {
  TDbValue v;
  // Null reads as 0.
  return GetData(v) ? static_cast<int32_t>(v.Int) : 0;
}
void TIntegerField::SetAsInteger(int32_t value) { StoreInteger(value); }
double TIntegerField::AsFloat() const {
  TDbValue v;
  return GetData(v) ? static_cast<double>(v.Int) : 0.0;
}
void TIntegerField::SetAsFloat(double value) {
  // Values that are non-finite or beyond about ±9.2e18 are rejected before rounding, so the
  // conversion to a 64-bit integer stays in range. Then 7.5 stores 8 and 6.5 stores 6.
  if (!std::isfinite(value) || value < -9.2e18 || value > 9.2e18)
    RangeError(value, static_cast<double>(fMinRange), static_cast<double>(fMaxRange));
  StoreInteger(RoundEven(value));
}
TCurrency TIntegerField::AsCurrency() const { return TCurrency::FromInt(AsInteger()); }
void TIntegerField::SetAsCurrency(TCurrency value) { SetAsFloat(value.ToDouble()); }
bool TIntegerField::IsValidChar(char ch) const { return IsNumberChar(ch); }

void TIntegerField::GetText(std::string& text, bool displayText) const {
  TDbValue v;
  if (!GetData(v)) {
    text.clear();
    return;
  }
  // Display text always uses DisplayFormat; edit text uses EditFormat, falling back to
  // DisplayFormat when EditFormat is empty. With no format at all, the plain integer is shown.
  const std::string& fmt = displayText || EditFormat().empty() ? DisplayFormat() : EditFormat();
  text = fmt.empty() ? IntToStr(v.Int) : FormatFloat(fmt, static_cast<double>(v.Int));
}

KIV_IMPLEMENT_CLASS(TSmallintField)
TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}

KIV_IMPLEMENT_CLASS(TWordField)
TWordField::TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}

KIV_IMPLEMENT_CLASS(TAutoIncField)
TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) {
  SetDataType(ftAutoInc);
}

KIV_BEGIN_CLASS(TFloatField)
  b.Prop("Currency", &TFloatField::Currency, &TFloatField::SetCurrency).Default(false);
  b.Prop("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue);
  b.Prop("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue);
  b.Prop("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
KIV_END_CLASS

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(ftFloat); }

void TFloatField::SetCurrency(bool value) {
  fCurrency = value;
  PropertyChanged(false);
}
void TFloatField::SetPrecision(int32_t value) {
  // Clamped to 2..15, so 20 becomes 15 and 0 becomes 2.
  fPrecision = std::clamp(value, 2, 15);
  PropertyChanged(false);
}

void TFloatField::Normalize(TDbValue& v) const {
  if (v.Kind == dvInteger) {
    v = TDbValue::Real(static_cast<double>(v.Int));
    return;
  }
  if (v.Kind == dvText) {
    double d = 0;
    if (TryStrToFloat(v.Bytes, d)) v = TDbValue::Real(d);
  }
}

std::string TFloatField::AsString() const {
  TDbValue v;
  return GetData(v) ? FloatToStr(v.Float) : std::string();
}
void TFloatField::SetAsString(const std::string& value) {
  std::string s = Trim(value);
  if (s.empty()) {
    Clear();
    return;
  }
  double d = 0;
  if (!TryStrToFloat(s, d)) throw EConvertError(dbmsg::InvalidFloatValue(value, DisplayName()));
  SetAsFloat(d);
}
int32_t TFloatField::AsInteger() const {
  double d = AsFloat();
  // The accepted interval is exactly what rounds into a 32-bit integer. A NaN fails both
  // comparisons and raises too.
  if (!(d >= -2147483648.5 && d < 2147483647.5)) RangeError(d, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(RoundEven(d));
}
void TFloatField::SetAsInteger(int32_t value) { SetAsFloat(value); }
double TFloatField::AsFloat() const {
  TDbValue v;
  if (!GetData(v)) return 0.0;
  // A driver hands exact decimals that no double holds as text.
  if (v.Kind == dvText) return std::strtod(v.Bytes.c_str(), nullptr);
  if (v.Kind == dvInteger) return static_cast<double>(v.Int);
  return v.Float;
}
void TFloatField::SetAsFloat(double value) {
  if (!std::isfinite(value)) throw EConvertError(dbmsg::InvalidFloatValue(FloatToStr(value), DisplayName()));
  // The range applies only when MinValue or MaxValue is non-zero.
  if ((fMinValue != 0 || fMaxValue != 0) && (value < fMinValue || value > fMaxValue))
    RangeError(value, fMinValue, fMaxValue);
  SetData(TDbValue::Real(value));
}
TCurrency TFloatField::AsCurrency() const { return TCurrency::FromDouble(AsFloat()); }
void TFloatField::SetAsCurrency(TCurrency value) { SetAsFloat(value.ToDouble()); }
bool TFloatField::IsValidChar(char ch) const {
  return IsNumberChar(ch) || ch == FormatSettings().DecimalSeparator || ch == 'E' || ch == 'e';
}

void TFloatField::GetText(std::string& text, bool displayText) const {
  TDbValue v;
  if (!GetData(v)) {
    text.clear();
    return;
  }
  const std::string& fmt = displayText || EditFormat().empty() ? DisplayFormat() : EditFormat();
  if (!fmt.empty()) {
    text = FormatFloat(fmt, v.Float);
  } else if (fCurrency) {
    text = displayText ? FloatToStrF(v.Float, ffCurrency, fPrecision, FormatSettings().CurrencyDecimals)
                       : FloatToStrF(v.Float, ffFixed, fPrecision, FormatSettings().CurrencyDecimals);
  } else {
    // Without a format or currency, the value is written in general form with up to Precision
    // significant digits.
    text = FloatToStrF(v.Float, ffGeneral, fPrecision, 0);
  }
}

KIV_IMPLEMENT_CLASS(TCurrencyField)
TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) {
  SetDataType(ftCurrency);
  SetCurrency(true);
}

KIV_BEGIN_CLASS(TBCDField)
  b.Prop("Currency", &TBCDField::Currency, &TBCDField::SetCurrency).Default(false);
  b.Prop("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(0);
KIV_END_CLASS

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftBCD);
  SetSize(4);
}

void TBCDField::SetCurrency(bool value) {
  fCurrency = value;
  PropertyChanged(false);
}

// Integers within the bound and decimal text that parses both become the one form CurrencyDbValue
// gives. Floats, and integers beyond the bound, stay as they are.
void TBCDField::Normalize(TDbValue& v) const {
  // Whatever the driver gave (an integer, a float, decimal text) becomes
  // the one exact form, so values compare alike.
  TCurrency c;
  if (v.Kind == dvInteger && v.Int >= -922337203685477 && v.Int <= 922337203685477) {
    v = CurrencyDbValue(TCurrency::FromInt(v.Int));
    return;
  }
  if (v.Kind == dvText && DbValueToCurrency(v, c)) v = CurrencyDbValue(c);
}

TCurrency TBCDField::AsCurrency() const {
  TDbValue v;
  TCurrency c;
  if (!GetData(v)) return c;
  // A value that will not convert raises, naming its text bytes.
  if (!DbValueToCurrency(v, c)) throw EConvertError(dbmsg::InvalidFloatValue(v.Bytes, DisplayName()));
  return c;
}
void TBCDField::SetAsCurrency(TCurrency value) {
  // The range check applies only when MinValue or MaxValue differs from zero.
  if ((fMinValue != TCurrency() || fMaxValue != TCurrency()) && (value < fMinValue || value > fMaxValue))
    RangeError(value.ToDouble(), fMinValue.ToDouble(), fMaxValue.ToDouble());
  SetData(CurrencyDbValue(value));
}
std::string TBCDField::AsString() const {
  TDbValue v;
  return GetData(v) ? CurrToStr(AsCurrency()) : std::string();
}
void TBCDField::SetAsString(const std::string& value) {
  std::string s = Trim(value);
  if (s.empty()) {
    Clear();
    return;
  }
  TCurrency c;
  if (!TryStrToCurr(s, c)) throw EConvertError(dbmsg::InvalidFloatValue(value, DisplayName()));
  SetAsCurrency(c);
}
int32_t TBCDField::AsInteger() const {
  double d = AsFloat();
  if (!(d >= -2147483648.5 && d < 2147483647.5)) RangeError(d, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(RoundEven(d));
}
void TBCDField::SetAsInteger(int32_t value) { SetAsCurrency(TCurrency::FromInt(value)); }
double TBCDField::AsFloat() const { return AsCurrency().ToDouble(); }
void TBCDField::SetAsFloat(double value) {
  // Larger magnitudes and non-finite values raise a conversion error before the currency
  // conversion.
  if (!std::isfinite(value) || std::fabs(value) > 9.2e14)
    throw EConvertError(dbmsg::InvalidFloatValue(FloatToStr(value), DisplayName()));
  SetAsCurrency(TCurrency::FromDouble(value));
}
bool TBCDField::IsValidChar(char ch) const { return IsNumberChar(ch) || ch == FormatSettings().DecimalSeparator; }

void TBCDField::GetText(std::string& text, bool displayText) const {
  TDbValue v;
  if (!GetData(v)) {
    text.clear();
    return;
  }
  const std::string& fmt = displayText || EditFormat().empty() ? DisplayFormat() : EditFormat();
  if (!fmt.empty())
    text = FormatCurr(fmt, AsCurrency());
  else if (fCurrency)
    text = displayText ? CurrToStrF(AsCurrency(), ffCurrency, FormatSettings().CurrencyDecimals)
                       : CurrToStrF(AsCurrency(), ffFixed, FormatSettings().CurrencyDecimals);
  else
    text = CurrToStr(AsCurrency());
}

// ---------------------------------------------------------------------------
// TBooleanField

KIV_BEGIN_CLASS(TBooleanField)
  b.Prop("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
KIV_END_CLASS

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { SetDataType(ftBoolean); }

void TBooleanField::SetDisplayValues(const std::string& value) {
  // "Yes;No" gives true text "Yes" and false text "No". "Yes" alone leaves the false text empty.
  // ";" raises, because both would be empty.
  auto semi = value.find(';');
  std::string t = value.substr(0, semi);
  std::string f = semi == std::string::npos ? std::string() : value.substr(semi + 1);
  if (t.empty() && f.empty()) DatabaseError("'" + value + "' is not a valid boolean display value");
  fDisplayValues = value;
  fTrueText = t;
  fFalseText = f;
  PropertyChanged(true);
}

void TBooleanField::Normalize(TDbValue& v) const {
  if (v.Kind == dvFloat) {
    // Any non-zero float becomes 1 and zero becomes 0.
    v = TDbValue::Integer(v.Float != 0 ? 1 : 0);
    return;
  }
  // Any other non-zero integer, such as -1, reads as 1; text is left as stored.
  if (v.Kind == dvInteger && v.Int != 0 && v.Int != 1) {
    v = TDbValue::Integer(1);
    return;
  }
}

bool TBooleanField::AsBoolean() const {
  TDbValue v;
  return GetData(v) && v.Int != 0;
}
void TBooleanField::SetAsBoolean(bool value) { SetData(TDbValue::Integer(value ? 1 : 0)); }
int32_t TBooleanField::AsInteger() const { return AsBoolean() ? 1 : 0; }
void TBooleanField::SetAsInteger(int32_t value) { SetAsBoolean(value != 0); }

std::string TBooleanField::AsString() const {
  TDbValue v;
  if (!GetData(v)) return {};
  // Shows the configured texts, so an empty display value shows as empty text.
  return v.Int != 0 ? fTrueText : fFalseText;
}

bool TBooleanField::TextToBoolean(const std::string& text, bool& value) const {
  std::string s = Trim(text);
  if (s.empty()) {
    // The empty text is a value only when a display value is empty.
    if (fFalseText.empty() || fTrueText.empty()) {
      value = fFalseText.empty() ? false : true;
      return true;
    }
    return false;
  }
  // An empty display value never matches, since the full text must be non-empty. Matching is by
  // case-insensitive prefix, with true tried first. With "Yes;No", "y" gives true and "n" gives
  // false.
  auto startsWith = [](const std::string& full, const std::string& part) {
    return !full.empty() && full.size() >= part.size() && AnsiSameText(full.substr(0, part.size()), part);
  };
  if (startsWith(fTrueText, s)) {
    value = true;
    return true;
  }
  if (startsWith(fFalseText, s)) {
    value = false;
    return true;
  }
  return false;
}

void TBooleanField::SetAsString(const std::string& value) {
  bool b = false;
  if (TextToBoolean(value, b)) {
    SetAsBoolean(b);
    return;
  }
  // The empty text clears the field when neither display value is empty.
  if (Trim(value).empty()) {
    Clear();
    return;
  }
  throw EConvertError(dbmsg::InvalidBoolValue(value, DisplayName()));
}

void TBooleanField::GetText(std::string& text, bool) const { text = AsString(); }

// The longer of the two display texts, counted in bytes.
int32_t TBooleanField::DefaultDisplayWidth() const {
  return static_cast<int32_t>(std::max(fTrueText.size(), fFalseText.size()));
}

// ---------------------------------------------------------------------------
// Dates and times

KIV_BEGIN_CLASS(TDateTimeField)
  b.Prop("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
KIV_END_CLASS

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }

void TDateTimeField::SetDisplayFormat(const std::string& value) {
  fDisplayFormat = value;
  PropertyChanged(false);
}

void TDateTimeField::Normalize(TDbValue& v) const {
  if (v.Kind == dvInteger) {
    v = TDbValue::Real(static_cast<double>(v.Int));
    return;
  }
  if (v.Kind == dvText) {
    double d = 0;
    if (TryStrToFloat(v.Bytes, d)) v = TDbValue::Real(d);
  }
}

double TDateTimeField::AsDateTime() const {
  TDbValue v;
  return GetData(v) ? v.Float : 0.0;
}
void TDateTimeField::SetAsDateTime(double value) {
  if (!std::isfinite(value)) throw EConvertError(dbmsg::InvalidDateValue(FloatToStr(value), DisplayName()));
  // Passes the value through Truncate, which the date and time fields override to keep only their
  // part.
  SetData(TDbValue::Real(Truncate(value)));
}
double TDateTimeField::AsFloat() const { return AsDateTime(); }
void TDateTimeField::SetAsFloat(double value) { SetAsDateTime(value); }

std::string TDateTimeField::AsString() const {
  std::string t;
  GetText(t, false);
  return t;
}

void TDateTimeField::SetAsString(const std::string& value) {
  std::string s = Trim(value);
  if (s.empty()) {
    Clear();
    return;
  }
  double d = 0;
  // The parser follows the data type, so a date field does not accept a time and a time field does
  // not accept a date.
  bool ok = DataType() == ftDate ? TryStrToDate(s, d) : DataType() == ftTime ? TryStrToTime(s, d)
                                                                            : TryStrToDateTime(s, d);
  if (!ok) throw EConvertError(dbmsg::InvalidDateValue(value, DisplayName()));
  SetAsDateTime(d);
}

bool TDateTimeField::IsValidChar(char ch) const { return ch >= ' '; }

void TDateTimeField::GetText(std::string& text, bool displayText) const {
  TDbValue v;
  if (!GetData(v)) {
    text.clear();
    return;
  }
  // The display format applies only to display text; edit text always uses the standard form for
  // the type.
  if (displayText && !fDisplayFormat.empty()) {
    text = FormatDateTime(fDisplayFormat, v.Float);
    return;
  }
  switch (DataType()) {
    case ftDate: text = DateToStr(v.Float); break;
    case ftTime: text = TimeToStr(v.Float); break;
    default: text = DateTimeToStr(v.Float); break;
  }
}

KIV_IMPLEMENT_CLASS(TDateField)
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
// Cuts toward zero: 45123.75 becomes 45123 and -1.25 becomes -1.
double TDateField::Truncate(double value) const { return std::trunc(value); }

KIV_IMPLEMENT_CLASS(TTimeField)
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
// Keeps the absolute fraction: 45123.75 becomes 0.75 and -1.25 becomes 0.25.
double TTimeField::Truncate(double value) const { return std::fabs(value - std::trunc(value)); }

}  // namespace plat
