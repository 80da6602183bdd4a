// TDateTime: encoding and decoding (also before 1899-12-30), rounding to the
// millisecond, month arithmetic, the clock, FormatDateTime and the parsers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

using namespace plat;

namespace {

// Holds a decoded year, month and day; the defaulted == lets one EXPECT_EQ compare the whole
// triple and print it on failure.
struct TYmd {
  int y, m, d;
  bool operator==(const TYmd&) const = default;
};

// Wraps DecodeDate so a serial's date part can be compared as a single value; DecodeDate's
// exceptions pass straight through to the test.
TYmd Ymd(TDateTime v) {
  TYmd r{};
  DecodeDate(v, r.y, r.m, r.d);
  return r;
}

// Renders the time part as zero-padded hh:nn:ss.zzz, so a millisecond rounding or carry shows up
// in a plain string comparison.
std::string Hms(TDateTime v) {
  int h, n, s, ms;
  DecodeTime(v, h, n, s, ms);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, n, s, ms);
  return text;
}

// Runs f and returns the EConvertError message, or "no error" if f returns normally, so a test can
// check both that a call fails and its exact text; other exception types escape to gtest.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return "no error";
}

// 2024-03-05 14:07:09.045, a Tuesday.
const TDateTime kSample = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);

}  // namespace

// Day 0 is 1899-12-30 and each day adds 1, so 1970-01-01 is 25569 and 1899-12-29 is -1. The 1/1/1
// and 9999-12-31 rows are the range ends; the next test shows one day past either end fails to
// decode. DayOfWeek counts Sunday as 1: 1899-12-30 gives 7 and the day after gives 1.
TEST(DateTime, EncodeAndDecodeDates) {
  struct Case {
    int y, m, d;
    double serial;
    int dayOfWeek;
  } cases[] = {
      {1899, 12, 30, 0, 7}, {1899, 12, 31, 1, 1}, {1900, 1, 1, 2, 2}, {1970, 1, 1, 25569, 5},
      {2000, 1, 1, 36526, 7}, {2024, 2, 29, 45351, 5}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
      {1899, 12, 29, -1, 6}, {1600, 2, 29, -109512, 3},
  };
  // Each row is checked both ways plus its weekday, so encoding and decoding stay inverse,
  // including on negative serials.
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(Ymd(c.serial), (TYmd{c.y, c.m, c.d})) << c.serial;
    EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek) << c.serial;
  }
  // 1900 is not a leap year, so Feb 29 fails; year 0 and 10000 are outside 1..9999; month 13,
  // April 31 and day 0 fail as out-of-range fields.
  for (TYmd bad : {TYmd{2023, 2, 29}, TYmd{1900, 2, 29}, TYmd{0, 1, 1}, TYmd{10000, 1, 1}, TYmd{2024, 13, 1},
                   TYmd{2024, 4, 31}, TYmd{2024, 1, 0}}) {
    EXPECT_EQ(ErrorOf([&] { EncodeDate(bad.y, bad.m, bad.d); }), "Invalid argument to date encode");
    // Seeding 7 shows TryEncodeDate writes nothing when it returns false.
    TDateTime untouched = 7;
    EXPECT_FALSE(TryEncodeDate(bad.y, bad.m, bad.d, untouched));
    EXPECT_EQ(untouched, 7);
  }
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  // An invalid month gives 0 here instead of raising.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
  // Row 1, entry 1 holds 29, the February length in a leap year.
  EXPECT_EQ(MonthDays[1][1], 29);
}

