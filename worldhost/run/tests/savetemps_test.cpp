// A save's own files beside the world: its new world file and its picture's, and the names it keeps
// copies under while it works. Each is held by the save from its making until it is renamed or
// gone, and bears the mark of the name it was made under, which no file of the user's that the save
// moves to one of its names bears, so that no save, of this session or another, takes them for what
// a killed save left; what a killed save left goes with the next save; and every name fits the
// folder, whatever the world's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corekit/talvoinfo.h"
#include "heldopens.h"
#include "platform/sys/replacefile.h"
#include "support/enginehome.h"
#include "support/lockholder.h"
#include "support/runningengine.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;

// Where a session started anew finds its world and its pipes.
constexpr const char* kSessionWorld = "TALVO_TEST_SESSION_WORLD";
constexpr const char* kSessionPicture = "TALVO_TEST_SESSION_PICTURE";
constexpr int kSessionWords = 3, kSessionAnswers = 4;
constexpr const char* kSessionSuite = "SaveTemps";
constexpr const char* kSessionTest = "Session";

// A session of the user's in a process of its own, as a second login runs one: this test program
// started anew (so that nothing of an engine a test ran in this process comes with it; a driver's
// threads do not survive a fork), its engine started and the world loaded; at each word of the
// test one save of the world (with its picture, as File > Save makes it, or the world alone), whose
// answer comes back as a line. Its own scratch folders lie in this process's.
class Session {
 public:
  Session(const std::string& world, bool picture) {
    signal(SIGPIPE, SIG_IGN);  // a session that ended says so by its answers, not by ending this one
    int words[2], answers[2];
    if (pipe2(words, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) return;
    // Everything the child needs is made before the fork: it only moves descriptors and starts anew.
    static int sessions = 0;
    const fs::path scratch = whtest::FreshFolder("session-" + std::to_string(++sessions));
    std::vector<std::string> settings = {std::string(kSessionWorld) + "=" + world,
                                         std::string(kSessionPicture) + "=" + (picture ? "1" : "0"),
                                         "TMPDIR=" + scratch.string()};
    for (char** variable = environ; *variable; ++variable)
      if (!std::string(*variable).starts_with("TMPDIR=")) settings.push_back(*variable);
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string(),
                filter = std::string("--gtest_filter=") + kSessionSuite + "." + kSessionTest;
    char* arguments[] = {program.data(), filter.data(), nullptr};
    // Above the two it takes them at, whatever numbers the pipes got.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int wordsIn = fcntl(words[0], F_DUPFD_CLOEXEC, kSessionAnswers + 1);
    const int answersOut = fcntl(answers[1], F_DUPFD_CLOEXEC, kSessionAnswers + 1);
    pid_ = fork();
    if (pid_ == 0) {
      if (dup2(wordsIn, kSessionWords) < 0 || dup2(answersOut, kSessionAnswers) < 0 || dup2(quiet, 1) < 0) _exit(3);
      execve(program.c_str(), arguments, environment.data());
      _exit(4);
    }
    close(quiet);
    close(wordsIn);
    close(answersOut);
    close(words[0]);
    close(answers[1]);
    go_ = words[1];
    answers_ = fdopen(answers[0], "r");
    loaded_ = pid_ > 0 && Answer() == "loaded";
  }
  ~Session() {
    if (go_ >= 0) close(go_);
    if (answers_) std::fclose(answers_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Loaded() const { return loaded_; }
  pid_t Pid() const { return pid_; }
  // Asks for saves, one after another.
  void Save(int saves = 1) {
    for (int i = 0; i < saves; ++i)
      if (write(go_, "s", 1) != 1) return;
  }
  // No more saves: the session ends once it made those asked for.
  void Done() {
    if (go_ >= 0) close(go_);
    go_ = -1;
  }
  // Whether the session ended (it stays to be reaped).
  bool Ended() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid_;
  }
  // The next save's answer: "1 " and its comment when it saved, then each notice it showed after a
  // tab; none once the session ended without one (killed).
  std::optional<std::string> Answer() {
    char line[4096];
    if (!answers_ || !std::fgets(line, sizeof line, answers_)) return std::nullopt;
    std::string answer = line;
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
  // Readable once an answer is there, or the session ended.
  int Answers() const { return answers_ ? fileno(answers_) : -1; }
  void Kill() { kill(pid_, SIGKILL); }

 private:
  pid_t pid_ = -1;
  bool loaded_ = false;
  int go_ = -1;
  FILE* answers_ = nullptr;
};

// The names beside the world that a save gives its own files: its new world file ("w.rwq.Ab12Cd.wsv"),
// a new version of a file (".w.bmp.talvo-save.Ab12Cd") and a copy it keeps (".w.rwq~.talvo-keep.Ab12Cd").
std::vector<std::string> SavesOwnFilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".wsv") || name.find(".talvo-save.") != std::string::npos ||
        name.find(".talvo-keep.") != std::string::npos)
      names.push_back(name);
  }
  return names;
}

