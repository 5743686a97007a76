// The helper side of a request, against a fake engine on a real channel: finish and cancel, request
// files that cannot be read, paths too long, answers that cannot be written; and the menu base.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/handback.h"
#include "common/menubase.h"
#include "corekit/registry.h"
#include "fakemaster.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"

using namespace testsupport;
using common::HandBack;

namespace {

// Plays the engine's side of a request and checks how HandBack answers it. A test writes the
// request file, posts its path through the fake master, and lets a HandBack begin, read and then
// finish or cancel; the answer is afterwards read from the master and from the file itself. Most
// tests keep the HandBack in a block of its own, because its end also answers a request still
// open. Messages are collected by the prompter in seams. The last tests check how the menu base is
// derived from a program's path.
class HandBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::OffscreenApplication();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // working channel.
    ASSERT_TRUE(master.Ready());
    // Only the path is set; the file does not exist until a test writes it.
    request = folder / "Rt0001.tmp";
  }

  // An item record with title, written as the master writes it (twice, to see that the answer
  // holds one block).
  void WriteRequest(const char* title, int blocks = 1) {
    CItemProp item;
    item.IPInitialise();
    // Cuts a title that is too long and still ends it with a zero byte, so the record stays a
    // valid string.
    std::snprintf(item.title, sizeof item.title, "%s", title);
    for (int i = 0; i < blocks; ++i) ASSERT_TRUE(FFSaveItemProp(request.c_str(), &item));
  }

  TempFolder folder;
  FakeMaster master;
  platform::ui::TestSeams seams;
  std::string request;
};

// The answer is the whole request file; a request path that is a link gets a new file in the
// link's place, and whatever the link named keeps its bytes.
TEST_F(HandBackTest, FinishHandsBackOneBlockOfTheEditedRecordInTheRequestsPlace) {
  const std::string elsewhere = folder.Path() + "/elsewhere.rwq";
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "a link" : "a file");
    std::remove(request.c_str());
    WriteRequest("before", 2);
    std::string linked;
    if (throughLink) {
      // The original moves aside and a link takes its place, so the request path still leads to
      // the same bytes.
      ASSERT_EQ(std::rename(request.c_str(), elsewhere.c_str()), 0);
      linked = ReadAll(elsewhere);
      ASSERT_EQ(symlink(elsewhere.c_str(), request.c_str()), 0);
    }
    ASSERT_TRUE(master.Post(request, "AVIFILMDIALOG"));
    {
      HandBack slave("test");
      ASSERT_EQ(slave.Begin({request}), HandBack::Start::Ready);
      EXPECT_TRUE(slave.Claimed());
      CItemProp item;
      item.IPInitialise();
      ASSERT_TRUE(slave.Read(item));
      EXPECT_STREQ(item.title, "before");
      std::snprintf(item.title, sizeof item.title, "after");
      EXPECT_TRUE(slave.Finish(item));
    }
    EXPECT_EQ(master.Answer(), "SLAVEFINISH");
    std::string answer = ReadAll(request);
    // The first and the last mark are the same one, so there is no second block. A file without
    // any mark would pass this as well, which is why the record is loaded next.
    EXPECT_EQ(answer.find("[ITEM]"), answer.rfind("[ITEM]")) << "one block";
    CItemProp back;
    back.IPInitialise();
    ASSERT_TRUE(FFLoadItemProp(request.c_str(), &back));
    EXPECT_STREQ(back.title, "after");
    EXPECT_TRUE(seams.prompter.shown.empty());
    struct stat st {};
    // lstat looks at the path itself and does not follow a link, so this shows that the link was
    // replaced by a regular file.
    ASSERT_EQ(lstat(request.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (throughLink) EXPECT_EQ(ReadAll(elsewhere), linked);
  }
}

