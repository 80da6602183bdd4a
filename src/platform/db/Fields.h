// Fields: the typed view of one column of a dataset's current record and
// the list of a dataset's fields (the field and index definitions a dataset
// is made from are in FieldDefs.h).
//
// Design note
// -----------
// A field reads and writes the dataset's current record buffer (which buffer
// depends on the dataset's state: the active record, the key buffer while
// setting a key, the calculation buffer while calculating). Values travel as
// TDbValue in the buffer; each field class converts them to its native type
// and to text. Writing a value runs the checks in the classic order: the
// dataset must be in a state that allows writing, the field must be
// modifiable, the value is converted (EConvertError for text that is not a
// value of the type), range-checked, OnValidate sees the new value in place,
// then the dataset is told (deFieldChange) and OnChange fires.
//
// Fields are components: persistent fields are owned by a form and survive
// closing; default fields are made from the field definitions when a dataset
// opens without fields and are freed when it closes.
//
// Files: the field classes are one family (each type's class overrides the
// conversion hooks of TField and nothing else), so they stay together in
// this header, larger than most: a field class is found here by its type's
// name. TField and the scalar fields are implemented in Fields.cpp, the byte
// and blob fields with TBlobStream in FieldsBlob.cpp, TFields and the field
// class of each type in FieldsLists.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Alignment.h"
#include "platform/core/Component.h"
#include "platform/core/Currency.h"
#include "platform/core/Event.h"
#include "platform/core/Stream.h"
#include "platform/db/DBTypes.h"
#include "platform/db/drivers/Driver.h"

namespace plat {

class TDataSet;
class TField;
class TStrings;

using TFieldNotifyEvent = TEvent<void(TField* Sender)>;
using TFieldGetTextEvent = TEvent<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = TEvent<void(TField* Sender, const std::string& Text)>;

// The short name of a field type ("String", "Smallint", ..., "TypedBinary").
const char* FieldTypeName(TFieldType type);

// An exact money value as BCD fields and parameters hold and store it: a
// float when the double gives the value back digit for digit (the usual
// case, ordered and compared as a number by every driver), else the exact
// decimal text ("922337203685477.5807").
TDbValue CurrencyDbValue(TCurrency value);
// Reads such a value (or an integer, a float, a driver's decimal text)
// exactly; false for NULL or text that is not a decimal number.
bool DbValueToCurrency(const TDbValue& value, TCurrency& result);

class TField : public TComponent {
  KIV_CLASS(TField, TComponent)
public:
  explicit TField(TComponent* owner);
  ~TField() override;

  // The dataset the field belongs to; setting it adds the field to that
  // dataset's fields (the dataset must be closed).
  TDataSet* DataSet() const { return fDataSet; }
  void SetDataSet(TDataSet* dataSet);
  const std::string& FieldName() const { return fFieldName; }
  void SetFieldName(const std::string& value);
  TFieldType DataType() const { return fDataType; }
  TFieldKind FieldKind() const { return fFieldKind; }
  void SetFieldKind(TFieldKind value);
  // 1-based column number of a data field while the dataset is open; 0 for
  // calculated and lookup fields.
  int32_t FieldNo() const { return fFieldNo; }
  // Position in the dataset's fields; setting it moves the field.
  int Index() const;
  void SetIndex(int value);
  int32_t Size() const { return fSize; }
  void SetSize(int32_t value);
  // Bytes of the field's value in a classic record buffer.
  virtual int32_t DataSize() const { return 0; }
  bool Calculated() const { return fFieldKind == fkCalculated; }
  void SetCalculated(bool value) { SetFieldKind(value ? fkCalculated : fkData); }
  bool Lookup() const { return fFieldKind == fkLookup; }
  void SetLookup(bool value) { SetFieldKind(value ? fkLookup : fkData); }

