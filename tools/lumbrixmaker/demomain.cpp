// lumbrixdemo WORLD FOLDER: makes the demo presentation an install ships from the default world
// (run by the build; see demopresentation.h). Says which files failed, and fails then.
#include <cstdio>

#include "demopresentation.h"
#include "platform/sys/commandline.h"

int main(int argc, char** argv) {
  if (!platform::sys::TakesPlainArguments({argv + 1, argv + argc}, 2, 2))
    return platform::sys::SayUsage("lumbrixdemo WORLD.rwq FOLDER");
  const auto failed = lumbrixmaker::MakeDemoPresentation(argv[1], argv[2]);
  for (const std::string& file : failed) std::fprintf(stderr, "lumbrixdemo: cannot write %s\n", file.c_str());
  return failed.empty() ? 0 : 1;
}
