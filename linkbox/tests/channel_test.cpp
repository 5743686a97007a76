#include "linkbox/linkbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "peer.h"
#include "platform/sys/settings.h"
#include "platform/sys/sharedblock.h"
#include "scratchfolder.h"

namespace {

using platform::sys::SharedBlock;

// A block name of this test alone, so that tests running side by side never meet.
std::string TestName() {
  return "linkbox-test-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

bool BlockExists(const std::string& name) {
  int fd = shm_open(SharedBlock::SystemName(name).c_str(), O_RDONLY, 0);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// The block's bytes as any other process sees them, copied at the moment of the call.
std::vector<unsigned char> RawBytes(const std::string& name) {
  std::vector<unsigned char> bytes;
  int fd = shm_open(SharedBlock::SystemName(name).c_str(), O_RDONLY, 0);
  if (fd < 0) return bytes;
  void* view = mmap(nullptr, SM_BLOCK_SIZE, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (view == MAP_FAILED) return bytes;
  auto* p = static_cast<unsigned char*>(view);
  bytes.assign(p, p + SM_BLOCK_SIZE);
  munmap(view, SM_BLOCK_SIZE);
  return bytes;
}

std::string TextAt(const std::vector<unsigned char>& bytes, size_t offset) {
  return reinterpret_cast<const char*>(bytes.data() + offset);
}

bool AllZero(const std::vector<unsigned char>& bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

constexpr size_t SlotAt(int i) { return 64 + 312 * static_cast<size_t>(i); }

struct Answer {
  int result = 0;
  std::string text, direction, command;
};

Answer ReadAnswer() {
  char text[SM_TEXT_SIZE] = "", direction[SM_WORD_SIZE] = "", command[SM_WORD_SIZE] = "";
  Answer a;
  a.result = SMReadAnswer(text, direction, command);
  a.text = text;
  a.direction = direction;
  a.command = command;
  return a;
}

// Each test starts and ends with the channel closed in this process.
class Channel : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() { SMClose(); }
  // Opens a new block as master with all slots free.
  void OpenAsMaster(const std::string& name) {
    ASSERT_EQ(SMOpen(name.c_str()), 1);
    ASSERT_EQ(SMReserveMaster(), 1);
    ASSERT_EQ(SMFreeAllSlots(), 1);
  }
};

TEST_F(Channel, OpeningTellsANewBlockFromALivingOne) {
  std::string name = TestName();
  EXPECT_EQ(SMOpen(""), 4);
  EXPECT_EQ(SMOpen(nullptr), 4);

  Peer first;
  ASSERT_EQ(first.Call("open " + name), "1");
  std::vector<unsigned char> bytes = RawBytes(name);
  ASSERT_EQ(bytes.size(), size_t(SM_BLOCK_SIZE));
  EXPECT_TRUE(AllZero(bytes, 0, bytes.size()));

  EXPECT_EQ(SMOpen(name.c_str()), 2);
  EXPECT_EQ(SMFlush(), 1);
  ASSERT_EQ(first.Call("reserve"), "1");
  ASSERT_EQ(first.Call("setwin 77"), "1");
  int window = 0;
  EXPECT_EQ(SMGetRunningWindow(&window), 1);  // the same bytes, seen from here
  EXPECT_EQ(window, 77);
}

TEST_F(Channel, TheBlockLivesAsLongAsAnyUserHoldsIt) {
  std::string name = TestName();
  Peer a, b;
  ASSERT_EQ(a.Call("open " + name), "1");
  ASSERT_EQ(SMOpen(name.c_str()), 2);
  ASSERT_EQ(SMReserveMaster(), 1);
  ASSERT_EQ(SMFreeAllSlots(), 1);
  ASSERT_EQ(SMPostRequest("/t/kept.riq", "GLYPHSMITH"), 1);
  EXPECT_EQ(a.Call("close"), "1");
  EXPECT_EQ(b.Call("open " + name), "2");
  EXPECT_EQ(b.Call("take /t/kept.riq"), "1");  // what was posted is still there
  EXPECT_EQ(SMClose(), 1);
  EXPECT_TRUE(BlockExists(name));
  EXPECT_EQ(b.Call("close"), "1");
  EXPECT_FALSE(BlockExists(name));  // the last user removed it, and its lock file
  EXPECT_NE(access(SharedBlock::LockPath(name).c_str(), F_OK), 0);

  ASSERT_EQ(SMOpen(name.c_str()), 1);
  EXPECT_TRUE(AllZero(RawBytes(name), 0, SM_BLOCK_SIZE));
}

TEST_F(Channel, TheBlockIsTheUsersOwnAndLaidOutByteForByte) {
  std::string name = TestName();
  OpenAsMaster(name);
  ASSERT_EQ(SMSetRunningWindow(4242), 1);
  ASSERT_EQ(SMPostRequest("/tmp/talvo/req.riq", "GLYPHSMITH"), 1);

  std::vector<unsigned char> bytes = RawBytes(name);
  ASSERT_EQ(bytes.size(), size_t(SM_BLOCK_SIZE));
  EXPECT_EQ(TextAt(bytes, 0), "Master reserved");
  int32_t window;
  std::memcpy(&window, bytes.data() + 60, 4);
  EXPECT_EQ(window, 4242);
  EXPECT_EQ(TextAt(bytes, SlotAt(0)), "SLAVEREAD");
  EXPECT_EQ(TextAt(bytes, SlotAt(0) + 16), "TOSLAVE");
  EXPECT_EQ(TextAt(bytes, SlotAt(0) + 32), "GLYPHSMITH");
  EXPECT_EQ(TextAt(bytes, SlotAt(0) + 48), "/tmp/talvo/req.riq");
  for (int i = 1; i < SM_SLOT_COUNT; ++i) EXPECT_EQ(TextAt(bytes, SlotAt(i)), "MASTERWRITE") << i;
  EXPECT_TRUE(AllZero(bytes, 3184, SM_BLOCK_SIZE));

  for (const std::string& path : {"/dev/shm" + SharedBlock::SystemName(name), SharedBlock::LockPath(name)}) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    EXPECT_EQ(st.st_uid, geteuid()) << path;
  }
}

TEST_F(Channel, OperationsWaitForAnOpenChannel) {
  int value = 12345;
  char text[SM_TEXT_SIZE], direction[SM_WORD_SIZE], command[SM_WORD_SIZE];
  const std::vector<std::pair<const char*, std::function<int()>>> calls = {
      {"SMClose", [] { return SMClose(); }},
      {"SMFlush", [] { return SMFlush(); }},
      {"SMReserveMaster", [] { return SMReserveMaster(); }},
      {"SMReleaseMaster", [] { return SMReleaseMaster(); }},
      {"SMFreeAllSlots", [] { return SMFreeAllSlots(); }},
      {"SMSetRunningWindow", [] { return SMSetRunningWindow(5); }},
      {"SMGetRunningWindow", [&] { return SMGetRunningWindow(&value); }},
      {"SMPostRequest", [] { return SMPostRequest("/t/a", "GLYPHSMITH"); }},
      {"SMReadAnswer", [&] { return SMReadAnswer(text, direction, command); }},
      {"SMTakeRequest", [] { return SMTakeRequest("/t/a"); }},
      {"SMFinishRequest", [] { return SMFinishRequest(); }},
      {"SMCancelRequest", [] { return SMCancelRequest(); }},
      {"SMAddPending", [] { return SMAddPending(); }},
      {"SMRemovePending", [] { return SMRemovePending(); }},
      {"SMHasPending", [] { return SMHasPending(); }},
      {"SMRecountPending", [] { return SMRecountPending(); }},
      {"SMSetLocalValue", [] { return SMSetLocalValue(3); }},
      {"SMGetLocalValue", [&] { return SMGetLocalValue(&value); }},
      {"SMSetMappingName", [] { return SMSetMappingName("x"); }},
      {"SMGetMappingName", [&] { return SMGetMappingName(text); }},
  };

  // Never opened, and opened as master with a window, then closed: the same answers.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [label, call] : calls) EXPECT_EQ(call(), 0) << label << " round " << round;
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(SMNoOp(), 1);
    ASSERT_EQ(SMOpen(TestName().c_str()), 1);
    ASSERT_EQ(SMReserveMaster(), 1);
    ASSERT_EQ(SMSetRunningWindow(99), 1);
    ASSERT_EQ(SMClose(), 1);
  }
}

TEST_F(Channel, OneMasterAtATime) {
  std::string name = TestName();
  Peer desktop;
  ASSERT_EQ(desktop.Call("open " + name), "1");
  ASSERT_EQ(desktop.Call("reserve"), "1");
  EXPECT_EQ(desktop.Call("reserve"), "0");  // asking again changes nothing

  ASSERT_EQ(SMOpen(name.c_str()), 2);
  EXPECT_EQ(SMReserveMaster(), 0);
  EXPECT_EQ(SMReleaseMaster(), 0);  // master-only operations refuse a non-master
  EXPECT_EQ(SMFreeAllSlots(), 0);
  EXPECT_EQ(SMSetRunningWindow(5), 0);

  EXPECT_EQ(desktop.Call("release"), "1");
  EXPECT_EQ(SMReserveMaster(), 1);
  EXPECT_EQ(desktop.Call("reserve"), "0");
  EXPECT_EQ(SMReleaseMaster(), 1);
  EXPECT_EQ(SMReleaseMaster(), 0);
}

TEST_F(Channel, ElevenPostsFillTenSlotsInOrder) {
  std::string name = TestName();
  ASSERT_EQ(SMOpen(name.c_str()), 1);
  EXPECT_EQ(SMPostRequest("/t/early", "GLYPHSMITH"), 0);  // zeroed slots are not free yet
  ASSERT_EQ(SMReserveMaster(), 1);
  ASSERT_EQ(SMFreeAllSlots(), 1);

  for (int i = 0; i < SM_SLOT_COUNT; ++i)
    ASSERT_EQ(SMPostRequest(("/t/req" + std::to_string(i)).c_str(), "SAVEDIALOG"), 1) << i;
  EXPECT_EQ(SMPostRequest("/t/req10", "SAVEDIALOG"), 0);
  EXPECT_EQ(SMFinishRequest(), 0);  // no current slot after the refused post
  EXPECT_EQ(ReadAnswer().result, 0);

  std::vector<unsigned char> bytes = RawBytes(name);
  for (int i = 0; i < SM_SLOT_COUNT; ++i) {
    EXPECT_EQ(TextAt(bytes, SlotAt(i)), "SLAVEREAD");
    EXPECT_EQ(TextAt(bytes, SlotAt(i) + 48), "/t/req" + std::to_string(i));
  }
}

TEST_F(Channel, PostRefusesTextsThatDoNotFit) {
  OpenAsMaster(TestName());
  const std::string longest(SM_TEXT_SIZE - 1, 'p'), tooLong(SM_TEXT_SIZE, 'p');
  EXPECT_EQ(SMPostRequest(tooLong.c_str(), "GLYPHSMITH"), 0);
  EXPECT_EQ(SMPostRequest("/t/a", "SIXTEENCHARSLONG"), 0);
  EXPECT_EQ(SMPostRequest(nullptr, "GLYPHSMITH"), 0);
  ASSERT_EQ(SMPostRequest(longest.c_str(), "FIFTEENCHARSLNG"), 1);
  EXPECT_EQ(SMTakeRequest(tooLong.c_str()), 0);
  ASSERT_EQ(SMTakeRequest(longest.c_str()), 1);
  ASSERT_EQ(SMFinishRequest(), 1);
  Answer a = ReadAnswer();
  EXPECT_EQ(a.text, longest);
  EXPECT_EQ(a.command, "FIFTEENCHARSLNG");
}

TEST_F(Channel, SlaveAnswersReachTheMaster) {
  struct Case {
    const char* answer;
    const char* direction;
  };
  for (const Case& c : {Case{"finish", "SLAVEFINISH"}, Case{"cancel", "SLAVECANCEL"}}) {
    SCOPED_TRACE(c.answer);
    std::string name = TestName() + c.answer;
    OpenAsMaster(name);
    ASSERT_EQ(SMPostRequest("/t/one.riq", "GLYPHSMITH"), 1);
    ASSERT_EQ(SMPostRequest("/t/two.rwq", "REALMSMITH"), 1);

    Peer wizard, stranger;
    ASSERT_EQ(wizard.Call("open " + name), "2");
    EXPECT_EQ(wizard.Call("take /t/two.rwq"), "1");
    ASSERT_EQ(stranger.Call("open " + name), "2");
    EXPECT_EQ(stranger.Call("take /t/two.rwq"), "0");  // taken already
    EXPECT_EQ(stranger.Call("take /t/none.riq"), "0");
    EXPECT_EQ(stranger.Call("finish"), "0");  // without a slot of its own, no answer
    EXPECT_EQ(stranger.Call("cancel"), "0");
    EXPECT_EQ(ReadAnswer().result, 0);  // nothing answered yet

    EXPECT_EQ(wizard.Call(c.answer), "1");
    EXPECT_EQ(wizard.Call("finish"), "0");  // answered once only
    EXPECT_EQ(wizard.Call("cancel"), "0");

    Answer a = ReadAnswer();
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.text, "/t/two.rwq");
    EXPECT_EQ(a.direction, c.direction);
    EXPECT_EQ(a.command, "REALMSMITH");
    EXPECT_EQ(ReadAnswer().result, 0);

    // The answered slot is free again; the first one still waits for its slave.
    ASSERT_EQ(SMPostRequest("/t/three.riq", "OPENDIALOG"), 1);
    std::vector<unsigned char> bytes = RawBytes(name);
    EXPECT_EQ(TextAt(bytes, SlotAt(0) + 48), "/t/one.riq");
    EXPECT_EQ(TextAt(bytes, SlotAt(1) + 48), "/t/three.riq");
    SMClose();
  }
}

TEST_F(Channel, PendingCountStaysWithinTheSlots) {
  OpenAsMaster(TestName());
  for (int i = 0; i < SM_SLOT_COUNT; ++i) SMRemovePending();  // whatever an earlier test left
  EXPECT_EQ(SMHasPending(), 0);
  EXPECT_EQ(SMRemovePending(), 1);  // not below 0: one add makes it pending
  EXPECT_EQ(SMAddPending(), 1);
  EXPECT_EQ(SMHasPending(), 1);
  EXPECT_EQ(SMRemovePending(), 1);
  EXPECT_EQ(SMHasPending(), 0);

  for (int i = 0; i < 11; ++i) EXPECT_EQ(SMAddPending(), 1);
  for (int i = 0; i < 9; ++i) SMRemovePending();
  EXPECT_EQ(SMHasPending(), 1);  // at most 10 were counted
  SMRemovePending();
  EXPECT_EQ(SMHasPending(), 0);

  // Recounting counts posted and taken slots, not answered or free ones.
  ASSERT_EQ(SMPostRequest("/t/posted", "GLYPHSMITH"), 1);
  ASSERT_EQ(SMPostRequest("/t/taken", "GLYPHSMITH"), 1);
  ASSERT_EQ(SMPostRequest("/t/answered", "GLYPHSMITH"), 1);
  ASSERT_EQ(SMTakeRequest("/t/taken"), 1);
  ASSERT_EQ(SMTakeRequest("/t/answered"), 1);
  ASSERT_EQ(SMFinishRequest(), 1);
  ASSERT_EQ(SMRecountPending(), 1);
  SMRemovePending();
  EXPECT_EQ(SMHasPending(), 1);
  SMRemovePending();
  EXPECT_EQ(SMHasPending(), 0);
}

// The master withdraws a request nobody will answer: posted or taken, never answered, and only
// its own slot; the freed slot takes the next post.
TEST_F(Channel, MasterWithdrawsAnUnansweredRequest) {
  const std::string name = TestName();
  OpenAsMaster(name);
  ASSERT_EQ(SMPostRequest("/t/posted", "GLYPHSMITH"), 1);
  ASSERT_EQ(SMPostRequest("/t/taken", "REALMSMITH"), 1);
  ASSERT_EQ(SMPostRequest("/t/answered", "OPENDIALOG"), 1);
  Peer wizard;
  ASSERT_EQ(wizard.Call("open " + name), "2");
  EXPECT_EQ(wizard.Call("withdraw /t/posted"), "0");  // not the master
  ASSERT_EQ(wizard.Call("take /t/taken"), "1");
  ASSERT_EQ(SMTakeRequest("/t/answered"), 1);
  ASSERT_EQ(SMFinishRequest(), 1);

  EXPECT_EQ(SMWithdrawRequest("/t/answered"), 0);
  EXPECT_EQ(SMWithdrawRequest("/t/none"), 0);
  EXPECT_EQ(SMWithdrawRequest(nullptr), 0);
  EXPECT_EQ(SMWithdrawRequest("/t/taken"), 1);
  EXPECT_EQ(wizard.Call("finish"), "0");  // a withdrawn slot takes no answer
  EXPECT_EQ(SMWithdrawRequest("/t/posted"), 1);
  EXPECT_EQ(SMWithdrawRequest("/t/posted"), 0);

  EXPECT_EQ(ReadAnswer().text, "/t/answered");
  ASSERT_EQ(SMPostRequest("/t/next", "SAVEDIALOG"), 1);
  EXPECT_EQ(TextAt(RawBytes(name), SlotAt(0) + 48), "/t/next");
}

TEST_F(Channel, NewMasterTakesOverFromOneThatWasKilled) {
  std::string name = TestName();
  Peer desktop, wizard, setup;
  ASSERT_EQ(desktop.Call("open " + name), "1");
  ASSERT_EQ(desktop.Call("reserve"), "1");
  ASSERT_EQ(desktop.Call("freeall"), "1");
  ASSERT_EQ(desktop.Call("setwin " + std::to_string(desktop.Pid())), "1");
  ASSERT_EQ(desktop.Call("post /t/a.riq GLYPHSMITH"), "1");
  ASSERT_EQ(desktop.Call("post /t/b.rwq REALMSMITH"), "1");
  ASSERT_EQ(wizard.Call("open " + name), "2");
  ASSERT_EQ(wizard.Call("take /t/a.riq"), "1");
  EXPECT_EQ(setup.Call("probe " + name), "1 1 " + std::to_string(desktop.Pid()));

  desktop.Kill();  // the wizard keeps the block, and with it the dead master's reservation

  EXPECT_EQ(setup.Call("probe " + name), "1 0 0");
  ASSERT_EQ(SMOpen(name.c_str()), 2);
  ASSERT_EQ(SMReserveMaster(), 1);
  ASSERT_EQ(SMRecountPending(), 1);
  SMRemovePending();
  EXPECT_EQ(SMHasPending(), 1);  // two were outstanding
  ASSERT_EQ(SMRecountPending(), 1);
  ASSERT_EQ(SMSetRunningWindow(getpid()), 1);
  EXPECT_EQ(setup.Call("probe " + name), "1 1 " + std::to_string(getpid()));

  EXPECT_EQ(wizard.Call("finish"), "1");
  Answer a = ReadAnswer();
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.text, "/t/a.riq");
  EXPECT_EQ(a.direction, "SLAVEFINISH");
}

