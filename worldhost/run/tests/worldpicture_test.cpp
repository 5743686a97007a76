// The picture a save writes beside a world replaces only the picture this program wrote there, as a
// record of its bytes knows it, in the session that wrote it or in any later one; whatever of the
// user's stood there instead (a photo beside the world, a picture copied over the world's in place
// or renamed over it) is kept beside it under a name no later save takes or removes ("NAME.bmp~"
// where that is free, else the first free "NAME.bmp.~N~"), and the user is told where. Another
// user's file at the picture's name stays theirs and is said to be theirs. A session is a process's
// life: sessions here are processes of their own, as a user's are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/sys/heldfolder.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/namewriter.h"
#include "support/sessionprocess.h"
#include "support/worldwriter.h"
#include "throwawayuser.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;

constexpr const char* kWorldLeaf = "trip.rwq";
constexpr const char* kPictureLeaf = "trip.bmp";
// The size of the picture a 64 x 48 view makes: the user's pictures of that size cannot be told from
// the world's by their size.
constexpr std::size_t kPictureBytes = 54 + 64 * 48 * 3;

std::string PictureOf(const fs::path& folder) { return (folder / kPictureLeaf).string(); }

// File > Save of the running world.
int FileSave() {
  int out = -1;
  return RAPFileSave(&out) == 1 && out == 1 ? 1 : 2;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

using whtest::RenameOver;
using whtest::WriteInPlace;

// A picture of the user's, of the world's picture's size: text, then filler.
std::string UsersPicture(const std::string& text) {
  std::string bytes = text;
  bytes.resize(kPictureBytes, '.');
  return bytes;
}

// A folder with a world of the user's, and what the user has beside it.
fs::path WorldFolder(const std::string& name) {
  const fs::path folder = whtest::FreshFolder(name);
  fs::copy_file(whtest::DefaultWorld(), folder / kWorldLeaf);
  return folder;
}

using Session = whtest::SessionProcess;
using whtest::SingleThreaded;

// What the save said of the picture: its notices that name it first.
std::vector<std::string> OfThePicture(const Session::Saved& saved, const std::string& picture) {
  std::vector<std::string> said;
  for (const std::string& notice : saved.notices)
    if (notice.rfind(picture + ":", 0) == 0) said.push_back(notice);
  return said;
}

std::string KeptText(const std::string& picture, const std::string& kept, bool foundAtLoad) {
  return picture +
         (foundAtLoad ? ": the picture that stood beside the world when it was loaded is kept as "
                      : ": the file that stood there was not the picture the world was last saved with; it is kept as ") +
         kept + ".";
}

// talvo trip.rwq beside the user's own trip.bmp (a photo): the first session's File > Save keeps the
// photo as trip.bmp~ and says so. A second session's File > Save replaces the picture the first one
// wrote and keeps nothing: the photo stays kept. Where the user's settings lost the record of that
// picture, a session cannot tell it from the user's: it keeps it too, under the next free name.
TEST(WorldPicture, ThePhotoKeptByOneSessionOutlivesTheSessionsAfterIt) {
  if (!SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const fs::path folder = WorldFolder("sessions");
  const std::string picture = PictureOf(folder), copy = picture + "~";
  const std::string photo = UsersPicture("the photo");
  whtest::WriteFile(picture, photo);
  {
    Session first(folder / kWorldLeaf);
    ASSERT_TRUE(first.Loaded());
    const Session::Saved saved = first.Save();
    EXPECT_EQ(saved.result, 1);
    EXPECT_EQ(OfThePicture(saved, picture), std::vector<std::string>{KeptText(picture, copy, true)});
  }
  ASSERT_TRUE(whtest::ReadFile(copy) == photo) << "the first session did not keep the photo";
  const std::string written = whtest::ReadFile(picture);
  const ino_t firstPicture = InodeOf(picture);
  {
    Session second(folder / kWorldLeaf);
    ASSERT_TRUE(second.Loaded());
    const Session::Saved saved = second.Save();
    EXPECT_EQ(saved.result, 1);
    EXPECT_EQ(OfThePicture(saved, picture), std::vector<std::string>{});
  }
  EXPECT_TRUE(whtest::ReadFile(copy) == photo) << "the photo kept by the first session is lost";
  EXPECT_NE(InodeOf(picture), firstPicture) << "the first session's picture was not replaced";
  EXPECT_FALSE(fs::exists(picture + ".~1~"));
  {
    Session forgetful(folder / kWorldLeaf, /*settingsKept=*/false);
    ASSERT_TRUE(forgetful.Loaded());
    const Session::Saved saved = forgetful.Save();
    EXPECT_EQ(saved.result, 1);
    EXPECT_EQ(OfThePicture(saved, picture), std::vector<std::string>{KeptText(picture, picture + ".~1~", true)});
  }
  EXPECT_TRUE(whtest::ReadFile(copy) == photo);
  EXPECT_EQ(whtest::ReadFile(picture + ".~1~").substr(0, 2), "BM");
}

// While the world runs, the user writes a picture over the world's: copied in place (the same file,
// bytes of the same length) or renamed over it. The next save keeps it under the first free name
// and says where, then writes the world's picture; the save after that keeps nothing.
TEST(WorldPicture, APictureWrittenOverTheWorldsWhileItRunsIsKeptAndTold) {
  const fs::path folder = WorldFolder("writtenover");
  const std::string picture = PictureOf(folder);
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load((folder / kWorldLeaf).string()), 1);
  ASSERT_EQ(FileSave(), 1) << engine.Comment();
  ASSERT_EQ(whtest::ReadFile(picture).substr(0, 2), "BM");
  ASSERT_TRUE(engine.Notices().empty());
  const struct {
    const char* what;
    std::function<void(const std::string&, const std::string&)> act;
    const char* keptAs;
  } acts[] = {{"copied in place", WriteInPlace, "trip.bmp~"},
              {"renamed over it", RenameOver, "trip.bmp.~1~"},
              {"copied in place again", WriteInPlace, "trip.bmp.~2~"}};
  std::map<std::string, std::string> kept;
  for (const auto& a : acts) {
    SCOPED_TRACE(a.what);
    const std::string bytes = UsersPicture(a.what);
    a.act(picture, bytes);
    const std::size_t told = engine.Notices().size();
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    kept[(folder / a.keptAs).string()] = bytes;
    EXPECT_EQ(engine.Notices().size(), told + 1);
    EXPECT_EQ(engine.Notices().back(), KeptText(picture, (folder / a.keptAs).string(), false));
    EXPECT_EQ(whtest::ReadFile(picture).substr(0, 2), "BM");
    for (const auto& [path, was] : kept) EXPECT_TRUE(whtest::ReadFile(path) == was) << path << " is not as kept";
  }
  const std::size_t told = engine.Notices().size();
  const ino_t before = InodeOf(picture);
  ASSERT_EQ(FileSave(), 1) << engine.Comment();
  EXPECT_EQ(engine.Notices().size(), told);
  EXPECT_NE(InodeOf(picture), before);
  EXPECT_FALSE(fs::exists(picture + ".~3~"));
}

// A photo of the user's, the nth.
std::string Photo(int n) { return UsersPicture("photo " + std::to_string(n)); }

// Whether the picture open as fd is one a save wrote (a BMP's bytes), not a photo of the user's.
bool SavesPicture(int fd) {
  char head[2] = {};
  return pread(fd, head, sizeof head, 0) == 2 && head[0] == 'B' && head[1] == 'M';
}

// While File > Save runs again and again, the user writes photo after photo over the world's
// picture, each as soon as a save has put the picture there: copied over it in place (the same
// file written anew, as cp does; its times put back after, as `cp -p` or `touch -r` do, where only
// the time it was changed shows the write) or renamed over it (as mv does). Nothing the user wrote is taken
// for the save's own: every photo stands in a file afterwards, and each one a save took from the
// picture's name is kept beside it under a path the user was told.
TEST(WorldPicture, PhotosWrittenOverThePictureAsTheSavesPutItThereAreKeptAndTold) {
  constexpr int kPhotos = 30, kMostSaves = 300;
  const struct {
    const char* how;
    whtest::NameWriter::Way way;
  } ways[] = {{"copied in place", whtest::WriteInPlaceOver},
              {"copied in place, its times put back", whtest::WriteInPlaceTimesKeptOver},
              {"renamed over it", whtest::RenameOverOnly}};
  std::vector<std::string> photos;
  for (int n = 0; n < kPhotos; ++n) photos.push_back(Photo(n));
  for (const auto& w : ways) {
    SCOPED_TRACE(w.how);
    const fs::path folder = WorldFolder("photos-" + std::to_string(&w - ways));
    const std::string picture = PictureOf(folder);
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load((folder / kWorldLeaf).string()), 1);
    // Each photo as soon as a save put its picture at the name.
    whtest::NameWriter writer(folder, kPictureLeaf, w.way, photos, SavesPicture);
    ASSERT_TRUE(writer.Ready());
    int saves = 0;
    for (; saves < kMostSaves && writer.Written() < kPhotos; ++saves) ASSERT_EQ(FileSave(), 1) << engine.Comment();
    writer.Stop();
    ASSERT_EQ(writer.Written(), kPhotos) << "in " << saves << " saves";
    std::map<std::string, std::string> files;  // bytes, and where they stand
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) files[whtest::ReadFile(entry.path())] = entry.path().string();
    std::string told;
    for (const std::string& notice : engine.Notices()) told += notice + "\n";
    int lost = 0;
    for (int n = 0; n < kPhotos; ++n) {
      const auto found = files.find(Photo(n));
      if (found == files.end()) {
        ++lost;
        continue;
      }
      if (found->second != picture)
        EXPECT_NE(told.find(found->second), std::string::npos) << found->second << " was not told:\n" << told;
    }
    EXPECT_EQ(lost, 0) << "of " << kPhotos << " photos, in " << saves << " saves";
  }
}

