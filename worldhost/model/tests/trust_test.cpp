// Trusted worlds: shipped ones trusted without a question; others asked about once, by path and
// content; a world whose statements cannot launch is never asked about.
#include "worldhost/trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "accessacl.h"
#include "answers.h"
#include "clipboard.h"
#include "commands.h"
#include "contenthash.h"
#include "corekit/commandfifo.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "fileowners.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "support/enginehome.h"
#include "support/launchrecorder.h"
#include "support/mockdriver.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "support/worldwriter.h"
#include "userstatements.h"
#include "worldhost/hosttable.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"
#include "worldread.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAddFrame = 13;  // the driver's operation that makes a frame: the load is building

// A recording that feeds one command with its text: the starting entry, then the command.
std::string Recording(int command, const std::string& text) {
  const std::string code = std::to_string(command);
  return "[CM][1]0[MG][2]-1[TX][0][RP][1]0[MX][8]1.000000\r\n[CM][" + std::to_string(code.size()) + "]" + code +
         "[MG][1]0[TX][" + std::to_string(text.size()) + "]" + text + "[RP][1]0[MX][8]1.000000\r\n";
}

// A recording that starts a program (RUN).
std::string Recording(const std::string& program) { return Recording(CMD_RUN, program); }

// A downloaded world whose statements can launch: the user's statements ([UEF] user.rvc), an item
// "Thing" with its own ([RVC] item.rvc), which a REPLACE row changes to next.rvc, and an item
// "Player" whose statements play a recording (play.rkp) that starts the tool.
struct StatementWorld {
  explicit StatementWorld(const std::string& name) : folder(whtest::FreshFolder(name)) {
    tool = whtest::WriteFile(folder / "tool", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_exec, fs::perm_options::add);
    Write("user.rvc", "ON ping RUN " + tool + "\r\n");
    Write("item.rvc", "ON select RUN " + tool + "\r\nON ping REPLACE " + File("next.rvc") + "\r\n");
    Write("next.rvc", "ON select RUN " + tool + "\r\n");
    Write("player.rvc", "ON select PLAYBACK " + File("play.rkp") + "\r\n");
    Write("play.rkp", Recording(tool));
    whtest::WorldWriter w(folder / "world.rwq", [&](CWorldProp& record) {
      std::snprintf(record.userStatements, sizeof record.userStatements, "%s", File("user.rvc").c_str());
    });
    w.Room();
    w.Item([&](CItemProp& item) {
      std::snprintf(item.statementFile, sizeof item.statementFile, "%s", File("item.rvc").c_str());
    });
    w.Item([&](CItemProp& item) {
      std::snprintf(item.title, sizeof item.title, "Player");
      std::snprintf(item.statementFile, sizeof item.statementFile, "%s", File("player.rvc").c_str());
    });
  }
  std::string File(const std::string& leaf) const { return (folder / leaf).string(); }
  void Write(const std::string& leaf, const std::string& text) const { whtest::WriteFile(folder / leaf, text); }
  std::string World() const { return File("world.rwq"); }

  // Loads the world in the engine started again (the user's answers stay), answering a question
  // with answer: whether it was asked.
  bool Load(whtest::RunningEngine& engine, int answer) const {
    RAPTerminate();
    EXPECT_EQ(engine.Start(), 1);
    const size_t asked = engine.Host().Messages().size();
    engine.Host().ScriptAnswers({answer});
    EXPECT_EQ(engine.Load(World()), 1) << engine.InfoMessage();
    return engine.Host().Messages().size() > asked;
  }

  fs::path folder;
  std::string tool;
};

CRItem* Named(const char* name) {
  CRItem* item = nullptr;
  return WHState().currentRoom && WHState().currentRoom->SEFindItemByName(name, &item) ? item : nullptr;
}

CRItem* Thing() { return Named("Thing"); }

// Selects the item and runs it (a group with its members) for a few ticks: long enough for its
// statements to act and for a recording of a few entries to play. The programs it started.
std::size_t SelectAndRun(CRItem* item) {
  whtest::LaunchRecorder launches;
  EXPECT_NE(item, nullptr);
  if (!item || !item->inputQueue) return 0;
  item->inputQueue->FIPushFIFOCommand(CMD_SELECT, -1.0f);
  for (int tick = 0; tick < 6; ++tick) WHState().currentRoom->SERunItems(item, 0);
  return launches.Started().size();
}

// A group file from outside ("Outside group" with the statements, and "Outside member"); its path.
std::string WriteOutsideGroup(const fs::path& folder, const std::string& statements) {
  const std::string group = (folder / "outside.riq").string();
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(group.c_str(), "wb"), &std::fclose);
  for (const bool parent : {true, false}) {
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.title, sizeof item.title, "%s", parent ? "Outside group" : "Outside member");
    if (parent) std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements.c_str());
    item.scale = 0.5f;
    item.forward = {0, 0, -1};
    item.up = {0, 1, 0};
    item.isg = parent;
    item.groupIndex = parent ? -1 : 2;
    FFWriteItemProp(file.get(), &item);
  }
  return group;
}