std::string WorldIn(const fs::path& folder, const std::string& leaf = "w.rwq") {
  const fs::path world = folder / leaf;
  fs::copy_file(whtest::DefaultWorld(), world);
  return world.string();
}

// What another save of the world does first, in a process of its own (another session's): its
// leftover rule, for the world's new file and for its picture's, then it leaves its own new files
// (it goes no further). The end of the pipe it holds closes as it ends.
struct LeftoverRule {
  pid_t pid = -1;
  int ended = -1;
  LeftoverRule(const fs::path& folder, const std::string& world, const std::string& picture) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return;
    pid = fork();
    if (pid == 0) {
      const auto held = platform::sys::HeldFolder::Open(folder.string());
      platform::sys::SaveTarget plan;
      plan.mode = 0600;
      std::string temp;
      for (const bool ofPicture : {false, true}) {
        const int fd = !held ? -1
                       : ofPicture ? platform::sys::OpenReplacementTemp(*held, picture, plan, &temp)
                                   : platform::sys::OpenSaveTemp(*held, world, ".wsv", plan, &temp);
        if (fd < 0) _exit(1);
        platform::sys::DropNewFile(*held, temp, fd);
      }
      _exit(0);
    }
    close(pipe[1]);
    ended = pipe[0];
  }
  ~LeftoverRule() {
    if (ended >= 0) close(ended);
  }
  // Its exit status, once it ended.
  int Status() {
    int status = -1;
    return pid > 0 && waitpid(pid, &status, 0) == pid ? status : -1;
  }
};

// At every open a File > Save makes in the world's folder (its new world file and its picture's
// made, the file in each one's place looked at), the save is held there while another session's
// save of the world runs its leftover rule: from the moment a new file of the save is made it is
// held, and the rule takes none of them. The save ends with the world and its picture written.
TEST(SaveTemps, AnotherSavesLeftoverRuleAtEveryStepOfASaveTakesNoneOfItsFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may hold another process's opens";
  const fs::path folder = whtest::FreshFolder("heldsave");
  const std::string world = WorldIn(folder);
  Session saving(world, true);
  ASSERT_TRUE(saving.Loaded());
  int steps = 0;
  {
    systest::HeldOpens opens(folder);
    if (!opens.Ready()) GTEST_SKIP() << "no fanotify permission events here";
    saving.Save();
    std::string name;
    while (opens.Next(saving.Pid(), saving.Answers(), &name)) {
      SCOPED_TRACE("at the open of \"" + name + "\"");
      ++steps;
      LeftoverRule other(folder, "w.rwq", "w.bmp");
      opens.Serve(other.ended);
      EXPECT_EQ(other.Status(), 0);
    }
  }
  const std::optional<std::string> answer = saving.Answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "1 ");
  EXPECT_GT(steps, 1);
  EXPECT_EQ(SavesOwnFilesIn(folder), std::vector<std::string>{});
  EXPECT_EQ(WHWorldFileRefusal(world.c_str()), "");
  EXPECT_EQ(whtest::ReadFile(folder / "w.bmp").substr(0, 2), "BM");
}