// The processes of one user do not agree on $XDG_RUNTIME_DIR (a login shell, su, ssh): a desktop
// started with one folder, a second desktop with another and a probe with none all meet in one
// block, and neither of the later two takes the first one's block for stale. The lock folder lies
// in a home of the test's own.
TEST_F(Channel, ProcessesWithDifferentRuntimeFoldersMeetInOneBlock) {
  std::string name = TestName();
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = before ? before : "";
  const systest::ScratchFolder lockHome("talvo_lockhome"), firstRuntime("talvo_runtime_a"),
      secondRuntime("talvo_runtime_b");
  const char* const first = firstRuntime.path().c_str();
  const char* const second = secondRuntime.path().c_str();
  // Each peer starts with the environment of the moment.
  setenv("TALVO_LOCK_HOME", lockHome.path().c_str(), 1);
  auto peerWith = [](const char* runtime) {
    if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
    else unsetenv("XDG_RUNTIME_DIR");
    return std::make_unique<Peer>();
  };
  auto desktop = peerWith(first);
  auto another = peerWith(second);
  auto setup = peerWith(nullptr);
  if (before) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  unsetenv("TALVO_LOCK_HOME");

  ASSERT_EQ(desktop->Call("open " + name), "1");
  ASSERT_EQ(desktop->Call("reserve"), "1");
  ASSERT_EQ(desktop->Call("setwin 4242"), "1");
  EXPECT_EQ(another->Call("open " + name), "2");
  EXPECT_EQ(another->Call("reserve"), "0");
  EXPECT_EQ(another->Call("getwin"), "1 4242");
  EXPECT_EQ(setup->Call("probe " + name), "1 1 4242");
  desktop.reset();
  another.reset();
  EXPECT_FALSE(BlockExists(name));
  std::filesystem::remove_all(second);
}