  // Display properties.
  std::string DisplayLabel() const { return fDisplayLabel.empty() ? fFieldName : fDisplayLabel; }
  void SetDisplayLabel(const std::string& value);
  // The label when one is set, else the field name.
  std::string DisplayName() const { return DisplayLabel(); }
  int32_t DisplayWidth() const;
  void SetDisplayWidth(int32_t value);
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool Required() const { return fRequired; }
  void SetRequired(bool value) { fRequired = value; }
  const std::string& EditMask() const { return fEditMask; }
  void SetEditMask(const std::string& value);
  // True when the field is one of the current index's fields.
  bool IsIndexField() const;
  // True when the field can take a value now (not read-only, dataset modifiable).
  bool CanModify() const;

  // Value access. The As... accessors raise EDatabaseError ("Cannot access
  // field 'X' as type Y") where the type has no such conversion, and
  // EConvertError for text that is not a value of the type.
  bool IsNull() const;
  void Clear();
  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& value);
  virtual int32_t AsInteger() const;
  virtual void SetAsInteger(int32_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual double AsDateTime() const;
  virtual void SetAsDateTime(double value);
  virtual TCurrency AsCurrency() const;
  virtual void SetAsCurrency(TCurrency value);
  // Text for editing (OnGetText with DisplayText false) and for display.
  std::string Text() const;
  void SetText(const std::string& value);
  std::string EditText() const { return Text(); }
  void SetEditText(const std::string& value) { SetText(value); }
  std::string DisplayText() const;
  // Whether a control may accept `ch` while editing this field.
  virtual bool IsValidChar(char ch) const;
  // Asks the data-aware control that shows this field to take the focus.
  void FocusControl();

  // The raw value of the current record (for the engine calls and for
  // copying values between datasets); GetData returns false for NULL.
  bool GetData(TDbValue& value) const;
  void SetData(const TDbValue& value);

  // Lookup fields: the value of LookupResultField in LookupDataSet where
  // LookupKeyFields equal this dataset's KeyFields.
  TDataSet* LookupDataSet() const { return fLookupDataSet; }
  void SetLookupDataSet(TDataSet* value);
  const std::string& KeyFields() const { return fKeyFields; }
  void SetKeyFields(const std::string& value) { fKeyFields = value; }
  const std::string& LookupKeyFields() const { return fLookupKeyFields; }
  void SetLookupKeyFields(const std::string& value) { fLookupKeyFields = value; }
  const std::string& LookupResultField() const { return fLookupResultField; }
  void SetLookupResultField(const std::string& value) { fLookupResultField = value; }

  // Events.
  TFieldNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TFieldNotifyEvent value) { fOnChange = value; }
  TFieldNotifyEvent OnValidate() const { return fOnValidate; }
  void SetOnValidate(TFieldNotifyEvent value) { fOnValidate = value; }
  TFieldGetTextEvent OnGetText() const { return fOnGetText; }
  void SetOnGetText(TFieldGetTextEvent value) { fOnGetText = value; }
  TFieldSetTextEvent OnSetText() const { return fOnSetText; }
  void SetOnSetText(TFieldSetTextEvent value) { fOnSetText = value; }

protected:
  // Text of the current value; `displayText` selects the display format.
  virtual void GetText(std::string& text, bool displayText) const;
  // Stores a value given as text (the default parses with SetAsString).
  virtual void SetTextValue(const std::string& text);
  virtual int32_t DefaultDisplayWidth() const { return 10; }
  // Converts a stored value to the field's own kind (numbers stored as text
  // by another program, ...). The default keeps it.
  virtual void Normalize(TDbValue& value) const { (void)value; }
  virtual void Change();
  void SetDataType(TFieldType value) { fDataType = value; }
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void RangeError(double value, double min, double max) const;
  void Notification(TComponent* component, TOperation operation) override;
  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // Raw read of the value with NULL as false (shared by the subclasses).
  bool ReadValue(TDbValue& value) const { return GetData(value); }

protected:
  // Tells the open dataset that a display property changed.
  void PropertyChanged(bool layoutAffected);

private:
  friend class TDataSet;