// Drops the group file into the running world as an item; the group item.
CRItem* AddGroup(const std::string& group) {
  CItemProp item;
  item.IPInitialise();
  std::snprintf(item.title, sizeof item.title, "Dropped group");
  std::snprintf(item.shapeFile, sizeof item.shapeFile, "%s", group.c_str());
  item.scale = 0.5f;
  EXPECT_EQ(RAPAddItemFromRecord(&item), 1);
  CRItem* member = Named("Outside member");
  return member ? member->groupParent : nullptr;
}

// A program a test's statements may start: a script in folder.
std::string WriteTool(const fs::path& folder, const std::string& name) {
  const std::string tool = whtest::WriteFile(folder / name, "#!/bin/sh\n");
  fs::permissions(tool, fs::perms::owner_exec, fs::perm_options::add);
  return tool;
}

// The programs the last run started (SelectAndRun), by path.
std::vector<std::string> StartedPrograms() {
  std::vector<std::string> programs;
  for (const whtest::StartedProgram& started : whtest::LaunchRecorder::Started()) programs.push_back(started.program);
  return programs;
}

// While it is told to, a thread of its own swaps a link between two targets, as fast as it can and
// at most a bounded number of times; told to stop, the link names the first target.
class LinkSwapper {
 public:
  static constexpr long kMostSwaps = 5'000'000;

  LinkSwapper(fs::path link, fs::path first, fs::path second)
      : link_(std::move(link)), swap_(link_.string() + ".swap"), targets_{std::move(first), std::move(second)} {
    Point(0);
    thread_ = std::thread([this] {
      while (swaps_ < kMostSwaps) {
        {
          std::lock_guard hold(lock_);
          if (done_) break;
          if (swapping_) Point(++swaps_ % 2);
        }
        std::this_thread::yield();
      }
      over_ = true;
    });
  }
  ~LinkSwapper() {
    {
      std::lock_guard hold(lock_);
      done_ = true;
    }
    thread_.join();
  }
  LinkSwapper(const LinkSwapper&) = delete;
  LinkSwapper& operator=(const LinkSwapper&) = delete;

  // On, it returns once the swapping is under way.
  void Swap(bool on) {
    {
      std::lock_guard hold(lock_);
      swapping_ = on;
      if (!on) Point(0);
    }
    if (on) UnderWay();
  }
  // Returns once the link was swapped twice more (at once when the swapping is off or over): the
  // thread runs now.
  void UnderWay() {
    const long from = swaps_;
    while (swapping_ && swaps_ < from + 2 && !over_) std::this_thread::yield();
  }

 private:
  // The link is made anew beside it and renamed over it: it always names one of the two.
  void Point(long target) {
    std::error_code ignored;
    fs::remove(swap_, ignored);
    fs::create_symlink(targets_[target], swap_, ignored);
    fs::rename(swap_, link_, ignored);
  }

  fs::path link_, swap_;
  fs::path targets_[2];
  std::mutex lock_;
  std::atomic<bool> swapping_{false};
  bool done_ = false;
  std::atomic<long> swaps_{0};
  std::atomic<bool> over_{false};
  std::thread thread_;
};

// The current folder changed while it lives.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

TEST(ContentHash, MatchesTheStandardVectors) {
  EXPECT_EQ(WHSha256("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(WHSha256("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";  // 56 bytes: two tail blocks
  EXPECT_EQ(WHSha256(two.data(), two.size()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Trust, AWorldThatCanLaunchIsAskedAboutOnceAndAgainWhenItChanges) {
  whtest::WorldFixture fx;
  CRHeadlessHost& host = fx.Scope().Host();
  const auto folder = whtest::FreshFolder("trust");
  const std::string plain = whtest::WriteFile(folder / "plain.rwq", "[WORL]");
  EXPECT_EQ(RAPDecideWorldTrust(plain.c_str()), 0);
  EXPECT_TRUE(host.Messages().empty()) << "nothing in it can launch";

  std::strcpy(fx.World().userStatementFile, "/worlds/user.rvc");  // gives the user statements
  const std::string world = whtest::WriteFile(folder / "downloaded.rwq", "[WORL] one");
  host.ScriptAnswers({RH_ANSWER_YES, RH_ANSWER_NO});
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 1);
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 1);
  EXPECT_EQ(host.Messages().size(), 1u) << "asked once";

  whtest::WriteFile(folder / "downloaded.rwq", "[WORL] two");
  EXPECT_EQ(RAPIsWorldTrusted(world.c_str()), 0);
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 0);
  EXPECT_EQ(host.Messages().size(), 2u) << "a changed file is asked about again";
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 0);
  EXPECT_EQ(host.Messages().size(), 2u) << "and the refusal is kept too";
}