// A lock file taken away while its block is in use (a cleaner of the temporary folder) leaves a
// block whose master lives: a later process joins that block, finds the master and does not take
// its role; the block goes with the last of them, whichever lock file each found.
TEST_F(Channel, ABlockWhoseMasterLivesIsNeverTakenForStale) {
  for (bool masterLeavesFirst : {false, true}) {
    std::string name = TestName() + (masterLeavesFirst ? "-master-first" : "-wizard-first");
    auto desktop = std::make_unique<Peer>();
    ASSERT_EQ(desktop->Call("open " + name), "1");
    ASSERT_EQ(desktop->Call("reserve"), "1");
    ASSERT_EQ(desktop->Call("freeall"), "1");
    ASSERT_EQ(desktop->Call("setwin 4242"), "1");
    ASSERT_EQ(desktop->Call("post /t/a.riq GLYPHSMITH"), "1");
    ASSERT_EQ(unlink(SharedBlock::LockPath(name).c_str()), 0);

    auto wizard = std::make_unique<Peer>();
    EXPECT_EQ(wizard->Call("open " + name), "2");
    EXPECT_EQ(wizard->Call("take /t/a.riq"), "1");  // the request the master posted
    EXPECT_EQ(wizard->Call("reserve"), "0");
    EXPECT_EQ(wizard->Call("getwin"), "1 4242");
    if (masterLeavesFirst) {
      desktop.reset();
      EXPECT_TRUE(BlockExists(name)) << "the wizard still uses it";
      wizard.reset();
    } else {
      wizard.reset();
      EXPECT_TRUE(BlockExists(name)) << "the master still uses it";
      desktop.reset();
    }
    EXPECT_FALSE(BlockExists(name)) << masterLeavesFirst;
  }
}

