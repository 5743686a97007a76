#include "support/xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sys/process.h"

namespace dktest {

uint32_t WindowId(const std::string& title) {
  std::string out;
  if (FILE* pipe = popen((std::string(XWININFO) + " -name '" + title + "' 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  const size_t at = out.find("Window id: ");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(out.c_str() + at + 11, nullptr, 0));
}

int OpenMenus() {
  std::string tree;
  if (FILE* pipe = popen((std::string(XWININFO) + " -root -tree 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) tree += buffer;
    pclose(pipe);
  }
  int menus = 0;
  for (size_t at = 0; (at = tree.find("\"talvo\": (\"talvo\" \"talvo\")", at)) != std::string::npos; ++at) ++menus;
  return menus;
}

bool Xdotool(const std::vector<std::string>& args) {
  const std::string program = platform::sys::FindProgram("xdotool");
  return !program.empty() && platform::sys::RunProgramAndWait(program, args, "") == 0;
}

FirstFrameReport::FirstFrameReport() {
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  child = fcntl(ends[1], F_DUPFD, 3);
  close(ends[1]);
}

FirstFrameReport::~FirstFrameReport() {
  if (ends[0] >= 0) close(ends[0]);
  CloseChildsEnd();
}

void FirstFrameReport::CloseChildsEnd() {
  if (child >= 0) close(child);
  child = -1;
}

bool FirstFrameReport::Shown() const {
  pollfd first{ends[0], POLLIN, 0};
  return poll(&first, 1, 0) != 0;
}

}  // namespace dktest
