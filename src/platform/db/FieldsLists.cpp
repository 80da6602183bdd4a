// The field list: the field class of each type and TFields (Fields.h).
#include <algorithm>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace plat {

// ---------------------------------------------------------------------------
// Field classes by type

const TClassInfo* DefaultFieldClass(TFieldType type) {
  // Types sharing a class all map to TBlobField: ftFmtMemo, both OLE types and ftTypedBinary. Any
  // type not listed returns nullptr, so callers must check for it.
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
  // An out-of-range index raises a database error instead of reading outside the vector.
  if (index < 0 || index >= Count()) DatabaseError(dbmsg::FieldIndexError());
  return fList[static_cast<size_t>(index)];
}

TField* TFields::FindField(const std::string& fieldName) const {
  // A linear, case-insensitive search: with duplicate names the first one in list order wins.
  for (TField* f : fList)
    if (AnsiSameText(f->FieldName(), fieldName)) return f;
  return nullptr;
}

TField* TFields::FieldByName(const std::string& fieldName) const {
  TField* f = FindField(fieldName);
  if (f == nullptr) {
    // The dataset's name is added in parentheses only when there is a dataset and it has a name.
    std::string where = fDataSet && !fDataSet->Name().empty() ? " (" + fDataSet->Name() + ")" : std::string();
    DatabaseError(dbmsg::FieldNotFound(fieldName) + where);
  }
  return f;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  // Returns the first field with that FieldNo, or nullptr when none has it.
  for (TField* f : fList)
    if (f->FieldNo() == fieldNo) return f;
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  auto it = std::find(fList.begin(), fList.end(), field);
  // Returns -1 when the field is not in the list.
  return it == fList.end() ? -1 : static_cast<int>(it - fList.begin());
}

void TFields::GetFieldNames(TStrings& list) const {
  // Clears the list first and brackets the adds with BeginUpdate/EndUpdate, so observers of the
  // list see one update.
  list.BeginUpdate();
  list.Clear();
  for (TField* f : fList) list.Add(f->FieldName());
  list.EndUpdate();
}

// Add does not check for duplicates. Remove drops every occurrence of the pointer and never
// destroys the field.
void TFields::Add(TField* field) { fList.push_back(field); }
void TFields::Remove(TField* field) { fList.erase(std::remove(fList.begin(), fList.end(), field), fList.end()); }
// Indices are not checked and must be valid. newIndex counts after the removal: for [A,B,C],
// Move(0,2) gives [B,C] and then [B,C,A].
void TFields::Move(int curIndex, int newIndex) {
  TField* f = fList[static_cast<size_t>(curIndex)];
  fList.erase(fList.begin() + curIndex);
  fList.insert(fList.begin() + newIndex, f);
}

}  // namespace plat
