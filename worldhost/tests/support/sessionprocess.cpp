/*
 * Forks a child that runs a whole engine on one world and obeys one-letter requests over a pair of
 * pipes, so that a single test can play several user sessions. The parent sends 's' or 'c' and
 * reads lines back: first "1" or "0" for the load, then for each save its result, its notices and
 * a closing ".". Each side flushes what it has written before it reads again, or both would wait
 * for ever. The child leaves when its input ends.
 */
#include "support/sessionprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine.h"
#include "support/enginescope.h"
#include "support/runningengine.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/worldfiles.h"

namespace whtest {

namespace {

namespace fs = std::filesystem;

// Gives 1 only when the call returns 1 and also sets out to 1, else 2; that leaves 0 to mean, in
// the parent, that no answer came.
int FileSave() {
  int out = -1;
  return RAPFileSave(&out) == 1 && out == 1 ? 1 : 2;
}

// The running world's first item renamed, differently in every process and every time.
void ChangeTheWorld() {
  // The process id tells sessions apart and the counter tells the saves of one session apart.
  static int changes = 0;
  CRSector* room = WHState().currentRoom;
  if (!room || !room->items) return;
  std::snprintf(room->items->name, sizeof room->items->name, "Renamed %d.%d", static_cast<int>(getpid()), ++changes);
}

void Serve(const fs::path& world, bool settingsKept, FILE* in, FILE* out) {
  // What the user's settings recorded of the files beside the world stays from the sessions before,
  // as it does for a user, unless the settings are lost.
  if (!settingsKept) ClearUserSettings();
  // Set before the engine is built, so that it covers the engine's start as well as its end.
  KeepUserSettings();
  RunningEngine engine(64, 48);
  std::fprintf(out, "%d\n", engine.Start() == 1 && engine.Load(world.string()) == 1 ? 1 : 0);
  std::fflush(out);
  // Any other byte, or the end of the input, ends the loop; the engine is then shut down as it
  // goes out of scope.
  for (int asked; (asked = std::fgetc(in)) == 's' || asked == 'c';) {
    if (asked == 'c') ChangeTheWorld();
    const std::size_t before = engine.Notices().size();
    std::fprintf(out, "%d\n", FileSave());
    const std::vector<std::string> notices = engine.Notices();
    for (std::size_t i = before; i < notices.size(); ++i) {
      std::string notice = notices[i];
      // The parent reads one notice per line, so a notice of several lines must be joined into
      // one.
      std::replace(notice.begin(), notice.end(), '\n', ' ');
      std::fprintf(out, "%s\n", notice.c_str());
    }
    std::fprintf(out, ".\n");
    std::fflush(out);
  }
}

}  // namespace

SessionProcess::SessionProcess(const fs::path& world, bool settingsKept) {
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  child_ = fork();
  if (child_ == 0) {
    // If the child kept its copy of this writing end, it would never see its own input end.
    close(toChild[1]);
    close(fromChild[0]);
    Serve(world, settingsKept, fdopen(toChild[0], "r"), fdopen(fromChild[1], "w"));
    _exit(0);
  }
  close(toChild[0]);
  close(fromChild[1]);
  to_ = fdopen(toChild[1], "w");
  from_ = fdopen(fromChild[0], "r");
  loaded_ = child_ > 0 && Line() == "1";
}

SessionProcess::~SessionProcess() {
  // Closing the child's input comes before the wait, because the child stays in its loop until
  // then.
  if (to_) std::fclose(to_);
  if (from_) std::fclose(from_);
  int status = 0;
  if (child_ > 0) waitpid(child_, &status, 0);
}

SessionProcess::Saved SessionProcess::Save(bool changed) {
  Saved saved;
  if (!loaded_ || std::fputc(changed ? 'c' : 's', to_) == EOF || std::fflush(to_) != 0) return saved;
  saved.result = std::atoi(Line().c_str());
  // A reply that breaks off ends this loop too, as Line() gives "" at the end of the stream.
  for (std::string line; !(line = Line()).empty() && line != ".";) saved.notices.push_back(line);
  return saved;
}

std::string SessionProcess::Line() {
  char line[4096] = "";
  if (!from_ || !std::fgets(line, sizeof line, from_)) return "";
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool SingleThreaded() {
  return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()) == 1;
}

}  // namespace whtest
