#include "rpc/date_time.h"

#include <chrono>
#include <cstdint>

namespace vantoro::rpc {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (civil calendar arithmetic).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2 ? 1 : 0), m, d};
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Reads exactly `count` digits at `pos`.
bool read_digits(std::string_view text, std::size_t& pos, std::size_t count, std::int64_t& out) {
  if (pos + count > text.size()) return false;
  std::int64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  out = value;
  return true;
}

bool consume(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// Writes a number with at least `width` digits, zeros in front.
void put_digits(char*& out, std::uint64_t value, int width) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = count; i < width; ++i) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
}

}  // namespace

std::string format_iso8601(std::int64_t epoch_ms) {
  const std::int64_t days = floor_div(epoch_ms, 86'400'000);
  const std::int64_t ms_of_day = epoch_ms - days * 86'400'000;
  const Civil date = civil_from_days(days);
  const auto hours = static_cast<int>(ms_of_day / 3'600'000);
  const auto minutes = static_cast<int>(ms_of_day / 60'000 % 60);
  const auto seconds = static_cast<int>(ms_of_day / 1000 % 60);
  const auto millis = static_cast<int>(ms_of_day % 1000);
  // Written digit by digit: this runs for every date-time of every answer.
  char buffer[48];
  char* p = buffer;
  if (date.year >= 0 && date.year <= 9999) {
    put_digits(p, static_cast<std::uint64_t>(date.year), 4);
  } else {
    *p++ = date.year < 0 ? '-' : '+';
    put_digits(p, static_cast<std::uint64_t>(date.year < 0 ? -date.year : date.year), 6);
  }
  *p++ = '-';
  put_digits(p, date.month, 2);
  *p++ = '-';
  put_digits(p, date.day, 2);
  *p++ = 'T';
  put_digits(p, static_cast<std::uint64_t>(hours), 2);
  *p++ = ':';
  put_digits(p, static_cast<std::uint64_t>(minutes), 2);
  *p++ = ':';
  put_digits(p, static_cast<std::uint64_t>(seconds), 2);
  *p++ = '.';
  put_digits(p, static_cast<std::uint64_t>(millis), 3);
  *p++ = 'Z';
  return std::string(buffer, p);
}

std::optional<std::int64_t> parse_iso8601(std::string_view text) {
  std::size_t pos = 0;
  std::int64_t year = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    const bool negative = text[0] == '-';
    pos = 1;
    if (!read_digits(text, pos, 6, year)) return std::nullopt;
    if (negative && year == 0) return std::nullopt;  // -000000 is not a year
    if (negative) year = -year;
  } else if (!read_digits(text, pos, 4, year)) {
    return std::nullopt;
  }
  std::int64_t month = 0;
  std::int64_t day = 0;
  if (!consume(text, pos, '-') || !read_digits(text, pos, 2, month)) return std::nullopt;
  if (!consume(text, pos, '-') || !read_digits(text, pos, 2, day)) return std::nullopt;
  if (month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > days_in_month(year, static_cast<unsigned>(month))) return std::nullopt;

  std::int64_t hour = 0, minute = 0, second = 0, millis = 0, offset_minutes = 0;
  if (pos < text.size()) {
    if (!consume(text, pos, 'T')) return std::nullopt;
    if (!read_digits(text, pos, 2, hour) || !consume(text, pos, ':') ||
        !read_digits(text, pos, 2, minute)) {
      return std::nullopt;
    }
    if (consume(text, pos, ':')) {
      if (!read_digits(text, pos, 2, second)) return std::nullopt;
      if (consume(text, pos, '.')) {
        std::size_t digits = 0;
        std::int64_t scale = 100;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
          millis += (text[pos] - '0') * scale;
          scale /= 10;
          ++pos;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
      }
    }
    if (consume(text, pos, 'Z')) {
      // UTC
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      const int sign = text[pos] == '-' ? -1 : 1;
      ++pos;
      std::int64_t oh = 0, om = 0;
      if (!read_digits(text, pos, 2, oh) || !consume(text, pos, ':') ||
          !read_digits(text, pos, 2, om) || oh > 23 || om > 59) {
        return std::nullopt;
      }
      offset_minutes = sign * (oh * 60 + om);
    }
    if (pos != text.size()) return std::nullopt;
    const bool end_of_day = hour == 24 && minute == 0 && second == 0 && millis == 0;
    if ((hour > 23 && !end_of_day) || minute > 59 || second > 59) return std::nullopt;
  }
  const std::int64_t days =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t ms = days * 86'400'000 + hour * 3'600'000 + minute * 60'000 + second * 1000 +
                          millis - offset_minutes * 60'000;
  if (ms > kMaxEpochMs || ms < -kMaxEpochMs) return std::nullopt;
  return ms;
}

std::int64_t now_epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace vantoro::rpc