  TDataSet* fDataSet = nullptr;
  std::string fFieldName;
  TFieldType fDataType = ftUnknown;
  TFieldKind fFieldKind = fkData;
  int32_t fFieldNo = 0;
  int32_t fSize = 0;
  int32_t fOffset = -1;  // slot in the calculation part of a record buffer
  std::string fDisplayLabel;
  int32_t fDisplayWidth = 0;
  TAlignment fAlignment = taLeftJustify;
  bool fVisible = true;
  bool fReadOnly = false;
  bool fRequired = false;
  std::string fEditMask;
  TDataSet* fLookupDataSet = nullptr;
  std::string fKeyFields, fLookupKeyFields, fLookupResultField;
  // While OnValidate runs, reads see the value being written.
  bool fValidating = false;
  TDbValue fValidateValue;
  TFieldNotifyEvent fOnChange, fOnValidate;
  TFieldGetTextEvent fOnGetText;
  TFieldSetTextEvent fOnSetText;
};

class TStringField : public TField {
  KIV_CLASS(TStringField, TField)
public:
  explicit TStringField(TComponent* owner);
  int32_t DataSize() const override { return Size() + 1; }
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  double AsDateTime() const override;
  void SetAsDateTime(double value) override;
  // Values longer than Size are cut (the classic behaviour) unless this is false.
  bool Transliterate() const { return fTransliterate; }
  void SetTransliterate(bool value) { fTransliterate = value; }

protected:
  int32_t DefaultDisplayWidth() const override { return Size(); }

private:
  bool fTransliterate = true;
};

class TNumericField : public TField {
  KIV_CLASS(TNumericField, TField)
public:
  explicit TNumericField(TComponent* owner);
  const std::string& DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(const std::string& value);
  const std::string& EditFormat() const { return fEditFormat; }
  void SetEditFormat(const std::string& value);

private:
  std::string fDisplayFormat, fEditFormat;
};

class TIntegerField : public TNumericField {
  KIV_CLASS(TIntegerField, TNumericField)
public:
  explicit TIntegerField(TComponent* owner);
  int32_t DataSize() const override { return 4; }
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  TCurrency AsCurrency() const override;
  void SetAsCurrency(TCurrency value) override;
  bool IsValidChar(char ch) const override;
  // 0 and 0 mean the type's own range.
  int32_t MaxValue() const { return fMaxValue; }
  void SetMaxValue(int32_t value) { fMaxValue = value; }
  int32_t MinValue() const { return fMinValue; }
  void SetMinValue(int32_t value) { fMinValue = value; }

protected:
  TIntegerField(TComponent* owner, TFieldType type, int64_t minRange, int64_t maxRange);
  void GetText(std::string& text, bool displayText) const override;
  int32_t DefaultDisplayWidth() const override { return 11; }
  void Normalize(TDbValue& value) const override;
  void StoreInteger(int64_t value);

private:
  int64_t fMinRange, fMaxRange;
  int32_t fMinValue = 0, fMaxValue = 0;
};

class TSmallintField : public TIntegerField {
  KIV_CLASS(TSmallintField, TIntegerField)
public:
  explicit TSmallintField(TComponent* owner);
  int32_t DataSize() const override { return 2; }

protected:
  int32_t DefaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
  KIV_CLASS(TWordField, TIntegerField)
public:
  explicit TWordField(TComponent* owner);
  int32_t DataSize() const override { return 2; }

protected:
  int32_t DefaultDisplayWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
  KIV_CLASS(TAutoIncField, TIntegerField)
public:
  explicit TAutoIncField(TComponent* owner);
};