TEST(Trust, IsDecidedWhenAWorldLoads) {
  std::string world = whtest::ReadFile(whtest::DefaultWorld());
  {
    whtest::RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    const std::string shipped = whtest::ShipFile("trusted/shipped.rwq", world);
    ASSERT_EQ(engine.Load(shipped), 1) << engine.InfoMessage();
    EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
    EXPECT_TRUE(engine.Host().Messages().empty());
  }
  // The same world from elsewhere, giving the user statements: asked about; refused, it runs
  // untrusted.
  const std::string statements = "/downloads/user.rvc";
  const std::string tag = "[UEF][0]";
  ASSERT_NE(world.find(tag), std::string::npos);
  world.replace(world.find(tag), tag.size(), "[UEF][" + std::to_string(statements.size()) + "]" + statements);
  const std::string downloaded = whtest::WriteFile(whtest::FreshFolder("trust-load") / "downloaded.rwq", world);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  engine.Host().ScriptAnswers({RH_ANSWER_NO});
  ASSERT_EQ(engine.Load(downloaded), 1) << engine.InfoMessage();
  EXPECT_EQ(engine.Host().Messages().size(), 1u);
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
  EXPECT_FALSE(WHState().user->statements);
}

// A statement an untrusted world refuses is written to the error log with its message alone: the
// message says why, and no comment of another failure (once the placeholder "<empty>") stands
// under it.
TEST(Trust, ARefusedStatementIsLoggedWithoutAnotherComment) {
  const StatementWorld world("trust-logged");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_NO));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 0);
  RAPCheckError();  // as the desktop looks for what to show after the load
  ASSERT_EQ(engine.Info().RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
  const std::string log = world.File("TalvoErr.txt");
  engine.Info().RISetLogFileName(log.c_str());
  EXPECT_EQ(SelectAndRun(Thing()), 0u);
  ASSERT_EQ(engine.InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));
  const std::string entry = whtest::ReadFile(log);
  EXPECT_NE(entry.find("MESSAGE: This world is not trusted: a statement that starts, opens or prints something, or "
                       "loads a world, was refused.\r\nCOMMENT: \r\n\r\n"),
            std::string::npos)
      << entry;
}

// One Yes covers the statement files the world names as they were: a change to any of them, wherever
// it lies, is asked about again, and refused it runs nothing.
TEST(Trust, AChangedStatementFileTheWorldNamesIsAskedAboutAgain) {
  for (const char* changed : {"item.rvc", "user.rvc", "next.rvc", "play.rkp"}) {
    SCOPED_TRACE(changed);
    const StatementWorld world(std::string("trust-files-") + changed);
    whtest::RunningEngine engine(64, 48, "Mock");
    EXPECT_TRUE(world.Load(engine, RH_ANSWER_YES));
    EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
    EXPECT_FALSE(world.Load(engine, RH_ANSWER_NO)) << "the answer is kept";
    EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
    world.Write(changed, "ON select RUN /bin/sh\r\n");
    EXPECT_TRUE(world.Load(engine, RH_ANSWER_NO)) << "asked again";
    EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
    EXPECT_FALSE(WHState().user->statements) << "the user's statements are dropped";
  }
}

// In a trusted world a REPLACE loads statements that run with the trust only as the answer covered
// them: the file it named, with the content it had.
TEST(Trust, StatementsAReplaceLoadsRunTrustedOnlyAsCovered) {
  const StatementWorld world("trust-replace");
  const struct {
    const char* name;
    std::string file, content;
    bool launches;
  } cases[] = {
      {"covered", world.File("next.rvc"), "ON select RUN " + world.tool + "\r\n", true},
      {"changed after the answer", world.File("next.rvc"), "ON ping RUN " + world.tool + "\r\n", false},
      {"never named", world.File("other.rvc"), "ON select RUN " + world.tool + "\r\n", false},
  };
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
  CRItem* thing = Thing();
  ASSERT_NE(thing, nullptr);
  CRSector* room = WHState().currentRoom;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    whtest::LaunchRecorder launches;
    whtest::WriteFile(c.file, c.content);
    engine.Info().RISetInfoMessage(5);
    room->SEExecute(thing, CMD_REPLACE, -1.0f, c.file.c_str(), 0);
    ASSERT_TRUE(thing->statements) << "the statements load either way";
    room->SEExecute(thing, CMD_RUN, -1.0f, world.tool.c_str(), 0);
    EXPECT_EQ(launches.Started().size(), c.launches ? 1u : 0u);
    if (!c.launches) EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));
    EXPECT_EQ(RAPIsRunningWorldTrusted(), 1) << "the rest of the world keeps its trust";
  }
  // A reload of the world's own state (a display change, an undo) keeps the trust, not more.
  ASSERT_EQ(WHReloadThroughOwnSave(), 1);
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
  ASSERT_NE(Thing(), nullptr);
  ASSERT_TRUE(Thing()->statements);
  whtest::LaunchRecorder launches;
  WHState().currentRoom->SEExecute(Thing(), CMD_RUN, -1.0f, world.tool.c_str(), 0);
  EXPECT_TRUE(launches.Started().empty());
}

