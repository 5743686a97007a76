// Another program writing into a file of the user's as a File > Save takes it from its name: the
// world's file, its picture, the copy "mine.rwq~" a later session replaces. Whatever it writes, and
// whenever, is in a file afterwards, never in one the save took away, and the user is told where
// it is kept: the save holds each file it may take away by a read lease from its judging until it
// is gone, so that the kernel tells it of any writer, whatever times the writer gives the file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "platform/sys/replacefile.h"
#include "support/enginehome.h"
#include "support/lockholder.h"
#include "support/namewriter.h"
#include "support/runningengine.h"
#include "support/sessionprocess.h"
#include "worldhost/worldfiles.h"
#include "writerbeside.h"

namespace {

namespace fs = std::filesystem;

using whtest::UsersWorld;

std::string PictureOf(const std::string& world) { return world.substr(0, world.size() - 4) + ".bmp"; }

// What a notice says of a file: its path, then the rest (begun with " " or ": "), where both fit;
// else "It", then the rest.
std::string Told(const std::string& file, const std::string& rest) {
  const std::string whole = file + rest;
  return whole.size() <= CTalvoInfo::kMostComment ? whole : "It" + rest;
}

// The names of the plain files in the folder that hold the bytes.
std::vector<std::string> FilesHolding(const fs::path& folder, const std::string& bytes) {
  std::vector<std::string> holding;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && whtest::ReadFile(entry.path()) == bytes) holding.push_back(entry.path().filename());
  return holding;
}

// A mark for a variant of the bytes: unlike the byte it takes the place of.
char MarkFor(const std::string& bytes, char mark = '#') {
  return !bytes.empty() && bytes[bytes.size() / 2] == mark ? '%' : mark;
}

// Another program of the user's that acts once, the moment an event of mask comes at a name in the
// folder (inotify), in a thread of its own; Finish() waits for it, or stops it where nothing came.
// An event that came before the stop is answered first (on a busy machine the thread may wake only
// once the save is over).
class Racer {
 public:
  Racer(const fs::path& folder, std::string leaf, uint32_t mask, std::function<void()> act)
      : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (watch_ < 0 || inotify_add_watch(watch_, folder.c_str(), mask) < 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this, leaf = std::move(leaf), act = std::move(act)] {
      alignas(inotify_event) char events[4096];
      pollfd waits[] = {{watch_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      for (bool stopped = false; !acted_ && !stopped && poll(waits, 2, -1) >= 0;) {
        stopped = (waits[1].revents & (POLLIN | POLLHUP)) != 0;
        for (ssize_t n; !acted_ && (n = read(watch_, events, sizeof events)) > 0;)
          for (const char* at = events; at < events + n && !acted_;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && leaf == event->name) {
              act();
              acted_ = true;
            }
            at += sizeof(inotify_event) + event->len;
          }
      }
    });
  }
  ~Racer() {
    Finish();
    for (const int fd : {watch_, stop_[0], stop_[1]})
      if (fd >= 0) close(fd);
  }
  Racer(const Racer&) = delete;
  Racer& operator=(const Racer&) = delete;

  bool Ready() const { return thread_.joinable(); }
  // Whether it acted.
  bool Finish() {
    if (!thread_.joinable()) return acted_;
    close(stop_[1]);
    stop_[1] = -1;
    thread_.join();
    return acted_;
  }

 private:
  int watch_ = -1;
  int stop_[2] = {-1, -1};
  bool acted_ = false;
  std::thread thread_;
};

// Writes a variant of the file at path in place, as it stands, its times put back after: what the
// file then holds, or "" where it could not.
std::string WriteVariantInPlace(const std::string& path, char mark) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct stat st {};
  std::string held;
  if (fd >= 0 && fstat(fd, &st) == 0 && systest::WriteVariantThrough(fd, st, mark)) {
    held.resize(static_cast<std::size_t>(st.st_size));
    if (pread(fd, held.data(), held.size(), 0) != static_cast<ssize_t>(held.size())) held.clear();
  }
  if (fd >= 0) close(fd);
  return held;
}

}  // namespace

