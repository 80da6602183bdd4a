// The field and index definitions a table is read as and created from
// (FieldDefs.h).
#include "platform/db/FieldDefs.h"

#include <algorithm>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"

namespace plat {

// Empty names are dropped after trimming, so "A;;B;" gives {"A", "B"} and "" gives an empty list.
// Because the loop runs while start <= size, a final segment after the last ';' is still read. For
// example, "Name; City" yields "Name", then " City" trimmed to "City", and start then passes the
// end.
std::vector<std::string> SplitFieldNames(const std::string& fields) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= fields.size()) {
    size_t end = fields.find(';', start);
    if (end == std::string::npos) end = fields.size();
    std::string name = Trim(std::string_view(fields).substr(start, end - start));
    if (!name.empty()) out.push_back(name);
    start = end + 1;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Field and index definitions

KIV_IMPLEMENT_CLASS(TFieldDef)

TFieldDef::TFieldDef(const std::string& name, TFieldType dataType, int32_t size, bool required, int32_t fieldNo)
    : fName(name), fDataType(dataType), fSize(size), fRequired(required), fFieldNo(fieldNo) {}

// The field class comes from the definition's data type, and an unknown type raises before
// anything is made. If any setup step throws, the half-built field is deleted and the exception
// rethrown, so the caller gets a complete field or nothing.
TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) const {
  const TClassInfo* cls = FieldClass();
  if (cls == nullptr) DatabaseError("Field '" + fName + "' is of an unknown type");
  auto* field = static_cast<TField*>(cls->Create(owner));
  try {
    field->SetFieldName(fName);
    // Only string, byte, var-byte and BCD definitions pass their size on; other classes keep their
    // own default size.
    if (fDataType == ftString || fDataType == ftBytes || fDataType == ftVarBytes || fDataType == ftBCD)
      field->SetSize(fSize);
    if (auto* bcd = ObjectCast<TBCDField>(field)) bcd->SetPrecision(fPrecision);
    // Relies on the enum order: every type at or after ftBlob is made by a blob field class and
    // gets its blob subtype.
    if (fDataType >= ftBlob) static_cast<TBlobField*>(field)->SetBlobType(fDataType);
    field->SetRequired(fRequired);
    // Attached last because SetDataSet checks the field name for duplicates and registers the
    // field, so the name and the other settings must already be in place.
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

// Names compare case-insensitively through IndexOf, so "city" is a duplicate of "City". The field
// number is the 1-based position at the time of adding, so the third definition gets 3.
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

// Never returns null; an absent name raises instead.
TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  if (i < 0) DatabaseError(dbmsg::FieldNotFound(name));
  return fItems[static_cast<size_t>(i)].get();
}

// Does nothing without a dataset; otherwise the dataset fills the list itself.
void TFieldDefs::Update() {
  if (fDataSet) fDataSet->InternalInitFieldDefs();
}

// The self-check matters because Clear would otherwise destroy the very items being copied. Field
// numbers are not copied; Add renumbers them by position.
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

// Unnamed indexes may repeat; only a non-empty name already present raises.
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

// Matches the requested names against the leading entries of each index, in order and
// case-insensitively. The index's case-insensitive option must equal the flag. For example, "Name"
// matches an index on "Name;City" but not one on "City;Name". The first match in list order wins,
// and an empty request gives null.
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

// A case-sensitive index is preferred, then a case-insensitive one; if neither exists, it raises.
TIndexDef* TIndexDefs::FindIndexForFields(const std::string& fields) const {
  TIndexDef* d = GetIndexForFields(fields, false);
  if (d == nullptr) d = GetIndexForFields(fields, true);
  if (d == nullptr) DatabaseError("No index for fields '" + fields + "'");
  return d;
}

void TIndexDefs::Assign(const TIndexDefs& source) {
  if (&source == this) return;
  Clear();
  // The expression is copied as well as the name, fields and options.
  for (auto& d : source.fItems) Add(d->Name(), d->Fields(), d->Options())->SetExpression(d->Expression());
}

}  // namespace plat