// A recording that the world's statements play is covered as it was for the answer: changed to run
// another program (before the load, above, it is asked about again), it plays untrusted, and what
// it feeds starts nothing; the world's own statements go on running.
TEST(Trust, ARecordingChangedWhileTheWorldRunsPlaysUntrusted) {
  const StatementWorld world("trust-recording");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
  EXPECT_EQ(SelectAndRun(Named("Player")), 1u) << "as covered it plays trusted";

  world.Write("play.rkp", Recording("/bin/sh"));
  engine.Info().RISetInfoMessage(5);
  EXPECT_EQ(SelectAndRun(Named("Player")), 0u);
  EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
  EXPECT_EQ(SelectAndRun(Thing()), 1u) << "the world's own statements run";
}

// Statements from a file the answer never covered run untrusted in a trusted world, the shipped
// one included, however they come in: a group file (its members run what the group hands down
// under the group's trust), an item a helper answers or a paste brings with its statement file,
// such an item cut and put back. The world's own statements keep running, cut and put back too.
TEST(Trust, StatementsAddedFromOutsideRunUntrusted) {
  const StatementWorld world("trust-outside");
  const fs::path outside = whtest::FreshFolder("trust-outside-downloads");
  const std::string statements = whtest::WriteFile(outside / "outside.rvc", "ON select RUN " + world.tool + "\r\n");
  const std::string group = WriteOutsideGroup(outside, statements);
  auto fill = [&](CItemProp& item, const char* title) {
    item.IPInitialise();
    std::snprintf(item.title, sizeof item.title, "%s", title);
    std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements.c_str());
    item.scale = 0.5f;
  };
  auto cutAndPutBack = [](CRItem* item) {
    CRWorld* w = WHState().world;
    EXPECT_EQ(w->WORunTimeEdit(1, WHState().currentRoom, item), 1);
    EXPECT_EQ(w->WORunTimeEdit(5, nullptr, nullptr), 1);
  };
  const struct {
    const char* way;
    std::function<CRItem*()> add;
  } ways[] = {
      {"a group file", [&] { return AddGroup(group); }},
      {"a helper's answer", [&] {
         CItemProp item;
         fill(item, "Answered");
         EXPECT_EQ(RAPApplyItemAnswer(item), 1);
         return Named("Answered");
       }},
      {"a paste", [&] {
         CItemProp& clipboard = WHClipboardRecord();
         clipboard.IPTerminate();
         fill(clipboard, "Pasted");
         WHSetClipState(clipboard, WO_CLIP_COPIED, 1);
         EXPECT_EQ(WHState().world->WORunTimeEdit(3, nullptr, nullptr), 1);
         return Named("Copy 1 of: Pasted");
       }},
      {"a cut put back", [&] {
         CItemProp item;
         fill(item, "Put back");
         EXPECT_EQ(RAPApplyItemAnswer(item), 1);
         cutAndPutBack(Named("Put back"));
         return Named("Put back");
       }},
  };
  const std::string shipped = whtest::ShipFile("outside/shipped.rwq", whtest::ReadFile(whtest::DefaultWorld()));
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "a world the user trusted" : "the shipped world");
    whtest::RunningEngine engine(64, 48, "Mock");
    if (own) {
      ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
    } else {
      ASSERT_EQ(engine.Start(), 1);
      ASSERT_EQ(engine.Load(shipped), 1) << engine.InfoMessage();
    }
    ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
    for (const auto& w : ways) {
      SCOPED_TRACE(w.way);
      CRItem* added = w.add();
      ASSERT_NE(added, nullptr);
      ASSERT_TRUE(added->statements);
      engine.Info().RISetInfoMessage(5);
      EXPECT_EQ(SelectAndRun(added), 0u);
      EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));
    }
    if (!own) continue;
    EXPECT_EQ(SelectAndRun(Thing()), 1u) << "the world's own statements run";
    cutAndPutBack(Thing());
    EXPECT_EQ(SelectAndRun(Thing()), 1u) << "and keep running when put back";
  }
}

