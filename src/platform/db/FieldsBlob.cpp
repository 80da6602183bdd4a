// Byte and blob fields and the blob stream: fixed and variable byte
// strings, blobs, memos and graphics read and written through TBlobStream.
#include <algorithm>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"

namespace plat {

// ---------------------------------------------------------------------------
// Byte fields and blobs

KIV_IMPLEMENT_CLASS(TBinaryField)
TBinaryField::TBinaryField(TComponent* owner) : TField(owner) { SetSize(16); }

// Only text values change: they become a blob with the same bytes, so a string assigned to a byte
// field is stored as binary. Every other kind is left as it is.
void TBinaryField::Normalize(TDbValue& v) const {
  if (v.Kind == dvText) {
    v = TDbValue::Blob(v.Bytes);
    return;
  }
}

std::string TBinaryField::AsString() const {
  TDbValue v;
  return GetData(v) ? v.Bytes : std::string();
}
// For ftBytes the value is padded with NUL bytes or cut to exactly Size() bytes. With Size 16,
// "abc" is stored as "abc" plus 13 NULs. Other byte types keep a shorter value as it is and raise
// an error for a longer one.
void TBinaryField::SetAsString(const std::string& value) {
  std::string bytes = value;
  if (DataType() == ftBytes)
    bytes.resize(static_cast<size_t>(Size()), '\0');
  else if (static_cast<int32_t>(bytes.size()) > Size())
    DatabaseError("Value too long for field '" + DisplayName() + "' (" + std::to_string(Size()) + " bytes)");
  SetData(TDbValue::Blob(bytes));
}
void TBinaryField::GetText(std::string& text, bool) const {
  // Never shows the bytes themselves: a NULL gives "", any other value gives the type name in
  // parentheses.
  text = IsNull() ? std::string() : "(" + std::string(FieldTypeName(DataType())) + ")";
}

KIV_IMPLEMENT_CLASS(TBytesField)
TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner) { SetDataType(ftBytes); }
KIV_IMPLEMENT_CLASS(TVarBytesField)
TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner) { SetDataType(ftVarBytes); }

KIV_BEGIN_CLASS(TBlobField)
  b.Prop("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType);
KIV_END_CLASS

TBlobField::TBlobField(TComponent* owner) : TField(owner) { SetDataType(ftBlob); }

void TBlobField::SetBlobType(TFieldType value) {
  // Accepts only types whose enum value lies from ftBlob to ftTypedBinary inclusive, so this
  // depends on the order of TFieldType.
  if (value < ftBlob || value > ftTypedBinary) DatabaseError("Invalid blob type for field '" + DisplayName() + "'");
  SetDataType(value);
}

// Numbers become their text form; every other kind passes through unchanged.
void TBlobField::Normalize(TDbValue& v) const {
  if (v.Kind == dvInteger) {
    v = TDbValue::Text(IntToStr(v.Int));
    return;
  }
  if (v.Kind == dvFloat) {
    v = TDbValue::Text(FloatToStr(v.Float));
    return;
  }
}

std::string TBlobField::AsString() const {
  TDbValue v;
  return GetData(v) ? v.Bytes : std::string();
}

// An empty string stores NULL rather than an empty value, so IsNull() is true afterwards. A memo
// is stored as text and every other blob type as binary.
void TBlobField::SetAsString(const std::string& value) {
  if (value.empty())
    SetData(TDbValue());
  else
    SetData(DataType() == ftMemo ? TDbValue::Text(value) : TDbValue::Blob(value));
}

// Returns 0 both for a NULL and when GetData fails.
int64_t TBlobField::BlobSize() const {
  TDbValue v;
  return GetData(v) ? static_cast<int64_t>(v.Bytes.size()) : 0;
}

void TBlobField::LoadFromStream(TStream& stream) {
  // Rewinds first, so the whole stream is loaded whatever its current position. An empty stream
  // stores NULL through SetAsString.
  stream.SetPosition(0);
  SetAsString(stream.ReadAll());
}

// Writes at the stream's current position without rewinding it or truncating what follows.
void TBlobField::SaveToStream(TStream& stream) const {
  std::string bytes = AsString();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TBlobField::LoadFromFile(const std::string& fileName) { SetAsString(ReadFileBytes(fileName)); }
void TBlobField::SaveToFile(const std::string& fileName) const { WriteFileBytes(fileName, AsString()); }

void TBlobField::GetText(std::string& text, bool) const {
  // "(Blob)" for an empty value, "(BLOB)" when there is one.
  std::string name = FieldTypeName(DataType());
  text = "(" + (IsNull() ? name : UpperCase(name)) + ")";
}

// fModified is set before the base Change runs, so change handlers already see the field as
// modified.
void TBlobField::Change() {
  fModified = true;
  TField::Change();
}

KIV_IMPLEMENT_CLASS(TMemoField)
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetDataType(ftMemo); }
// Display text is a placeholder; the edit text (displayText false) is the memo's contents.
void TMemoField::GetText(std::string& text, bool displayText) const {
  if (displayText)
    text = IsNull() ? "(Memo)" : "(MEMO)";
  else
    text = AsString();
}

KIV_IMPLEMENT_CLASS(TGraphicField)
TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { SetDataType(ftGraphic); }

// ---------------------------------------------------------------------------
// TBlobStream

KIV_IMPLEMENT_CLASS(TBlobStream)

TBlobStream::TBlobStream(TBlobField* field, TBlobStreamMode mode) : fField(field), fMode(mode) {
  if (field == nullptr || field->DataSet() == nullptr) DatabaseError("Blob stream without a field");
  // Any mode other than bmRead needs the dataset in an edit state and a field that is not
  // read-only.
  if (mode != bmRead) {
    if (!IsEditMode(field->DataSet()->State())) DatabaseError(dbmsg::NotEditing);
    if (field->ReadOnly()) DatabaseError(dbmsg::FieldReadOnly(field->DisplayName()));
  }
  // bmWrite empties the record's value at once. It sets fWritten so the destructor sends a change
  // event even if nothing is written. Other modes take a snapshot of the current value.
  if (mode == bmWrite) {
    TDbValue* slot = field->DataSet()->FieldValueSlot(field);
    if (slot == nullptr) DatabaseError(dbmsg::NotEditing);
    *slot = TDbValue();
    fWritten = true;
  } else {
    fData = field->AsString();
  }
}

// Sends deFieldChange only after a write, and only while the dataset is still editing. A
// destructor must not throw, so any error from the event is swallowed.
TBlobStream::~TBlobStream() {
  if (!fWritten) return;
  try {
    TDataSet* ds = fField->DataSet();
    if (ds && IsEditMode(ds->State())) ds->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(fField));
  } catch (...) {
    // The value is in the record already; only the notification failed.
  }
}

