// A door into the largest world the bounds let in, as the user meets one: a file dropped into the
// window (RAPNewItem) and a paste of one item (an icon copied and pasted, RAPRunTimeEdit), each
// timed by the processor time of its call. The world holds 11,392 icons and what the doors bring
// fills it to the most rooms and items a world may hold (12,000). With --peer=PROGRAM the doors run
// in two processes alike, each loading the world and timing its doors: this build and PROGRAM,
// another build of this benchmark (the engine as it was before, say), both started with --serve.
// They take turns, which one serves first changing from run to run, so that neither side is
// favoured by going first (warm caches, a woken processor): the same build on both sides measures
// 1.00. A row's figures are medians over its runs: cpu_us ours, peer_cpu_us the peer's, pair_ratio
// the median of the runs' ratios, and ours_first and peer_first that median over the runs where
// each served first. After the table the goal: each door within 1.10 times the peer's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "engine.h"
#include "goalreport.h"
#include "median.h"
#include "pipedchild.h"
#include "worldbench.h"
#include "worldhost/editcalls.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDoorsEach = 300;  // runs of each door
constexpr int kHallBlocks = 8;    // the room, its four walls, floor and ceiling, and the user
constexpr int kIcons = corekit::kMostWorldBlocks - kHallBlocks - 2 * kDoorsEach;
constexpr int kSmokeIcons = 1000;
constexpr int kRow = 100;                             // icons along x
constexpr int kPaste = 3;                             // RAPRunTimeEdit's paste
constexpr const char* kPeerFlag = "--peer=";
constexpr const char* kServeFlag = "--serve";
constexpr double kGoal = 1.10;

enum Door { kDrop, kPasteOne };
constexpr const char* kDoorNames[] = {"drop", "paste"};

double ThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The world: the hall, the user and the icons, one picture shared (the brief run's world is
// smaller); and the file dropped.
struct DoorWorld {
  std::string world, dropped;
  DoorWorld() {
    const int icons = goalreport::Smoke() ? kSmokeIcons : kIcons;
    worldbench::CaseWorld made("doors" + std::to_string(icons));
    world = made.path.string();
    dropped = (made.path.parent_path() / "photo.bmp").string();
    if (!made.file) return;
    worldbench::WriteHall(made.file.get(), 128.0f, made.grey);
    CItemProp user;
    user.IPInitialise();
    user.IPSetToTheUser(128.0f);
    FFWriteItemProp(made.file.get(), &user);
    for (int i = 0; i < icons; ++i) worldbench::WriteIcon(made.file.get(), i, made.grey, kRow);
    worldbench::WriteBmp(dropped, 0x4080C0);
  }
};

// The engine with the world loaded, the doors it opens, each timed alone.
class Doors {
 public:
  Doors() : world_(), loaded_(engine_.Restart(world_.world) && RAPLoadWorld() == 1) {}
  bool Loaded() const { return loaded_; }

  // One door's processor time in microseconds, or a negative number when it did not let its item in.
  double Open(Door door) {
    CRWorld* world = WHState().world;
    CRItem* icon = nullptr;
    if (!world || !WHState().currentRoom || !WHState().currentRoom->SEFindItemByName("Icon 0", &icon)) return -1;
    if (door == kPasteOne && !world->WOCopy(icon)) return -1;
    const std::uint64_t since = CRItem::ITNextSerial();
    const double start = ThreadCpuMicroseconds();
    const int result = door == kDrop ? RAPNewItem(world_.dropped.c_str()) : RAPRunTimeEdit(kPaste);
    const double spent = ThreadCpuMicroseconds() - start;
    return result == 1 && CRItem::ITNextSerial() > since ? spent : -1;
  }

 private:
  DoorWorld world_;
  worldbench::Engine engine_;
  bool loaded_;
};

// A build of this benchmark serving doors in a process of its own: one request a line ("drop",
// "paste"), one answer a line (the door's processor time in microseconds).
class Server {
 public:
  explicit Server(const std::string& program) : child_({program, kServeFlag}, STDOUT_FILENO, {}, SIGTERM, true) {
    ready_ = child_.Started() && ReadLine() == "ready";
  }
  bool Ready() const { return ready_; }
  double Open(Door door) {
    const std::string request = std::string(kDoorNames[door]) + "\n";
    if (write(child_.InFd(), request.data(), request.size()) != static_cast<ssize_t>(request.size())) return -1;
    const std::string answer = ReadLine();
    return answer.empty() ? -1 : std::atof(answer.c_str());
  }

 private:
  std::string ReadLine() {
    std::string line;
    char c = 0;
    for (ssize_t got; (got = read(child_.Fd(), &c, 1)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || c == '\n') break;
      line += c;
    }
    return line;
  }
  PipedChild child_;
  bool ready_ = false;
};

// With a peer, the two servers: this build's and the peer's.
struct Servers {
  static std::string g_peer;
  static Servers* Get() {
    static std::unique_ptr<Servers> servers = g_peer.empty() ? nullptr : std::make_unique<Servers>();
    return servers && servers->ours.Ready() && servers->peer.Ready() ? servers.get() : nullptr;
  }
  Server ours{fs::read_symlink("/proc/self/exe").string()}, peer{g_peer};
};
std::string Servers::g_peer;

Doors& TheDoors() {
  static Doors doors;
  return doors;
}

void BM_Door(benchmark::State& state) {
  const Door door = static_cast<Door>(state.range(0));
  Servers* servers = Servers::Get();
  if (!Servers::g_peer.empty() && !servers) {
    state.SkipWithError("this build's or the peer's server does not start");
    return;
  }
  if (!servers && !TheDoors().Loaded()) {
    state.SkipWithError("the world does not load");
    return;
  }
  std::vector<double> ours, theirs, ratios, oursFirst, peerFirst;
  std::size_t run = 0;
  for (auto _ : state) {
    double spent = -1, peerSpent = 1;
    if (!servers) {
      spent = TheDoors().Open(door);
    } else if (run % 2 == 0) {
      spent = servers->ours.Open(door);
      peerSpent = servers->peer.Open(door);
    } else {
      peerSpent = servers->peer.Open(door);
      spent = servers->ours.Open(door);
    }
    if (spent < 0 || peerSpent <= 0) {
      state.SkipWithError(spent < 0 ? "the door let nothing in" : "the peer's door let nothing in");
      return;
    }
    state.SetIterationTime(spent / 1e6);
    ours.push_back(spent);
    if (servers) {
      theirs.push_back(peerSpent);
      ratios.push_back(spent / peerSpent);
      (run % 2 == 0 ? oursFirst : peerFirst).push_back(spent / peerSpent);
    }
    ++run;
  }
  state.counters["cpu_us"] = Median(ours);
  if (servers) {
    state.counters["peer_cpu_us"] = Median(theirs);
    state.counters["pair_ratio"] = Median(ratios);
    state.counters["ours_first"] = Median(oursFirst);
    state.counters["peer_first"] = Median(peerFirst);
  }
}

BENCHMARK(BM_Door)->Arg(kDrop)->Arg(kPasteOne)->Iterations(goalreport::Work(kDoorsEach))->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A server's side: the world loaded, then one door for each request until the input ends.
int Serve() {
  Doors& doors = TheDoors();
  if (!doors.Loaded()) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    const Door door = std::strncmp(line, kDoorNames[kDrop], std::strlen(kDoorNames[kDrop])) == 0 ? kDrop : kPasteOne;
    std::printf("%.3f\n", doors.Open(door));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], kServeFlag) == 0) return Serve();
    if (std::strncmp(argv[i], kPeerFlag, std::strlen(kPeerFlag)) == 0)
      Servers::g_peer = argv[i] + std::strlen(kPeerFlag);
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  using goalreport::Goal;
  std::vector<Goal> goals;
  for (const Door door : {kDrop, kPasteOne}) {
    const std::string run = "BM_Door/" + std::to_string(door);
    goals.push_back({std::string(kDoorNames[door]) + ": ours / the peer's", {run, "cpu_us"}, {run, "peer_cpu_us"}, kGoal});
  }
  return goalreport::Main(count, args.data(), goals);
}