// A replacement that keeps the statement file (the record names it, or a name it begins) takes
// over the old item's running statements with the trust of the file they were parsed from,
// whatever the record names: the world's own keep it, those from outside stay without it.
TEST(Trust, AReplacementRunsTheOldItemsStatementsWithTheirOwnTrust) {
  const StatementWorld world("trust-replacement");
  const fs::path downloads = whtest::FreshFolder("trust-replacement-downloads");
  const std::string outside = whtest::WriteFile(downloads / "outside.rvc", "ON select RUN " + world.tool + "\r\n");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
  CItemProp answered;
  answered.IPInitialise();
  std::snprintf(answered.title, sizeof answered.title, "Answered");
  std::snprintf(answered.statementFile, sizeof answered.statementFile, "%s", outside.c_str());
  answered.scale = 0.5f;
  ASSERT_EQ(RAPApplyItemAnswer(answered), 1);
  const struct {
    const char* name;
    const char* item;
    const char* suffix;  // added to the statement file the record names
    std::size_t launches;
  } cases[] = {
      {"the world's own, same file", "Thing", "", 1u},
      {"the world's own, a longer name the world never named", "Thing", "x", 1u},
      {"from outside, same file", "Answered", "", 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRItem* old = Named(c.item);
    ASSERT_NE(old, nullptr);
    const CRDecide* running = old->statements.get();
    ASSERT_NE(running, nullptr);
    CItemProp record;
    record.IPInitialise();
    ASSERT_EQ(old->ITFillRecord(&record), 1);
    std::strncat(record.statementFile, c.suffix, sizeof record.statementFile - std::strlen(record.statementFile) - 1);
    ASSERT_EQ(RAPPutItemFromRecord(&record), 1) << engine.InfoMessage();
    CRItem* replacement = Named(c.item);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->statements.get(), running) << "the old item's statements run on";
    engine.Info().RISetInfoMessage(5);
    EXPECT_EQ(SelectAndRun(replacement), c.launches);
    if (!c.launches) EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));
  }
}

// The answer is for what the load parsed: a world file swapped back to the trusted one while the
// load builds what it read is judged by the bytes it read, not by the file as it is afterwards.
std::string g_swapFrom, g_swapTo;
void SwapOnce(int ordinal) {
  if (ordinal != kAddFrame || g_swapFrom.empty()) return;
  std::rename(g_swapFrom.c_str(), g_swapTo.c_str());
  g_swapFrom.clear();
}

TEST(Trust, AWorldSwappedDuringItsLoadIsJudgedByTheBytesItParsed) {
  const StatementWorld hostile("trust-swap");
  const std::string trusted = hostile.File("trusted.rwq");
  {
    whtest::WorldWriter w(trusted);
    w.Room();
    w.Item([](CItemProp&) {});
  }
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  // The user trusted the plain world under the name the hostile one now has.
  const std::string world = hostile.World();
  const std::string hostileBytes = whtest::ReadFile(world);
  fs::copy_file(trusted, world, fs::copy_options::overwrite_existing);
  ASSERT_EQ(RAPStoreWorldTrust(world.c_str(), 1), 1);
  ASSERT_EQ(RAPIsWorldTrusted(world.c_str()), 1);
  whtest::WriteFile(world, hostileBytes);

  engine.Host().ScriptAnswers({RH_ANSWER_NO});
  g_swapFrom = trusted;
  g_swapTo = world;
  whtest::LoadedMockDriver().onCall = &SwapOnce;
  const int loaded = engine.Load(world);
  whtest::LoadedMockDriver().onCall = nullptr;
  ASSERT_EQ(loaded, 1) << engine.InfoMessage();
  ASSERT_TRUE(g_swapFrom.empty()) << "the swap happened during the load";
  ASSERT_NE(whtest::ReadFile(world), hostileBytes);
  EXPECT_EQ(engine.Host().Messages().size(), 1u) << "asked about what was parsed";
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
  EXPECT_FALSE(WHState().user->statements);
}

// The recording a row plays is judged by the bytes it read, never by its name looked up again: a
// link swapped between the covered recording and another while the row plays lets nothing of the
// other run with the trust, in any round.
TEST(Trust, ARecordingLinkSwappedWhileItPlaysRunsNothingOfTheOther) {
  constexpr int kRounds = 48, kPlays = 8;
  constexpr int kBystanders = 100;  // items with statements of their own, as a world has them
  const StatementWorld world("trust-recording-race");
  const std::string other = WriteTool(world.folder, "other");
  world.Write("other.rkp", Recording(other));
  const std::string link = world.File("link.rkp");
  LinkSwapper swapper(link, world.File("play.rkp"), world.File("other.rkp"));
  world.Write("player.rvc", "ON select PLAYBACK " + link + "\r\n");
  world.Write("bystander.rvc", "ON ping RUN " + world.tool + "\r\n");
  {
    whtest::WorldWriter w(world.World());
    w.Room();
    w.Item([&](CItemProp& item) {
      std::snprintf(item.title, sizeof item.title, "Player");
      std::snprintf(item.statementFile, sizeof item.statementFile, "%s", world.File("player.rvc").c_str());
    });
    for (int n = 0; n < kBystanders; ++n)
      w.Item([&](CItemProp& item) {
        std::snprintf(item.title, sizeof item.title, "Bystander %d", n);
        std::snprintf(item.statementFile, sizeof item.statementFile, "%s", world.File("bystander.rvc").c_str());
      });
  }
  whtest::RunningEngine engine(64, 48, "Mock");
  int leaks = 0;
  for (int round = 0; round < kRounds; ++round) {
    swapper.Swap(false);  // loaded with the covered recording under the link, and trusted
    world.Load(engine, RH_ANSWER_YES);
    ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
    swapper.Swap(true);
    for (int play = 0; play < kPlays; ++play) {
      swapper.UnderWay();
      SelectAndRun(Named("Player"));
      for (const std::string& program : StartedPrograms()) leaks += program == other ? 1 : 0;
    }
  }
  EXPECT_EQ(leaks, 0) << "the other recording ran its program in the trusted world";
}