// In a team folder (setgid, 2775) the photo beside the world is kept under the first free name,
// whatever stands at "trip.bmp~": an earlier session's kept photo, another user's file, link or
// pipe, or a folder, which stays as it is. The picture is written at the first save, and the next
// save replaces it and keeps nothing more.
TEST(WorldPicture, WhatStandsAtTheCopysNameStaysAndThePhotoTakesTheNextFreeName) {
  const fs::path home = whtest::FreshFolder("copyname-home");
  systest::ThrowawayUser other(home.string());
  const std::string photo = UsersPicture("the photo");
  enum class At { kEarlierPhoto, kOthersFile, kOthersLink, kOthersPipe, kFolder };
  const struct {
    const char* what;
    At at;
  } cases[] = {{"a photo an earlier session kept", At::kEarlierPhoto},
               {"another user's file", At::kOthersFile},
               {"another user's link", At::kOthersLink},
               {"another user's pipe", At::kOthersPipe},
               {"a folder", At::kFolder}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool others = c.at == At::kOthersFile || c.at == At::kOthersLink || c.at == At::kOthersPipe;
    if (others && !other.Made()) continue;  // said by the skip below
    const fs::path folder = WorldFolder("copyname");
    if (other.Made()) {
      ASSERT_EQ(chown(folder.c_str(), uid_t(-1), other.Gid()), 0);
      ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
    }
    const std::string picture = PictureOf(folder), copy = picture + "~", next = picture + ".~1~";
    whtest::WriteFile(picture, photo);
    switch (c.at) {
      case At::kEarlierPhoto: whtest::WriteFile(copy, UsersPicture("an earlier photo")); break;
      case At::kOthersFile: whtest::WriteFile(copy, "theirs"); break;
      case At::kOthersLink: fs::create_symlink(home / "theirs", copy); break;
      case At::kOthersPipe: ASSERT_EQ(mkfifo(copy.c_str(), 0664), 0); break;
      case At::kFolder: fs::create_directory(copy); break;
    }
    if (others) ASSERT_EQ(lchown(copy.c_str(), other.Uid(), other.Gid()), 0);
    struct stat standing {};
    ASSERT_EQ(lstat(copy.c_str(), &standing), 0);
    const std::string standingBytes = fs::is_regular_file(fs::symlink_status(copy)) ? whtest::ReadFile(copy) : "";
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load((folder / kWorldLeaf).string()), 1);
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    EXPECT_EQ(engine.Notices(), std::vector<std::string>{KeptText(picture, next, true)});
    EXPECT_TRUE(whtest::ReadFile(next) == photo) << "the photo was not kept";
    EXPECT_EQ(whtest::ReadFile(picture).substr(0, 2), "BM") << "the world's picture was not written";
    const ino_t written = InodeOf(picture);
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    EXPECT_EQ(engine.Notices().size(), 1u);
    EXPECT_NE(InodeOf(picture), written);
    EXPECT_FALSE(fs::exists(picture + ".~2~"));
    struct stat now {};
    ASSERT_EQ(lstat(copy.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, standing.st_ino) << "what stood at " << copy << " was replaced";
    EXPECT_EQ(now.st_uid, standing.st_uid);
    EXPECT_TRUE(standingBytes.empty() || whtest::ReadFile(copy) == standingBytes);
  }
  if (!other.Made()) GTEST_SKIP() << "no other user could be made (needs root)";
}

