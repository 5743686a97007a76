// The time pattern of an AT row, 17 characters of fixed fields: kind ("M" monthly, "W" weekly),
// year (4), month, date or day of the week, hour, minute, second, clicks (2 each); "A" fills a
// field for All, "D" for Once. The AT dialog builds it from lists; this is its model, without a
// window: the lists' entries and selections, composing, parsing, the spin steps, the presets and
// the three consistency rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct tagRDATETIME;

namespace oxelpad {

constexpr int kFirstListedYear = 1999;
constexpr int kYearsAhead = 20;       // the year list runs to this year + 20
constexpr int kYearWithoutClock = 2010;  // "this year" when the clock cannot be read
constexpr size_t kMaxAtPattern = 64;     // what the dialog hands back

// The fixed lists (index 0 "All", index 1 "Once", then the values).
const std::vector<std::string>& MonthEntries();
const std::vector<std::string>& DateEntries();
const std::vector<std::string>& DayEntries();
const std::vector<std::string>& HourEntries();
const std::vector<std::string>& ClickEntries();
// "All", "Once", then the years from 1999 to lastYear.
std::vector<std::string> YearEntries(int lastYear);

// The dialog's lists and texts. A list index of -1 means nothing is selected (which composes as
// All). Minute and second are "All", "Once" or a number as text.
struct AtState {
  bool weekly = false;
  std::vector<std::string> years = YearEntries(kYearWithoutClock + kYearsAhead);
  int year = 0, month = 0, date = 0, day = 0, hour = 0, clicks = 0;
  std::string minute = "All", second = "All";
};

// Every list at All, with the year list up to lastYear.
AtState AllAtState(int lastYear);
// The local date and time: monthly, clicks Once.
void SetFromClock(const tagRDATETIME& now, AtState& state);
// Reads a stored pattern into the lists (only the positions it has; a field it lacks and a value
// no list holds leave nothing selected). A four-digit year the list lacks is added to it.
void ParsePattern(std::string_view pattern, AtState& state);
std::string ComposePattern(const AtState& state);

// One step of the minute or second spin: a delta of 0 or less is the up arrow.
std::string SpinStep(std::string_view value, int delta);

enum class AtPreset { OnceOnApril1st2000, EveryMondayAt9, OnceAMinute };
void ApplyPreset(AtPreset preset, AtState& state);

// The three rules, in order; the message (strings.h) of the first that fails, 0 when all pass.
int CheckPattern(std::string_view pattern);

}  // namespace oxelpad
