#include "corekit/texthelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratchfolder.h"

TEST(TextHelp, NoNewLineAndSafeCopy) {
  char t[32] = "line\r\nnext";
  EXPECT_EQ(RUNoNewLine(t), 1);
  EXPECT_STREQ(t, "line");
  EXPECT_EQ(RUNoNewLine(t), 0);

  char out[8];
  EXPECT_EQ(RUSafeStrncpy(out, "abcdefghij", 5), 1);
  EXPECT_STREQ(out, "abcde");
  EXPECT_EQ(RUSafeStrncpy(out, "abc", -1), 0);
  EXPECT_STREQ(out, "");
  // A cut never splits a character: "é" is two bytes.
  EXPECT_EQ(RUSafeStrncpy(out, "ab\xc3\xa9z", 3), 1);
  EXPECT_STREQ(out, "ab");
}

TEST(TextHelp, CompareIgnoresCaseAndSeparator) {
  EXPECT_EQ(RUstrNIcmp("C:/A", "c:\\a", 4), 1);
  EXPECT_EQ(RUstrNIcmp("abc", "abd", 3), 0);
  EXPECT_EQ(RUstrNIcmp("ab", "abc", 3), 0);
  EXPECT_EQ(RUstrNIcmp("abX", "abY", 2), 1);
}

TEST(TextHelp, LastPathElement) {
  char out[261];
  struct {
    const char* path;
    const char* want;
  } cases[] = {{"C:\\a\\b\\", "b\\"}, {"a.bmp", "a.bmp"}, {"C:\\dir\\sub\\", "sub\\"},
               {"/home/u/w.rwq", "w.rwq"}, {"x/y\\z", "z"}};
  for (auto& c : cases) {
    EXPECT_EQ(RUGetLastPathElement(out, c.path), 1);
    EXPECT_STREQ(out, c.want);
  }
  EXPECT_EQ(RUGetLastPathElement(out, ""), 0);
}