// Two sessions of the user save one world over and over (two logins on one shared folder), while the
// user moves a day-old backup into the world's place, the next one once a save kept the last beside
// the world. The other session's save, running at the same time, never takes a backup for what a
// killed save left while it stands at a save's own name: every one is kept. A save the user's move
// met as it put the world in place says so, and keeps what came.
TEST(SaveTemps, TwoSessionsSavingOneWorldLoseNoBackupTheUserMovesIn) {
  constexpr int kSaves = 60, kBackups = 40;
  const fs::path folder = whtest::FreshFolder("twosessions");
  const std::string world = WorldIn(folder);
  // Earlier backups kept beside the world: each save that keeps a file looks past them for a name.
  for (int n = 1; n <= 300; ++n) whtest::WriteFile(world + ".~" + std::to_string(n) + "~", "kept " + std::to_string(n));
  Session one(world, false), two(world, false);
  ASSERT_TRUE(one.Loaded() && two.Loaded());
  const auto dayOld = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // Where the file open as fd stands now: its path, "" once no name holds it.
  const auto whereNow = [](int fd) {
    const fs::path link = "/proc/self/fd/" + std::to_string(fd);
    std::error_code error;
    const std::string path = fs::read_symlink(link, error).string();
    return path.ends_with(" (deleted)") ? std::string() : path;
  };
  one.Save(kSaves);
  two.Save(kSaves);
  one.Done();
  two.Done();
  int movedIn = 0, lost = 0;
  for (; movedIn < kBackups && !(one.Ended() && two.Ended()); ++movedIn) {
    const std::string backup =
        whtest::WriteFile(folder / ("backup " + std::to_string(movedIn + 1)), "backup " + std::to_string(movedIn + 1));
    fs::last_write_time(backup, dayOld);
    const int held = open(backup.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(held, 0);
    fs::rename(backup, world);
    // Kept beside the world ("w.rwq.~N~", "w.rwq~"), or gone; or the sessions ended.
    std::string now;
    while ((now = whereNow(held)) != "" && !now.ends_with("~") && !(one.Ended() && two.Ended())) sched_yield();
    lost += now.empty() ? 1 : 0;
    close(held);
  }
  std::vector<std::string> failed;
  for (Session* session : {&one, &two})
    for (int save = 0; save < kSaves; ++save)
      if (const std::optional<std::string> said = session->Answer();
          !said || (!said->starts_with("1 ") && said->find(": another file replaced the save as it was put in place; "
                                                           "it is kept as ") == std::string::npos))
        failed.push_back(said.value_or("the session ended"));
  EXPECT_EQ(lost, 0) << "of " << movedIn << " backups";
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(SavesOwnFilesIn(folder), std::vector<std::string>{});
}

// Where no "w.rwq.~N~" is free (999 kept files, or a team mate who made every such name), one
// session or two save the world over and over while the user restores backups into its place,
// over and over: each move swaps a backup with what stands at the world's name (mv --exchange), so
// that no move of the user's own takes a file away. No save removes a backup, at once or as what a
// killed save left: each one ends at the world's name, at a backup's name, or where a save said it
// stands. Two sessions that save the world with nobody else at it take turns: neither swaps out the
// other's file, and nothing is left under a save's own name.
TEST(SaveTemps, WhereNoNameBesideTheWorldIsFreeNoSaveLosesABackupTheUserMovesIn) {
  constexpr int kSaves = 40, kBackups = 8, kMostMoves = 2000000;
  const struct {
    int sessions;
    bool userMoves;  // the user restores backups meanwhile
  } cases[] = {{1, true}, {2, true}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sessions) + " session(s), " + (c.userMoves ? "backups moved in" : "nobody else"));
    const fs::path folder = whtest::FreshFolder("nonamefree" + std::to_string(&c - cases));
    const std::string world = WorldIn(folder);
    for (int n = 1; n <= 999; ++n) whtest::WriteFile(world + ".~" + std::to_string(n) + "~", "kept");
    std::vector<std::unique_ptr<Session>> saving;
    for (int s = 0; s < c.sessions; ++s) {
      saving.push_back(std::make_unique<Session>(world, false));
      ASSERT_TRUE(saving.back()->Loaded());
    }
    const auto dayOld = fs::file_time_type::clock::now() - std::chrono::hours(24);
    std::vector<std::string> backups;
    std::vector<int> held;
    for (int b = 1; c.userMoves && b <= kBackups; ++b) {
      backups.push_back(whtest::WriteFile(folder / ("backup " + std::to_string(b)), "backup " + std::to_string(b)));
      fs::last_write_time(backups.back(), dayOld);
      held.push_back(open(backups.back().c_str(), O_PATH | O_CLOEXEC));
      ASSERT_GE(held.back(), 0);
    }
    for (const auto& session : saving) {
      session->Save(kSaves);
      session->Done();
    }
    const auto allEnded = [&] {
      for (const auto& session : saving)
        if (!session->Ended()) return false;
      return true;
    };
    int moves = 0;
    for (; c.userMoves && moves < kMostMoves && !allEnded(); ++moves)
      renameat2(AT_FDCWD, backups[static_cast<size_t>(moves % kBackups)].c_str(), AT_FDCWD, world.c_str(),
                RENAME_EXCHANGE);
    std::string said;  // every save's answer
    int saved = 0;
    for (const auto& session : saving)
      for (int save = 0; save < kSaves; ++save) {
        const std::optional<std::string> answer = session->Answer();
        said += answer.value_or("the session ended") + "\n";
        saved += answer && answer->starts_with("1 ") ? 1 : 0;
      }
    // Where the file open as fd stands now: its name in the folder, "" once no name holds it.
    const auto nameNow = [&](int fd) {
      std::error_code error;
      const std::string path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
      return path.ends_with(" (deleted)") ? std::string() : fs::path(path).filename().string();
    };
    int lost = 0;
    for (const int fd : held) {
      const std::string name = nameNow(fd);
      lost += name.empty() ? 1 : 0;
      if (name.ends_with(".wsv"))
        EXPECT_NE(said.find((folder / name).string()), std::string::npos) << name << " was said nowhere:\n" << said;
      close(fd);
    }
    EXPECT_EQ(lost, 0) << "of " << held.size() << " backups, in " << moves << " moves and " << saved << " saves";
    const std::vector<std::string> left = SavesOwnFilesIn(folder);
    if (!c.userMoves) EXPECT_EQ(left, std::vector<std::string>{}) << said;
    for (const std::string& name : left)
      EXPECT_NE(said.find((folder / name).string()), std::string::npos) << name << " was said nowhere:\n" << said;
  }
}

