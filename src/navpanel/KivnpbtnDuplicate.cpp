// Duplicating the current record (TnpDuplicateRec).
//
// Every field that can be written is saved from the current record, a record
// is appended, and the saved values go into the same fields of it. Values
// travel as values (the field's raw data), never through their text, so a
// float, a currency or a date-time arrives exactly whatever the display
// formats say; memo, graphic and blob fields travel through a stream. Fields
// the new record must not get from the old one are skipped: read-only,
// calculated and lookup fields, and auto-increment fields, whose value the
// store hands out.
#include <memory>
#include <vector>

#include "navpanel/KivnpbtnPrivate.h"
#include "platform/core/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace kiv {

using namespace plat;

namespace {

enum class TCopyKind { None, Value, Stream };

TCopyKind CopyKindOf(const TField& field) {
  if (field.FieldKind() != fkData || field.ReadOnly()) return TCopyKind::None;
  switch (field.DataType()) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftVarBytes: return TCopyKind::Value;
    case ftBlob:
    case ftMemo:
    case ftGraphic: return dynamic_cast<const TBlobField*>(&field) != nullptr ? TCopyKind::Stream : TCopyKind::None;
    default: return TCopyKind::None;  // auto-increment and the types no copy is made of
  }
}

struct TSavedField {
  TCopyKind Kind = TCopyKind::None;
  bool Null = true;
  TDbValue Value;
  std::unique_ptr<TMemoryStream> Stream;
};

}  // namespace

void DuplicateRecord(TDataSet& dataSet) {
  const int count = dataSet.FieldCount();
  // The saved entries own their streams, so they go whatever happens below.
  std::vector<TSavedField> saved(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TField* field = dataSet.Fields(i);
    TSavedField& entry = saved[static_cast<size_t>(i)];
    entry.Kind = CopyKindOf(*field);
    if (entry.Kind == TCopyKind::Value) {
      entry.Null = !field->GetData(entry.Value);
    } else if (entry.Kind == TCopyKind::Stream) {
      entry.Null = field->IsNull();
      entry.Stream = std::make_unique<TMemoryStream>();
      static_cast<TBlobField*>(field)->SaveToStream(*entry.Stream);
    }
  }
  dataSet.Append();
  for (int i = 0; i < count && i < dataSet.FieldCount(); ++i) {
    TField* field = dataSet.Fields(i);
    TSavedField& entry = saved[static_cast<size_t>(i)];
    if (entry.Kind == TCopyKind::None) continue;
    if (entry.Null) {
      field->Clear();
    } else if (entry.Kind == TCopyKind::Value) {
      field->SetData(entry.Value);
    } else {
      entry.Stream->Seek(0, soBeginning);
      static_cast<TBlobField*>(field)->LoadFromStream(*entry.Stream);
    }
    entry.Stream.reset();
  }
}

}  // namespace kiv
