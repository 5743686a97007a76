#include "corekit/statementrow.h"

#include <gtest/gtest.h>

#include <string>

TEST(StatementRow, FreshRowReportsUnsetValues) {
  CRActionRow row;
  row.ARInitialise();
  int v = 99;
  char text[RU_MAX_PATH + 1];
  EXPECT_EQ(row.ARGetEvent(&v), 0);
  EXPECT_EQ(row.ARGetRepeatClicks(&v), 0);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(row.ARGetTextData(text), 0);
  EXPECT_EQ(row.ARGetGrouping(text), 0);
  EXPECT_EQ(row.ARGetAction(&v), 1);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(row.ARGetRowType(&v), 1);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(row.ARGetRunState(text), 1);
  EXPECT_STREQ(text, "idle");
  EXPECT_EQ(row.ARGetCallStack(text), 1);
  EXPECT_STREQ(text, "");
}

TEST(StatementRow, KeywordTables) {
  char text[RU_MAX_PATH + 1];
  int code = 0;
  EXPECT_EQ(CRActionRow::ARGetEventTypeFromText(&code, "collide"), 1);
  EXPECT_EQ(code, 26);
  code = 7;
  EXPECT_EQ(CRActionRow::ARGetEventTypeFromText(&code, "Select"), 0);  // exact, lower case
  EXPECT_EQ(code, 7);
  EXPECT_EQ(CRActionRow::ARGetTextForEventType(80, text), 1);
  EXPECT_STREQ(text, "ping");
  EXPECT_EQ(CRActionRow::ARGetTextForEventType(22, text), 0);

  struct {
    int code;
    const char* want;
  } actions[] = {{0, "CALL"}, {12, "FOR"}, {16, "PLAYBACK"}, {22, "FOG"}, {23, nullptr}, {-1, nullptr}};
  for (auto& a : actions) {
    EXPECT_EQ(CRActionRow::ARGetTextForActionType(a.code, text), a.want ? 1 : 0) << a.code;
    if (a.want) EXPECT_STREQ(text, a.want);
  }
  EXPECT_EQ(CRActionRow::ARGetTextForMotionType(11, text), 1);
  EXPECT_STREQ(text, "AUTOLEVEL");
  EXPECT_EQ(CRActionRow::ARGetTextForMotionType(9, text), 0);  // 9 and 10 do not exist
  EXPECT_EQ(CRActionRow::ARGetTextForRowType(3, text), 1);
  EXPECT_STREQ(text, "AT");
  EXPECT_EQ(CRActionRow::ARGetTextForRowType(4, text), 0);

  // Which actions repeat, take a text, take a magnitude.
  std::string r, t, m;
  for (int a = 0; a <= 22; ++a) {
    if (CRActionRow::ARIsRepeatable(a)) r += std::to_string(a) + " ";
    if (CRActionRow::ARAcceptsTextData(a)) t += std::to_string(a) + " ";
    if (CRActionRow::ARAcceptsMagnitude(a)) m += std::to_string(a) + " ";
  }
  EXPECT_EQ(r, "0 2 4 6 8 14 16 17 18 ");
  EXPECT_EQ(t, "0 5 6 7 8 14 15 16 19 20 22 ");
  EXPECT_EQ(m, "2 17 18 20 ");
}

TEST(StatementRow, CopyTakesTheStatementNotItsRunState) {
  CRActionRow source;
  source.ARInitialise();
  source.ARSetRowType(2);
  source.ARSetGrouping("spin");
  source.ARSetAction(2);
  source.ARSetMotion(3);
  source.ARSetMagnitude(0.1f);
  source.ARSetRepeatClicks(3);
  source.ARSetIterations(3);
  source.ARSetRunState("busy");
  source.ARSetCallStack("call.x");
  source.ARSetTextData("t");

  CRActionRow copy;
  copy.ARInitialise();
  copy.ARSetRunState("flag");
  EXPECT_EQ(copy.ARCopyFrom(&source), 1);
  int v = 0;
  float f = 0;
  char text[RU_MAX_PATH + 1];
  copy.ARGetRunState(text);
  EXPECT_STREQ(text, "idle");
  copy.ARGetIterations(&v);
  EXPECT_EQ(v, 0);
  copy.ARGetCallStack(text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(copy.ARGetRepeatClicks(&v), 1);
  EXPECT_EQ(v, 3);
  copy.ARGetGrouping(text);
  EXPECT_STREQ(text, "spin");
  copy.ARGetMotion(&v);
  EXPECT_EQ(v, 3);
  copy.ARGetMagnitude(&f);
  EXPECT_FLOAT_EQ(f, 0.1f);
  copy.ARGetTextData(text);
  EXPECT_STREQ(text, "t");
}

TEST(StatementRow, TextsAreBoundedByTheirFields) {
  CRActionRow row;
  row.ARInitialise();
  char text[RU_MAX_PATH + 1];
  row.ARSetGrouping(std::string(100, 'g').c_str());
  row.ARGetGrouping(text);
  EXPECT_EQ(std::string(text), std::string(64, 'g'));
  row.ARSetTextData(std::string(300, 't').c_str());
  row.ARGetTextData(text);
  EXPECT_EQ(std::string(text).size(), 260u);
}
