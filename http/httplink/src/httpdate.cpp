// HTTP dates in the form of RFC 1123 with a leading blank, read and
// written field by field, and the order of two times.
#include "httplink/httpdate.h"

#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/items.h"
#include "rtbase/str.h"

namespace httplink {

namespace {

constexpr const char* kDayNames[7] = {" Sun, ", " Mon, ", " Tue, ", " Wed, ", " Thu, ", " Fri, ", " Sat, "};
constexpr const char* kMonthNames[12] = {" Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                                         " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec "};
// The three-letter names as the reader compares them.
constexpr const char* kDayKeys[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr const char* kMonthKeys[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr char kSeparators[] = " ,:";
constexpr qk::DWORD kItemHigh = 31;

// Index of the lower-cased item among the names, -1 when it is none of them.
int NameIndex(const char* item, const char* const* keys, int count) {
  char name[kItemHigh + 1];
  rtbase::StrAssign(kItemHigh, name, kItemHigh, item);
  rtbase::StrLower(kItemHigh, name);
  for (int i = 0; i < count; ++i)
    if (rtbase::StrEqual(kItemHigh, name, 3, keys[i])) return i;
  return -1;
}

void AppendTwoDigits(qk::DWORD high, char* text, unsigned value) {
  char digits[3] = {static_cast<char>('0' + (value / 10) % 10), static_cast<char>('0' + value % 10), 0};
  rtbase::StrAppend(high, text, 2, digits);
}

}  // namespace

void SystemTimeToString(const w32::SYSTEMTIME& time, qk::DWORD high, char* text) {
  if (!text) return;
  text[0] = 0;
  if (time.wDayOfWeek < 7) rtbase::StrAppend(high, text, 6, kDayNames[time.wDayOfWeek]);
  AppendTwoDigits(high, text, time.wDay);
  if (time.wMonth >= 1 && time.wMonth <= 12) rtbase::StrAppend(high, text, 5, kMonthNames[time.wMonth - 1]);
  char year[12];
  bool ok = false;
  rtbase::CardToStr(time.wYear, sizeof(year) - 1, year, 10, ok);
  rtbase::StrAppend(high, text, sizeof(year) - 1, year);
  rtbase::StrAppend(high, text, 1, " ");
  AppendTwoDigits(high, text, time.wHour);
  rtbase::StrAppend(high, text, 1, ":");
  AppendTwoDigits(high, text, time.wMinute);
  rtbase::StrAppend(high, text, 1, ":");
  AppendTwoDigits(high, text, time.wSecond);
  rtbase::StrAppend(high, text, 4, " GMT");
}

void StringToSystemTime(qk::DWORD high, const char* text, w32::SYSTEMTIME& time) {
  if (!text) return;
  char item[kItemHigh + 1];
  auto take = [&](qk::DWORD index) {
    rtbase::StrItem(kItemHigh, item, high, text, sizeof(kSeparators) - 1, kSeparators, index);
  };
  // A numeric field is set only from an item that is wholly a number.
  auto number = [&](qk::DWORD index, qk::WORD& field) {
    take(index);
    bool ok = false;
    qk::DWORD v = rtbase::StrToCard(kItemHigh, item, 10, ok);
    if (ok && v <= 0xFFFF) field = static_cast<qk::WORD>(v);
  };
  take(0);
  int day = NameIndex(item, kDayKeys, 7);
  if (day >= 0) time.wDayOfWeek = static_cast<qk::WORD>(day);
  number(1, time.wDay);
  take(2);
  int month = NameIndex(item, kMonthKeys, 12);
  if (month >= 0) time.wMonth = static_cast<qk::WORD>(month + 1);
  number(3, time.wYear);
  number(4, time.wHour);
  number(5, time.wMinute);
  number(6, time.wSecond);
  time.wMilliseconds = 0;
}

std::int32_t CompareSystemTime(const w32::SYSTEMTIME& a, const w32::SYSTEMTIME& b) {
  const qk::WORD av[6] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond};
  const qk::WORD bv[6] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond};
  for (int i = 0; i < 6; ++i) {
    if (av[i] > bv[i]) return 1;
    if (av[i] < bv[i]) return -1;
  }
  return 0;
}

}  // namespace httplink