// Another program holds a file open for writing as a File > Save comes to take it from its name (an
// editor, a sync tool, a `cp` under way), and writes through it afterwards: the world's file at the
// session's second save, its picture then, and the copy "mine.rwq~" at the next session's first
// save. Each is kept, never removed, the user is told, and what was written is in the file kept.
// The world's file at the first save goes from its name as the copy it is kept as, which then holds
// what is written, and is said to.
TEST(SaveWriters, AFileHeldOpenForWritingAsASaveTakesItIsKeptAndWhatIsWrittenLandsThere) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  enum class Held { kWorld, kPicture, kCopy, kLoaded };
  for (const Held held : {Held::kWorld, Held::kPicture, Held::kCopy, Held::kLoaded}) {
    const char* names[] = {"the world's file", "its picture", "the copy a later session replaces",
                           "the world's file at the first save"};
    SCOPED_TRACE(names[static_cast<int>(held)]);
    const fs::path folder = whtest::FreshFolder("heldforwriting-" + std::to_string(static_cast<int>(held)));
    const std::string world = UsersWorld(folder), picture = PictureOf(world), copy = world + "~";
    const std::string numbered = world + ".~1~";
    std::string path, kept, told;
    std::vector<std::string> notices;
    int fd = -1;
    {
      whtest::SessionProcess session(world);
      ASSERT_TRUE(session.Loaded());
      if (held == Held::kLoaded) {
        path = world;
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
      }
      const whtest::SessionProcess::Saved first = session.Save(/*changed=*/true);
      ASSERT_EQ(first.result, 1);
      if (held == Held::kLoaded) notices = first.notices;
      if (held == Held::kWorld || held == Held::kPicture) {
        path = held == Held::kWorld ? world : picture;
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const whtest::SessionProcess::Saved saved = session.Save(/*changed=*/true);
        EXPECT_EQ(saved.result, 1);
        notices = saved.notices;
      }
    }
    if (held == Held::kWorld) {
      kept = numbered;
      told = Told(world, " was opened for writing by another program as this save replaced it: what it held is kept as " +
                             numbered + ".");
    } else if (held == Held::kPicture) {
      kept = picture;  // it stays where it is
      told = picture + ": it was opened for writing by another program as the save was to replace it; it stays as it is";
    } else if (held == Held::kLoaded) {
      kept = copy;
      told = Told(world, " was opened for writing by another program as this save replaced it: what it holds is kept as " +
                             copy + ".");
    } else {
      path = copy;
      fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      whtest::SessionProcess next(world);
      ASSERT_TRUE(next.Loaded());
      const whtest::SessionProcess::Saved saved = next.Save(/*changed=*/true);
      EXPECT_EQ(saved.result, 1);
      notices = saved.notices;
      kept = numbered;
      told = Told(world, ": the file at mine.rwq~ was not the copy this program kept there: it is kept as " + numbered +
                             ", and mine.rwq~ holds the file as this session loaded it.");
    }
    EXPECT_EQ(notices, std::vector<std::string>{told.substr(0, CTalvoInfo::kMostComment)});
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    ASSERT_EQ(pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const char mark = MarkFor(bytes);
    ASSERT_TRUE(systest::WriteVariantThrough(fd, st, mark));
    close(fd);
    EXPECT_TRUE(whtest::ReadFile(kept) == systest::VariantOf(bytes, mark)) << "what was written is lost";
  }
}

// Another program of the user's that writes into the world's file, or its picture, in place the
// moment a File > Save marks it as its own to take (woken by that change), a variant of the same
// size whose times it puts back: over many saves, each variant is in a file of the folder
// afterwards, never in one the save took away.
TEST(SaveWriters, AWriterWokenByTheSavesMarkLosesNothing) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  constexpr int kSaves = 30;
  for (const bool ofThePicture : {false, true}) {
    SCOPED_TRACE(ofThePicture ? "the picture" : "the world's file");
    const fs::path folder = whtest::FreshFolder(std::string("wokenbymark-") + (ofThePicture ? "picture" : "world"));
    const std::string world = UsersWorld(folder), target = ofThePicture ? PictureOf(world) : world;
    whtest::SessionProcess session(world);
    ASSERT_TRUE(session.Loaded());
    ASSERT_EQ(session.Save(/*changed=*/true).result, 1);
    int woken = 0;
    for (int save = 0; save < kSaves; ++save) {
      std::string written;
      const char mark = static_cast<char>('A' + save % 26);
      Racer writer(folder, fs::path(target).filename(), IN_ATTRIB,
                   [&] { written = WriteVariantInPlace(target, mark); });
      ASSERT_TRUE(writer.Ready());
      EXPECT_EQ(session.Save(/*changed=*/true).result, 1);
      if (!writer.Finish() || written.empty()) continue;
      ++woken;
      EXPECT_FALSE(FilesHolding(folder, written).empty()) << "what was written before save " << save + 2 << " is lost";
    }
    EXPECT_GT(woken, 0) << "the writer was never woken by the save";
  }
}

