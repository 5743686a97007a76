/*
 * Starts programs, follows them to their end, and opens files and addresses with the desktop's
 * default applications. StartProgram, StartWatchedProgram and RunProgramAndWait share Spawn; the
 * first two hand the process to a detached Reap thread, while the last collects it itself. Watches
 * are shared between callers and reapers under one mutex, and a single condition variable
 * announces each end. A caller knows a watched program by its integer handle, not its process id.
 */
#include "platform/sys/process.h"

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sys/programfolders.h"

extern char** environ;

namespace platform::sys {
namespace {

LaunchError FromErrno(int err) {
  switch (err) {
    case 0: return LaunchError::None;
    case ENOENT: return LaunchError::NotFound;
    case ENOTDIR: return LaunchError::PathNotFound;
    case EACCES:
    case EPERM: return LaunchError::AccessDenied;
    case ENOMEM:
    // EAGAIN from a spawn means a limit on processes was met, reported as a lack of resources like
    // ENOMEM.
    case EAGAIN: return LaunchError::OutOfMemory;
    case ENOEXEC: return LaunchError::BadFormat;
    default: return LaunchError::Failed;
  }
}

// opening tells which step failed: true while a handler was being found or launched, false while
// the file itself was queried. The same "not found" is therefore NoAssociation in the first case
// and NotFound in the second.
LaunchError FromGError(const GError* error, bool opening) {
  if (!error) return LaunchError::Failed;
  if (error->domain == G_SPAWN_ERROR) {
    switch (error->code) {
      // The association exists, but the program it names does not.
      case G_SPAWN_ERROR_NOENT: return LaunchError::AssociationIncomplete;
      case G_SPAWN_ERROR_ACCES:
      case G_SPAWN_ERROR_PERM: return LaunchError::AccessDenied;
      case G_SPAWN_ERROR_NOMEM: return LaunchError::OutOfMemory;
      default: return LaunchError::Failed;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_NOT_SUPPORTED:
      case G_IO_ERROR_NOT_FOUND: return opening ? LaunchError::NoAssociation : LaunchError::NotFound;
      case G_IO_ERROR_PERMISSION_DENIED: return LaunchError::AccessDenied;
      default: return LaunchError::Failed;
    }
  }
  return LaunchError::Failed;
}

// The programs started with a watch: each one's end is set by the thread that reaps it. Until
// then its process id cannot have been given to another process.
struct Watch {
  pid_t pid = 0;
  bool ended = false;
};

struct Watches {
  std::mutex lock;
  std::condition_variable changed;
  std::map<int, std::shared_ptr<Watch>> byHandle;
  // Counted up before use, so the first handle is 1 and 0 stays free to mean that nothing was
  // started.
  int lastHandle = 0;
};

Watches& AllWatches() {
  static Watches* watches = new Watches;  // reaper threads may outlive static destruction
  return *watches;
}

LaunchError Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                  pid_t* pid);

// Nobody waits for the program; a small thread collects its exit status so it leaves no zombie,
// and marks the watch (if any) ended.
void Reap(pid_t pid, std::shared_ptr<Watch> watch) {
  std::thread([pid, watch = std::move(watch)] {
    int status = 0;
    if (watch) {
      // Marked ended while the process is still there to collect, so that a signal sent to a
      // watched program that has not ended never reaches a process that took its id.
      siginfo_t info{};
      // WNOWAIT leaves the ended process uncollected, so its id stays taken until the waitpid
      // below.
      while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
      }
      Watches& all = AllWatches();
      std::lock_guard<std::mutex> hold(all.lock);
      watch->ended = true;
      // The condition is shared by all watches, so every waiter is woken and looks at its own
      // watch again.
      all.changed.notify_all();
    }
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

Starter g_starter = nullptr;
Opener g_opener = nullptr;

}  // namespace

// Returns the starter replaced, so that a test can put it back; null restores real starts. Only
// StartProgram consults it: watched and waited-for programs are spawned even while it is set.
Starter SetStarterForTests(Starter starter) {
  const Starter previous = g_starter;
  g_starter = starter;
  return previous;
}

Opener SetOpenerForTests(Opener opener) {
  const Opener previous = g_opener;
  g_opener = opener;
  return previous;
}

LaunchError StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder) {
  if (g_starter) return g_starter(program, args, folder);
  pid_t pid = 0;
  LaunchError error = Spawn(program, args, folder, &pid);
  if (error == LaunchError::None) Reap(pid, nullptr);
  return error;
}

// Returns a handle above 0, or 0 when the start failed, with the cause in *error where given. The
// entry stays in the map until WatchedProgramRunning is asked after the program ended.
int StartWatchedProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder, LaunchError* error) {
  pid_t pid = 0;
  LaunchError result = Spawn(program, args, folder, &pid);
  if (error) *error = result;
  if (result != LaunchError::None) return 0;
  auto watch = std::make_shared<Watch>();
  watch->pid = pid;
  Watches& all = AllWatches();
  int handle = 0;
  {
    std::lock_guard<std::mutex> hold(all.lock);
    handle = ++all.lastHandle;
    all.byHandle[handle] = watch;
  }
  Reap(pid, watch);
  return handle;
}

