// The desktop program started in the test process, with every program the engine would start
// recorded instead: helpers, the programs of the bin folder and the notices that show messages.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/harness.h"
#include "talvoapp.h"
#include "worldhost/hosttable.h"

namespace dktest {

// What the engine asked the host to start, in order.
struct Start {
  std::vector<std::string> argv;
  bool helper = false;   // a helper that answers through the channel
  std::string notice;    // for noticebox: the notice file's text
};

// A desktop in this process: InitInstance and the idle calls up to the world's start. While it
// runs, the host's start operations only record.
class Desktop {
 public:
  // A 320 x 240 window, or borderless over the whole screen as users see it.
  explicit Desktop(const std::string& argument = "", bool startWorld = true, bool fullScreen = false);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  void StartWorld();
  void Ticks(int n);

  // The starts recorded so far, and the file names of their programs.
  const std::vector<Start>& Starts() const;
  std::vector<std::string> Programs() const;
  // The texts of the notices shown (each a start of noticebox).
  std::vector<std::string> Notices() const;
  void ForgetStarts();

  platform::ui::TestSeams seams;  // message boxes answered, launches and openings recorded
  CTalvoApp app;
  bool started = false;

 private:
  RHHostTable hostTable{};
  bool recording = false;
};

}  // namespace dktest