// Returns a reference into the dataset's record slot, so every write lands directly in the record.
// A value of another kind, such as NULL, is converted to text for a memo and to a blob otherwise,
// keeping its bytes.
std::string& TBlobStream::Target() {
  TDbValue* slot = fField->DataSet()->FieldValueSlot(fField);
  if (slot == nullptr) DatabaseError(dbmsg::NotEditing);
  if (slot->Kind != dvText && slot->Kind != dvBlob) {
    *slot = fField->DataType() == ftMemo ? TDbValue::Text(slot->Bytes) : TDbValue::Blob(slot->Bytes);
  }
  return slot->Bytes;
}

int64_t TBlobStream::Read(void* buffer, int64_t count) {
  // bmRead reads the snapshot taken at construction; other modes read the live record value.
  const std::string& src = fMode == bmRead ? fData : Target();
  if (fPosition >= static_cast<int64_t>(src.size()) || count <= 0) return 0;
  // With a size of 10, position 8 and count 5, n is 2 and the position becomes 10.
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(src.size()) - fPosition);
  std::copy_n(src.data() + fPosition, n, static_cast<char*>(buffer));
  fPosition += n;
  return n;
}

int64_t TBlobStream::Write(const void* buffer, int64_t count) {
  if (fMode == bmRead) throw EWriteError("Cannot write to a read-only blob stream");
  if (count <= 0) return 0;
  std::string& dst = Target();
  // A position past the end leaves a gap. With a size of 4, position 6 and count 3, the value
  // grows to 6 with NULs, then to 9, and the bytes land at 6–8.
  if (fPosition > static_cast<int64_t>(dst.size())) dst.resize(static_cast<size_t>(fPosition), '\0');
  size_t end = static_cast<size_t>(fPosition + count);
  if (dst.size() < end) dst.resize(end);
  std::copy_n(static_cast<const char*>(buffer), count, dst.data() + fPosition);
  fPosition += count;
  fWritten = true;
  return count;
}

int64_t TBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? fPosition : Size();
  // Clamped at 0 but not at Size(), so seeking past the end is allowed and a later Write pads the
  // gap with NULs.
  fPosition = std::max<int64_t>(0, base + offset);
  return fPosition;
}

int64_t TBlobStream::Size() { return static_cast<int64_t>(fMode == bmRead ? fData.size() : Target().size()); }

void TBlobStream::SetSize(int64_t size) {
  if (fMode == bmRead) throw EWriteError("Cannot write to a read-only blob stream");
  // A negative size empties the value.
  Target().resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  fWritten = true;
  // fPosition is lowered to the new size when it lies beyond it.
  if (fPosition > size) fPosition = size;
}

}  // namespace plat