// The first call that sees the program ended also drops its entry. Later calls with that handle
// find nothing and answer false as well, as for a handle never given out.
bool WatchedProgramRunning(int handle) {
  Watches& all = AllWatches();
  std::lock_guard<std::mutex> hold(all.lock);
  auto found = all.byHandle.find(handle);
  if (found == all.byHandle.end()) return false;
  if (!found->second->ended) return true;
  all.byHandle.erase(found);
  return false;
}

void EndWatchedProgram(int handle) {
  Watches& all = AllWatches();
  std::lock_guard<std::mutex> hold(all.lock);
  auto found = all.byHandle.find(handle);
  // The signal is sent under the lock: the reaper needs that lock to set ended and collects the
  // process only afterwards, so the id still belongs to this program. SIGTERM only asks; the end
  // shows later through the watch.
  if (found != all.byHandle.end() && !found->second->ended) kill(found->second->pid, SIGTERM);
}

// Blocks until the program ends. No reaper is started, since two waiters would compete for the one
// exit status.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      LaunchError* error) {
  pid_t pid = 0;
  const LaunchError result = Spawn(program, args, folder, &pid);
  if (error) *error = result;
  if (result != LaunchError::None) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by a signal reports as shells do: SIGTERM, 15, gives 143. -1 stands for no
  // result at all.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

void WaitForWatchedProgram(int handle) {
  Watches& all = AllWatches();
  std::unique_lock<std::mutex> hold(all.lock);
  auto found = all.byHandle.find(handle);
  if (found == all.byHandle.end()) return;
  // An own reference, because the wait gives up the lock and WatchedProgramRunning on another
  // thread may erase the entry meanwhile.
  std::shared_ptr<Watch> watch = found->second;
  all.changed.wait(hold, [&] { return watch->ended; });
}

namespace {

// Starts program with args in folder (the current one when empty) and sets *out only to be used on
// LaunchError::None. The program is a path, not searched for in PATH; a relative one is resolved
// after the change of folder, as StartRefusal does too.
LaunchError Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                  pid_t* out) {
  if (!StartRefusal(program, folder).empty()) return LaunchError::UnsafeFolder;
  // argv points into the caller's strings, which outlive the call; program itself is argv[0] and a
  // null ends the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The child starts clean: its own session, no blocked signals, default handlers.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // The mask and default set above have no effect without their flags.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  // posix_spawn returns its error instead of setting errno.
  int err = posix_spawn(out, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return FromErrno(err);
}

}  // namespace


// Queries the file's content type first, then launches the default application for it, so a
// missing file is told apart from a type nobody handles.
LaunchError OpenPath(const std::string& path) {
  if (g_opener) return g_opener(path, false);
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  LaunchError result = LaunchError::None;
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                      nullptr, &error);
  if (!info) {
    result = FromGError(error, false);
  } else {
    // The type string belongs to info, which is therefore released only after the launch.
    const char* type = g_file_info_get_content_type(info);
    GAppInfo* app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
    if (!app) {
      result = LaunchError::NoAssociation;
    } else {
      // A one-element list on the stack: the launch borrows it, and file is released once below.
      GList files{file, nullptr, nullptr};
      if (!g_app_info_launch(app, &files, nullptr, &error)) result = FromGError(error, true);
      g_object_unref(app);
    }
    g_object_unref(info);
  }
  if (error) g_error_free(error);
  g_object_unref(file);
  return result;
}

LaunchError OpenAddress(const std::string& uri) {
  if (g_opener) return g_opener(uri, true);
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return LaunchError::None;
  LaunchError result = FromGError(error, true);
  g_error_free(error);
  return result;
}

// True for text starting with a scheme and a colon. At least two characters are needed before the
// colon, so "mailto:x" is an address while "C:\x", with one, is a drive path.
bool IsAddress(std::string_view text) {
  size_t i = 0;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (text.empty() || !alpha(text[0])) return false;
  while (i < text.size() && (alpha(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.'))
    ++i;
  return i >= 2 && i < text.size() && text[i] == ':';
}

// Splits at blanks outside quotes; quotes are dropped and there is no escape for them. For
// example, a "b c"d "" gives three arguments: a, b cd and an empty one.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  // any records that an argument has begun, which current alone cannot tell for an empty quoted
  // one.
  bool inQuotes = false, any = false;
  for (char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (any) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) args.push_back(current);
  return args;
}

// Gives the first executable regular file of that name along PATH, or "" when there is none or the
// name holds a slash.
std::string FindProgram(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    // An empty element means the current folder: "/a::/b" tries /a, then ".", then /b.
    std::string candidate = std::string(end > start ? dirs.substr(start, end - start) : ".") + "/" + std::string(name);
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace platform::sys
