/*
 * Finds the folder this library was loaded from, and loads, queries and frees shared modules with
 * the dl functions. The handle LoadModuleFrom returns is what the symbol, path and free calls
 * take; those accept null and answer null, "" or 0.
 */
#include "platform/sys/modules.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

#include "platform/sys/paths.h"
#include "platform/sys/programfolders.h"

namespace platform::sys {

std::string BinFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&BinFolder), &info) || !info.dli_fname) return ".";
  const std::string self = info.dli_fname;
  const auto slash = self.rfind('/');
  // A library directly under the root keeps "/" as its folder, where a plain substr(0, 0) would
  // give "".
  return slash == std::string::npos ? "." : self.substr(0, slash == 0 ? 1 : slash);
}

void* LoadModuleFrom(const std::string& folder, std::string_view name, std::string* why) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i)
    if (IsSeparator(name[i])) start = i + 1;
  // What follows the last separator is the name, so the module is looked for directly in folder.
  const std::string leaf(name.substr(start));
  if (leaf.empty() || leaf == "." || leaf == "..") {
    if (why) *why = "no module name";
    return nullptr;
  }
  const std::string path = NativePath(folder + "/" + leaf);
  if (std::string refusal = LoadRefusal(NativePath(folder), path); !refusal.empty()) {
    if (why) *why = std::move(refusal);
    return nullptr;
  }
  // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of at its first call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module && why) {
    const char* error = dlerror();
    *why = error ? error : path;
  }
  return module;
}

void* ModuleSymbol(void* module, const char* symbol) {
  return module && symbol ? dlsym(module, symbol) : nullptr;
}

std::string ModulePath(void* module) {
  link_map* map = nullptr;
  if (!module || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

int FreeModule(void* module) { return module && dlclose(module) == 0 ? 1 : 0; }

}  // namespace platform::sys
