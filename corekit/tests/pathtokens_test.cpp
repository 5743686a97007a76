/*
 * Checks how stored paths swap known folders for tokens such as ?TALVOHOMEDIR? and how those
 * tokens turn back into folders. RUSetNormalisationVariables sets the folders that later
 * conversions use, so SetUp puts Windows folders in place before each test and the Linux tests
 * replace them first. The world's token is different: its folder is passed in with the call, or
 * taken from the file that named the path. The conversions work in place on path buffers, and most
 * tests compare the buffer afterwards.
 */
#include "corekit/pathtokens.h"

#include <gtest/gtest.h>

#include <string>

#include "corekit/limits.h"

class PathTokens : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the last folder ends in a separator, and the results show it:
    // "?TALVOHOMEDIR?bin\\tool.exe" has none after the token, while "?WINDOWSSYSDIR?\\desk.cpl"
    // keeps its own.
    RUSetNormalisationVariables("C:\\Windows", "C:\\Windows\\System", "C:\\Program Files",
                                "C:\\Apps\\talvo\\");
  }
  static std::string Relative(const char* path) {
    // The buffer has the full path size because a token can be longer than the folder it replaces:
    // "?WINDOWSDIR?" has 12 characters, "C:\\Windows" 10.
    char p[261];
    snprintf(p, sizeof p, "%s", path);
    RUConvertToRelative(p);
    return p;
  }
};

TEST_F(PathTokens, RelativiseByKind) {
  // Sounds, pictures and the plug-in lose their whole folder and keep just the file name behind
  // the world's token, wherever they lay. Programs keep the path below a known folder, or stay as
  // they are outside one. The system folder wins over the Windows folder that contains it, and
  // neither case nor the kind of slash matters when folders are compared.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Apps\\talvo\\media\\a.wav", "?TALVORWQDIR?a.wav"},
      {"C:\\Apps\\talvo\\bin\\tool.exe", "?TALVOHOMEDIR?bin\\tool.exe"},
      {"C:\\WINDOWS\\SYSTEM\\desk.cpl", "?WINDOWSSYSDIR?\\desk.cpl"},
      {"D:\\Other\\prog.exe", "D:\\Other\\prog.exe"},
      {"C:\\PROGRA~1\\Viewer\\view.exe", "?WINDOWSPROGDIR?\\Viewer\\view.exe"},
      {"C:\\Apps\\talvo\\plugins\\film_rsi.dll", "?TALVORWQDIR?film_rsi.dll"},
      {"c:/windows/notepad.exe", "?WINDOWSDIR?/notepad.exe"},
      {"wall.bmp", "wall.bmp"},
      {"?TALVORWQDIR?x.bmp", "?TALVORWQDIR?x.bmp"},
      {"", ""},
      {"   ", "   "},
      {"/home/u/worlds/w/wall.bmp", "?TALVORWQDIR?wall.bmp"},
  };
  for (auto& c : cases) EXPECT_EQ(Relative(c.in), c.out) << c.in;
  // Relativising twice leaves the path as after the first time.
  EXPECT_EQ(Relative(Relative("C:\\Apps\\talvo\\bin\\tool.exe").c_str()), "?TALVOHOMEDIR?bin\\tool.exe");
}

