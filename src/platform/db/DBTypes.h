// Enumerations shared by the database layer: field types, dataset states,
// data events, table types, index options and the other small vocabularies.
// Ordinals are the classic ones (they are streamed and used as indexes).
#pragma once

#include <cstdint>

#include "platform/core/Alignment.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"

namespace plat {

KIV_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
         ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
         ftParadoxOle, ftDBaseOle, ftTypedBinary)

KIV_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
         dsOldValue, dsCurValue)

KIV_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
         deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl)

KIV_ENUM(TFieldKind, fkData, fkCalculated, fkLookup)

KIV_ENUM(TTableType, ttDefault, ttParadox, ttDBase, ttASCII)

KIV_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression)
using TIndexOptions = TSet<TIndexOption>;

KIV_ENUM(TUpdateMode, upWhereAll, upWhereChanged, upWhereKeyOnly)

KIV_ENUM(TTransIsolation, tiDirtyRead, tiReadCommitted, tiRepeatableRead)

KIV_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)

KIV_ENUM(TParamBindMode, pbByName, pbByNumber)

KIV_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
using TLocateOptions = TSet<TLocateOption>;

KIV_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
using TFilterOptions = TSet<TFilterOption>;

KIV_ENUM(TGetMode, gmCurrent, gmNext, gmPrior)
KIV_ENUM(TGetResult, grOK, grBOF, grEOF, grError)

KIV_ENUM(TResyncModeFlag, rmExact, rmCenter)
using TResyncMode = TSet<TResyncModeFlag>;

KIV_ENUM(TBookmarkFlag, bfCurrent, bfBOF, bfEOF, bfInserted)

// The edit modes of a dataset.
inline bool IsEditMode(TDataSetState state) { return state == dsEdit || state == dsInsert || state == dsSetKey; }

}  // namespace plat
