// Field and index definitions: the columns and indexes a dataset reads from
// its table or query and a table is created from (TDataSet::FieldDefs,
// TTable::IndexDefs).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Fields.h"

namespace plat {

class TDataSet;

// Definition of a physical field (a column) of a dataset.
class TFieldDef : public TObject {
  KIV_CLASS(TFieldDef, TObject)
public:
  TFieldDef(const std::string& name, TFieldType dataType, int32_t size, bool required, int32_t fieldNo);
  const std::string& Name() const { return fName; }
  TFieldType DataType() const { return fDataType; }
  int32_t Size() const { return fSize; }
  bool Required() const { return fRequired; }
  int32_t FieldNo() const { return fFieldNo; }
  int32_t Precision() const { return fPrecision; }
  void SetPrecision(int32_t value) { fPrecision = value; }
  const TClassInfo* FieldClass() const { return DefaultFieldClass(fDataType); }
  // Makes a field of the right class for this definition, owned by `owner`.
  TField* CreateField(TComponent* owner, TDataSet* dataSet) const;

private:
  std::string fName;
  TFieldType fDataType;
  int32_t fSize;
  bool fRequired;
  int32_t fFieldNo;
  int32_t fPrecision = 0;
};

class TFieldDefs : public TObject {
  KIV_CLASS(TFieldDefs, TObject)
public:
  explicit TFieldDefs(TDataSet* dataSet) : fDataSet(dataSet) {}
  ~TFieldDefs() override;
  int Count() const { return static_cast<int>(fItems.size()); }
  TFieldDef* Items(int index) const;
  TFieldDef* operator[](int index) const { return Items(index); }
  // Raises EDatabaseError "Duplicate field name 'X'" for a name already there.
  TFieldDef* Add(const std::string& name, TFieldType dataType, int32_t size = 0, bool required = false);
  void Clear();
  int IndexOf(const std::string& name) const;
  // Raises EDatabaseError naming the field when it is not there.
  TFieldDef* Find(const std::string& name) const;
  // Reads the definitions from the dataset's table or query.
  void Update();
  void Assign(const TFieldDefs& source);

private:
  TDataSet* fDataSet;
  std::vector<std::unique_ptr<TFieldDef>> fItems;
};

class TIndexDef : public TObject {
  KIV_CLASS(TIndexDef, TObject)
public:
  TIndexDef(const std::string& name, const std::string& fields, TIndexOptions options);
  const std::string& Name() const { return fName; }
  // Field names separated by ';'.
  const std::string& Fields() const { return fFields; }
  const std::string& Expression() const { return fExpression; }
  void SetExpression(const std::string& value) { fExpression = value; }
  TIndexOptions Options() const { return fOptions; }

private:
  std::string fName, fFields, fExpression;
  TIndexOptions fOptions;
};

class TIndexDefs : public TObject {
  KIV_CLASS(TIndexDefs, TObject)
public:
  explicit TIndexDefs(TDataSet* dataSet) : fDataSet(dataSet) {}
  ~TIndexDefs() override;
  int Count() const { return static_cast<int>(fItems.size()); }
  TIndexDef* Items(int index) const;
  TIndexDef* operator[](int index) const { return Items(index); }
  TIndexDef* Add(const std::string& name, const std::string& fields, TIndexOptions options);
  void Clear();
  int IndexOf(const std::string& name) const;
  // The index whose leading fields are `fields` (';'-separated, case-insensitive);
  // raises EDatabaseError when there is none.
  TIndexDef* FindIndexForFields(const std::string& fields) const;
  TIndexDef* GetIndexForFields(const std::string& fields, bool caseInsensitive) const;
  // Reads the definitions from the table.
  void Update();
  void Assign(const TIndexDefs& source);

private:
  TDataSet* fDataSet;
  std::vector<std::unique_ptr<TIndexDef>> fItems;
};

// Splits a ';'-separated field list ("Name;City") into names, trimming blanks.
std::vector<std::string> SplitFieldNames(const std::string& fields);

}  // namespace plat