// The statements a REPLACE loads are judged by the bytes the item parsed, never by the name looked
// up again: a link swapped between the covered file and another while the REPLACE reads it lets
// nothing of the other run with the trust, in any round.
TEST(Trust, AStatementLinkSwappedWhileAReplaceReadsItRunsNothingOfTheOther) {
  constexpr int kRounds = 200, kReplaces = 4;
  const StatementWorld world("trust-replace-race");
  const std::string other = WriteTool(world.folder, "other");
  world.Write("other.rvc", "ON select RUN " + other + "\r\n");
  const std::string link = world.File("link.rvc");
  LinkSwapper swapper(link, world.File("next.rvc"), world.File("other.rvc"));
  world.Write("item.rvc", "ON ping REPLACE " + link + "\r\n");
  whtest::RunningEngine engine(64, 48, "Mock");
  int leaks = 0;
  for (int round = 0; round < kRounds; ++round) {
    swapper.Swap(false);  // loaded with the covered file under the link, and trusted
    world.Load(engine, RH_ANSWER_YES);
    ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
    swapper.Swap(true);
    for (int replace = 0; replace < kReplaces; ++replace) {
      swapper.UnderWay();
      ASSERT_NE(Thing(), nullptr);
      WHState().currentRoom->SEExecute(Thing(), CMD_REPLACE, -1.0f, link.c_str(), 0);
      SelectAndRun(Thing());
      for (const std::string& program : StartedPrograms()) leaks += program == other ? 1 : 0;
    }
  }
  EXPECT_EQ(leaks, 0) << "the other statement file ran its program in the trusted world";
}

// The answer is kept for the bytes of each file the world names. Two names of one file, whose items
// parsed different bytes (the file changed between their reads), leave the bytes the answer was not
// given for without trust, though the content it was kept for is found again.
TEST(Trust, TwoNamesOfOneFileTrustOnlyTheBytesTheAnswerWasKeptFor) {
  const StatementWorld world("trust-two-names");
  const std::string other = WriteTool(world.folder, "other");
  const std::string alias = world.File("alias.rvc");
  fs::create_symlink(world.File("next.rvc"), alias);
  {
    whtest::WorldWriter w(world.World());
    w.Room();
    for (const auto& named : {std::pair{"Thing", world.File("next.rvc")}, std::pair{"Alias", alias}})
      w.Item([&](CItemProp& item) {
        std::snprintf(item.title, sizeof item.title, "%s", named.first);
        std::snprintf(item.statementFile, sizeof item.statementFile, "%s", named.second.c_str());
      });
  }
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);

  // A load of the world again during which the file changes between the reads of its two names:
  // "Alias" parses the other bytes, and the file is as answered for again when the trust is decided.
  const std::string answered = whtest::ReadFile(world.File("next.rvc"));
  world.Write("next.rvc", "ON select RUN " + other + "\r\n");
  ASSERT_EQ(Named("Alias")->ITLoadStatements(alias.c_str()), 1);
  world.Write("next.rvc", answered);
  EXPECT_EQ(RAPDecideWorldTrust(world.World().c_str(), 1), 1) << "the answer kept for the content stands";
  SelectAndRun(Named("Alias"));
  EXPECT_EQ(StartedPrograms(), std::vector<std::string>{}) << "the bytes nobody answered for ran with the trust";
  SelectAndRun(Thing());
  EXPECT_EQ(StartedPrograms(), std::vector<std::string>{world.tool});
}

