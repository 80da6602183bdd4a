// Parameters and the SQL parameter parser.
#include "platform/db/Params.h"

#include <cctype>
#include <cmath>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Fields.h"

namespace plat {

namespace {
// Float to integer rounds half to even (the classic Round).
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }
}  // namespace

KIV_IMPLEMENT_CLASS(TParam)

TParam::TParam(const std::string& name, TFieldType dataType, TParamType paramType)
    : fName(name), fDataType(dataType), fParamType(paramType) {}

// The value becomes NULL but the parameter is marked bound. A deliberate NULL is then sent,
// instead of TQuery::ParamValues raising "No value for parameter".
void TParam::Clear() {
  fValue = TDbValue();
  fBound = true;
}

// Every setter goes through here and marks the parameter bound. ftUnknown keeps the current data
// type.
void TParam::SetRawValue(const TDbValue& value, TFieldType type) {
  fValue = value;
  if (type != ftUnknown) fDataType = type;
  fBound = true;
}

std::string TParam::AsString() const {
  // The result depends on both the value kind and fDataType. An integer of a boolean gives "True"
  // or "False", and a float of a date type is formatted as a date or time.
  switch (fValue.Kind) {
    case dvNull: return {};
    case dvInteger:
      if (fDataType == ftBoolean) return fValue.Int ? "True" : "False";
      return IntToStr(fValue.Int);
    case dvFloat:
      if (fDataType == ftDate) return DateToStr(fValue.Float);
      if (fDataType == ftTime) return TimeToStr(fValue.Float);
      if (fDataType == ftDateTime) return DateTimeToStr(fValue.Float);
      return FloatToStr(fValue.Float);
    case dvText:
      // An exact money value kept as text reads in the user's format.
      if (fDataType == ftCurrency || fDataType == ftBCD) {
        TCurrency c;
        if (TCurrency::TryFromDecimalText(fValue.Bytes, c)) return CurrToStr(c);
      }
      return fValue.Bytes;
    default: return fValue.Bytes;
  }
}

void TParam::SetAsString(const std::string& value) { SetRawValue(TDbValue::Text(value), ftString); }

int32_t TParam::AsInteger() const {
  switch (fValue.Kind) {
    case dvNull: return 0;
    case dvInteger: return static_cast<int32_t>(fValue.Int);
    // Rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    case dvFloat: return static_cast<int32_t>(RoundEven(fValue.Float));
    default: return StrToInt(fValue.Bytes);
  }
}
void TParam::SetAsInteger(int32_t value) { SetRawValue(TDbValue::Integer(value), ftInteger); }
void TParam::SetAsSmallInt(int32_t value) { SetRawValue(TDbValue::Integer(value), ftSmallint); }
void TParam::SetAsWord(int32_t value) { SetRawValue(TDbValue::Integer(value), ftWord); }

double TParam::AsFloat() const {
  switch (fValue.Kind) {
    case dvNull: return 0;
    case dvInteger: return static_cast<double>(fValue.Int);
    case dvFloat: return fValue.Float;
    default: {
      TCurrency c;
      // For a money type, exact decimal text is tried first, so the user's number format does not
      // affect it. Other text goes through StrToFloat.
      if ((fDataType == ftCurrency || fDataType == ftBCD) && TCurrency::TryFromDecimalText(fValue.Bytes, c))
        return c.ToDouble();
      return StrToFloat(fValue.Bytes);
    }
  }
}
void TParam::SetAsFloat(double value) { SetRawValue(TDbValue::Real(value), ftFloat); }
TCurrency TParam::AsCurrency() const {
  TCurrency c;
  switch (fValue.Kind) {
    case dvNull: return c;
    case dvText:
      // Exact text of a money value, else text in the user's number format.
      if ((fDataType == ftCurrency || fDataType == ftBCD) && TCurrency::TryFromDecimalText(fValue.Bytes, c)) return c;
      return StrToCurr(fValue.Bytes);
    default:
      // Non-text values use the exact conversion when DbValueToCurrency succeeds, and otherwise go
      // through a double.
      if (DbValueToCurrency(fValue, c)) return c;
      return TCurrency::FromDouble(AsFloat());
  }
}
void TParam::SetAsCurrency(TCurrency value) { SetRawValue(CurrencyDbValue(value), ftCurrency); }
void TParam::SetAsBCD(TCurrency value) { SetRawValue(CurrencyDbValue(value), ftBCD); }
bool TParam::AsBoolean() const {
  // Text is true only for "true" in any case or "1", so "yes" is false. Other kinds are true when
  // nonzero, and NULL is false.
  if (fValue.Kind == dvText) return SameText(fValue.Bytes, "true") || fValue.Bytes == "1";
  return AsFloat() != 0;
}
void TParam::SetAsBoolean(bool value) { SetRawValue(TDbValue::Integer(value ? 1 : 0), ftBoolean); }
double TParam::AsDateTime() const {
  // Only text needs parsing; numeric values are already date-time serials.
  if (fValue.Kind == dvText) return StrToDateTime(fValue.Bytes);
  return AsFloat();
}
void TParam::SetAsDateTime(double value) { SetRawValue(TDbValue::Real(value), ftDateTime); }
// SetAsDate keeps only the whole part and SetAsTime only the fraction: 45000.75 becomes 45000 and
// 0.75. std::trunc rounds toward zero.
void TParam::SetAsDate(double value) { SetRawValue(TDbValue::Real(std::trunc(value)), ftDate); }
void TParam::SetAsTime(double value) { SetRawValue(TDbValue::Real(value - std::trunc(value)), ftTime); }
void TParam::SetAsBlob(const std::string& value) { SetRawValue(TDbValue::Blob(value), ftBlob); }
void TParam::SetAsMemo(const std::string& value) { SetRawValue(TDbValue::Text(value), ftMemo); }