// The record is read before the cancel, which shows that neither step touches the file.
TEST_F(HandBackTest, CancelLeavesTheRequestFileByteForByte) {
  WriteRequest("kept");
  std::string before = ReadAll(request);
  ASSERT_TRUE(master.Post(request, "AVIFILMDIALOG"));
  {
    HandBack slave("test");
    ASSERT_EQ(slave.Begin({request}), HandBack::Start::Ready);
    CItemProp item;
    item.IPInitialise();
    ASSERT_TRUE(slave.Read(item));
    slave.Cancel();
  }
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), before);
}

TEST_F(HandBackTest, ARequestThatCannotBeReadIsCancelledWithAMessageAndNotRewritten) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    const char* says;
  };
  const Case cases[] = {
      {"missing", nullptr, "cannot be found"},
      {"truncated", "[ITEM]\r\n[INA][4]half\r\n", "does not hold a whole item record"},
      {"not a record", "hello world\r\n", "does not hold a whole item record"},
      {"another kind", "[SECT]\r\n[TCES]\r\n", "does not hold a whole item record"},
      {"empty", "", "does not hold a whole item record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(request.c_str());
    if (c.content) WriteAll(request, c.content);
    ASSERT_TRUE(master.Post(request, "AVIFILMDIALOG"));
    // The messages pile up over the cases, so each case counts from here and expects exactly one
    // more.
    size_t shown = seams.prompter.shown.size();
    {
      HandBack slave("filmprefs");
      ASSERT_EQ(slave.Begin({request}), HandBack::Start::Ready);
      CItemProp item;
      item.IPInitialise();
      // The failed read has already sent the cancel itself: the test never calls Cancel, and
      // Answered is true while the object still lives.
      EXPECT_FALSE(slave.Read(item));
      EXPECT_TRUE(slave.Answered());
    }
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
    ASSERT_EQ(seams.prompter.shown.size(), shown + 1);
    // The name given to the HandBack is the title of its messages.
    EXPECT_EQ(seams.prompter.shown.back().title, "filmprefs");
    EXPECT_NE(seams.prompter.shown.back().text.find(c.says), std::string::npos);
    EXPECT_NE(seams.prompter.shown.back().text.find(request), std::string::npos);
    // A bad request is left exactly as it was, and a missing one is not created.
    if (c.content) EXPECT_EQ(ReadAll(request), c.content);
    else EXPECT_FALSE(Exists(request));
  }
}

TEST_F(HandBackTest, APathTooLongIsRefusedNotCut) {
  // The folder, one slash and the filling add up to 262 characters, two more than the 260 allowed.
  std::string longPath = folder.Path() + "/" + std::string(262 - folder.Path().size() - 1, 'x');
  ASSERT_EQ(longPath.size(), 262u);
  ASSERT_TRUE(master.Post(longPath, "AVIFILMDIALOG"));
  {
    HandBack slave("test");
    // Refusing still answers the engine with a cancel, so it is not left waiting.
    EXPECT_EQ(slave.Begin({longPath}), HandBack::Start::Refused);
  }
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_NE(seams.prompter.shown[0].text.find("longer than 260"), std::string::npos);
  // A path cut to its first 260 characters would name another file; none may appear there.
  EXPECT_FALSE(Exists(longPath.substr(0, 260)));
}

TEST_F(HandBackTest, AnAnswerThatCannotBeWrittenIsNotReportedFinished) {
  WriteRequest("locked");
  std::string before = ReadAll(request);
  // The folder stays writable, so renaming a new file over this one would succeed. The read-only
  // mode of the request has to be respected all the same.
  chmod(request.c_str(), 0444);
  ASSERT_TRUE(master.Post(request, "AVIFILMDIALOG"));
  {
    HandBack slave("test");
    ASSERT_EQ(slave.Begin({request}), HandBack::Start::Ready);
    CItemProp item;
    item.IPInitialise();
    ASSERT_TRUE(slave.Read(item));
    // A failed Finish shows one message and sends a cancel in place of the finish, so the engine
    // does not take the old record for an edited one.
    EXPECT_FALSE(slave.Finish(item));
  }
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), before);
  EXPECT_EQ(seams.prompter.shown.size(), 1u);
}

