// TDateTime arithmetic, FormatDateTime and the date and time parsers.
// Calendar conversion uses the proleptic Gregorian calendar through day
// counts (no table of years), valid for the years 1 to 9999.
#include "platform/core/DateTime.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace plat {

namespace {

constexpr double kMinSerial = -693594.0;  // exclusive: 0001-01-01 is -693593
constexpr double kMaxSerial = 2958466.0;  // exclusive: 9999-12-31 is 2958465
constexpr int64_t kDateDelta = 693594;     // days from 0001-01-01 (day 1) to 1899-12-30
constexpr int32_t kMSecsPerDayInt = 86400000;

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Treats January and February as months of the previous year, so each year runs from March and
  // the leap day falls at its end. The era is the 400-year cycle of 146097 days, and (y - 399) /
  // 400 makes the division floor for negative years.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // This offset puts the origin at 1970-01-01, so that date gives 0.
  return era * 146097 + doe - 719468;
}

// Inverts DaysFromCivil. The era is floored for negative z and yoe is the year within the era. mp
// counts months from March (0 is March, 10 is January), and the year is moved forward again for
// January and February. z 0 gives 1970-01-01.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// The calendar day (serial of its midnight) and the millisecond of the day.
struct TSplit {
  int64_t Day;
  int32_t MSec;
};

TSplit Split(TDateTime value) {
  // Written as a negated test so that NaN, which fails every comparison, is also rejected.
  if (!(value > kMinSerial && value < kMaxSerial))
    throw EConvertError("Invalid date and time value " + FloatToStr(value));
  double whole = std::trunc(value);
  // The fraction is taken with fabs, so serial -1.25 splits into Day -1 and MSec 21600000 (06:00).
  // This mirrors how ComposeDateTime subtracts the time for negative days.
  TSplit s{static_cast<int64_t>(whole), static_cast<int32_t>(std::llround(std::fabs(value - whole) * kMSecsPerDayInt))};
  // For example 0.9999999999 times 86400000 rounds to 86400000, which becomes Day 1 with MSec 0.
  if (s.MSec >= kMSecsPerDayInt) {  // rounds up to midnight: the next day
    s.MSec -= kMSecsPerDayInt;
    ++s.Day;
  }
  return s;
}

// Rebuilds a serial through ComposeDateTime, so negative days get the same sign rule that Split
// undoes.
TDateTime Compose(int64_t day, int32_t msec) {
  return ComposeDateTime(static_cast<double>(day), static_cast<double>(msec) / kMSecsPerDayInt);
}

// ---------------------------------------------------------------------------
// FormatDateTime.

class TDateTimeFormatter {
public:
  // Keeps the settings by reference, so they must outlive the formatter, which lives only for one
  // FormatDateTime call.
  TDateTimeFormatter(TDateTime value, const TFormatSettings& fs) : fValue(value), fSettings(fs) {}

  std::string Run(std::string_view format) {
    Append(format.empty() ? std::string_view("c") : format, 0);
    return fOut;
  }

private:
  // Fields are decoded once, and only when a token needs them. A format made of literals alone
  // never calls Split and so never throws on an out-of-range value.
  void Decode() {
    if (fDecoded) return;
    TSplit s = Split(fValue);
    CivilFromDays(s.Day - static_cast<int64_t>(kUnixDateDelta), fYear, fMonth, fDay);
    fHour = s.MSec / 3600000;
    fMin = s.MSec / 60000 % 60;
    fSec = s.MSec / 1000 % 60;
    fMSec = s.MSec % 1000;
    // Serial 0 gives 7 and serial 1 gives 1. The added 7 lifts negative remainders: day -1 gives
    // 6.
    fDayOfWeek = static_cast<int>(((s.Day % 7) + 7 + 6) % 7) + 1;
    fDecoded = true;
  }