// The time part is the fraction of a day, so noon is exactly 0.5; hour 24, minute 60 and
// millisecond 1000 are each one past their range.
TEST(DateTime, TimesAndTheFractionBeforeTheEpoch) {
  EXPECT_EQ(Hms(EncodeTime(23, 59, 59, 999)), "23:59:59.999");
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(ErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);

  // Before 1899-12-30 the day counts back but the time still runs forward.
  EXPECT_EQ(Ymd(-1.25), (TYmd{1899, 12, 29}));
  // -1.25 splits into day -1 (1899-12-29) and the fraction 0.25 read forward from midnight, which
  // is 06:00.
  EXPECT_EQ(Hms(-1.25), "06:00:00.000");
  // -0.5 keeps day 0: the day is taken by truncating toward zero, not flooring.
  EXPECT_EQ(Ymd(-0.5), (TYmd{1899, 12, 30}));
  // Before the epoch the time is subtracted from the negative day serial, so 18:30 makes the value
  // smaller than the bare date yet still decodes to 18:30.
  TDateTime old = ComposeDateTime(EncodeDate(1850, 6, 1), EncodeTime(18, 30, 0, 0));
  EXPECT_LT(old, EncodeDate(1850, 6, 1));
  EXPECT_EQ(Ymd(old), (TYmd{1850, 6, 1}));
  EXPECT_EQ(Hms(old), "18:30:00.000");
  // TimeOf gives the positive fraction back; NEAR is needed because the subtraction on a large
  // negative serial loses low bits.
  EXPECT_NEAR(TimeOf(old), EncodeTime(18, 30, 0, 0), 1e-9);
  EXPECT_EQ(DateOf(old), EncodeDate(1850, 6, 1));

  // A time that rounds up to midnight belongs to the next day.
  TDateTime almost = EncodeDate(2024, 12, 31) + 0.9999999999;
  EXPECT_EQ(Ymd(almost), (TYmd{2025, 1, 1}));
  EXPECT_EQ(Hms(almost), "00:00:00.000");
  // Day -1 (12-29) with fraction 0.9999999999 rounds to its midnight, and the carry runs forward
  // in time to day 0, 1899-12-30.
  EXPECT_EQ(Ymd(-1.9999999999), (TYmd{1899, 12, 30}));

  // One day below 1/1/1, one above 9999-12-31, NaN and 1e300 all raise; FormatDateTime goes
  // through the same check.
  for (double bad : {-693594.0, 2958466.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    int y, m, d;
    EXPECT_THROW(DecodeDate(bad, y, m, d), EConvertError) << bad;
    EXPECT_THROW(FormatDateTime("c", bad), EConvertError) << bad;
  }
  // TTimeStamp counts days with 1/1/1 as day 1 and milliseconds since midnight: noon is 43200000,
  // and serial 0 is day 693594, one more than the 693593 days back to 1/1/1.
  TTimeStamp stamp = DateTimeToTimeStamp(ComposeDateTime(EncodeDate(1, 1, 1), 0.5));
  EXPECT_EQ(stamp.Date, 1);
  EXPECT_EQ(stamp.Time, 43200000);
  EXPECT_EQ(DateTimeToTimeStamp(0).Date, 693594);
  EXPECT_EQ(TimeStampToDateTime(DateTimeToTimeStamp(kSample)), kSample);
  // A negative day count cannot be converted back.
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{-1, 5}), EConvertError);
}

// IncMonth clamps the day to the target month's length and keeps the time: Jan 31 + 1 is Feb 29 in
// 2024, and Feb 29 + 12 is Feb 28 in 2025; -13 crosses a year back, 1899-12 to 1900-01 crosses the
// epoch, and passing year 9999 raises.
TEST(DateTime, MonthArithmeticAndReplacing) {
  TDateTime jan31 = EncodeDateTime(2024, 1, 31, 10, 0, 0, 0);
  EXPECT_EQ(Ymd(IncMonth(jan31)), (TYmd{2024, 2, 29}));
  EXPECT_EQ(Hms(IncMonth(jan31)), "10:00:00.000");
  EXPECT_EQ(Ymd(IncMonth(EncodeDate(2024, 2, 29), 12)), (TYmd{2025, 2, 28}));
  EXPECT_EQ(Ymd(IncMonth(EncodeDate(2024, 3, 31), -1)), (TYmd{2024, 2, 29}));
  EXPECT_EQ(Ymd(IncMonth(EncodeDate(2024, 1, 15), -13)), (TYmd{2022, 12, 15}));
  EXPECT_EQ(Ymd(IncMonth(EncodeDate(1899, 12, 15), 1)), (TYmd{1900, 1, 15}));
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);

  TDateTime v = kSample;
  // ReplaceTime keeps the date; ReplaceDate below keeps v's 08:00 and ignores the 0.9 fraction of
  // its argument, even on a pre-epoch date.
  ReplaceTime(v, EncodeTime(8, 0, 0, 0));
  EXPECT_EQ(v, EncodeDateTime(2024, 3, 5, 8, 0, 0, 0));
  ReplaceDate(v, ComposeDateTime(EncodeDate(1800, 1, 2), 0.9));
  EXPECT_EQ(Ymd(v), (TYmd{1800, 1, 2}));
  EXPECT_EQ(Hms(v), "08:00:00.000");
}

TEST(DateTime, ClockFunctionsFollowTheVirtualClock) {
  // The scope pins the clock at kSample, so Now, Date and Time read it; Advance by 86400000 ms
  // moves Date one day on.
  TVirtualClockScope clock(1000, kSample);
  EXPECT_EQ(Now(), kSample);
  EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
  EXPECT_EQ(Time(), TimeOf(kSample));
  clock.Clock().Advance(24 * 3600 * 1000);
  EXPECT_EQ(Date(), EncodeDate(2024, 3, 6));
}