// Also renames the parameter to the field's name.
void TParam::AssignField(const TField* field) {
  TDbValue v;
  field->GetData(v);
  AssignFieldValue(field, v);
  fName = field->FieldName();
}

void TParam::AssignFieldValue(const TField* field, const TDbValue& value) {
  // An autoincrement field is bound as a plain integer.
  SetRawValue(value, field->DataType() == ftAutoInc ? ftInteger : field->DataType());
}

// Copies everything, including the name and the bound flag.
void TParam::Assign(const TParam& source) {
  fName = source.fName;
  fDataType = source.fDataType;
  fParamType = source.fParamType;
  fBound = source.fBound;
  fValue = source.fValue;
}

KIV_IMPLEMENT_CLASS(TParams)

TParams::~TParams() = default;

TParam* TParams::Items(int index) const {
  // The error message includes the bad index.
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fItems[static_cast<size_t>(index)].get();
}

TParam* TParams::FindParam(const std::string& name) const {
  for (auto& p : fItems)
    if (AnsiSameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& name) const {
  TParam* p = FindParam(name);
  if (p == nullptr) DatabaseError(dbmsg::ParameterNotFound(name));
  return p;
}

// Names are not checked for duplicates. The list owns each parameter, and the returned pointer
// stays valid until Clear or destruction.
TParam* TParams::CreateParam(TFieldType dataType, const std::string& name, TParamType paramType) {
  fItems.push_back(std::make_unique<TParam>(name, dataType, paramType));
  return fItems.back().get();
}

void TParams::Clear() { fItems.clear(); }

// For each of this list's parameters, a same-named source parameter, matched case-insensitively,
// gives its type, kind, bound flag and value. The own name's spelling is restored after Assign.
// Parameters with no match are left untouched.
void TParams::AssignValues(const TParams& source) {
  for (auto& p : fItems)
    if (TParam* s = source.FindParam(p->Name())) {
      std::string name = p->Name();
      p->Assign(*s);
      p->SetName(name);
    }
}

void TParams::Assign(const TParams& source) {
  // Without this check, Clear would destroy the very items being copied.
  if (&source == this) return;
  Clear();
  for (auto& p : source.fItems) CreateParam(ftUnknown, "", ptUnknown)->Assign(*p);
}

// Compares position by position. Names are compared case-sensitively here, unlike FindParam.
bool TParams::IsEqual(const TParams& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TParam* a = Items(i);
    const TParam* b = other.Items(i);
    if (a->Name() != b->Name() || a->DataType() != b->DataType() || a->ParamType() != b->ParamType() ||
        a->Bound() != b->Bound() || !(a->RawValue() == b->RawValue()))
      return false;
  }
  return true;
}

TParsedSQL ParseSQLParams(const std::string& sql) {
  TParsedSQL r;
  r.Text.reserve(sql.size());
  size_t i = 0, n = sql.size();
  // Bytes of 0x80 and above count as name characters, so names with UTF-8 letters stay whole.
  auto isNameChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  };
  while (i < n) {
    char c = sql[i];
    if (c == '\'' || c == '"' || c == '`') {
      // A quoted string or identifier, with doubled quotes inside.
      size_t start = i++;
      // Two quotes in a row are an escaped quote and do not end the string. An unterminated quote
      // runs to the end of the text.
      while (i < n) {
        if (sql[i] == c) {
          if (i + 1 < n && sql[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      r.Text.append(sql, start, i - start);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      // A line comment is copied up to the newline; the newline itself is copied by the next pass
      // of the loop.
      size_t start = i;
      while (i < n && sql[i] != '\n') ++i;
      r.Text.append(sql, start, i - start);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t start = i;
      i += 2;
      while (i + 1 < n && !(sql[i] == '*' && sql[i + 1] == '/')) ++i;
      i = i + 1 < n ? i + 2 : n;
      r.Text.append(sql, start, i - start);
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      r.Text += "::";
      i += 2;
    } else if (c == ':' && i + 1 < n && sql[i + 1] == '"') {
      // In :"name" the name runs to the next quote, with no escapes. An unclosed one is copied as
      // it is and parsing stops there.
      size_t end = sql.find('"', i + 2);
      if (end == std::string::npos) {
        r.Text.append(sql, i, n - i);
        break;
      }
      r.Names.push_back(sql.substr(i + 2, end - i - 2));
      r.Text += '?';
      i = end + 1;
    } else if (c == ':' && i + 1 < n && isNameChar(sql[i + 1])) {
      // Each occurrence adds a name, even a repeat, so Names has one entry per '?'. For "a=:x or
      // b=:x" the text is "a=? or b=?" and Names is {x, x}. A ':' not followed by a name character
      // falls through and is copied.
      size_t start = ++i;
      while (i < n && isNameChar(sql[i])) ++i;
      r.Names.push_back(sql.substr(start, i - start));
      r.Text += '?';
    } else {
      r.Text += c;
      ++i;
    }
  }
  return r;
}

}  // namespace plat