TEST_F(HandBackTest, EveryRequestTakenIsAnswered) {
  WriteRequest("any");
  ASSERT_TRUE(master.Post(request, "AVIFILMDIALOG"));
  {
    // Nothing is read, finished or cancelled here; the cancel comes from the HandBack going out of
    // scope.
    HandBack slave("test");
    ASSERT_EQ(slave.Begin({request}), HandBack::Start::Ready);
  }
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
}

TEST_F(HandBackTest, WithoutAnArgumentNothingHappensAndAPathNoSlotCarriesStillWorks) {
  HandBack none("test");
  EXPECT_EQ(none.Begin({}), HandBack::Start::NoArgument);
  // An empty argument counts as none.
  EXPECT_EQ(none.Begin({""}), HandBack::Start::NoArgument);

  WriteRequest("by hand");
  HandBack byHand("test");
  ASSERT_EQ(byHand.Begin({request}), HandBack::Start::Ready);
  // No request was posted for this path, so nobody waits for a reply: the record is still read and
  // written, but no answer is sent.
  EXPECT_FALSE(byHand.Claimed());
  CItemProp item;
  item.IPInitialise();
  ASSERT_TRUE(byHand.Read(item));
  EXPECT_TRUE(byHand.Finish(item));
  EXPECT_EQ(master.Answer(), "");
}

TEST_F(HandBackTest, OnlyAMissingOrEmptyRequestAsksForANewRecord) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    bool folder;
    bool asks;
  };
  const Case cases[] = {
      {"missing", nullptr, false, true},
      {"empty", "", false, true},
      {"one byte", "\n", false, false},
      {"a folder", nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with nothing at the path, since the file of the case before may still be
    // there.
    std::remove(request.c_str());
    if (c.content) WriteAll(request, c.content);
    if (c.folder) ASSERT_EQ(mkdir(request.c_str(), 0700), 0);
    HandBack slave("test");
    ASSERT_EQ(slave.Begin({request}), HandBack::Start::Ready);
    // Only a path with no file or a file of zero bytes asks for a new record. A single line break
    // is already content, and a folder is not an empty file.
    EXPECT_EQ(slave.AsksForNew(), c.asks);
    slave.Cancel();
    if (c.folder) rmdir(request.c_str());
  }
}

TEST(MenuBaseTest, TheBaseIsTheFolderAboveTheProgramsBin) {
  struct Case {
    const char* program;
    const char* base;
  };
  const Case cases[] = {
      {"/opt/talvo/bin/glyphsmith", "/opt/talvo/"},
      {"/home/u/.local/share/talvo3d/bin/tipwindow", "/home/u/.local/share/talvo3d/"},
      {"/work/build//bin/noticebox", "/work/build/"},
      {"/bin/tipwindow", ""},
      {"/tipwindow", ""},
      {"tipwindow", ""},
  };
  // The base ends in one slash even where the path had two before bin. A bin directly under the
  // root gives no base, and neither does a program outside a bin folder.
  for (const Case& c : cases) EXPECT_EQ(common::MenuBaseAbove(c.program), c.base) << c.program;
}

TEST(MenuBaseTest, SetFromThisProgram) {
  ASSERT_TRUE(common::SetMenuBaseFromProgram());
  char base[RU_MAX_PATH + 1];
  ASSERT_TRUE(RMUGetMenuBase(base));
  // The test program itself lies in the bin folder of the build, so the base is the folder above
  // it.
  EXPECT_EQ(std::string(base), std::string(TALVO_BINARY_DIR) + "/");
  // The base is shared by the whole process, so it is emptied again for the tests that follow.
  RMUSetMenuBase("");
}

}  // namespace
