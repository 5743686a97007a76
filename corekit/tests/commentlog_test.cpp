#include <gtest/gtest.h>

#include "corekit/textfiles.h"
#include "scratch.h"

using CommentLog = ScratchTest;

TEST_F(CommentLog, AppendsStampedLinesToTheTempFolder) {
  Write("temp/keep", "");
  ASSERT_EQ(RUAppendCommentLog(Path("").c_str(), "\\TalvoUpg.txt", "UnInstalling Component package: <A>"), 1);
  ASSERT_EQ(RUAppendCommentLog(Path("").c_str(), "/TalvoUpg.txt", "second"), 1);
  std::string log = Read("temp/TalvoUpg.txt");
  EXPECT_EQ(log.rfind("DATE:", 0), 0u) << log;
  EXPECT_NE(log.find("COMMENT: UnInstalling Component package: <A>\n"), std::string::npos);
  EXPECT_NE(log.find("COMMENT: second\n"), std::string::npos);
  EXPECT_EQ(RUAppendCommentLog(Path("missing").c_str(), "\\x.txt", "t"), 0);
}