// A command keeps the trust its bytes had when it was queued: a recording changed after the
// answer feeds a REPLACE of a covered file and a second one a RUN behind it. The REPLACE gives the
// item covered statements again, whose own rows run with the trust; the RUN that waited in the
// queue meanwhile does not.
TEST(Trust, ACommandQueuedFromBytesNotVouchedForGainsNoTrustFromAReplace) {
  const StatementWorld world("trust-launder");
  const std::string other = WriteTool(world.folder, "other");
  world.Write("player.rvc",
              "ON select PLAYBACK " + world.File("feed.rkp") + "\r\nON select PLAYBACK " + world.File("play.rkp") + "\r\n");
  world.Write("feed.rkp", Recording(world.tool));
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);

  const std::string covered = world.File("next.rvc");
  world.Write("feed.rkp", Recording(CMD_REPLACE, covered));
  world.Write("play.rkp", Recording(other));
  CRItem* player = Named("Player");
  ASSERT_NE(player, nullptr);
  player->inputQueue->FIPushFIFOCommand(CMD_SELECT, -1.0f);
  constexpr int kMostTicks = 20;
  for (int tick = 0; tick < kMostTicks && player->statementsFrom != covered; ++tick)
    WHState().currentRoom->SERunItems(player, 0);
  ASSERT_EQ(player->statementsFrom, covered) << "the REPLACE loaded the covered file";
  {
    // A ping the covered rows pass on lets the queue run: the RUN that waited there is refused.
    whtest::LaunchRecorder launches;
    engine.Info().RISetInfoMessage(5);
    player->inputQueue->FIPushFIFOCommand(CMD_PING, -1.0f);
    WHState().currentRoom->SERunItems(player, 0);
    EXPECT_EQ(StartedPrograms(), std::vector<std::string>{});
    EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));
  }
  SelectAndRun(player);
  EXPECT_EQ(StartedPrograms(), std::vector<std::string>{world.tool}) << "the covered file's own rows run";
}

// The user figure runs the install's statements with the trust only as the figure file's bytes
// were read, never by where a name leads when the trust is looked at again: statements of the
// world's own the figure REPLACEd through a link run untrusted, also once the link names the
// figure file and a change elsewhere has every item's trust looked at again.
TEST(Trust, TheUserFiguresStatementsKeepTheTrustByTheBytesReadNotByWhereTheirNameLeads) {
  const StatementWorld world("trust-figure");
  const std::string figure = whtest::WriteFile(whtest::MediaFolder() / "usertst.rvc", "ON ping MOVE AUTOLEVEL\r\n");
  const struct Installed {
    std::string file;
    ~Installed() { fs::remove(file); }
  } installed{figure};
  world.Write("own.rvc", "ON select RUN " + world.tool + "\r\n");
  const std::string link = world.File("figure.rvc");
  fs::create_symlink(world.File("own.rvc"), link);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
  CRItem* user = WHState().user;
  ASSERT_NE(user, nullptr);
  ASSERT_EQ(WHGiveUserWorldStatements(figure.c_str()), 1);
  EXPECT_EQ(user->statementsTrusted, 1) << "the install's own";

  WHState().currentRoom->SEExecute(user, CMD_REPLACE, -1.0f, link.c_str(), 0);
  ASSERT_EQ(user->statementsFrom, link);
  EXPECT_EQ(user->statementsTrusted, 0);
  fs::remove(link);
  fs::create_symlink(figure, link);
  world.Write("item.rvc", "ON select RUN " + world.tool + "\r\n# changed\r\n");
  ASSERT_NE(Thing(), nullptr);
  ASSERT_EQ(Thing()->ITLoadStatements(world.File("item.rvc").c_str()), 1);
  EXPECT_EQ(user->statementsTrusted, 0);
  EXPECT_EQ(SelectAndRun(user), 0u);
}

// A recording a row names without a folder is the one in the folder the row's tokens stand for (the
// world's): that file is hashed for the answer and played, never one in the program's current folder.
TEST(Trust, ARecordingNamedWithoutAFolderIsTheWorldFoldersOwn) {
  const StatementWorld world("trust-bare-recording");
  world.Write("player.rvc", "ON select PLAYBACK play.rkp\r\n");
  const fs::path current = whtest::FreshFolder("trust-bare-recording-current");
  const std::string other = WriteTool(current, "other");
  whtest::WriteFile(current / "play.rkp", Recording(other));
  const InFolder here(current);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_TRUE(world.Load(engine, RH_ANSWER_YES));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1);
  SelectAndRun(Named("Player"));
  EXPECT_EQ(StartedPrograms(), std::vector<std::string>{world.tool});

  // The answer covered the world folder's recording: another one there is asked about again.
  world.Write("play.rkp", Recording(other));
  EXPECT_TRUE(world.Load(engine, RH_ANSWER_NO));
}