TEST_F(Channel, AKilledMasterAloneLeavesNothingBehind) {
  std::string name = TestName();
  Peer desktop;
  ASSERT_EQ(desktop.Call("open " + name), "1");
  ASSERT_EQ(desktop.Call("reserve"), "1");
  ASSERT_EQ(desktop.Call("freeall"), "1");
  ASSERT_EQ(desktop.Call("setwin 1234"), "1");
  ASSERT_EQ(desktop.Call("post /t/a.riq GLYPHSMITH"), "1");
  desktop.Kill();

  ASSERT_TRUE(BlockExists(name));  // the dead process could not remove it ...
  EXPECT_EQ(SMOpen(name.c_str()), 1);  // ... but nobody holds it, so it starts anew
  EXPECT_TRUE(AllZero(RawBytes(name), 0, SM_BLOCK_SIZE));
  EXPECT_EQ(SMReserveMaster(), 1);
}

TEST_F(Channel, ProbeTellsWhetherTheDesktopRuns) {
  std::string name = TestName();
  int running = -1, window = -1;
  EXPECT_EQ(SMProbeRunning(&running, "", &window), 0);
  EXPECT_EQ(SMProbeRunning(&running, name.c_str(), &window), 1);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(window, -1);
  EXPECT_FALSE(BlockExists(name));  // made, looked at and removed again

  Peer desktop;
  ASSERT_EQ(desktop.Call("open " + name), "1");
  ASSERT_EQ(desktop.Call("reserve"), "1");
  EXPECT_EQ(SMProbeRunning(&running, name.c_str(), &window), 1);
  EXPECT_EQ(running, 0);  // reserved, but no host window yet
  ASSERT_EQ(desktop.Call("setwin " + std::to_string(desktop.Pid())), "1");
  EXPECT_EQ(SMProbeRunning(&running, name.c_str(), &window), 1);
  EXPECT_EQ(running, 1);
  EXPECT_EQ(window, desktop.Pid());
  ASSERT_EQ(desktop.Call("release"), "1");
  EXPECT_EQ(SMProbeRunning(&running, name.c_str(), &window), 1);
  EXPECT_EQ(running, 0);
  EXPECT_TRUE(BlockExists(name));  // the desktop still holds it
}