// A File > Save killed at an open it makes in the world's folder, at each in turn (the first, the
// second, ... until one save finishes): whatever it had made of the world's new file, its picture's
// or a kept copy's stays beside the world, and the next save of the world clears it.
TEST(SaveTemps, WhatASaveKilledAtAnyStepLeftGoesWithTheNextSave) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may hold another process's opens";
  const fs::path folder = whtest::FreshFolder("killedsave");
  const std::string world = WorldIn(folder);
  int killedAt = 0;
  for (bool finished = false; !finished && killedAt < 20;) {
    Session saving(world, true);
    ASSERT_TRUE(saving.Loaded());
    std::string name;
    {
      systest::HeldOpens opens(folder);
      if (!opens.Ready()) GTEST_SKIP() << "no fanotify permission events here";
      saving.Save();
      int opened = 0;
      while (opens.Next(saving.Pid(), saving.Answers(), &name) && ++opened <= killedAt) {}
      finished = opened <= killedAt;
      if (!finished) saving.Kill();
    }
    if (finished) break;
    ++killedAt;
    SCOPED_TRACE("killed at open " + std::to_string(killedAt) + " (\"" + name + "\")");
    EXPECT_FALSE(saving.Answer());
    Session next(world, true);
    ASSERT_TRUE(next.Loaded());
    next.Save();
    const std::optional<std::string> said = next.Answer();
    EXPECT_TRUE(said && said->starts_with("1 ")) << said.value_or("the next session ended");
    EXPECT_EQ(SavesOwnFilesIn(folder), std::vector<std::string>{});
  }
  EXPECT_GT(killedAt, 1);
}

// The waits the saves take for their turns, added up rather than slept, and the clock their waits
// end by, which those waits alone move, while it lives; then, where a wait reaches after, it calls
// then() once.
class CountedTurns {
 public:
  explicit CountedTurns(std::chrono::nanoseconds after = std::chrono::hours(1), void (*then)() = nullptr) {
    waited_ = {};
    after_ = after;
    then_ = then;
    sleeping_ = platform::sys::SetTurnPauseForTests([](const timespec& pause) {
      waited_ += std::chrono::seconds(pause.tv_sec) + std::chrono::nanoseconds(pause.tv_nsec);
      if (waited_ >= after_ && then_) std::exchange(then_, nullptr)();
    });
    clock_ = platform::sys::SetTurnClockForTests([] { return static_cast<std::int64_t>(waited_.count()); });
  }
  ~CountedTurns() {
    platform::sys::SetTurnPauseForTests(sleeping_);
    platform::sys::SetTurnClockForTests(clock_);
  }
  CountedTurns(const CountedTurns&) = delete;
  CountedTurns& operator=(const CountedTurns&) = delete;

  static std::chrono::milliseconds Waited() { return std::chrono::duration_cast<std::chrono::milliseconds>(waited_); }
  static void Restart() { waited_ = {}; }