  // Pads with zeros to the width but never truncates: Number(7, 2) gives "07" and Number(2024, 2)
  // gives "2024".
  void Number(int value, int digits) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits) fOut.append(static_cast<size_t>(digits) - text.size(), '0');
    fOut += text;
  }

  static bool StartsWithNoCase(std::string_view s, size_t at, std::string_view what) {
    return StartsText(what, s.substr(at));
  }

  // Formats nest two levels deep (c -> ShortDateFormat); deeper ones are ignored.
  void Append(std::string_view f, int level) {
    if (level >= 2) return;
    // Remembers the last letter token so that 'm' right after an hour, even across the ':' between
    // them, means minutes. "hh:mm" is hour and minute, while "mm" alone is the month. use12Hour
    // holds for the rest of this format level only.
    char lastToken = ' ';
    bool use12Hour = false;
    size_t i = 0, n = f.size();
    while (i < n) {
      char starter = f[i++];
      char token = starter;
      // Folds to upper case so tokens are matched case-insensitively; starter keeps the original
      // character for runs and literal output.
      if (token >= 'a' && token <= 'z') token = static_cast<char>(token - 32);
      if (token >= 'A' && token <= 'Z') {
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // Counts repeats of the exact starter character, so "Mm" is two single tokens, not one run
      // of two.
      auto count = [&] {
        int c = 1;
        while (i < n && f[i] == starter) {
          ++c;
          ++i;
        }
        return c;
      };
      switch (token) {
        case 'Y': {
          int c = count();
          Decode();
          // y and yy give two digits; yyy or longer gives four.
          if (c <= 2)
            Number(fYear % 100, 2);
          else
            Number(fYear, 4);
          break;
        }
        case 'M': {
          int c = count();
          Decode();
          // m and mm print a number, mmm the short name and mmmm or longer the long name.
          if (c <= 2)
            Number(fMonth, c);
          else if (c == 3)
            fOut += fSettings.ShortMonthNames[static_cast<size_t>(fMonth - 1)];
          else
            fOut += fSettings.LongMonthNames[static_cast<size_t>(fMonth - 1)];
          break;
        }
        case 'D': {
          int c = count();
          Decode();
          switch (c) {
            case 1:
            case 2: Number(fDay, c); break;
            case 3: fOut += fSettings.ShortDayNames[static_cast<size_t>(fDayOfWeek - 1)]; break;
            case 4: fOut += fSettings.LongDayNames[static_cast<size_t>(fDayOfWeek - 1)]; break;
            case 5: Append(fSettings.ShortDateFormat, level + 1); break;
            default: Append(fSettings.LongDateFormat, level + 1); break;
          }
          break;
        }
        case 'H': {
          int c = count();
          Decode();
          // A 12-hour clock when an am/pm specifier follows before the next hour.
          bool quoted = false;
          // Looks ahead for the first unquoted a/A, which makes this hour 12-hour only if an am/pm
          // specifier starts there. An unquoted h ends the search, so "h:nn am/pm" is 12-hour and
          // "hh:nn" is not.
          for (size_t p = i; p < n; ++p) {
            char ch = f[p];
            if (ch == '\'' || ch == '"') {
              quoted = !quoted;
            } else if (!quoted && (ch == 'a' || ch == 'A')) {
              if (StartsWithNoCase(f, p, "AM/PM") || StartsWithNoCase(f, p, "A/P") || StartsWithNoCase(f, p, "AMPM"))
                use12Hour = true;
              break;
            } else if (!quoted && (ch == 'h' || ch == 'H')) {
              break;
            }
          }
          int h = fHour;
          // Maps 0 to 12, 13 to 1 and leaves 12 as 12.
          if (use12Hour) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
          Number(h, c > 2 ? 2 : c);
          break;
        }
        case 'N': {
          int c = count();
          Decode();
          Number(fMin, c > 2 ? 2 : c);
          break;
        }
        case 'S': {
          int c = count();
          Decode();
          Number(fSec, c > 2 ? 2 : c);
          break;
        }
        case 'Z': {
          int c = count();
          Decode();
          // z prints unpadded milliseconds; zzz or longer prints three digits.
          Number(fMSec, c > 3 ? 3 : c);
          break;
        }
        case 'T': {
          int c = count();
          // t uses the short time format and tt or longer the long one.
          Append(c == 1 ? fSettings.ShortTimeFormat : fSettings.LongTimeFormat, level + 1);
          break;
        }
        case 'A': {
          // i has already moved past the 'A', so p points at it. The am/pm and weekday specifiers
          // are matched by their text, not by a count.
          size_t p = i - 1;
          if (StartsWithNoCase(f, p, "AM/PM")) {
            Decode();
            // Copies from the format itself, so "am/pm" at 15:00 prints "pm" and "AM/PM" prints
            // "PM".
            fOut.append(f.substr(fHour >= 12 ? p + 3 : p, 2));  // in the specifier's own case
            i = p + 5;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "A/P")) {
            Decode();
            fOut.push_back(f[fHour >= 12 ? p + 2 : p]);
            i = p + 3;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "AMPM")) {
            Decode();
            // Only this form uses the settings' AM and PM strings.
            fOut += fHour < 12 ? fSettings.TimeAMString : fSettings.TimePMString;
            i = p + 4;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "AAAA")) {
            Decode();
            fOut += fSettings.LongDayNames[static_cast<size_t>(fDayOfWeek - 1)];
            i = p + 4;
          } else if (StartsWithNoCase(f, p, "AAA")) {
            Decode();
            fOut += fSettings.ShortDayNames[static_cast<size_t>(fDayOfWeek - 1)];
            i = p + 3;
          } else {
            fOut.push_back(starter);
          }
          break;
        }
        // Prints the short date, then the long time only when the hour, minute or second is
        // nonzero. Milliseconds alone do not count, so midnight prints the date only.
        case 'C': {
          count();
          Append(fSettings.ShortDateFormat, level + 1);
          Decode();
          if (fHour != 0 || fMin != 0 || fSec != 0) {
            fOut.push_back(' ');
            Append(fSettings.LongTimeFormat, level + 1);
          }
          break;
        }
        case '/':
          // A separator character of 0 prints nothing.
          if (fSettings.DateSeparator != 0) fOut.push_back(fSettings.DateSeparator);
          break;
        case ':':
          if (fSettings.TimeSeparator != 0) fOut.push_back(fSettings.TimeSeparator);
          break;
        case '\'':
        case '"': {
          // Copies the text up to the next quote of the same kind, so the other kind of quote
          // inside is literal. An unclosed quote runs to the end of the format.
          size_t end = f.find(starter, i);
          if (end == std::string_view::npos) end = n;
          fOut.append(f.substr(i, end - i));
          i = end < n ? end + 1 : n;
          break;
        }
        default:
          // Any other character, including digits and spaces, is copied unchanged.
          fOut.push_back(starter);
          break;
      }
    }
  }

  TDateTime fValue;
  const TFormatSettings& fSettings;
  std::string fOut;
  bool fDecoded = false;
  int fYear = 0, fMonth = 0, fDay = 0, fHour = 0, fMin = 0, fSec = 0, fMSec = 0, fDayOfWeek = 0;
};