// What the host keeps to over its settings store (a change the store refused) is seen by the
// user's other processes while the hold stands: over that store, while the store holds what it held
// then. Another process ends it once it stored the user's choice; holds go with the master role.
TEST_F(Channel, HeldSettingsAreSeenWhileTheyStandAndGoWithTheRole) {
  const std::string name = TestName();
  const char* store = "/s/user-settings.db";
  Peer desktop;
  ASSERT_EQ(desktop.Call("open " + name), "1");
  EXPECT_EQ(desktop.Call("hold /s/user-settings.db Autosave 1 0"), "0");  // no master
  ASSERT_EQ(desktop.Call("reserve"), "1");
  ASSERT_EQ(desktop.Call("hold /s/user-settings.db Autosave 1 0"), "1");
  ASSERT_EQ(desktop.Call("hold /s/user-settings.db Background 0 1"), "1");
  ASSERT_EQ(SMOpen(name.c_str()), 2);
  constexpr int kNone = -9;
  const auto held = [](const char* file, const char* setting, int stored) {
    int value = kNone;
    return SMGetHeldSetting(file, setting, stored, &value) == 1 ? value : kNone;
  };
  const struct {
    const char* store;
    const char* setting;
    int stored;  // -1: the store cannot be read
    int held;
  } looks[] = {{store, "Autosave", 0, 1},    {store, "autosave", 0, kNone},      {store, "Autosave", -1, 1},
               {store, "Autosave", 1, kNone}, {"/s/other.db", "Autosave", 0, kNone}, {store, "Background", 1, 0},
               {store, "Shimmer", 0, kNone}};
  for (const auto& look : looks)
    EXPECT_EQ(held(look.store, look.setting, look.stored), look.held) << look.store << " " << look.setting << " " << look.stored;

  EXPECT_EQ(SMEndHold(store, "Autosave"), 1);
  EXPECT_EQ(SMEndHold(store, "Autosave"), 0);
  EXPECT_EQ(held(store, "Autosave", 0), kNone);
  EXPECT_EQ(held(store, "Background", 1), 0);
  ASSERT_EQ(desktop.Call("release"), "1");
  EXPECT_EQ(held(store, "Background", 1), kNone);

  ASSERT_EQ(desktop.Call("reserve"), "1");
  ASSERT_EQ(desktop.Call("hold /s/user-settings.db Autosave 1 0"), "1");
  desktop.Kill();
  EXPECT_EQ(held(store, "Autosave", 0), kNone);
}