// Trust by place covers the worlds the install shipped as it shipped them. A shipped world saved in
// place with a group from outside (an autosave does that) is a world like any other the next time:
// asked about, and refused it runs nothing of what was added; so is a world put into the worlds
// folder later, and a shipped world naming statements the install never shipped.
TEST(Trust, AShippedWorldIsTrustedByItsPlaceOnlyAsShipped) {
  const StatementWorld downloaded("trust-as-shipped");
  const fs::path outside = whtest::FreshFolder("trust-as-shipped-downloads");
  const std::string statements = whtest::WriteFile(outside / "outside.rvc", "ON select RUN " + downloaded.tool + "\r\n");
  const std::string group = WriteOutsideGroup(outside, statements);
  const std::string shipped = whtest::ShipFile("TALVO480/desktop480.rwq", whtest::ReadFile(whtest::DefaultWorld()));
  whtest::RunningEngine engine(64, 48, "Mock");
  auto load = [&](const std::string& world, int answer) {
    RAPTerminate();
    EXPECT_EQ(engine.Start(), 1);
    const size_t asked = engine.Host().Messages().size();
    engine.Host().ScriptAnswers({answer});
    EXPECT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    return engine.Host().Messages().size() > asked;
  };
  EXPECT_FALSE(load(shipped, RH_ANSWER_NO));
  ASSERT_EQ(RAPIsRunningWorldTrusted(), 1) << "as shipped it is trusted without a question";
  CRItem* added = AddGroup(group);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(SelectAndRun(added), 0u);
  ASSERT_EQ(RAPSaveWorld(shipped.c_str()), 1);

  EXPECT_TRUE(load(shipped, RH_ANSWER_NO)) << "saved in place, it is asked about";
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
  CRItem* member = Named("Outside member");
  ASSERT_NE(member, nullptr);
  ASSERT_NE(member->groupParent, nullptr);
  engine.Info().RISetInfoMessage(5);
  EXPECT_EQ(SelectAndRun(member->groupParent), 0u);
  EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(WH_MSG_UNTRUSTED_COMMAND));

  const std::string placed =
      whtest::WriteFile(whtest::Home() / "worlds" / "placed" / "world.rwq", whtest::ReadFile(downloaded.World()));
  EXPECT_TRUE(load(placed, RH_ANSWER_NO)) << "put into the worlds folder, it is asked about";
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
  const std::string naming = whtest::ShipFile("naming/world.rwq", whtest::ReadFile(downloaded.World()));
  EXPECT_TRUE(load(naming, RH_ANSWER_NO)) << "naming statements never shipped, it is asked about";
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
}

// A shipped world is trusted by its place only while nobody else may change it or the list of
// shipped files it is checked against: a team that may write the list could list a world of theirs
// in it. The world, or the list, open to a team by the group's mode or by an ACL naming the group,
// as a default ACL above hands it down, is asked about; closed again, the world is trusted again.
TEST(Trust, AShippedWorldOthersMayChangeOrWhoseListTheyMayIsNotTrustedByItsPlace) {
  const std::optional<gid_t> team = systest::SecondGroup();
  if (!team) GTEST_SKIP() << "needs a group besides the user's own";
  const std::string shipped = whtest::ShipFile("teamwork/desktop480.rwq", whtest::ReadFile(whtest::DefaultWorld()));
  const std::string list = (whtest::Home() / "worlds" / "shipped.sha256").string();
  whtest::RunningEngine engine(64, 48, "Mock");
  auto trusted = [&] {
    RAPTerminate();
    EXPECT_EQ(engine.Start(), 1);
    engine.Host().ScriptAnswers({RH_ANSWER_NO});
    EXPECT_EQ(engine.Load(shipped), 1) << engine.InfoMessage();
    return RAPIsRunningWorldTrusted() == 1;
  };
  ASSERT_TRUE(trusted()) << "closed, as shipped";
  const struct {
    const char* what;
    std::string file;
    bool byAcl;
  } cases[] = {{"the list, by its group's mode", list, false},
               {"the list, by an ACL naming the team", list, true},
               {"the world, by its group's mode", shipped, false},
               {"the world, by an ACL naming the team", shipped, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    struct stat before {};
    ASSERT_EQ(stat(c.file.c_str(), &before), 0);
    if (c.byAcl) {
      // What a file made with 0666 under the team's default ACL has: the team may read and write.
      if (!systest::GiveAcl(c.file, systest::AclNaming(*team, {6, 6, 4, 6, 4}, systest::AclNames::Group))) continue;
    } else {
      ASSERT_EQ(chown(c.file.c_str(), geteuid(), *team), 0);
      ASSERT_EQ(chmod(c.file.c_str(), 0664), 0);
    }
    EXPECT_FALSE(trusted()) << "a team may write " << c.file;
    // The ACL's mask set by the mode, as the install sets it: the team may only read.
    ASSERT_EQ(chmod(c.file.c_str(), 0644), 0);
    EXPECT_TRUE(trusted()) << "closed again";
    ASSERT_EQ(chown(c.file.c_str(), before.st_uid, before.st_gid), 0);
  }
}

}  // namespace
