// Saves past the user's file size limit ("ulimit -f"), as the programs meet them: the work runs in
// a child process that first does what every Qt program's main does first, and lowers the limit
// where the work says.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildEnd {
  bool killed = false;  // by a signal, not its own exit
  int signal = 0;
  std::string said;     // what the work handed back (the boxes it showed, say)
};

// Runs work in a child process after the programs' shared start-up; what work returns comes back
// in said. The child's changes to this process's objects stay in the child; its files do not.
ChildEnd InChildProgram(const std::function<std::string()>& work);
// In the child: from now on its files may hold at most bytes.
void LimitFileSize(long bytes);
// The two together: the limit from the work's start.
ChildEnd UnderFileSizeLimit(long bytes, const std::function<std::string()>& work);

// The names in folder, sorted: a save's temporary left beside its file shows here.
std::vector<std::string> Names(const std::string& folder);

}  // namespace testsupport