TEST_F(Channel, LocalValueAndMappingName) {
  ASSERT_EQ(SMOpen(TestName().c_str()), 1);
  int value = 0;
  EXPECT_EQ(SMGetLocalValue(&value), 0);
  EXPECT_EQ(SMSetLocalValue(7), 1);
  EXPECT_EQ(SMGetLocalValue(&value), 1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(SMSetLocalValue(-1), 1);
  EXPECT_EQ(SMGetLocalValue(&value), 0);

  char name[SM_TEXT_SIZE];
  EXPECT_EQ(SMGetMappingName(name), 1);
  EXPECT_STREQ(name, "linkbox.dll");
  std::string longName(400, 'n');
  EXPECT_EQ(SMSetMappingName(longName.c_str()), 1);
  EXPECT_EQ(SMGetMappingName(name), 1);
  EXPECT_EQ(std::string(name), longName.substr(0, SM_TEXT_SIZE - 1));
  EXPECT_EQ(SMSetMappingName(""), 1);
  EXPECT_EQ(SMGetMappingName(name), 0);
  SMSetMappingName("linkbox.dll");
}

TEST_F(Channel, MappingNameComesFromTheSetting) {
  namespace sys = platform::sys;
  const systest::ScratchFolder scratch("linkbox-settings");
  const char* const folder = scratch.path().c_str();
  const char* saved = std::getenv("TALVO_USER_SETTINGS");
  std::string savedValue = saved ? saved : "";
  setenv("TALVO_USER_SETTINGS", (std::string(folder) + "/user.db").c_str(), 1);
  auto setting = [](const char* text) {
    return sys::WriteSettingText(sys::SettingsRoot::CurrentUser,
                                 "Software\\talvo3d\\Talvo\\CurrentVersion", "SharedMemory", text);
  };

  struct Case {
    const char* label;
    SMNameSource source;
    const char* stored;  // the per-user setting, nullptr for none
    const char* expected;
  };
  SMNameSource set = [](char* out, int size) {
    std::snprintf(out, size, "%s", "from-source");
    return 1;
  };
  SMNameSource unset = [](char*, int) { return 0; };
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, "linkbox.dll"},
      {"the setting", nullptr, "talvo-shared", "talvo-shared"},
      {"an empty setting", nullptr, "", "linkbox.dll"},
      {"a source overrides the store", set, "talvo-shared", "from-source"},
      {"a source without the setting", unset, "talvo-shared", "linkbox.dll"},
  };
  for (const Case& c : cases) {
    if (c.stored) {
      EXPECT_EQ(setting(c.stored), sys::SettingsStatus::Ok) << c.label;
    }
    SMSetNameSource(c.source);
    char name[SM_TEXT_SIZE] = "";
    EXPECT_EQ(SMDefaultMappingName(name), 1) << c.label;
    EXPECT_STREQ(name, c.expected) << c.label;
  }

  SMSetNameSource(nullptr);
  if (saved)
    setenv("TALVO_USER_SETTINGS", savedValue.c_str(), 1);
  else
    unsetenv("TALVO_USER_SETTINGS");
}