 private:
  static inline std::chrono::nanoseconds waited_{0};
  static inline std::chrono::nanoseconds after_{0};
  static inline void (*then_)() = nullptr;
  platform::sys::TurnPause sleeping_;
  platform::sys::TurnClock clock_;
};

// The world loaded and saved with File > Save `saves` times while the holder holds a lock the saves
// take turns by: the waits each save takes for its turns add up to `most` at most; each saves the
// world and its picture, says nothing, and leaves nothing of its own; the lock was held throughout.
void SavesWhileHeld(whtest::LockHolder& holder, const std::string& world, int saves, std::chrono::milliseconds most) {
  const std::string picture = world.substr(0, world.size() - 4) + ".bmp";
  {
    const CountedTurns turns;
    whtest::RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
    for (int save = 0; save < saves; ++save) {
      SCOPED_TRACE("save " + std::to_string(save + 1));
      CountedTurns::Restart();
      int out = -1;
      EXPECT_EQ(RAPFileSave(&out), 1) << engine.Comment();
      EXPECT_EQ(out, 1);
      EXPECT_LE(CountedTurns::Waited(), most) << "waited " << CountedTurns::Waited().count() << " ms for its turns";
    }
    EXPECT_TRUE(engine.Notices().empty()) << engine.Notices().front();
  }
  EXPECT_TRUE(holder.Release()) << "the lock was not held throughout";
  EXPECT_EQ(WHWorldFileRefusal(world.c_str()), "");
  EXPECT_EQ(whtest::ReadFile(picture).substr(0, 2), "BM") << "no picture";
  EXPECT_EQ(SavesOwnFilesIn(fs::path(world).parent_path()), std::vector<std::string>{});
}

// A program of another user's that may read the world's folder holds it locked (`flock DIR sleep
// 900`), the lock by which the saves take turns at its names: here a process of the test's, which
// the lock does not tell from one. No File > Save waits for its turn longer than a user notices (the
// waits it took add up to less than a tenth of a second); each saves the world and its picture and
// keeps the file as loaded, and leaves nothing of its own.
TEST(SaveTemps, AFolderLockAnotherProgramHoldsKeepsNoSaveWaiting) {
  constexpr std::chrono::milliseconds kNoticed{99};
  const fs::path folder = whtest::FreshFolder("lockedfolder");
  const std::string world = WorldIn(folder);
  whtest::LockHolder holder(folder.string());
  ASSERT_TRUE(holder.Holding()) << "the folder was not locked";
  SavesWhileHeld(holder, world, 5, kNoticed);
  EXPECT_TRUE(whtest::ReadFile(world + "~") == whtest::ReadFile(whtest::DefaultWorld())) << "the file loaded was not kept";
}

// Another session of the user's own puts its save of the world in place, on a machine so busy that
// the put takes longer than a turn at the folder is waited for (here its turn held 200 ms): File >
// Save waits its turn as long as that takes, and saves without meeting the other's files, where it
// went on after 40 ms and met them ("Another file replaced the save as it was put in place", its
// save kept aside as a .wsv file). No other user can hold that turn.
TEST(SaveTemps, AnotherSessionOfTheUsersOwnIsWaitedForHoweverLongItsPutTakes) {
  constexpr std::chrono::milliseconds kOtherPut{200};
  const fs::path folder = whtest::FreshFolder("ownturn");
  const std::string world = WorldIn(folder);
  const std::string turn = whtest::UserSaveTurn();
  ASSERT_FALSE(turn.empty());
  static whtest::LockHolder* other = nullptr;
  whtest::LockHolder holder(turn);
  ASSERT_TRUE(holder.Holding()) << "the user's turn was not taken";
  other = &holder;
  {
    const CountedTurns turns(kOtherPut, [] { EXPECT_TRUE(std::exchange(other, nullptr)->Release()); });
    whtest::RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
    int out = -1;
    EXPECT_EQ(RAPFileSave(&out), 1) << engine.Comment();
    EXPECT_EQ(out, 1);
    EXPECT_GE(CountedTurns::Waited(), kOtherPut) << "the save went on while the other session put its file";
    EXPECT_TRUE(engine.Notices().empty()) << engine.Notices().front();
  }
  other = nullptr;
  EXPECT_EQ(SavesOwnFilesIn(folder), std::vector<std::string>{});
}