// ---------------------------------------------------------------------------
// Parsing.

enum TDateOrder { doMDY, doDMY, doYMD };

TDateOrder GetDateOrder(std::string_view format) {
  for (char c : format) {
    // Masking with 0xDF upper-cases ASCII letters. The first E or Y, M or D decides the order:
    // "dd/mm/yyyy" gives doDMY, "yyyy-mm-dd" gives doYMD, and a format with none of these gives
    // doMDY.
    switch (c & 0xDF) {
      case 'E':
      case 'Y': return doYMD;
      case 'M': return doMDY;
      case 'D': return doDMY;
      default: break;
    }
  }
  return doMDY;
}

class TScanner {
public:
  TScanner(std::string_view s, const TFormatSettings& fs) : fText(s), fSettings(fs) {}

  bool AtEnd() const { return fPos >= fText.size(); }
  size_t Pos() const { return fPos; }
  void SetPos(size_t pos) { fPos = pos; }

  // Skips only spaces, not tabs.
  void Blanks() {
    while (fPos < fText.size() && fText[fPos] == ' ') ++fPos;
  }
  // Skips blanks first. A character of 0 never matches, so an empty separator setting makes this
  // fail.
  bool Char(char c) {
    Blanks();
    if (c != 0 && fPos < fText.size() && fText[fPos] == c) {
      ++fPos;
      return true;
    }
    return false;
  }
  // Up to four digits; `length` receives how many were read.
  bool Number(int& value, int& length) {
    Blanks();
    size_t start = fPos;
    int n = 0;
    while (fPos < fText.size() && fText[fPos] >= '0' && fText[fPos] <= '9' && n < 1000) n = n * 10 + (fText[fPos++] - '0');
    length = static_cast<int>(fPos - start);
    if (length == 0) return false;
    value = n;
    return true;
  }
  bool Word(std::string_view word) {
    Blanks();
    // An empty word never matches, so an empty TimeAMString falls through to the literal "AM".
    // Only ASCII letters are case-folded.
    if (word.empty() || fText.size() - fPos < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
      char a = fText[fPos + k], b = word[k];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      if (a != b) return false;
    }
    fPos += word.size();
    return true;
  }

