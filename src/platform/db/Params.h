// Parameters of queries and stored procedures, and the parser that finds
// ":name" parameters in SQL text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Currency.h"
#include "platform/core/Object.h"
#include "platform/db/DBTypes.h"
#include "platform/db/drivers/Driver.h"

namespace plat {

class TField;

class TParam : public TObject {
  KIV_CLASS(TParam, TObject)
public:
  TParam(const std::string& name, TFieldType dataType = ftUnknown, TParamType paramType = ptUnknown);

  const std::string& Name() const { return fName; }
  void SetName(const std::string& value) { fName = value; }
  TFieldType DataType() const { return fDataType; }
  void SetDataType(TFieldType value) { fDataType = value; }
  TParamType ParamType() const { return fParamType; }
  void SetParamType(TParamType value) { fParamType = value; }
  // True once a value was given (also a NULL through Clear).
  bool Bound() const { return fBound; }
  void SetBound(bool value) { fBound = value; }
  bool IsNull() const { return fValue.IsNull(); }
  void Clear();

  std::string AsString() const;
  void SetAsString(const std::string& value);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t value);
  int32_t AsSmallInt() const { return AsInteger(); }
  void SetAsSmallInt(int32_t value);
  int32_t AsWord() const { return AsInteger(); }
  void SetAsWord(int32_t value);
  double AsFloat() const;
  void SetAsFloat(double value);
  TCurrency AsCurrency() const;
  void SetAsCurrency(TCurrency value);
  TCurrency AsBCD() const { return AsCurrency(); }
  void SetAsBCD(TCurrency value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  double AsDateTime() const;
  void SetAsDateTime(double value);
  void SetAsDate(double value);
  void SetAsTime(double value);
  std::string AsBlob() const { return fValue.Bytes; }
  void SetAsBlob(const std::string& value);
  std::string AsMemo() const { return fValue.Bytes; }
  void SetAsMemo(const std::string& value);
  // The value as text for display ("" for NULL).
  std::string Text() const { return AsString(); }
  void SetText(const std::string& value) { SetAsString(value); }
  // Takes the type and value of a field's current record.
  void AssignField(const TField* field);
  void AssignFieldValue(const TField* field, const TDbValue& value);
  void Assign(const TParam& source);

  const TDbValue& RawValue() const { return fValue; }
  void SetRawValue(const TDbValue& value, TFieldType type);

private:
  std::string fName;
  TFieldType fDataType;
  TParamType fParamType;
  bool fBound = false;
  TDbValue fValue;
};

class TParams : public TObject {
  KIV_CLASS(TParams, TObject)
public:
  TParams() = default;
  ~TParams() override;
  int Count() const { return static_cast<int>(fItems.size()); }
  TParam* Items(int index) const;
  TParam* operator[](int index) const { return Items(index); }
  // Case-insensitive; nullptr / EDatabaseError "Parameter 'X' not found".
  TParam* FindParam(const std::string& name) const;
  TParam* ParamByName(const std::string& name) const;
  TParam* CreateParam(TFieldType dataType, const std::string& name, TParamType paramType);
  void Clear();
  // Copies the values of same-named parameters of `source`.
  void AssignValues(const TParams& source);
  void Assign(const TParams& source);
  bool IsEqual(const TParams& other) const;

private:
  std::vector<std::unique_ptr<TParam>> fItems;
};

// The result of finding the parameters of a statement: the text with each
// ":name" replaced by '?', and the name at each '?' in order. Quoted
// strings, quoted identifiers and comments are left alone; "::" stays as it
// is (a cast in some dialects); ':"a b"' names a parameter with blanks.
struct TParsedSQL {
  std::string Text;
  std::vector<std::string> Names;
};
TParsedSQL ParseSQLParams(const std::string& sql);

}  // namespace plat