// A program of the user's own that hung holding their turn to put a save in place (a session stopped
// inside its put into a hung network folder), held throughout: each File > Save of another world
// waits for it 5 s at most in all, by the clock, for its world and its picture together, and then
// saves both without it, as safely. The clock and the pauses are the test's own: the waits add up
// to what a quiet machine would take, where each put waited 5,000 looks of a millisecond (10 s a
// File > Save, 16 s on a busy machine).
TEST(SaveTemps, AHungHoldOfTheUsersTurnDelaysAFileSaveFiveSecondsAtMostInAll) {
  constexpr std::chrono::seconds kMostWait{5};
  const fs::path folder = whtest::FreshFolder("hungturn");
  const std::string world = WorldIn(folder);
  const std::string turn = whtest::UserSaveTurn();
  ASSERT_FALSE(turn.empty());
  whtest::LockHolder holder(turn);
  ASSERT_TRUE(holder.Holding()) << "the user's turn was not taken";
  SavesWhileHeld(holder, world, 2, kMostWait);
}

// Worlds whose names take up to the most bytes a name may have, some of characters of two bytes:
// File > Save writes each under its own name with its picture, keeps the file as loaded as
// "<name>~" wherever that name fits and says why where it does not, and leaves nothing of its own.
TEST(SaveTemps, AWorldOfAnyNameIsSavedUnderItWithItsPictureAndCopy) {
  const fs::path folder = whtest::FreshFolder("longnames");
  std::string accented;
  for (int i = 0; i < 123; ++i) accented += "\u00e9";
  const std::string leaves[] = {std::string(232, 'w') + ".rwq", std::string(236, 'w') + ".rwq",
                                std::string(244, 'w') + ".rwq", accented + "x.rwq", std::string(251, 'w') + ".rwq"};
  for (const std::string& leaf : leaves) {
    SCOPED_TRACE(std::to_string(leaf.size()) + " bytes");
    const std::string world = WorldIn(folder, leaf);
    const std::string picture = world.substr(0, world.size() - 4) + ".bmp";
    whtest::RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
    for (int save = 0; save < 2; ++save) {
      engine.Info().RISetComment("");
      EXPECT_EQ(RAPSaveWorldWithImage(world.c_str()), 1) << engine.Comment();
    }
    EXPECT_EQ(WHWorldFileRefusal(world.c_str()), "");
    EXPECT_EQ(whtest::ReadFile(picture).substr(0, 2), "BM") << "no picture";
    if (leaf.size() < 255) {
      EXPECT_TRUE(fs::exists(world + "~")) << "no copy";
      EXPECT_TRUE(engine.Notices().empty()) << engine.Notices().front();
    } else {
      const std::string said = "File name too long: it was not kept as " + world + "~.";
      EXPECT_EQ(engine.Notices(), std::vector<std::string>{said.substr(0, CTalvoInfo::kMostComment)});
    }
    EXPECT_EQ(SavesOwnFilesIn(folder), std::vector<std::string>{});
    fs::remove_all(folder);
    fs::create_directory(folder);
  }
}

// The session a Session starts: a test of the program started anew, there alone (its environment
// names the world), so that it runs as any test does, in a scratch install of its own.
class SessionStartedAnew : public testing::Test {
  void TestBody() override {
    const std::string world = std::getenv(kSessionWorld);
    const bool picture = std::string(std::getenv(kSessionPicture)) == "1";
    const auto answer = [](const std::string& line) {
      return write(kSessionAnswers, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    };
    // The picture needs the real driver; a world alone is saved as well by the recording one.
    whtest::RunningEngine engine(64, 48, picture ? "OpenGL" : "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
    ASSERT_TRUE(answer("loaded\n"));
    for (char word; read(kSessionWords, &word, 1) == 1;) {
      engine.Info().RISetComment("");
      const size_t told = engine.Notices().size();
      const int saved = picture ? RAPSaveWorldWithImage(world.c_str()) : RAPSaveWorld(world.c_str());
      // The notices this save showed follow its comment, each after a tab.
      std::string notices;
      const std::vector<std::string> shown = engine.Notices();
      for (size_t n = told; n < shown.size(); ++n) notices += "\t" + shown[n];
      ASSERT_TRUE(answer(std::to_string(saved) + " " + engine.Comment() + notices + "\n"));
    }
  }
};
[[maybe_unused]] const bool g_sessionRegistered = [] {
  if (!std::getenv(kSessionWorld)) return false;
  testing::RegisterTest(kSessionSuite, kSessionTest, nullptr, nullptr, __FILE__, __LINE__,
                        []() -> testing::Test* { return new SessionStartedAnew; });
  return true;
}();

}  // namespace

