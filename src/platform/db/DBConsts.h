// The database layer's user-facing texts that controls above it show: the
// delete-record question, the grid's column limit and the navigator's button
// hints. They are reachable by name so that every data-aware control asks and
// labels the same way; components that supply their own wording keep it.
#pragma once

namespace plat::dbconsts {

inline constexpr const char* SDeleteRecordQuestion = "Delete record?";
inline constexpr const char* SDeleteMultipleRecordsQuestion = "Delete all selected records?";
inline constexpr const char* STooManyColumns = "Grid requested to display more than 16379 columns";

// Navigator button hints, in button order.
inline constexpr const char* SFirstRecord = "First record";
inline constexpr const char* SPriorRecord = "Prior record";
inline constexpr const char* SNextRecord = "Next record";
inline constexpr const char* SLastRecord = "Last record";
inline constexpr const char* SInsertRecord = "Insert record";
inline constexpr const char* SDeleteRecord = "Delete record";
inline constexpr const char* SEditRecord = "Edit record";
inline constexpr const char* SPostEdit = "Post edit";
inline constexpr const char* SCancelEdit = "Cancel edit";
inline constexpr const char* SRefreshRecord = "Refresh data";

}  // namespace plat::dbconsts
