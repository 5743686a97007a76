// The saver of an install as its user starts it, where a team may add names to the install's bin
// (2775, its group another user's): a member could put a program of theirs in place of
// nimbrelprefs, which "Nimbrel -c" starts as the user, or a library of theirs in place of
// idlebridge.dll, which the saver loads. It starts and loads nothing from that folder, and says
// which folder and who may add names there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "installedbuild.h"
#include "platform/sys/process.h"
#include "saverrun.h"
#include "scratchfolder.h"
#include "throwawayuser.h"

namespace {

using namespace savertest;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kFrameLook{200};  // one look for a frame between looks at what it said

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SaverFromAnInstall, StartsAndLoadsNothingFromABinATeamMayAddNamesTo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs users of the system of their own, which only root can make";
  const std::string setpriv = platform::sys::FindProgram("setpriv");
  if (setpriv.empty()) GTEST_SKIP() << "no setpriv to start the saver as the user";
  const systest::ScratchFolder scratch("talvo_saveropenbin");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const fs::path home = scratch.path() / "home", install = scratch.path() / "install";
  const systest::ThrowawayUser user(home.string()), member((scratch.path() / "member").string());
  ASSERT_TRUE(user.Made() && member.Made()) << "useradd could not make the test's users";
  ASSERT_EQ(systest::InstallBuildInto(install, scratch.path() / "installing"), "");
  ASSERT_TRUE(fs::create_directories(home / "runtime"));
  for (const fs::path& folder : {home, home / "runtime"}) {
    ASSERT_EQ(chown(folder.c_str(), user.Uid(), user.Gid()), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  }
  // The team opened bin after the install, and a member put a program of theirs at
  // nimbrelprefs' name.
  const fs::path bin = fs::canonical(install / "bin");
  ASSERT_EQ(chown(bin.c_str(), 0, member.Gid()), 0);
  ASSERT_EQ(chmod(bin.c_str(), 02775), 0);
  const fs::path planted = bin / "nimbrelprefs", ran = home / "planted-program-ran";
  fs::remove(planted);
  std::ofstream(planted) << "#!/bin/sh\ntouch '" << ran.string() << "'\nexit 7\n";
  ASSERT_EQ(chown(planted.c_str(), member.Uid(), member.Gid()), 0);
  ASSERT_EQ(chmod(planted.c_str(), 0755), 0);

  const std::map<std::string, std::string> env = {
      {"HOME", home.string()},
      {"PATH", "/usr/bin:/bin"},
      {"XDG_CONFIG_HOME", (home / ".config").string()},
      {"XDG_DATA_HOME", (home / ".local" / "share").string()},
      {"XDG_CACHE_HOME", (home / ".cache").string()},
      {"XDG_RUNTIME_DIR", (home / "runtime").string()},
      {"TALVO_LOCK_HOME", home.string()},
      {"TALVO_USER_SETTINGS", (home / "user-settings.db").string()},
      {"TALVO_MACHINE_SETTINGS", (install / "machine-settings.db").string()}};
  const auto asUser = [&](const std::string& saverSwitch) -> std::vector<std::string> {
    return {"--reuid=" + std::to_string(user.Uid()), "--regid=" + std::to_string(user.Gid()), "--clear-groups", "--",
            (install / "bin" / "Nimbrel").string(), saverSwitch};
  };
  const std::string who = ": the members of the group " + member.Name() + " (by its mode).";

  {
    SCOPED_TRACE("the settings program, started by -c");
    const fs::path said = scratch.path() / "configure-said.txt";
    SaverProcess saver(asUser("-c"), env, setpriv, said.string());
    EXPECT_EQ(saver.WaitExit(), 255) << Bytes(said);
    EXPECT_FALSE(fs::exists(ran)) << "the member's program ran as the user";
    EXPECT_NE(Bytes(said).find(planted.string() + " is not started: other users may add names to the folder " +
                               bin.string() + who),
              std::string::npos)
        << Bytes(said);
  }
  {
    SCOPED_TRACE("the bridge, loaded by -w");
    const fs::path said = scratch.path() / "window-said.txt";
    const std::string refusal = (bin / "idlebridge.dll").string() +
                                " is not loaded: other users may add names to the folder " + bin.string() + who;
    SaverProcess saver(asUser("-w"), env, setpriv, said.string());
    ASSERT_TRUE(saver.Started());
    // Until it says why, or shows a frame of the world the bridge runs.
    bool framed = false;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (Bytes(said).find(refusal) == std::string::npos && !framed && std::chrono::steady_clock::now() < until)
      framed = saver.WaitFrames(1, kFrameLook);
    EXPECT_FALSE(framed) << "the bridge was loaded from the folder\n" << Bytes(said);
    EXPECT_NE(Bytes(said).find(refusal), std::string::npos) << Bytes(said);
    saver.Signal(SIGTERM);
    EXPECT_EQ(saver.WaitExit(), 0) << Bytes(said);
  }
}

}  // namespace
