/*
 * Forks a child that unpacks with a silent UI and kills itself at a chosen record, so the parent's
 * test process survives to examine what is left on disk.
 */
#include "killedunpack.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "unpack/unpacker.h"

namespace unpacktest {

namespace {

class KilledUi : public setup::UnpackUi {
 public:
  explicit KilledUi(int killAt) : killAt_(killAt) {}
  void Log(const std::string&) override {}
  void Box(setup::InstallerBox) override {}
  void Say(const std::string&) override {}
  void Pump() override {}
  bool Advance(const std::string&) override {
    // SIGKILL cannot be caught, so no destructor or cleanup runs.
    if (++records_ == killAt_) raise(SIGKILL);
    return true;
  }

 private:
  int killAt_;
  int records_ = 0;
};

}  // namespace

bool UnpackKilledAt(const std::string& archive, const std::string& target, const std::string& registered, int killAt) {
  const pid_t unpacker = fork();
  if (unpacker < 0) return false;
  if (unpacker == 0) {
    KilledUi ui(killAt);
    setup::Unpack(archive, target, ui, {registered});
    // Reached when killAt exceeds the records seen; the parent then returns false. _exit skips the
    // inherited exit handlers.
    _exit(0);
  }
  int status = 0;
  while (waitpid(unpacker, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace unpacktest
