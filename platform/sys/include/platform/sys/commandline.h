// A program's command line: what every program of the system does with one it does not take. It
// says how it is started (its usage) on stderr and ends with kUsageExitCode, having done nothing
// else: an argument it does not know is never taken for another one, nor left unread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

// The exit code of a program given a command line it does not take.
inline constexpr int kUsageExitCode = 2;

// Says "usage: <usage>" on stderr, each further line of usage (another form of the command) set
// under the first, and returns kUsageExitCode for the program to end with.
int SayUsage(std::string_view usage);

// Whether an argument is an option: it begins with "-" ("-" alone too). No program of the system
// takes a path in that form: a file of such a name is given as "./-name".
bool IsOption(std::string_view argument);

// Whether args (the arguments after the program's name) are least to most plain arguments (paths,
// words), none of them an option.
bool TakesPlainArguments(const std::vector<std::string>& args, std::size_t least, std::size_t most);

}  // namespace platform::sys
