// Starts a program for a test, its arguments and environment given whole, the file actions arrange
// adds (descriptors, a working folder) applied in the child.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace dktest {

// The child's pid; -1 when it could not be started. args begins with the program's own name.
inline pid_t SpawnProgram(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                          const std::function<void(posix_spawn_file_actions_t&)>& arrange = {}) {
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (arrange) arrange(actions);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace dktest
