/*
 * Reads and writes the "Desktop Entry" group of a key file through GLib, and turns a program's
 * path into a quoted Exec argument and back. The text written is built from the given pairs alone,
 * without reading the file first. The Exec quoting is separate from the escaping GLib applies to
 * values in the file, so a backslash in a path passes through both.
 */
#include "platform/sys/desktopentry.h"

#include <glib.h>

#include <cstdio>
#include <memory>

#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"

namespace platform::sys {

namespace {

constexpr const char* kGroup = "Desktop Entry";

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// Takes a GLib string and frees it.
std::string Taken(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

bool ReadDesktopEntry(std::string_view stored, std::map<std::string, std::string>* keys) {
  if (stored.empty() || !keys) return false;
  KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), NativePath(stored).c_str(), G_KEY_FILE_NONE, nullptr) ||
      !g_key_file_has_group(file.get(), kGroup))
    return false;
  gsize count = 0;
  gchar** names = g_key_file_get_keys(file.get(), kGroup, &count, nullptr);
  for (gsize i = 0; names && i < count; ++i) {
    // A value GLib cannot decode is skipped and the read still succeeds. A key the caller's map
    // already holds keeps its old value, since emplace does not overwrite.
    if (gchar* value = g_key_file_get_string(file.get(), kGroup, names[i], nullptr))
      keys->emplace(names[i], Taken(value));
  }
  g_strfreev(names);
  return true;
}

bool WriteDesktopEntry(std::string_view stored, const std::vector<std::pair<std::string, std::string>>& keys) {
  KeyFile file(g_key_file_new());
  for (const auto& [key, value] : keys) {
    // Given a length, this also fails on an embedded NUL, at which c_str() below would cut the
    // value short.
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) return false;
    g_key_file_set_string(file.get(), kGroup, key.c_str(), value.c_str());
  }
  gsize size = 0;
  const std::string text = Taken(g_key_file_to_data(file.get(), &size, nullptr));
  ReplaceFile out;
  if (!out.Open(stored, false)) return false;
  if (std::fwrite(text.data(), 1, text.size(), out.File()) != text.size()) return false;
  return out.Commit();
}

std::string ExecOfProgram(std::string_view program) {
  // One argument in double quotes, where '"', '`', '$' and '\' take a backslash; '%' is doubled,
  // since a single one starts a field code.
  std::string out = "\"";
  // For example, /opt/a$b% becomes "/opt/a\$b%%", quotes included.
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  return out + "\"";
}

std::string ProgramOfExec(std::string_view exec) {
  const std::string line(exec);
  gint argc = 0;
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(line.c_str(), &argc, &argv, nullptr)) return {};
  const std::string first = argc > 0 ? argv[0] : "";
  g_strfreev(argv);
  std::string plain;
  for (size_t k = 0; k < first.size(); ++k) {
    plain += first[k];
    // Only a doubled '%' shrinks to one: a%%b gives a%b, while %f stays as it is.
    if (first[k] == '%' && k + 1 < first.size() && first[k + 1] == '%') ++k;
  }
  return plain;
}

}  // namespace platform::sys