TEST_F(PathTokens, ExpandBack) {
  char p[261] = "?WINDOWSPROGDIR?\\Viewer\\view.exe";
  // The folder passed in serves the world's token only; the program folder here comes from SetUp.
  EXPECT_EQ(RUSubstitute4Variable(p, RU_TOKEN_WORLDDIR, "D:\\w\\"), 1);
  EXPECT_STREQ(p, "C:\\Program Files\\Viewer\\view.exe");

  char q[261] = "?TALVOHOMEDIR?media\\door.wav";
  RUSubstitute4Variable(q, RU_TOKEN_WORLDDIR, "D:\\w\\");
  EXPECT_STREQ(q, "C:\\Apps\\talvo\\media\\door.wav");

  char r[261] = "?TALVORWQDIR?wall.bmp";
  ASSERT_EQ(RUDeRelativiseFileName("D:\\Worlds\\Home\\home.rwq", r), 1);
  EXPECT_STREQ(r, "D:\\Worlds\\Home\\wall.bmp");
  char s[261] = "?TALVORWQDIR?wall.bmp";
  // Without a trailing separator, Home counts as a file name and is cut off, which leaves
  // D:\Worlds\.
  RUDeRelativiseFileName("D:\\Worlds\\Home", s);
  EXPECT_STREQ(s, "D:\\Worlds\\wall.bmp");
  char t[261] = "?talvorwqdir?wall.bmp";
  // Token names are matched with their case, so the lower-case one is not a token and the path
  // stays as it was.
  EXPECT_EQ(RUIsVariablised(t), 0);
  EXPECT_EQ(RUDeRelativiseFileName("D:\\Worlds\\Home\\home.rwq", t), 0);
  EXPECT_STREQ(t, "?talvorwqdir?wall.bmp");
  char u[261] = "plain.bmp";
  EXPECT_EQ(RUSubstitute4Variable(u, RU_TOKEN_WORLDDIR, "D:\\"), 0);
}

TEST_F(PathTokens, LinuxFoldersRoundTrip) {
  RUSetNormalisationVariables("/usr", "/usr/bin", "/opt", "/home/u/.local/share/talvo3d/");
  char p[261] = "/home/u/.local/share/talvo3d/bin/oxelpad";
  RUConvertToRelative(p);
  EXPECT_STREQ(p, "?TALVOHOMEDIR?bin/oxelpad");
  RUSubstitute4Variable(p, RU_TOKEN_WORLDDIR, "/w/");
  EXPECT_STREQ(p, "/home/u/.local/share/talvo3d/bin/oxelpad");
  char q[261] = "/usr/bin/xdg-open";
  RUConvertToRelative(q);
  EXPECT_STREQ(q, "?WINDOWSSYSDIR?/xdg-open");
  // Long results are cut to a path buffer, never overflowing it.
  std::string longName = "?TALVORWQDIR?" + std::string(250, 'n') + ".bmp";
  char r[261];
  // The token is 13 characters, so the name is already cut here to the token and 247 letters. The
  // folder put in its place has 52, which would make 299, and the result stops at 260.
  snprintf(r, sizeof r, "%s", longName.c_str());
  RUDeRelativiseFileName("/a/very/long/folder/name/that/pushes/past/the/limit/x.rwq", r);
  EXPECT_EQ(std::string(r).size(), 260u);
}

// A path read with a token comes out as one path of this system, whichever separators the stored
// path used after the token.
TEST_F(PathTokens, ExpandedPathsAreCleanPathsOfThisSystem) {
  RUSetNormalisationVariables("/usr", "/usr/bin", "/opt", "/home/u/.local/share/talvo3d/");
  const struct {
    const char* stored;
    const char* folder;
    const char* expanded;
  } cases[] = {
      {"?TALVORWQDIR?\\wall.bmp", "/srv/TALVO480/", "/srv/TALVO480/wall.bmp"},
      {"?TALVORWQDIR?wall.bmp", "/srv/TALVO480/", "/srv/TALVO480/wall.bmp"},
      {"?TALVORWQDIR?media\\sounds\\step.wav", "/srv/w/", "/srv/w/media/sounds/step.wav"},
      {"?TALVORWQDIR?/wall.bmp", "/srv/w//", "/srv/w/wall.bmp"},
      {"?WINDOWSSYSDIR?\\x-terminal-emulator", "/w/", "/usr/bin/x-terminal-emulator"},
      {"?TALVOHOMEDIR?\\bin\\oxelpad", "/w/", "/home/u/.local/share/talvo3d/bin/oxelpad"},
      {"?WINDOWSPROGDIR?Viewer", "/w/", "/optViewer"},  // no separator stored: none added
  };
  // Separators that meet where folder and path join become one: "/srv/w//" and "/wall.bmp" give
  // "/srv/w/wall.bmp".
  for (const auto& c : cases) {
    char path[RU_MAX_PATH + 1];
    snprintf(path, sizeof path, "%s", c.stored);
    EXPECT_EQ(RUSubstitute4Variable(path, RU_TOKEN_WORLDDIR, c.folder), 1) << c.stored;
    EXPECT_STREQ(path, c.expanded) << c.stored;
  }
  char world[RU_MAX_PATH + 1] = "?TALVORWQDIR?\\doors\\_door_Hall_0.rsf";
  ASSERT_EQ(RUDeRelativiseFileName("/srv/TALVO480/desktop480.rwq", world), 1);
  EXPECT_STREQ(world, "/srv/TALVO480/doors/_door_Hall_0.rsf");
}