// For kSample, "c" and an empty format both give the short date plus long time. am/pm keeps the
// pattern's case, A/P writes one letter, ampm uses the settings' strings, aaa/aaaa name the day
// like ddd/dddd, upper-case specifiers work, quoted text is copied without quotes (an unclosed
// quote runs to the end) and unknown characters pass through.
TEST(DateTime, FormatDateTimeSpecifiers) {
  struct Case {
    const char* format;
    const char* result;
  } cases[] = {
      {"c", "3/5/2024 2:07:09 PM"},
      {"", "3/5/2024 2:07:09 PM"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"d dd ddd dddd", "5 05 Tue Tuesday"},
      {"m mm mmm mmmm", "3 03 Mar March"},
      {"yy yyyy", "24 2024"},
      {"h hh n nn s ss z zzz", "14 14 7 07 9 09 45 045"},
      {"hh:mm", "14:07"},                 // m after h is the minute
      {"hh:mm mm", "14:07 03"},           // ... only right after it
      {"h 'h' m", "14 h 7"},
      {"h:mm am/pm", "2:07 pm"},
      {"h:mm AM/PM", "2:07 PM"},
      {"hh A/P", "02 P"},
      {"h ampm", "2 PM"},
      {"t|tt", "2:07 PM|2:07:09 PM"},
      {"yyyy/mm/dd", "2024/03/05"},
      {"'quoted' \"text\" d", "quoted text 5"},
      {"'unterminated d", "unterminated d"},
      {"aaa aaaa", "Tue Tuesday"},
      {"mm/dd/yy hh:nn:ss", "03/05/24 14:07:09"},
      {"YYYY-MM-DD HH:NN", "2024-03-05 14:07"},
      {"x# ;", "x# ;"},
      {"a b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, kSample), c.result) << c.format;

  // The time is left out when the fraction is zero.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "3/5/2024");  // no time at midnight
  // On the 12-hour clock 00:30 shows as 12:30 AM, while plain h below shows 0.
  EXPECT_EQ(FormatDateTime("h:nn AMPM", EncodeTime(0, 30, 0, 0)), "12:30 AM");
  EXPECT_EQ(FormatDateTime("h:nn AMPM", EncodeTime(12, 0, 0, 0)), "12:00 PM");
  EXPECT_EQ(FormatDateTime("h:nn", EncodeTime(0, 30, 0, 0)), "0:30");
  EXPECT_EQ(DateTimeToStr(-1.25), "12/29/1899 6:00:00 AM");
  // yyyy always pads to four digits.
  EXPECT_EQ(FormatDateTime("yyyy", EncodeDate(5, 1, 1)), "0005");
  EXPECT_EQ(DateToStr(kSample), "3/5/2024");
  EXPECT_EQ(TimeToStr(kSample), "2:07:09 PM");

  // The guard restores the global settings when the test ends, so the edits below stay local.
  TFormatSettingsGuard guard;
  TFormatSettings& fs = FormatSettings();
  fs.DateSeparator = '.';
  fs.TimeSeparator = '-';
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongTimeFormat = "hh:nn:ss";
  // Index 2 is March: month names are 0-based.
  fs.LongMonthNames[2] = "M\xC3\xA4rz";
  // '/' and ':' in the formats are replaced by the separators: dd/mm/yyyy gives 05.03.2024 and
  // hh:nn:ss gives 14-07-09.
  EXPECT_EQ(DateTimeToStr(kSample), "05.03.2024 14-07-09");
  EXPECT_EQ(FormatDateTime("d mmmm", kSample), "5 M\xC3\xA4rz");
  // Expanding dddddd into itself is cut off after a bounded depth and yields empty text.
  fs.LongDateFormat = "dddddd";  // refers to itself: nesting stops, no endless loop
  EXPECT_EQ(FormatDateTime("[dddddd]", kSample), "[]");
}

// Fields are read in ShortDateFormat order (M/d/yyyy here). With a 50-year window and 2024 as the
// current year, 75 maps to 1975 (49 back) but 73 to 2073 (51 back would exceed it); a missing year
// means the current one, and a trailing separator is accepted.
TEST(DateTime, StrToDateReadsInTheShortDateOrder) {
  TVirtualClockScope clock(1000, kSample);  // the current year is 2024
  struct Case {
    const char* text;
    TYmd date;
  } cases[] = {
      {"3/5/2024", {2024, 3, 5}}, {" 3 / 5 / 2024 ", {2024, 3, 5}}, {"3/5", {2024, 3, 5}},
      {"12/31/24", {2024, 12, 31}}, {"3/5/75", {1975, 3, 5}},        // within 50 years back
      {"3/5/73", {2073, 3, 5}}, {"3/5/0024", {24, 3, 5}},             // four digits are literal
      {"3/5/2024/", {2024, 3, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ymd(StrToDate(c.text)), c.date) << c.text;
  // Rejected: empty text, Feb 30, the wrong separator, trailing text, month 13, a lone number, a
  // missing month and an appended time.
  for (const char* bad : {"", "2/30/2024", "3-5-2024", "3/5/2024x", "13/1/2024", "3", "/5/2024", "3/5/2024 10:00"})
    EXPECT_EQ(ErrorOf([&] { StrToDate(bad); }), "'" + std::string(bad) + "' is not a valid date");

  TFormatSettingsGuard guard;
  TFormatSettings& fs = FormatSettings();
  // A window of 0 puts two-digit years in the current century, so 99 is 2099.
  fs.TwoDigitYearCenturyWindow = 0;
  EXPECT_EQ(Ymd(StrToDate("3/5/99")), (TYmd{2099, 3, 5}));
  fs.ShortDateFormat = "dd.mm.yyyy";
  fs.DateSeparator = '.';
  // With d.m.y order "5.3" is 5 March; dropping the year keeps the day and month order of the
  // format.
  EXPECT_EQ(Ymd(StrToDate("5.3.2024")), (TYmd{2024, 3, 5}));
  EXPECT_EQ(Ymd(StrToDate("5.3")), (TYmd{2024, 3, 5}));
  fs.ShortDateFormat = "yyyy-mm-dd";
  fs.DateSeparator = '-';
  EXPECT_EQ(Ymd(StrToDate("2024-03-05")), (TYmd{2024, 3, 5}));
  EXPECT_EQ(Ymd(StrToDate("3-5")), (TYmd{2024, 3, 5}));  // month, day
}

// Minutes and seconds are optional, AM/PM may come before or after, 12 AM is 00 and 12 PM is 12,
// and milliseconds follow a '.'.
TEST(DateTime, StrToTimeAndStrToDateTime) {
  TVirtualClockScope clock(1000, kSample);
  struct Case {
    const char* text;
    const char* time;
  } cases[] = {
      {"14:07", "14:07:00.000"}, {"2:07 PM", "14:07:00.000"}, {"2:07:09 pm", "14:07:09.000"},
      {"AM 9:05", "09:05:00.000"}, {"12:00 AM", "00:00:00.000"}, {"12:30 PM", "12:30:00.000"},
      {"14:07:09.045", "14:07:09.045"}, {" 7 ", "07:00:00.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hms(StrToTime(c.text)), c.time) << c.text;
  // On the 12-hour clock only 1..12 are valid, so 13 PM and 0 AM fail like 25:00, a bare trailing
  // colon, junk and minute 60.
  for (const char* bad : {"", "13:00 PM", "0:00 AM", "25:00", "14:", "abc", "14:07 junk", "14:60"})
    EXPECT_EQ(ErrorOf([&] { StrToTime(bad); }), "'" + std::string(bad) + "' is not a valid time");

  // StrToDateTime accepts a date, a time or both separated by a space.
  EXPECT_EQ(StrToDateTime("3/5/2024 14:07:09.045"), kSample);
  EXPECT_EQ(StrToDateTime("3/5/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime("2:07 PM"), EncodeTime(14, 7, 0, 0));
  EXPECT_EQ(StrToDateTime("3/5/2024 2:07 PM"), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
  EXPECT_EQ(Hms(StrToDateTime("12/29/1899 6:00 AM")), "06:00:00.000");
  // 12/29/1899 06:00 composes to -1.25, below -1.
  EXPECT_LT(StrToDateTime("12/29/1899 6:00 AM"), -1.0);
  // Any failure here reports the combined "date and time" message.
  for (const char* bad : {"3/5/2024 14:07 junk", "3/5/2024 25:00", "tomorrow", "3/5/2024 x"})
    EXPECT_EQ(ErrorOf([&] { StrToDateTime(bad); }), "'" + std::string(bad) + "' is not a valid date and time");
  // The Def variants return the given default on unreadable text.
  EXPECT_EQ(StrToDateTimeDef("?", 1.5), 1.5);
  EXPECT_EQ(StrToDateDef("?", 2.0), 2.0);
  EXPECT_EQ(StrToTimeDef("?", 0.25), 0.25);

  // What DateTimeToStr writes, StrToDateTime reads back (to the second).
  for (TDateTime v : {EncodeDateTime(2031, 11, 30, 23, 59, 58, 0), EncodeDateTime(1999, 1, 1, 0, 0, 1, 0),
                      EncodeDateTime(2024, 7, 4, 12, 0, 0, 0)})
    EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << DateTimeToStr(v);
}