// In a team folder another member saved the world before: the picture beside it is theirs. The
// user's save leaves it as it is, and says whose it is (not that it is read-only).
TEST(WorldPicture, AnotherUsersPictureBesideTheWorldStaysAndIsToldAsTheirs) {
  const fs::path home = whtest::FreshFolder("otherspicture-home");
  systest::ThrowawayUser other(home.string());
  if (!other.Made()) GTEST_SKIP() << "no other user could be made (needs root)";
  const fs::path folder = WorldFolder("otherspicture");
  ASSERT_EQ(chown(folder.c_str(), uid_t(-1), other.Gid()), 0);
  ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
  const std::string picture = PictureOf(folder);
  const std::string theirs = UsersPicture("their picture of the world");
  whtest::WriteFile(picture, theirs);
  ASSERT_EQ(chown(picture.c_str(), other.Uid(), other.Gid()), 0);
  ASSERT_EQ(chmod(picture.c_str(), 0644), 0);
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load((folder / kWorldLeaf).string()), 1);
  for (int save = 0; save < 2; ++save) {
    ASSERT_EQ(FileSave(), 1) << engine.Comment();
    EXPECT_EQ(engine.Notices().back(),
              picture + ": another user's file (" + other.Name() + "'s) stands there; it stays as it is");
  }
  EXPECT_TRUE(whtest::ReadFile(picture) == theirs) << "their picture was written over";
  struct stat st {};
  ASSERT_EQ(lstat(picture.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, other.Uid());
  EXPECT_FALSE(fs::exists(picture + "~"));
}

