// A desktop of the tests' own, set up once per process before anything asks the desktop: its
// folders, a document type "*.talvotest" whose default application copies the document into a
// pipe, and an address scheme "talvotest:" whose application writes into the same pipe. Nothing
// of the machine's own applications or document types is visible.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratchfolder.h"

class DesktopEnv {
 public:
  static const DesktopEnv& Get() {
    static DesktopEnv env;
    return env;
  }
  std::filesystem::path root, pipe;

  // Everything written into the pipe until the writer closes it; "" when nothing came in time.
  std::string ReadPipe() const {
    int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return {};
    std::string got;
    char buf[256];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) break;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      if (n <= 0 && (!got.empty() || !(p.revents & POLLIN))) break;
    }
    close(fd);
    return got;
  }

 private:
  DesktopEnv() {
    namespace fs = std::filesystem;
    root = systest::MakeScratchFolder("talvo_desktop");
    fs::create_directories(root / "data" / "mime");
    fs::create_directories(root / "data" / "applications");
    fs::create_directories(root / "sys" / "applications");
    fs::create_directories(root / "config");
    fs::create_directories(root / "Desk");
    pipe = root / "pipe";
    mkfifo(pipe.c_str(), 0600);
    std::ofstream(root / "data" / "mime" / "globs2") << "50:application/x-talvo-test:*.talvotest\n";
    std::ofstream(root / "url-marker") << "address opened";
    std::ofstream(root / "data" / "applications" / "talvo-test-viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/cp %f " << pipe.string()
        << "\nMimeType=application/x-talvo-test;\n";
    std::ofstream(root / "data" / "applications" / "talvo-test-url.desktop")
        << "[Desktop Entry]\nType=Application\nName=Address\nExec=/bin/cp " << (root / "url-marker").string() << " "
        << pipe.string() << "\nMimeType=x-scheme-handler/talvotest;\n";
    std::ofstream(root / "config" / "mimeapps.list")
        << "[Default Applications]\napplication/x-talvo-test=talvo-test-viewer.desktop\n"
           "x-scheme-handler/talvotest=talvo-test-url.desktop\n";
    std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << (root / "Desk").string() << "\"\n";
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "sys").c_str(), 1);
    // GIO makes the cache folder when it opens a document, even when it puts nothing in it.
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  }
  ~DesktopEnv() { systest::RemoveScratchFolder(root); }
};