// The user's own session, hung, holds their turn to put a save in place, and the File > Save of the
// world loaded waits for it, having kept the file as loaded as mine.rwq~. Meanwhile the user
// removes mine.rwq~ and restores a backup over mine.rwq in place (`rm mine.rwq~; cp backup.rwq
// mine.rwq`). The backup is kept as mine.rwq.~1~, never taken away with the name, and the user is
// told where.
TEST(SaveWriters, ACopyRemovedAsTheSaveWaitsLeavesTheFileLoadedKeptAndSaid) {
  static std::string world, backup;
  static bool acted = false;
  static std::int64_t now = 0;
  const fs::path folder = whtest::FreshFolder("copyremovedwaiting");
  world = UsersWorld(folder);
  backup = "a backup of the user's, restored over the world in place";
  acted = false;
  const std::string turn = whtest::UserSaveTurn();
  ASSERT_FALSE(turn.empty());
  whtest::LockHolder holder(turn);
  ASSERT_TRUE(holder.Holding()) << "the user's turn was not taken";
  // The user acts while the save waits; the clock is the test's, so the wait ends at once after.
  const platform::sys::TurnPause pause = platform::sys::SetTurnPauseForTests([](const timespec&) {
    if (acted) return;
    acted = true;
    fs::remove(world + "~");
    whtest::WriteInPlace(world, backup);
  });
  const platform::sys::TurnClock clock = platform::sys::SetTurnClockForTests([] { return now += 1'000'000'000; });
  {
    whtest::RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.Comment();
    EXPECT_EQ(RAPSaveWorld(world.c_str()), 1) << engine.Comment();
    EXPECT_TRUE(acted) << "the save did not wait for the user's turn";
    EXPECT_EQ(engine.Notices(),
              std::vector<std::string>{Told(world, ", as this session loaded it, is no longer held by " + world +
                                                       "~ (removed or replaced meanwhile): what it held is kept as " +
                                                       world + ".~1~.")
                                           .substr(0, CTalvoInfo::kMostComment)});
  }
  platform::sys::SetTurnPauseForTests(pause);
  platform::sys::SetTurnClockForTests(clock);
  EXPECT_EQ(WHWorldFileRefusal(world.c_str()), "");
  EXPECT_EQ(whtest::ReadFile(world + ".~1~"), backup) << "the backup is lost";
}

// A photo of the user's at the picture's name, which the first File > Save keeps as mine.bmp~ before
// it writes the world's picture there. The moment it is kept, the user removes mine.bmp~ and copies
// a newer photo over mine.bmp in place: the newer photo is in a file afterwards (at its own name,
// left as it is, or kept beside it), never taken away with the name.
TEST(SaveWriters, APictureKeptAndRemovedByTheUserAsTheSaveGoesOnIsNeverTakenAway) {
  if (!whtest::SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  constexpr int kSessions = 10;
  const std::string newer = "a newer photo of the user's, copied over the old one in place";
  int raced = 0;
  for (int session = 0; session < kSessions; ++session) {
    const fs::path folder = whtest::FreshFolder("pictureremoved-" + std::to_string(session));
    const std::string world = UsersWorld(folder), picture = PictureOf(world);
    whtest::WriteFile(picture, "a photo of the user's");
    whtest::SessionProcess first(world);
    ASSERT_TRUE(first.Loaded());
    Racer user(folder, "mine.bmp~", IN_CREATE | IN_MOVED_TO, [&] {
      fs::remove(picture + "~");
      whtest::WriteInPlace(picture, newer);
    });
    ASSERT_TRUE(user.Ready());
    EXPECT_EQ(first.Save(/*changed=*/true).result, 1);
    if (!user.Finish()) continue;
    ++raced;
    EXPECT_FALSE(FilesHolding(folder, newer).empty()) << "the newer photo is lost";
  }
  EXPECT_EQ(raced, kSessions) << "the photo was not kept before the picture was written";
}