class TFloatField : public TNumericField {
  KIV_CLASS(TFloatField, TNumericField)
public:
  explicit TFloatField(TComponent* owner);
  int32_t DataSize() const override { return 8; }
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  TCurrency AsCurrency() const override;
  void SetAsCurrency(TCurrency value) override;
  bool IsValidChar(char ch) const override;
  // Display as money (the currency format of the locale).
  bool Currency() const { return fCurrency; }
  void SetCurrency(bool value);
  double MaxValue() const { return fMaxValue; }
  void SetMaxValue(double value) { fMaxValue = value; }
  double MinValue() const { return fMinValue; }
  void SetMinValue(double value) { fMinValue = value; }
  // Significant digits of the general format (2 to 15).
  int32_t Precision() const { return fPrecision; }
  void SetPrecision(int32_t value);

protected:
  void GetText(std::string& text, bool displayText) const override;
  void Normalize(TDbValue& value) const override;

private:
  bool fCurrency = false;
  double fMinValue = 0, fMaxValue = 0;
  int32_t fPrecision = 15;
};

class TCurrencyField : public TFloatField {
  KIV_CLASS(TCurrencyField, TFloatField)
public:
  explicit TCurrencyField(TComponent* owner);
};

class TBCDField : public TNumericField {
  KIV_CLASS(TBCDField, TNumericField)
public:
  explicit TBCDField(TComponent* owner);
  int32_t DataSize() const override { return 8; }
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  TCurrency AsCurrency() const override;
  void SetAsCurrency(TCurrency value) override;
  bool IsValidChar(char ch) const override;
  bool Currency() const { return fCurrency; }
  void SetCurrency(bool value);
  int32_t Precision() const { return fPrecision; }
  void SetPrecision(int32_t value) { fPrecision = value; }
  TCurrency MaxValue() const { return fMaxValue; }
  void SetMaxValue(TCurrency value) { fMaxValue = value; }
  TCurrency MinValue() const { return fMinValue; }
  void SetMinValue(TCurrency value) { fMinValue = value; }

protected:
  void GetText(std::string& text, bool displayText) const override;
  void Normalize(TDbValue& value) const override;

private:
  bool fCurrency = false;
  int32_t fPrecision = 0;
  TCurrency fMinValue, fMaxValue;
};

class TBooleanField : public TField {
  KIV_CLASS(TBooleanField, TField)
public:
  explicit TBooleanField(TComponent* owner);
  int32_t DataSize() const override { return 2; }
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  // "TrueText;FalseText" (default "True;False").
  const std::string& DisplayValues() const { return fDisplayValues; }
  void SetDisplayValues(const std::string& value);
  // Reads text as AsString does (a leading part of either display value,
  // case-insensitive; the empty text stands for the display value that is
  // empty); false when it names neither.
  bool TextToBoolean(const std::string& text, bool& value) const;

protected:
  void GetText(std::string& text, bool displayText) const override;
  int32_t DefaultDisplayWidth() const override;
  void Normalize(TDbValue& value) const override;

private:
  std::string fDisplayValues = "True;False";
  std::string fTrueText = "True", fFalseText = "False";
};

