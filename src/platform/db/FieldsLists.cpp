// The field list and the definitions: the field class of each type, TFields,
// and the field and index definitions a table is created from.
#include <algorithm>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace plat {

// ---------------------------------------------------------------------------
// Field classes by type

const TClassInfo* DefaultFieldClass(TFieldType type) {
  switch (type) {
    case ftString: return &TStringField::StaticClass();
    case ftSmallint: return &TSmallintField::StaticClass();
    case ftInteger: return &TIntegerField::StaticClass();
    case ftWord: return &TWordField::StaticClass();
    case ftBoolean: return &TBooleanField::StaticClass();
    case ftFloat: return &TFloatField::StaticClass();
    case ftCurrency: return &TCurrencyField::StaticClass();
    case ftBCD: return &TBCDField::StaticClass();
    case ftDate: return &TDateField::StaticClass();
    case ftTime: return &TTimeField::StaticClass();
    case ftDateTime: return &TDateTimeField::StaticClass();
    case ftBytes: return &TBytesField::StaticClass();
    case ftVarBytes: return &TVarBytesField::StaticClass();
    case ftAutoInc: return &TAutoIncField::StaticClass();
    case ftBlob: return &TBlobField::StaticClass();
    case ftMemo: return &TMemoField::StaticClass();
    case ftGraphic: return &TGraphicField::StaticClass();
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return &TBlobField::StaticClass();
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// TFields

KIV_IMPLEMENT_CLASS(TFields)

TField* TFields::Fields(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(dbmsg::FieldIndexError());
  return fList[static_cast<size_t>(index)];
}

TField* TFields::FindField(const std::string& fieldName) const {
  for (TField* f : fList)
    if (AnsiSameText(f->FieldName(), fieldName)) return f;
  return nullptr;
}

TField* TFields::FieldByName(const std::string& fieldName) const {
  TField* f = FindField(fieldName);
  if (f == nullptr) {
    std::string where = fDataSet && !fDataSet->Name().empty() ? " (" + fDataSet->Name() + ")" : std::string();
    DatabaseError(dbmsg::FieldNotFound(fieldName) + where);
  }
  return f;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  for (TField* f : fList)
    if (f->FieldNo() == fieldNo) return f;
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  auto it = std::find(fList.begin(), fList.end(), field);
  return it == fList.end() ? -1 : static_cast<int>(it - fList.begin());
}

void TFields::GetFieldNames(TStrings& list) const {
  list.BeginUpdate();
  list.Clear();
  for (TField* f : fList) list.Add(f->FieldName());
  list.EndUpdate();
}

void TFields::Add(TField* field) { fList.push_back(field); }
void TFields::Remove(TField* field) { fList.erase(std::remove(fList.begin(), fList.end(), field), fList.end()); }
void TFields::Move(int curIndex, int newIndex) {
  TField* f = fList[static_cast<size_t>(curIndex)];
  fList.erase(fList.begin() + curIndex);
  fList.insert(fList.begin() + newIndex, f);
}

// ---------------------------------------------------------------------------
// Field and index definitions

KIV_IMPLEMENT_CLASS(TFieldDef)

TFieldDef::TFieldDef(const std::string& name, TFieldType dataType, int32_t size, bool required, int32_t fieldNo)
    : fName(name), fDataType(dataType), fSize(size), fRequired(required), fFieldNo(fieldNo) {}

TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) const {
  const TClassInfo* cls = FieldClass();
  if (cls == nullptr) DatabaseError("Field '" + fName + "' is of an unknown type");
  auto* field = static_cast<TField*>(cls->Create(owner));
  try {
    field->SetFieldName(fName);
    if (fDataType == ftString || fDataType == ftBytes || fDataType == ftVarBytes || fDataType == ftBCD)
      field->SetSize(fSize);
    if (auto* bcd = ObjectCast<TBCDField>(field)) bcd->SetPrecision(fPrecision);
    if (fDataType >= ftBlob) static_cast<TBlobField*>(field)->SetBlobType(fDataType);
    field->SetRequired(fRequired);
    field->SetDataSet(dataSet);
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

KIV_IMPLEMENT_CLASS(TFieldDefs)

TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(dbmsg::FieldIndexError());
  return fItems[static_cast<size_t>(index)].get();
}

TFieldDef* TFieldDefs::Add(const std::string& name, TFieldType dataType, int32_t size, bool required) {
  if (name.empty()) DatabaseError("Field name missing");
  if (IndexOf(name) >= 0) DatabaseError(dbmsg::DuplicateName("field", name));
  fItems.push_back(std::make_unique<TFieldDef>(name, dataType, size, required, Count() + 1));
  return fItems.back().get();
}

void TFieldDefs::Clear() { fItems.clear(); }

int TFieldDefs::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (AnsiSameText(fItems[i]->Name(), name)) return static_cast<int>(i);
  return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  if (i < 0) DatabaseError(dbmsg::FieldNotFound(name));
  return fItems[static_cast<size_t>(i)].get();
}

void TFieldDefs::Update() {
  if (fDataSet) fDataSet->InternalInitFieldDefs();
}

void TFieldDefs::Assign(const TFieldDefs& source) {
  if (&source == this) return;
  Clear();
  for (auto& d : source.fItems) {
    TFieldDef* n = Add(d->Name(), d->DataType(), d->Size(), d->Required());
    n->SetPrecision(d->Precision());
  }
}

KIV_IMPLEMENT_CLASS(TIndexDef)

TIndexDef::TIndexDef(const std::string& name, const std::string& fields, TIndexOptions options)
    : fName(name), fFields(fields), fOptions(options) {}

KIV_IMPLEMENT_CLASS(TIndexDefs)

TIndexDefs::~TIndexDefs() = default;

TIndexDef* TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fItems[static_cast<size_t>(index)].get();
}

TIndexDef* TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
  if (IndexOf(name) >= 0 && !name.empty()) DatabaseError(dbmsg::DuplicateName("index", name));
  fItems.push_back(std::make_unique<TIndexDef>(name, fields, options));
  return fItems.back().get();
}

void TIndexDefs::Clear() { fItems.clear(); }

int TIndexDefs::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (AnsiSameText(fItems[i]->Name(), name)) return static_cast<int>(i);
  return -1;
}

TIndexDef* TIndexDefs::GetIndexForFields(const std::string& fields, bool caseInsensitive) const {
  auto want = SplitFieldNames(fields);
  if (want.empty()) return nullptr;
  for (auto& d : fItems) {
    if (caseInsensitive != d->Options().Contains(ixCaseInsensitive)) continue;
    auto have = SplitFieldNames(d->Fields());
    if (have.size() < want.size()) continue;
    bool match = true;
    for (size_t i = 0; i < want.size(); ++i)
      if (!AnsiSameText(want[i], have[i])) match = false;
    if (match) return d.get();
  }
  return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(const std::string& fields) const {
  TIndexDef* d = GetIndexForFields(fields, false);
  if (d == nullptr) d = GetIndexForFields(fields, true);
  if (d == nullptr) DatabaseError("No index for fields '" + fields + "'");
  return d;
}

void TIndexDefs::Assign(const TIndexDefs& source) {
  if (&source == this) return;
  Clear();
  for (auto& d : source.fItems) Add(d->Name(), d->Fields(), d->Options())->SetExpression(d->Expression());
}

}  // namespace plat