// A command line's program becomes a clean path; its arguments are no paths of ours and stay as
// stored, backslashes and all.
TEST_F(PathTokens, ACommandLineCleansItsProgramAndKeepsItsArguments) {
  RUSetNormalisationVariables("/usr", "/usr/bin", "/opt", "/home/u/.local/share/talvo3d/");
  // The program ends at the first space or tab. A token is expanded only there: in the fourth line
  // it stands in an argument, so the call gives 0.
  const struct {
    const char* stored;
    const char* expanded;  // nullptr: nothing to expand, the line unchanged
  } cases[] = {
      {"?WINDOWSSYSDIR?\\grep -e a\\.b f", "/usr/bin/grep -e a\\.b f"},
      {"?TALVORWQDIR?tools\\run.sh\t--dir=x\\y", "/srv/w/tools/run.sh\t--dir=x\\y"},
      {"?TALVOHOMEDIR?bin\\oxelpad", "/home/u/.local/share/talvo3d/bin/oxelpad"},
      {"grep -e a\\.b ?TALVORWQDIR?f", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    char line[RU_MAX_PATH + 1];
    snprintf(line, sizeof line, "%s", c.stored);
    EXPECT_EQ(RUSubstitute4VariableInCommand(line, RU_TOKEN_WORLDDIR, "/srv/w/"), c.expanded ? 1 : 0) << c.stored;
    EXPECT_STREQ(line, c.expanded ? c.expanded : c.stored) << c.stored;
  }
}

TEST_F(PathTokens, FilesNamedThroughATokenInheritItsFolder) {
  const std::string world = "/srv/worlds/w";
  const std::string shape = world + "/shapes/a.rsf", list = world + "/lists/frames.anb";
  // Records the world's folder for the shape. Without it the token would stand for the shape's own
  // folder and the list would be looked for below shapes.
  RUSetTokenFolder(shape.c_str(), (world + "/").c_str());
  // A texture list named from the shape takes the world's folder along; a picture does not need
  // one, and a file nobody named stands for its own folder.
  char path[RU_MAX_PATH + 1] = "?TALVORWQDIR?lists/frames.anb";
  ASSERT_EQ(RUDeRelativiseFileName(shape.c_str(), path), 1);
  EXPECT_EQ(std::string(path), list);
  char folder[RU_MAX_PATH + 1];
  // Expanding the path above has passed the shape's token folder on to the list, though nothing
  // set one for the list directly.
  RUGetTokenFolder(folder, list.c_str());
  EXPECT_EQ(std::string(folder), world + "/");
  RUGetTokenFolder(folder, (world + "/elsewhere/b.rsf").c_str());
  EXPECT_EQ(std::string(folder), world + "/elsewhere/");
  char picture[RU_MAX_PATH + 1] = "pics/plain.bmp";
  EXPECT_EQ(RUDeRelativiseFileName(list.c_str(), picture), 0);
}
