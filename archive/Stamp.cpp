/*
 * Parses a frame's date "DD.MM.YYYY" and time "HH:MM:SS" into seconds since 1970-01-01 00:00:00,
 * with no time zone applied. Malformed text and impossible dates or times give nullopt.
 */
#include "archive/Stamp.h"

namespace orbilog::archive {
namespace {

// The number of digits at text[at], text[at + 1], ...; -1 unless all are digits.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    // Callers must keep at + count within text; StampSeconds checks the sizes before calling.
    int number = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Counts years from March so the leap day falls at the end of the year. For 1970-01-01: y
    // 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468
    // = 0.
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<std::int64_t> StampSeconds(std::string_view date, std::string_view time) {
    if (date.size() != 10 || time.size() != 8 || date[2] != '.' || date[5] != '.' || time[2] != ':' || time[5] != ':')
        return std::nullopt;
    const int day = Digits(date, 0, 2), month = Digits(date, 3, 2), year = Digits(date, 6, 4);
    const int hour = Digits(time, 0, 2), minute = Digits(time, 3, 2), second = Digits(time, 6, 2);
    // Four digits bound the year to 0..9999. The day's upper bound is checked once the month is
    // known.
    if (day < 1 || month < 1 || month > 12 || year < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = MonthDays[month - 1] + (month == 2 && Leap(year) ? 1 : 0);
    if (day > days) return std::nullopt;
    // For example, 02.01.1970 00:00:01 gives 1 * 86400 + 1 = 86401.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace orbilog::archive