  bool Date(TDateTime& date) {
    int n1, n2, n3, l1, l2, l3;
    int year, month, day;
    TDateOrder order = GetDateOrder(fSettings.ShortDateFormat);
    // A date needs at least two numbers joined by the date separator.
    if (!(Number(n1, l1) && Char(fSettings.DateSeparator) && Number(n2, l2))) return false;
    if (Char(fSettings.DateSeparator)) {
      if (!Number(n3, l3)) return false;
      int yearLength;
      // With three numbers, the positions of year, month and day follow the short date format's
      // order.
      switch (order) {
        case doMDY: year = n3, yearLength = l3, month = n1, day = n2; break;
        case doDMY: year = n3, yearLength = l3, month = n2, day = n1; break;
        default: year = n1, yearLength = l1, month = n2, day = n3; break;
      }
      // A year of one or two digits is placed by the century window. With the current year 2024
      // and window 50, centuryBase is 1974: 24 becomes 1924, which is below the base, so it
      // becomes 2024, while 80 becomes 1980. With window 0, 24 becomes 2024 and 99 becomes 2099.
      if (yearLength <= 2) {
        int window = fSettings.TwoDigitYearCenturyWindow;
        int centuryBase = CurrentYear() - window;
        year += centuryBase / 100 * 100;
        if (window > 0 && year < centuryBase) year += 100;
      }
    } else {
      // With two numbers the current year is used; the doYMD order reads them as month and day.
      year = CurrentYear();
      if (order == doDMY)
        day = n1, month = n2;
      else
        month = n1, day = n2;
    }
    // A trailing separator is accepted and skipped.
    Char(fSettings.DateSeparator);
    Blanks();
    // TryEncodeDate rejects impossible dates such as the 30th of February.
    return TryEncodeDate(year, month, day, date);
  }

  bool Time(TDateTime& time) {
    int baseHour = -1;
    // The am/pm marker may come before or after the time. The settings' strings are tried first,
    // then the literal AM and PM.
    auto amPm = [&] {
      if (Word(fSettings.TimeAMString) || Word("AM"))
        baseHour = 0;
      else if (Word(fSettings.TimePMString) || Word("PM"))
        baseHour = 12;
    };
    amPm();
    int hour, min = 0, sec = 0, msec = 0, length;
    if (!Number(hour, length)) return false;
    if (Char(fSettings.TimeSeparator)) {
      if (!Number(min, length)) return false;
      if (Char(fSettings.TimeSeparator)) {
        if (!Number(sec, length)) return false;
        // Milliseconds follow the decimal separator, and only after seconds.
        if (Char(fSettings.DecimalSeparator) && !Number(msec, length)) return false;
      }
    }
    if (baseHour < 0) amPm();
    if (baseHour >= 0) {
      // With a marker the hour must be 1 to 12: 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
      // Hours 0 or 13 with a marker fail.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += baseHour;
    }
    Blanks();
    return TryEncodeTime(hour, min, sec, msec, time);
  }

private:
  static int CurrentYear() {
    int y, m, d;
    // Reads the clock on each call.
    DecodeDate(plat::Date(), y, m, d);
    return y;
  }

  std::string_view fText;
  const TFormatSettings& fSettings;
  size_t fPos = 0;
};

[[noreturn]] void InvalidText(std::string_view s, const char* what) {
  throw EConvertError("'" + std::string(s) + "' is not a valid " + what);
}

}  // namespace