// The names of a folder's files that were read while it was watched.
class ReadsWatched {
 public:
  explicit ReadsWatched(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_ACCESS) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ReadsWatched() {
    if (fd_ >= 0) close(fd_);
  }
  ReadsWatched(const ReadsWatched&) = delete;
  ReadsWatched& operator=(const ReadsWatched&) = delete;
  bool Watching() const { return fd_ >= 0; }
  // Those of the names asked about read since the last call.
  std::set<std::string> Read(const std::set<std::string>& names) {
    std::set<std::string> wasRead;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(fd_, events, sizeof events)) > 0;)
      for (const char* at = events; at < events + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && names.count(event->name)) wasRead.insert(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    return wasRead;
  }

 private:
  int fd_ = -1;
};

// What the program left beside the world and nobody changed since, the copy "trip.rwq~" the first
// session kept and the picture each save wrote, is known without reading it: the saves of a later
// session read none of them back, however large they are.
TEST(WorldPicture, NoSaveReadsBackWhatTheProgramLeftBesideTheWorldUnchanged) {
  if (!SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  const fs::path folder = WorldFolder("unread");
  {
    Session first(folder / kWorldLeaf);
    ASSERT_TRUE(first.Loaded());
    for (int save = 0; save < 2; ++save) EXPECT_EQ(first.Save(/*changed=*/true).result, 1);
  }
  ASSERT_TRUE(fs::exists(folder / "trip.rwq~"));
  ReadsWatched reads(folder);
  ASSERT_TRUE(reads.Watching());
  {
    Session second(folder / kWorldLeaf);
    ASSERT_TRUE(second.Loaded());
    for (int save = 0; save < 2; ++save) {
      SCOPED_TRACE("save " + std::to_string(save + 1));
      const Session::Saved saved = second.Save(/*changed=*/true);
      EXPECT_EQ(saved.result, 1);
      EXPECT_EQ(saved.notices, std::vector<std::string>{});
      EXPECT_EQ(reads.Read({"trip.rwq~", kPictureLeaf}), std::set<std::string>{});
    }
  }
}

// Random runs of what users do: sessions started and ended, saves, and the user's own acts on the
// picture (a new picture renamed over it or copied over it in place, a kept one put back, the
// picture removed) and on the world (a world of the user's renamed over the world's file or over its
// copy "trip.rwq~", a kept one put back). Whatever the user put beside the world is never lost to a
// save, and a file a save kept under a name of its own (the picture's copies, the world's numbered
// ones) is never changed by a later one, in its session or another; the world's copy gives way only
// to the copy a later session's first save keeps, where it is the copy a save kept there. Only the
// user's own acts, and that, may lose the user's bytes.
TEST(WorldPicture, NoSaveOfAnySessionLosesWhatTheUserPutBesideTheWorld) {
  if (!SingleThreaded()) GTEST_SKIP() << "this process rendered already: run the test in a process of its own";
  constexpr int kRuns = 3, kSessions = 4, kStepsASession = 8;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::mt19937 random(static_cast<unsigned>(run));
    const fs::path folder = WorldFolder("randomruns"), elsewhere = whtest::FreshFolder("randomworlds");
    const std::string picture = PictureOf(folder), world = (folder / kWorldLeaf).string();
    // The bytes of the user's that must stay in some file: pictures, and worlds.
    std::set<std::string> users, worlds{whtest::ReadFile(world)};
    int made = 0;
    // The files whose names begin with start, by name.
    const auto filesBeginning = [&](const std::string& start) {
      std::map<std::string, std::string> files;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string().rfind(start, 0) == 0)
          files[entry.path().filename().string()] = whtest::ReadFile(entry.path());
      return files;
    };
    // The files a save keeps under names of their own: the picture's copies, the world's numbered ones.
    const auto keptFiles = [&] {
      std::map<std::string, std::string> kept = filesBeginning(kPictureLeaf);
      kept.erase(kPictureLeaf);
      for (auto& [name, bytes] : filesBeginning(std::string(kWorldLeaf) + ".~")) kept[name] = std::move(bytes);
      return kept;
    };
    const auto stillHeld = [&](const std::set<std::string>& wanted, const std::string& start) {
      std::set<std::string> held;
      for (const auto& [name, bytes] : filesBeginning(start)) held.insert(bytes);
      for (const std::string& bytes : wanted)
        EXPECT_TRUE(held.count(bytes)) << "lost beside " << start << ": " << bytes.size() << " bytes, "
                                       << bytes.substr(0, 40);
    };
    // The user's act over a name loses what stood there by the user's own hand.
    const auto overwritten = [&](const std::string& path, std::set<std::string>& from) {
      if (fs::is_regular_file(fs::symlink_status(path))) from.erase(whtest::ReadFile(path));
    };
    // A new picture of the user's: of the world's picture's size, or smaller.
    const auto newPicture = [&] {
      std::string bytes = UsersPicture("run " + std::to_string(run) + ", picture " + std::to_string(++made));
      if (random() % 2) bytes.resize(100 + random() % 1000);
      return bytes;
    };
    // A new world of the user's, made elsewhere.
    const auto newWorld = [&] {
      const fs::path path = elsewhere / ("world" + std::to_string(++made) + ".rwq");
      whtest::WorldWriter(path).Room(("Room " + std::to_string(made)).c_str());
      return path;
    };
    // The copy a save kept at "trip.rwq~", while it stands there (the user only renames files there).
    const std::string copy = world + "~";
    ino_t savesCopy = 0;
    for (int s = 0; s < kSessions; ++s) {
      Session session(folder / kWorldLeaf);
      ASSERT_TRUE(session.Loaded());
      bool firstSave = true;
      for (int step = 0; step < kStepsASession; ++step) {
        switch (random() % 8) {
          case 0:
          case 1: {
            const std::map<std::string, std::string> kept = keptFiles();
            const ino_t copyBefore = InodeOf(copy);
            // The session's first save may replace the copy an earlier save kept there.
            if (firstSave && copyBefore != 0 && copyBefore == savesCopy) worlds.erase(whtest::ReadFile(copy));
            firstSave = false;
            const Session::Saved saved = session.Save(/*changed=*/random() % 2);
            ASSERT_EQ(saved.result, 1) << "step " << step;
            if (InodeOf(copy) != copyBefore) savesCopy = InodeOf(copy);
            stillHeld(users, kPictureLeaf);
            stillHeld(worlds, kWorldLeaf);
            const std::map<std::string, std::string> after = keptFiles();
            for (const auto& [name, bytes] : kept) {
              const auto now = after.find(name);
              EXPECT_TRUE(now != after.end() && now->second == bytes) << name << " was changed by a save";
            }
            break;
          }
          case 2:
          case 3: {
            const std::string bytes = newPicture();
            overwritten(picture, users);
            users.insert(bytes);
            if (random() % 2) RenameOver(picture, bytes);
            else WriteInPlace(picture, bytes);
            break;
          }
          case 4: {
            const std::map<std::string, std::string> kept = filesBeginning(std::string(kPictureLeaf) + ".");
            overwritten(picture, users);
            if (kept.empty() || random() % 3 == 0) {
              fs::remove(picture);
            } else {
              auto which = kept.begin();
              std::advance(which, random() % kept.size());
              fs::rename(folder / which->first, picture);
            }
            break;
          }
          case 5: {
            // Over the world's file, or over its copy.
            const std::string at = random() % 2 ? world : copy;
            const fs::path fresh = newWorld();
            overwritten(at, worlds);
            worlds.insert(whtest::ReadFile(fresh));
            fs::rename(fresh, at);
            if (at == copy) savesCopy = 0;
            break;
          }
          case 6:
          case 7: {
            std::map<std::string, std::string> kept = filesBeginning(kWorldLeaf);
            kept.erase(kWorldLeaf);
            if (kept.empty()) break;
            auto which = kept.begin();
            std::advance(which, random() % kept.size());
            overwritten(world, worlds);
            fs::rename(folder / which->first, world);
            if (folder / which->first == copy) savesCopy = 0;
            break;
          }
        }
      }
    }
  }
}

}  // namespace
