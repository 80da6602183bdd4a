// Dates and times: TDateTime encoding, decoding, arithmetic, formatting and
// parsing.
//
// Design note
// -----------
// * TDateTime is a double counting days since 1899-12-30 00:00; the fraction
//   is the time of day. Before that day the integer part counts back and the
//   fraction still runs forward within the day: -1.25 is 1899-12-29 06:00.
//   Valid dates are the years 1 to 9999; decoding anything else (or NaN)
//   raises EConvertError instead of inventing a date.
// * Decoding rounds to the nearest millisecond; a time that rounds up to
//   midnight belongs to the next day.
// * Date(), Time() and Now() read the platform clock (Clock.h), so tests that
//   install a virtual clock control them.
// * FormatDateTime takes the classic specifiers (c d dd ddd dddd ddddd
//   dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm
//   / : and quoted text); m or mm right after an h or hh means minutes.
//   Names, separators and the short and long formats come from
//   TFormatSettings (Format.h).
// * StrToDate reads two or three numbers in the order ShortDateFormat gives
//   (a missing year is the current one; two-digit years fall in the window
//   TwoDigitYearCenturyWindow sets); StrToTime reads h[:n[:s[.z]]] with an
//   optional AM/PM before or after; StrToDateTime reads a date, optionally
//   followed by a time, or a time alone. The whole text must be used.
//   Failures raise EConvertError "'x' is not a valid date" / "... time" /
//   "... date and time".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

namespace plat {

using TDateTime = double;

// The serial of 1970-01-01 (for conversions from Unix time).
constexpr TDateTime kUnixDateDelta = 25569.0;
constexpr double kHoursPerDay = 24, kMinsPerDay = 24 * 60, kSecsPerDay = 24 * 60 * 60;
constexpr double kMSecsPerDay = kSecsPerDay * 1000;

// Days of each month (0-based months) in a common [0] and a leap [1] year.
inline constexpr uint16_t MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                              {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

bool IsLeapYear(int year);
// Days in `month` (1-12) of `year`; 0 for an invalid month.
int DaysInAMonth(int year, int month);

// Encoding raises EConvertError "Invalid argument to date encode" / "...
// time encode"; the Try forms return false instead.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// A date plus a time of day, also for dates before 1899-12-30.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// The date part (midnight of the same day) and the time part (0 <= t < 1).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime Date();
TDateTime Time();
TDateTime Now();

// `months` later (or earlier); the day is clipped to the length of the
// target month, the time of day is kept.
TDateTime IncMonth(TDateTime value, int months = 1);
// Replace the date or the time part of `value`.
void ReplaceDate(TDateTime& value, TDateTime newDate);
void ReplaceTime(TDateTime& value, TDateTime newTime);

// Milliseconds since midnight and days since 0001-01-01 (which is day 1).
struct TTimeStamp {
  int32_t Time = 0;
  int32_t Date = 0;
};
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);

std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);
std::string DateToStr(TDateTime value);
std::string DateToStr(TDateTime value, const TFormatSettings& settings);
std::string TimeToStr(TDateTime value);
std::string TimeToStr(TDateTime value, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings);

TDateTime StrToDate(std::string_view s);
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings);
TDateTime StrToTime(std::string_view s);
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings);
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings);
bool TryStrToDate(std::string_view s, TDateTime& value);
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(std::string_view s, TDateTime& value);
bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
bool TryStrToDateTime(std::string_view s, TDateTime& value);
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateDef(std::string_view s, TDateTime defaultValue);
TDateTime StrToTimeDef(std::string_view s, TDateTime defaultValue);
TDateTime StrToDateTimeDef(std::string_view s, TDateTime defaultValue);

}  // namespace plat