// Master and slave run flat out against each other with no other synchronisation than the slot
// states: every answer must arrive whole and match what was posted for its path.
TEST_F(Channel, RequestsCrossProcessesWhole) {
  constexpr int kRequests = 50000;
  std::string name = TestName();
  OpenAsMaster(name);
  Peer slave;
  ASSERT_EQ(slave.Call("open " + name), "2");
  const std::string prefix = "/t/stress-request-";
  auto word = [](int i) { return "W" + std::to_string(i * 7919 % 100000); };

  // The slave answers this line once it has taken and finished every request in turn.
  ASSERT_TRUE(slave.Send("serve " + std::to_string(kRequests) + " " + prefix));
  int posted = 0, answered = 0, wrong = 0;
  while (answered < kRequests) {
    bool busy = false;
    if (posted < kRequests &&
        SMPostRequest((prefix + std::to_string(posted)).c_str(), word(posted).c_str())) {
      SMAddPending();
      ++posted;
      busy = true;
    }
    Answer a;
    while ((a = ReadAnswer()).result) {
      SMRemovePending();
      int i = std::atoi(a.text.c_str() + prefix.size());
      if (a.text != prefix + std::to_string(i) || a.command != word(i) ||
          a.direction != "SLAVEFINISH")
        ++wrong;
      ++answered;
      busy = true;
    }
    if (!busy) sched_yield();
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(slave.Receive(), "1");
  EXPECT_EQ(SMHasPending(), 0);
}

}  // namespace