// ---------------------------------------------------------------------------
// Encoding and decoding.

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  // A month outside 1 to 12 gives 0 days, so TryEncodeDate's day test fails for it.
  return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  // kUnixDateDelta turns days since 1970-01-01 into serials; Decode, DecodeDate and IncMonth
  // subtract it back.
  date = static_cast<double>(DaysFromCivil(year, month, day)) + kUnixDateDelta;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError("Invalid argument to date encode");
  return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
  // The time becomes a fraction of a day: 12:00 gives 0.5 and 06:00 gives 0.25.
  time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / kMSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime time;
  if (!TryEncodeTime(hour, min, sec, msec, time)) throw EConvertError("Invalid argument to time encode");
  return time;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  double day = std::trunc(date);
  // Drops the time's whole part and its sign. For a negative date the time is subtracted: date -1
  // with time 0.25 gives -1.25, which Split reads back as day -1 at 06:00.
  double t = std::fabs(time - std::trunc(time));
  return day < 0 ? day - t : day + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  TSplit s = Split(value);
  CivilFromDays(s.Day - static_cast<int64_t>(kUnixDateDelta), year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  TSplit s = Split(value);
  hour = s.MSec / 3600000;
  min = s.MSec / 60000 % 60;
  sec = s.MSec / 1000 % 60;
  msec = s.MSec % 1000;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
  TSplit s = Split(value);
  return static_cast<int>(((s.Day % 7) + 7 + 6) % 7) + 1;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

// Uses fabs so the time is positive for negative serials too: -1.25 gives 0.25.
TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime Now() { return ClockNow(); }

TDateTime Date() { return DateOf(ClockNow()); }

TDateTime Time() { return TimeOf(ClockNow()); }

TDateTime IncMonth(TDateTime value, int months) {
  TSplit s = Split(value);
  int year, month, day;
  CivilFromDays(s.Day - static_cast<int64_t>(kUnixDateDelta), year, month, day);
  // Counts months from January of year 0. A total below 12 would be year 0 and one of 120000 or
  // more would be year 10000, both outside 1 to 9999. For 2024-01-31 plus 1 the total is 24289,
  // which gives 2024-02 with the day clamped to 29; 2024-01 minus 1 gives 24287, which is 2023-12.
  int64_t total = static_cast<int64_t>(year) * 12 + (month - 1) + months;
  if (total < 12 || total >= 12 * 10000) throw EConvertError("Invalid argument to date encode");
  year = static_cast<int>(total / 12);
  month = static_cast<int>(total % 12) + 1;
  day = std::min(day, DaysInAMonth(year, month));
  // Keeps the time of day of the original value.
  return ComposeDateTime(EncodeDate(year, month, day), TimeOf(value));
}

void ReplaceDate(TDateTime& value, TDateTime newDate) { value = ComposeDateTime(DateOf(newDate), TimeOf(value)); }

void ReplaceTime(TDateTime& value, TDateTime newTime) { value = ComposeDateTime(DateOf(value), TimeOf(newTime)); }

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TSplit s = Split(value);
  // The stamp's Date counts days with 0001-01-01 as day 1, so serial 0 becomes 693594; Time is the
  // millisecond of the day.
  return TTimeStamp{s.MSec, static_cast<int32_t>(s.Day + kDateDelta)};
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  // Time must be a millisecond within one day and Date must be at least day 1.
  if (stamp.Time < 0 || stamp.Time >= kMSecsPerDayInt || stamp.Date < 1 || stamp.Date > 3652059)
    throw EConvertError("Invalid time stamp");
  return Compose(static_cast<int64_t>(stamp.Date) - kDateDelta, stamp.Time);
}

// ---------------------------------------------------------------------------
// Text.

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
  return TDateTimeFormatter(value, settings).Run(format);
}

std::string DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("ddddd", value, settings);
}
std::string TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }
std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("tt", value, settings);
}
std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TScanner scan(s, settings);
  TDateTime date;
  if (!scan.Date(date) || !scan.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TScanner scan(s, settings);
  TDateTime time;
  if (!scan.Time(time) || !scan.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& settings) {
  TScanner scan(s, settings);
  TDateTime date, time = 0;
  // Parses a date, then an optional time; time stays 0 for a date alone. On failure a fresh
  // time-only parse is tried, so "10:30" gives that time with a date part of 0.
  if (scan.Date(date) && (scan.AtEnd() || (scan.Time(time) && scan.AtEnd()))) {
    value = ComposeDateTime(date, time);
    return true;
  }
  return TryStrToTime(s, value, settings);
}

bool TryStrToDate(std::string_view s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings()); }
bool TryStrToTime(std::string_view s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings()); }
bool TryStrToDateTime(std::string_view s, TDateTime& value) { return TryStrToDateTime(s, value, FormatSettings()); }

TDateTime StrToDate(std::string_view s) { return StrToDate(s, FormatSettings()); }
TDateTime StrToDate(std::string_view s, const TFormatSettings& settings) {
  TDateTime v;
  // Raises EConvertError naming the text in quotes.
  if (!TryStrToDate(s, v, settings)) InvalidText(s, "date");
  return v;
}

TDateTime StrToTime(std::string_view s) { return StrToTime(s, FormatSettings()); }
TDateTime StrToTime(std::string_view s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToTime(s, v, settings)) InvalidText(s, "time");
  return v;
}

TDateTime StrToDateTime(std::string_view s) { return StrToDateTime(s, FormatSettings()); }
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, settings)) InvalidText(s, "date and time");
  return v;
}

// The Def variants parse with the current FormatSettings and return the default instead of
// raising.
TDateTime StrToDateDef(std::string_view s, TDateTime defaultValue) {
  TDateTime v;
  return TryStrToDate(s, v) ? v : defaultValue;
}

TDateTime StrToTimeDef(std::string_view s, TDateTime defaultValue) {
  TDateTime v;
  return TryStrToTime(s, v) ? v : defaultValue;
}

TDateTime StrToDateTimeDef(std::string_view s, TDateTime defaultValue) {
  TDateTime v;
  return TryStrToDateTime(s, v) ? v : defaultValue;
}

}  // namespace plat
