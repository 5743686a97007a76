// The saver's command line and its name, as tables.
#include "savercommand.h"

#include <gtest/gtest.h>

namespace {

// Each row is parsed as a whole command line and compared field by field. A new spelling of a
// switch needs only a new row.
TEST(SaverCommand, SwitchesOldAndNew) {
  struct Case {
    std::vector<std::string> args;
    SaverRun run;
    // Stays 0 where no window id was given; in Invalid rows it is a filler that is not compared.
    uint32_t window;
  };
  // Ids may be decimal or 0x hex, after a space or a colon: "/l:0x4a" gives 74. A preview must
  // have a nonzero id that fits 32 bits, so "0" and 0x1ffffffff are refused, while configuring may
  // go without one.
  const Case cases[] = {
      {{}, SaverRun::Configure, 0},
      {{"-c"}, SaverRun::Configure, 0},
      {{"/C:4660"}, SaverRun::Configure, 4660},
      {{"-c", "0x200"}, SaverRun::Configure, 0x200},
      {{"--configure"}, SaverRun::Configure, 0},
      {{"-a", "123"}, SaverRun::Password, 123},
      {{"-p", "1234"}, SaverRun::Preview, 1234},
      {{"/l:0x4a"}, SaverRun::Preview, 0x4a},
      {{"--window-id", "0x1e00003"}, SaverRun::Preview, 0x1e00003},
      {{"--window-id", "31457283"}, SaverRun::Preview, 31457283},
      {{"-p"}, SaverRun::Invalid, 0},
      {{"--window-id", "0"}, SaverRun::Invalid, 0},
      {{"--window-id", "0x1ffffffff"}, SaverRun::Invalid, 0},
      {{"-p", "12ab"}, SaverRun::Invalid, 0},
      {{"/S"}, SaverRun::FullScreen, 0},
      {{"-s"}, SaverRun::FullScreen, 0},
      {{"-w"}, SaverRun::Windowed, 0},
      {{"--window"}, SaverRun::Windowed, 0},
      {{"--root"}, SaverRun::Root, 0},
      {{"-root"}, SaverRun::Root, 0},
      {{"--root", "-window-id", "0x1e00003"}, SaverRun::Preview, 0x1e00003},  // xscreensaver's settings
      {{"--root", "--window-id", "31457283"}, SaverRun::Preview, 31457283},
      {{"-x"}, SaverRun::Invalid, 0},
      {{"--"}, SaverRun::Invalid, 0},
      {{"-s", "extra"}, SaverRun::Invalid, 0},
      {{"--root", "-fps"}, SaverRun::Invalid, 0},
      {{"-p", "1234", "5678"}, SaverRun::Invalid, 0},
      {{"-c", "window"}, SaverRun::Invalid, 0},
      {{"--window-id", "0x200", "--root"}, SaverRun::Invalid, 0},
      {{"--saver"}, SaverRun::Invalid, 0},
  };
  for (const Case& c : cases) {
    // The parser expects the program's path first, as in main's argv; the saver's name checked
    // below comes from it.
    std::vector<std::string> argv = {"/opt/talvo/bin/Nimbrel"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const SaverCommand command = ParseSaverCommand(argv);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(command.run, c.run) << shown;
    // For a refused command line only the refusal itself is promised, so window and name are not
    // looked at.
    if (c.run == SaverRun::Invalid) continue;
    EXPECT_EQ(command.window, c.window) << shown;
    EXPECT_EQ(command.saverName, "Nimbrel") << shown;
  }
}

TEST(SaverCommand, TheSaversNameComesFromTheProgramAsStartedOrFromSaver) {
  // The folder and a final .scr in either case are dropped and spaces become hyphens, but a file
  // called just ".scr" keeps its name.
  const std::pair<const char*, const char*> names[] = {
      {"/usr/libexec/xscreensaver/Nimbrel", "Nimbrel"},
      {"Nimbrel", "Nimbrel"},
      {"/home/u/.local/share/talvo3d/savers/My Saver.scr", "My-Saver"},
      {"C:/savers/NIMBREL.SCR", "NIMBREL"},
      {"/x/a b c", "a-b-c"},
      {"/x/.scr", ".scr"},
      {"", ""},
  };
  for (const auto& [program, name] : names) EXPECT_EQ(SaverNameOf(program), name) << program;
  // A name given with --saver is kept as written, space included, where a path would have given
  // "Night-Walk".
  EXPECT_EQ(ParseSaverCommand({"/usr/bin/Nimbrel", "--root", "--saver", "Night Walk"}).saverName, "Night Walk");
  EXPECT_EQ(ParseSaverCommand({"/usr/bin/Nimbrel", "--saver", "Other", "-s"}).run, SaverRun::FullScreen);
}

}  // namespace
