#include "corekit/errorslot.h"

#include <gtest/gtest.h>

#include <string>

TEST(ErrorSlot, ReportsAnErrorOnlyWhileThereIsOne) {
  corekit::ErrorSlot slot("start");
  int id = -1;
  EXPECT_EQ(slot.GetError(&id), 0);
  EXPECT_EQ(id, -1);  // untouched
  slot.SetError(6003);
  EXPECT_EQ(slot.GetError(nullptr), 0);
  EXPECT_EQ(slot.GetError(&id), 1);
  EXPECT_EQ(id, 6003);
  slot.SetError(corekit::kNoError);
  EXPECT_FALSE(slot.HasError());
  slot.SetError(6003);
  slot.Clear();
  EXPECT_FALSE(slot.HasError());
  EXPECT_STREQ(slot.Comment(), "");
}

TEST(ErrorSlot, KeepsTheCommentToItsLimitOnACharacterBoundary) {
  corekit::ErrorSlot slot("a much too long first comment", 4);
  EXPECT_STREQ(slot.Comment(), "a mu");
  slot.SetComment("ab\xC3\xA9z");  // "abéz": the cut at 4 would split é's two bytes after "ab"
  EXPECT_STREQ(slot.Comment(), "ab\xC3\xA9");
  slot.SetComment("abc\xC3\xA9");
  EXPECT_STREQ(slot.Comment(), "abc");

  char out[5] = "keep";
  slot.SetComment(nullptr);
  EXPECT_EQ(slot.GetComment(out), 0);
  EXPECT_STREQ(out, "keep");

  corekit::ErrorSlot wide("", 10000);  // a limit past the largest keeps kMaxComment characters
  wide.SetComment(std::string(400, 'x').c_str());
  EXPECT_EQ(std::string(wide.Comment()).size(), corekit::ErrorSlot::kMaxComment);
}