TEST(TextHelp, NumbersNeedALeadingDigitOrSign) {
  int i = 99;
  EXPECT_EQ(RUSafeATOI(" 5", &i), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(RUSafeATOI("-3x", &i), 1);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(RUSafeATOI("+12", &i), 1);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(RUSafeATOI("99999999999", &i), 1);
  EXPECT_EQ(i, 2147483647);
  float f = 9;
  EXPECT_EQ(RUSafeATOF("1.25e1abc", &f), 1);
  EXPECT_FLOAT_EQ(f, 12.5f);
  EXPECT_EQ(RUSafeATOF("-0.5", &f), 1);
  EXPECT_FLOAT_EQ(f, -0.5f);
  EXPECT_EQ(RUSafeATOF("x", &f), 0);
  EXPECT_EQ(f, 0.0f);
}

TEST(TextHelp, Quotes) {
  char t[32] = "a b";
  EXPECT_EQ(RUEncloseInQuotes(t), 1);
  EXPECT_STREQ(t, "\"a b\"");
  EXPECT_EQ(RUEncloseInQuotes(t), 0);
  EXPECT_EQ(RUStripQuotes(t), 1);
  EXPECT_STREQ(t, "a b");
  EXPECT_EQ(RUStripQuotes(t), 1);  // unquoted text: unchanged, 1
  char open[8] = "\"abc";
  EXPECT_EQ(RUStripQuotes(open), 0);
  EXPECT_STREQ(open, "\"abc");
}

TEST(TextHelp, ReverseMakesClosingTag) {
  char out[16];
  RUReverse(out, "[RVA]");
  EXPECT_STREQ(out, "[AVR]");
  RUReverse(out, "ab");
  EXPECT_STREQ(out, "ab");
}

TEST(TextHelp, SubstituteAndContains) {
  char t[261] = "c:/windows/x.scr";
  EXPECT_EQ(RUSubstitute(t, "C:\\Windows", "?WINDOWSDIR?"), 1);
  EXPECT_STREQ(t, "?WINDOWSDIR?/x.scr");
  EXPECT_EQ(RUSubstitute(t, "D:\\", "x"), 0);
  EXPECT_EQ(RUSubstitute(t, "", "x"), 0);
  EXPECT_EQ(RUStringContains("DIR", t), 1);
  EXPECT_EQ(RUStringContains("dir", t), 0);

  char out[261];
  EXPECT_EQ(RUCommandSubstitue("run %1 now %1", "%1", "file", out), 1);
  EXPECT_STREQ(out, "run file now %1");
  EXPECT_EQ(RUCommandSubstitue("run", "%1", "file", out), 0);
  EXPECT_STREQ(out, "run");
}

TEST(TextHelp, SimpleArgument) {
  char out[261];
  EXPECT_EQ(RUGetSimpleArgument("\"C:\\Program Files\\pad.exe\" -x a.rvc", out), 1);
  EXPECT_STREQ(out, "-x a.rvc");
  EXPECT_EQ(RUGetSimpleArgument("prog a", out), 1);
  EXPECT_STREQ(out, "a");
  EXPECT_EQ(RUGetSimpleArgument("'x y'  z", out), 1);
  EXPECT_STREQ(out, " z");
  EXPECT_EQ(RUGetSimpleArgument("prog", out), 0);
  EXPECT_EQ(RUGetSimpleArgument("\"unclosed arg", out), 0);
  EXPECT_EQ(RUGetSimpleArgument("prog ", out), 0);
  EXPECT_EQ(RUGetSimpleArgument("", out), 0);
}

TEST(TextHelp, PathFromFile) {
  char out[261];
  RUGetPathFromFile(out, "C:\\worlds\\a.rwq");
  EXPECT_STREQ(out, "C:\\worlds\\");
  RUGetPathFromFile(out, "/home/u/a.rwq");
  EXPECT_STREQ(out, "/home/u/");
  RUGetPathFromFile(out, "a.rwq");
  EXPECT_STREQ(out, "");
}

TEST(TextHelp, CutStringAndImageComponents) {
  char out[261];
  EXPECT_EQ(RUCutString("a|b|", '|', 2, out), 0);
  EXPECT_EQ(RUCutString("a||c", '|', 1, out), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(RUCutString("a||c", '|', 2, out), 1);
  EXPECT_STREQ(out, "c");
  EXPECT_EQ(RUCutString("a", '|', 1, out), 0);

  char name[261], text[17] = "keep";
  int index = -1;
  EXPECT_EQ(RUGetImageComponents("f.bmp|7", name, &index, text), 1);
  EXPECT_STREQ(name, "f.bmp");
  EXPECT_EQ(index, 7);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(RUGetImageComponents("f.bmp|x|abcdefghijklmnopqrst", name, &index, text), 1);
  EXPECT_EQ(index, 0);
  EXPECT_STREQ(text, "abcdefghijklmnop");
  EXPECT_EQ(RUGetImageComponents("f.bmp", name, &index, text), 0);
}

TEST(TextHelp, AllSpacesAndReadable) {
  EXPECT_EQ(RUIsAllSpaces(""), 1);
  EXPECT_EQ(RUIsAllSpaces(" \t "), 1);
  EXPECT_EQ(RUIsAllSpaces(" a"), 0);

  const systest::ScratchFolder scratch("talvo_readable");
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "Here.txt") << "x";
  EXPECT_EQ(RUIsFileReadable((dir / "Here.txt").c_str()), 1);
  EXPECT_EQ(RUIsFileReadable((dir.string() + "\\HERE.TXT").c_str()), 1);
  EXPECT_EQ(RUIsFileReadable((dir / "gone.txt").c_str()), 0);
  EXPECT_EQ(RUIsFileReadable(dir.c_str()), 0);
  EXPECT_EQ(RUIsFileReadable(""), 0);
}
