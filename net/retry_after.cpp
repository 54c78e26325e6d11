/*
 * Reads Retry-After values. A value starting with a digit is taken as whole delta-seconds. Any
 * other value must be one of three HTTP date forms, split into blank-separated words and checked
 * field by field. A parsed date becomes Unix seconds through a civil-date calculation. The wait is
 * that date minus the answer's Date header, or minus the local clock when the header is
 * unreadable. Results saturate at kRetryAfterLimitMs.
 */
#include "net/retry_after.h"

#include <cstring>
#include <vector>

namespace net {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// All of `text` as a decimal number of at most `max_digits` digits.
bool ReadNumber(const std::string& text, size_t max_digits, int* value) {
  // The digit limit keeps n well inside int. For example, "08" reads as 8, and "008" is rejected
  // when the limit is two.
  if (text.empty() || text.size() > max_digits) return false;
  int n = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  *value = n;
  return true;
}

// "Jan".."Dec" (any case) as 1..12, else 0.
int MonthNumber(const std::string& name) {
  static const char kMonths[] = "janfebmaraprmayjunjulaugsepoctnovdec";
  if (name.size() != 3) return 0;
  char lower[4] = {};
  for (int i = 0; i < 3; ++i) {
    const char c = name[static_cast<size_t>(i)];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (int m = 0; m < 12; ++m)
    if (std::memcmp(kMonths + 3 * m, lower, 3) == 0) return m + 1;
  return 0;
}

bool IsWord(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// "hh:mm:ss".
bool ReadClock(const std::string& text, int* h, int* m, int* s) {
  // The fixed length of eight rejects one-digit fields such as "8:49:37".
  return text.size() == 8 && text[2] == ':' && text[5] == ':' &&
         ReadNumber(text.substr(0, 2), 2, h) &&
         ReadNumber(text.substr(3, 2), 2, m) &&
         ReadNumber(text.substr(6, 2), 2, s);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // Runs of blanks make no empty words, so the asctime form's double space before a one-digit day
  // still yields five words.
  for (char c : text) {
    if (IsBlank(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // This counts years from March, which puts the leap day at a year's end. For 1970-01-01: y
  // becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 − 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Compose(int year, int month, int day, int h, int m, int s,
             int64_t* unix_seconds) {
  // MonthNumber's 0 for an unknown name fails here. Years before 1970 are refused.
  if (month < 1 || month > 12 || year < 1970 || day < 1 ||
      day > DaysInMonth(year, month) || h > 23 || m > 59 || s > 60)
    return false;
  *unix_seconds = DaysFromCivil(year, month, day) * 86400 + h * 3600 + m * 60 +
                  (s == 60 ? 59 : s);  // a leap second reads as :59
  return true;
}

}  // namespace

bool StatusTakesRetryAfter(unsigned long http_status) {
  return http_status == 429 || http_status == 503;
}

bool ParseHttpDate(const std::string& text, int64_t* unix_seconds) {
  const std::vector<std::string> w = Words(text);
  int year = 0, day = 0, h = 0, m = 0, s = 0;
  // The weekday is only checked for being letters; it is not compared with the date.
  if (w.size() == 6 && w[0].size() == 4 && w[0][3] == ',' &&
      IsWord(w[0].substr(0, 3)) && w[5] == "GMT") {
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    return ReadNumber(w[1], 2, &day) && ReadNumber(w[3], 4, &year) &&
           w[3].size() == 4 && ReadClock(w[4], &h, &m, &s) &&
           Compose(year, MonthNumber(w[2]), day, h, m, s, unix_seconds);
  }
  if (w.size() == 4 && w[0].size() > 1 && w[0].back() == ',' &&
      IsWord(w[0].substr(0, w[0].size() - 1)) && w[3] == "GMT") {
    // "Sunday, 06-Nov-94 08:49:37 GMT": a two-digit year below 70 is in
    // this century.
    const std::string& d = w[1];
    if (d.size() != 9 || d[2] != '-' || d[6] != '-') return false;
    if (!ReadNumber(d.substr(0, 2), 2, &day) ||
        !ReadNumber(d.substr(7, 2), 2, &year) || !ReadClock(w[2], &h, &m, &s))
      return false;
    // For example, "28" becomes 2028 and "94" becomes 1994.
    year += year < 70 ? 2000 : 1900;
    return Compose(year, MonthNumber(d.substr(3, 3)), day, h, m, s,
                   unix_seconds);
  }
  if (w.size() == 5 && w[0].size() == 3 && IsWord(w[0])) {
    // "Sun Nov  6 08:49:37 1994"
    return ReadNumber(w[2], 2, &day) && ReadClock(w[3], &h, &m, &s) &&
           w[4].size() == 4 && ReadNumber(w[4], 4, &year) &&
           Compose(year, MonthNumber(w[1]), day, h, m, s, unix_seconds);
  }
  return false;
}

uint32_t RetryAfterMs(const std::string& value, const std::string& date,
                      int64_t now_unix) {
  const std::string v = Trimmed(value);
  if (v.empty()) return 0;
  if (IsDigit(v[0])) {
    uint64_t seconds = 0;
    for (char c : v) {
      if (!IsDigit(c)) return 0;  // "1.5", "10s": not delta-seconds
      seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
      // Clamping inside the loop keeps seconds bounded however many digits follow. A 23-digit
      // value ends at the limit.
      if (seconds * 1000 >= kRetryAfterLimitMs) seconds = kRetryAfterLimitMs;
    }
    const uint64_t ms = seconds * 1000;
    return ms >= kRetryAfterLimitMs ? kRetryAfterLimitMs
                                    : static_cast<uint32_t>(ms);
  }
  int64_t until = 0;
  if (!ParseHttpDate(v, &until)) return 0;
  int64_t answered = 0;
  // For example, a value of 08:50:07 against a Date of 08:49:37 waits 30000 ms, whatever the local
  // clock reads.
  const int64_t from =
      ParseHttpDate(Trimmed(date), &answered) ? answered : now_unix;
  // A moment now or in the past asks for no wait.
  if (until <= from) return 0;
  const int64_t seconds = until - from;
  // Seconds are compared before multiplying, so a date far ahead cannot overflow the product.
  return seconds >= kRetryAfterLimitMs / 1000
             ? kRetryAfterLimitMs
             : static_cast<uint32_t>(seconds * 1000);
}

}  // namespace net
