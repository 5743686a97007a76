#include "atpattern.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "corekit/datetime.h"
#include "corekit/texthelp.h"
#include "stringtable.h"

namespace oxelpad {

namespace {

constexpr char kAll[] = "All";
constexpr char kOnce[] = "Once";
constexpr int kAllIndex = 0;
constexpr int kOnceIndex = 1;

// Positions of the fields.
constexpr size_t kKindAt = 0, kYearAt = 1, kYearLength = 4, kMonthAt = 5, kDateAt = 7, kHourAt = 9,
                 kMinuteAt = 11, kSecondAt = 13, kClicksAt = 15;

// A two-character field's number is the list index less this.
constexpr int kMonthOffset = 2, kDayOffset = 2, kHourOffset = 2, kDateOffset = 1, kClicksOffset = 1;

constexpr int kMinuteMax = 59;

std::vector<std::string> WithAllOnce(std::initializer_list<const char*> values) {
  std::vector<std::string> entries{kAll, kOnce};
  entries.insert(entries.end(), values.begin(), values.end());
  return entries;
}

std::vector<std::string> Numbers(int first, int last) {
  std::vector<std::string> entries{kAll, kOnce};
  for (int n = first; n <= last; ++n) entries.push_back(std::to_string(n));
  return entries;
}

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// A list's field: "AA" for All or no selection, "DD" for Once, else the number the index stands for.
std::string ListField(int index, int offset) {
  if (index <= kAllIndex) return "AA";
  if (index == kOnceIndex) return "DD";
  return TwoDigits(index - offset);
}

std::string TextField(const std::string& value) {
  if (value == kAll) return "AA";
  if (value == kOnce) return "DD";
  int n = 0;
  RUSafeATOI(value.c_str(), &n);
  return TwoDigits(n);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The two characters at position as a list index; -1 when the pattern lacks them or no entry of
// the list stands for them.
int ParseListField(std::string_view pattern, size_t position, int offset, size_t count) {
  if (pattern.size() <= position) return -1;
  if (pattern[position] == 'A') return kAllIndex;
  if (pattern[position] == 'D') return kOnceIndex;
  const std::string_view digits = pattern.substr(position, 2);
  if (digits.size() != 2 || !AllDigits(digits)) return -1;
  const int index = std::stoi(std::string(digits)) + offset;
  return index < static_cast<int>(count) ? index : -1;
}

std::string ParseTextField(std::string_view pattern, size_t position) {
  if (pattern.size() <= position || pattern[position] == 'A') return kAll;
  if (pattern[position] == 'D') return kOnce;
  const std::string_view digits = pattern.substr(position, 2);
  return digits.size() == 2 && AllDigits(digits) ? std::string(digits) : kAll;
}

// Selects the year four characters name; a year the list lacks is added in order.
int ParseYear(std::string_view pattern, std::vector<std::string>& years) {
  if (pattern.size() <= kYearAt) return -1;
  if (pattern[kYearAt] == 'A') return kAllIndex;
  if (pattern[kYearAt] == 'D') return kOnceIndex;
  const std::string_view year = pattern.substr(kYearAt, kYearLength);
  for (size_t i = kOnceIndex + 1; i < years.size(); ++i)
    if (std::string_view(years[i]).substr(0, kYearLength) == year) return static_cast<int>(i);
  if (year.size() != kYearLength || !AllDigits(year)) return -1;
  auto at = std::find_if(years.begin() + kOnceIndex + 1, years.end(),
                         [&](const std::string& entry) { return entry > year; });
  return static_cast<int>(years.insert(at, std::string(year)) - years.begin());
}

int FindEntry(const std::vector<std::string>& entries, const std::string& text) {
  auto found = std::find(entries.begin(), entries.end(), text);
  return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

}  // namespace

const std::vector<std::string>& MonthEntries() {
  static const std::vector<std::string> entries =
      WithAllOnce({"January", "February", "March", "April", "May", "June", "July", "August", "September",
                   "October", "November", "December"});
  return entries;
}

const std::vector<std::string>& DateEntries() {
  static const std::vector<std::string> entries = Numbers(1, 31);
  return entries;
}

const std::vector<std::string>& DayEntries() {
  static const std::vector<std::string> entries =
      WithAllOnce({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
  return entries;
}

const std::vector<std::string>& HourEntries() {
  static const std::vector<std::string> entries = Numbers(0, 23);
  return entries;
}

const std::vector<std::string>& ClickEntries() {
  static const std::vector<std::string> entries = WithAllOnce({});
  return entries;
}

std::vector<std::string> YearEntries(int lastYear) { return Numbers(kFirstListedYear, lastYear); }

AtState AllAtState(int lastYear) {
  AtState state;
  state.years = YearEntries(lastYear);
  return state;
}

void SetFromClock(const tagRDATETIME& now, AtState& state) {
  state.weekly = false;
  if (int year = FindEntry(state.years, std::to_string(now.year)); year > kOnceIndex) state.year = year;
  state.month = now.month + kMonthOffset;
  state.date = now.day + kDateOffset;
  state.day = now.weekday + kDayOffset;
  state.hour = now.hour + kHourOffset;
  state.minute = std::to_string(now.minute);
  state.second = std::to_string(now.second);
  state.clicks = kOnceIndex;
}

void ParsePattern(std::string_view pattern, AtState& state) {
  state.weekly = !pattern.empty() && pattern[kKindAt] == 'W';
  state.year = ParseYear(pattern, state.years);
  state.month = ParseListField(pattern, kMonthAt, kMonthOffset, MonthEntries().size());
  if (state.weekly) {
    state.day = ParseListField(pattern, kDateAt, kDayOffset, DayEntries().size());
    state.date = kAllIndex;
  } else {
    state.date = ParseListField(pattern, kDateAt, kDateOffset, DateEntries().size());
    state.day = kAllIndex;
  }
  state.hour = ParseListField(pattern, kHourAt, kHourOffset, HourEntries().size());
  state.minute = ParseTextField(pattern, kMinuteAt);
  state.second = ParseTextField(pattern, kSecondAt);
  state.clicks = ParseListField(pattern, kClicksAt, kClicksOffset, ClickEntries().size());
}

std::string ComposePattern(const AtState& state) {
  std::string pattern(1, state.weekly ? 'W' : 'M');
  const bool hasYear = state.year >= 0 && state.year < static_cast<int>(state.years.size());
  const std::string year = hasYear ? state.years[state.year] : kAll;
  if (year == kAll) pattern += "AAAA";
  else if (year == kOnce) pattern += "DDDD";
  else pattern += year.substr(0, kYearLength);
  pattern += state.weekly ? std::string("AA") : ListField(state.month, kMonthOffset);
  pattern += state.weekly ? ListField(state.day, kDayOffset) : ListField(state.date, kDateOffset);
  pattern += ListField(state.hour, kHourOffset);
  pattern += TextField(state.minute);
  pattern += TextField(state.second);
  pattern += ListField(state.clicks, kClicksOffset);
  return pattern;
}

std::string SpinStep(std::string_view value, int delta) {
  const bool up = delta <= 0;
  if (value == kAll) return up ? kOnce : kAll;
  if (value == kOnce) return up ? "0" : kAll;
  int n = 0;
  RUSafeATOI(std::string(value).c_str(), &n);
  if (n < 0) return kOnce;
  if (n > kMinuteMax) return std::to_string(kMinuteMax);
  if (up) return std::to_string(std::min(n + 1, kMinuteMax));
  return n == 0 ? kOnce : std::to_string(n - 1);
}

void ApplyPreset(AtPreset preset, AtState& state) {
  constexpr int kApril = 3, kMonday = 1;
  switch (preset) {
    case AtPreset::OnceOnApril1st2000:
      state.year = FindEntry(state.years, "2000");
      state.month = kApril + kMonthOffset;
      state.date = 1 + kDateOffset;
      state.hour = kOnceIndex;
      state.minute = state.second = kOnce;
      state.clicks = kOnceIndex;
      state.weekly = false;
      break;
    case AtPreset::EveryMondayAt9:
      state.year = kAllIndex;
      state.day = kMonday + kDayOffset;
      state.hour = 9 + kHourOffset;
      state.minute = state.second = kOnce;
      state.clicks = kOnceIndex;
      state.weekly = true;
      break;
    case AtPreset::OnceAMinute:
      state.year = state.day = state.hour = kAllIndex;
      state.minute = kAll;
      state.second = kOnce;
      state.clicks = kOnceIndex;
      state.weekly = true;
      break;
  }
}

int CheckPattern(std::string_view pattern) {
  if (pattern.empty() || (pattern[kKindAt] != 'M' && pattern[kKindAt] != 'W')) return kStrAtKind;
  const bool weekly = pattern[kKindAt] == 'W';
  // The units from the largest down; a weekly pattern's month is no unit of it.
  std::string units;
  for (size_t i = kYearAt; i < pattern.size(); ++i)
    if (!weekly || (i != kMonthAt && i != kMonthAt + 1)) units += pattern[i];
  const size_t firstGiven = units.find_first_not_of('A');
  if (firstGiven != std::string::npos && units.find('A', firstGiven) != std::string::npos) return kStrAtAllAbove;
  const size_t firstOnce = units.find('D');
  if (firstOnce != std::string::npos && units.find_first_not_of('D', firstOnce) != std::string::npos)
    return kStrAtOnceBelow;
  return 0;
}

}  // namespace oxelpad
