// TDataSet searching: field lists, Locate and Lookup over the dataset's
// records.
#include <algorithm>
#include <cctype>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace plat {

// --- searching --------------------------------------------------------------------

std::vector<TField*> TDataSet::FieldList(const std::string& names) const {
  // Fields come back in the order the names are given; MatchesRecord pairs them with key values by
  // that index.
  std::vector<TField*> list;
  for (auto& n : SplitFieldNames(names)) list.push_back(FieldByName(n));
  return list;
}

namespace {

// Example: value "abc", key "AB", case-insensitive and partial: both become uppercase, then
// compare(0, 2, "AB") is 0, so it matches. An empty partial key matches any value, and a value
// shorter than the key never matches.
bool TextMatches(const std::string& value, const std::string& key, TLocateOptions options) {
  std::string v = value, k = key;
  if (options.Contains(loCaseInsensitive)) {
    v = AnsiUpperCase(v);
    k = AnsiUpperCase(k);
  }
  if (options.Contains(loPartialKey)) return v.compare(0, k.size(), k) == 0;
  return v == k;
}

bool IsTextField(const TField* field) {
  switch (field->DataType()) {
    case ftString:
    case ftMemo:
    case ftFmtMemo: return true;
    default: return false;
  }
}

// Integer keys become decimal text and floats go through FloatToStr, so key 5 against a string
// field is compared as "5". Other kinds use their bytes unchanged.
std::string KeyAsText(const TDbValue& key) {
  switch (key.Kind) {
    case dvInteger: return IntToStr(key.Int);
    case dvFloat: return FloatToStr(key.Float);
    default: return key.Bytes;
  }
}

// A search key given as text, converted to the type of a field that is not
// a string, so that it compares by value; a key that does not convert is an
// EConvertError, as assigning it to the field would be.
TDbValue KeyForField(const TField* field, const TDbValue& key) {
  // A BCD field takes a non-text key as currency when it converts. Any other non-text key passes
  // through unchanged. Text is trimmed before parsing, but the error message quotes the key as
  // given.
  TCurrency c;
  if (field->DataType() == ftBCD && key.Kind != dvText && DbValueToCurrency(key, c)) return CurrencyDbValue(c);
  if (key.Kind != dvText) return key;
  std::string s = Trim(key.Bytes);
  switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
      int64_t n = 0;
      if (!TryStrToInt64(s, n)) throw EConvertError(dbmsg::InvalidIntegerValue(key.Bytes, field->DisplayName()));
      return TDbValue::Integer(n);
    }
    case ftFloat:
    case ftCurrency: {
      double d = 0;
      if (!TryStrToFloat(s, d)) throw EConvertError(dbmsg::InvalidFloatValue(key.Bytes, field->DisplayName()));
      return TDbValue::Real(d);
    }
    case ftBCD: {
      if (!TryStrToCurr(s, c)) throw EConvertError(dbmsg::InvalidFloatValue(key.Bytes, field->DisplayName()));
      return CurrencyDbValue(c);
    }
    case ftBoolean: {
      bool b = false;
      auto* bf = dynamic_cast<const TBooleanField*>(field);
      // Empty text, a field that is not a TBooleanField, or text TextToBoolean rejects all fail.
      // An accepted value becomes integer 1 or 0.
      if (s.empty() || !bf || !bf->TextToBoolean(s, b))
        throw EConvertError(dbmsg::InvalidBoolValue(key.Bytes, field->DisplayName()));
      return TDbValue::Integer(b ? 1 : 0);
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      double d = 0;
      bool ok = field->DataType() == ftDate   ? TryStrToDate(s, d)
                : field->DataType() == ftTime ? TryStrToTime(s, d)
                                              : TryStrToDateTime(s, d);
      if (!ok) throw EConvertError(dbmsg::InvalidDateValue(key.Bytes, field->DisplayName()));
      return TDbValue::Real(d);
    }
    // Other field types keep the text key as it is.
    default: return key;
  }
}

// The keys of a search, each converted for its field before any record is read.
std::vector<TDbValue> SearchKeys(const std::vector<TField*>& fields, const std::vector<TDbValue>& values) {
  // The loop stops at the shorter of the two lists. Null keys and keys for text fields are left as
  // given; values beyond the field count are copied but never compared.
  std::vector<TDbValue> keys = values;
  for (size_t i = 0; i < keys.size() && i < fields.size(); ++i)
    if (!keys[i].IsNull() && !IsTextField(fields[i])) keys[i] = KeyForField(fields[i], keys[i]);
  return keys;
}

}  // namespace