class TDateTimeField : public TField {
  KIV_CLASS(TDateTimeField, TField)
public:
  explicit TDateTimeField(TComponent* owner);
  int32_t DataSize() const override { return 8; }
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  double AsDateTime() const override;
  void SetAsDateTime(double value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  bool IsValidChar(char ch) const override;
  const std::string& DisplayFormat() const { return fDisplayFormat; }
  void SetDisplayFormat(const std::string& value);

protected:
  TDateTimeField(TComponent* owner, TFieldType type);
  void GetText(std::string& text, bool displayText) const override;
  int32_t DefaultDisplayWidth() const override { return 18; }
  void Normalize(TDbValue& value) const override;
  // The stored value for a date-time (a date field drops the time, a time
  // field the date).
  virtual double Truncate(double value) const { return value; }

private:
  std::string fDisplayFormat;
};

class TDateField : public TDateTimeField {
  KIV_CLASS(TDateField, TDateTimeField)
public:
  explicit TDateField(TComponent* owner);
  int32_t DataSize() const override { return 4; }

protected:
  int32_t DefaultDisplayWidth() const override { return 10; }
  double Truncate(double value) const override;
};

class TTimeField : public TDateTimeField {
  KIV_CLASS(TTimeField, TDateTimeField)
public:
  explicit TTimeField(TComponent* owner);
  int32_t DataSize() const override { return 4; }

protected:
  int32_t DefaultDisplayWidth() const override { return 10; }
  double Truncate(double value) const override;
};

// Fixed- and variable-length byte strings.
class TBinaryField : public TField {
  KIV_CLASS(TBinaryField, TField)
public:
  explicit TBinaryField(TComponent* owner);
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;

protected:
  void GetText(std::string& text, bool displayText) const override;
  void Normalize(TDbValue& value) const override;
};

class TBytesField : public TBinaryField {
  KIV_CLASS(TBytesField, TBinaryField)
public:
  explicit TBytesField(TComponent* owner);
  int32_t DataSize() const override { return Size(); }
};

class TVarBytesField : public TBinaryField {
  KIV_CLASS(TVarBytesField, TBinaryField)
public:
  explicit TVarBytesField(TComponent* owner);
  int32_t DataSize() const override { return Size() + 2; }
};

class TBlobField : public TField {
  KIV_CLASS(TBlobField, TField)
public:
  explicit TBlobField(TComponent* owner);
  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  TFieldType BlobType() const { return DataType(); }
  void SetBlobType(TFieldType value);
  int64_t BlobSize() const;
  // True once the value was changed in the current edit.
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

protected:
  void GetText(std::string& text, bool displayText) const override;
  void Normalize(TDbValue& value) const override;
  void Change() override;

private:
  bool fModified = false;
};

class TMemoField : public TBlobField {
  KIV_CLASS(TMemoField, TBlobField)
public:
  explicit TMemoField(TComponent* owner);

protected:
  void GetText(std::string& text, bool displayText) const override;
};

class TGraphicField : public TBlobField {
  KIV_CLASS(TGraphicField, TBlobField)
public:
  explicit TGraphicField(TComponent* owner);
};

KIV_ENUM(TBlobStreamMode, bmRead, bmWrite, bmReadWrite)

// A stream on the value of a blob field of the current record. Reading sees
// the value when the stream was made; writing (bmWrite truncates first)
// goes to the record buffer as it happens, and the field reports its change
// when the stream is freed. Writing needs the dataset in edit or insert state.
class TBlobStream : public TStream {
  KIV_CLASS(TBlobStream, TStream)
public:
  TBlobStream(TBlobField* field, TBlobStreamMode mode);
  ~TBlobStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  void Truncate() { SetSize(fPosition); }

private:
  std::string& Target();

  TBlobField* fField;
  TBlobStreamMode fMode;
  std::string fData;  // what reading sees
  int64_t fPosition = 0;
  bool fWritten = false;
};

// The class of a field type (TStringField for ftString, ...); nullptr for ftUnknown.
const TClassInfo* DefaultFieldClass(TFieldType type);

// The fields of a dataset, in their order.
class TFields : public TObject {
  KIV_CLASS(TFields, TObject)
public:
  explicit TFields(TDataSet* dataSet) : fDataSet(dataSet) {}
  int Count() const { return static_cast<int>(fList.size()); }
  TField* Fields(int index) const;
  TField* operator[](int index) const { return Fields(index); }
  // Case-insensitive; nullptr / EDatabaseError "Field 'X' not found".
  TField* FindField(const std::string& fieldName) const;
  TField* FieldByName(const std::string& fieldName) const;
  TField* FieldByNumber(int fieldNo) const;
  int IndexOf(const TField* field) const;
  void GetFieldNames(TStrings& list) const;
  TDataSet* DataSet() const { return fDataSet; }

private:
  friend class TDataSet;
  friend class TField;
  void Add(TField* field);
  void Remove(TField* field);
  void Move(int curIndex, int newIndex);

  TDataSet* fDataSet;
  std::vector<TField*> fList;
};

}  // namespace plat
