#include "platform/sys/modules.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ps = platform::sys;

TEST(Modules, LoadOnlyFromTheGivenFolderByLastElement) {
  const std::string bin = ps::BinFolder();
  EXPECT_TRUE(std::filesystem::exists(bin + "/libplatform_sys.so")) << bin;
  // Whatever folder the name carries, the module comes from the folder given.
  for (const char* name : {"libplatform_sys.so", "C:\\talvo\\bin\\LIBPLATFORM_SYS.SO",
                           "/elsewhere/libplatform_sys.so"}) {
    SCOPED_TRACE(name);
    void* m = ps::LoadModuleFrom(bin, name, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(ps::ModuleSymbol(m, "_ZN8platform3sys9BinFolderB5cxx11Ev"), nullptr);
    EXPECT_EQ(ps::ModulePath(m), bin + "/libplatform_sys.so");
    EXPECT_EQ(ps::FreeModule(m), 1);
  }
  std::string why;
  for (const char* name : {"", "..", "a/", "missing.dll"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ps::LoadModuleFrom(bin, name, &why), nullptr);
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(ps::FreeModule(nullptr), 0);
  EXPECT_EQ(ps::ModulePath(nullptr), "");
}