bool TDataSet::MatchesRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                             TLocateOptions options) const {
  // The options (case, partial key) apply to string and memo fields; other
  // fields compare by value.
  for (size_t i = 0; i < fields.size(); ++i) {
    // Field i is read in the current state, which FindRecord sets so that the read comes from the
    // record being scanned.
    TDbValue v;
    fields[i]->GetData(v);
    // A missing key value counts as null, so it matches only a null field.
    const TDbValue& k = i < values.size() ? values[i] : TDbValue();
    if (k.IsNull() || v.IsNull()) {
      if (k.IsNull() != v.IsNull()) return false;
      continue;
    }
    if (IsTextField(fields[i])) {
      // A text field whose raw value is not text is compared through AsString.
      if (!TextMatches(v.Kind == dvText ? v.Bytes : fields[i]->AsString(), KeyAsText(k), options)) return false;
      continue;
    }
    if (CompareDbValues(v, k, false) != 0) return false;
  }
  return true;
}

bool TDataSet::FindRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                          TLocateOptions options, TCursorBookmark& found) {
  // Reads the view from its start with the controls quiet; the position is
  // restored by the caller.
  InternalFirst();
  // The scan reads into the spare buffer at index fBufferCount, past the buffers in use, so the
  // records already loaded stay as they are.
  TRecordBuffer& spare = *fBuffers[static_cast<size_t>(fBufferCount)];
  TDataSetState saved = SetTempState(dsCalcFields);
  TRecordBuffer* savedTarget = fCalcTarget;
  bool hit = false;
  try {
    for (;;) {
      // The state is restored before each GetRecord. dsCalcFields, with fCalcTarget on the spare
      // buffer, is set only while one record is matched.
      RestoreState(saved);
      if (GetRecord(spare, gmNext, true) != grOK) break;
      fCalcTarget = &spare;
      SetTempState(dsCalcFields);
      if (MatchesRecord(fields, values, options)) {
        found = spare.Bookmark;
        hit = true;
        break;
      }
    }
  } catch (...) {
    // Both exits restore the state and calc target and call CursorPosChanged, so a throwing match
    // leaves the dataset as a normal exit does.
    RestoreState(saved);
    fCalcTarget = savedTarget;
    CursorPosChanged();
    throw;
  }
  RestoreState(saved);
  fCalcTarget = savedTarget;
  CursorPosChanged();
  return hit;
}

bool TDataSet::LocateValues(const std::string& keyFields, const std::vector<TDbValue>& values, TLocateOptions options) {
  CheckBrowseMode();
  auto fields = FieldList(keyFields);
  auto keys = SearchKeys(fields, values);
  TCursorBookmark found;
  bool hit = FindRecord(fields, keys, options, found);
  if (!hit) {
    // The cursor moved while searching: put it back on the active record.
    CursorPosChanged();
    UpdateCursorPos();
    return false;
  }
  // The scroll events enclose the move. A found bookmark the cursor can no longer go to raises
  // RecordNotFound after BeforeScroll has fired.
  DoBeforeScroll();
  if (!InternalGotoBookmark(found)) DatabaseError(dbmsg::RecordNotFound);
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

bool TDataSet::LookupValues(const std::string& keyFields, const std::vector<TDbValue>& values,
                            const std::string& resultFields, std::vector<TDbValue>& result) {
  CheckBrowseMode();
  auto fields = FieldList(keyFields);
  auto results = FieldList(resultFields);
  auto keys = SearchKeys(fields, values);
  TCursorBookmark found;
  // Lookup passes no options, so text fields match exactly and with case.
  bool hit = FindRecord(fields, keys, {}, found);
  result.clear();
  // The results are read from the spare buffer and the active record is not changed. result stays
  // empty when there is no match or the record cannot be read again, and hit then becomes false.
  if (hit && InternalGotoBookmark(found)) {
    TRecordBuffer& spare = *fBuffers[static_cast<size_t>(fBufferCount)];
    if (GetRecord(spare, gmCurrent, false) == grOK) {
      TDataSetState saved = SetTempState(dsCalcFields);
      TRecordBuffer* savedTarget = fCalcTarget;
      fCalcTarget = &spare;
      for (TField* f : results) {
        TDbValue v;
        f->GetData(v);
        result.push_back(v);
      }
      fCalcTarget = savedTarget;
      RestoreState(saved);
    } else {
      hit = false;
    }
  }
  // The cursor goes back to the active record in every case, and no scroll events fire.
  CursorPosChanged();
  UpdateCursorPos();
  return hit;
}

}  // namespace plat
