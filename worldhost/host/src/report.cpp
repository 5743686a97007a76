/*
 * Carries failures from the engine to the host: a type, message and comment are left pending in
 * the catalogue at WHState().info, and strings, message boxes and program starts go through the
 * host's table of functions. Without a catalogue the setters do nothing. A report sets the type
 * before the message, since the type in force when a message is set decides whether it is logged.
 */
#include "report.h"

#include <unistd.h>

#include <cstring>

#include "corekit/errorids.h"
#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "platform/sys/filefailure.h"
#include "platform/sys/paths.h"
#include "worldhost/display.h"
#include "worldhost/hosttable.h"
#include "worldhost/messages.h"

namespace {
constexpr int kTypeShown = 2;
}  // namespace

void WHSetInfoType(int type) {
  if (CTalvoInfo* info = WHState().info) info->RISetInfoType(type);
}

int WHGetInfoType() {
  int type = -1;
  // A catalogue that fails to give its type also answers -1, the same as having none.
  if (CTalvoInfo* info = WHState().info; !info || !info->RIGetInfoType(&type)) return -1;
  return type;
}

void WHSetInfoMessage(unsigned int message) {
  if (CTalvoInfo* info = WHState().info) info->RISetInfoMessage(message);
}

unsigned int WHGetInfoMessage() {
  unsigned int message = corekit::kNoError;
  if (const CTalvoInfo* info = WHState().info) info->RIGetInfoMessage(&message);
  return message;
}

void WHSetInfoMessage(unsigned int message, const char* comment) {
  WHSetComment(comment);
  WHSetInfoMessage(message);
}

void WHSetComment(const char* comment) {
  if (CTalvoInfo* info = WHState().info) info->RISetComment(comment);
}

void WHReport(unsigned int message, int type) {
  WHSetInfoType(type);
  WHSetInfoMessage(message);
}

void WHReport(unsigned int message, int type, const char* comment) {
  WHSetInfoType(type);
  WHSetInfoMessage(message, comment);
}

void WHKeepPendingFailure(int type) {
  CTalvoInfo* info = WHState().info;
  if (!info) return;
  // Starting from 0 means a type that can't be read is treated as nothing shown.
  int was = 0;
  info->RIGetInfoType(&was);
  info->RISetInfoType(type);
  // A type other than 0 means the message was set when it already counted, so setting it again
  // here would log it twice.
  if (was == 0 && type != 0) {
    unsigned int message = 0;
    info->RIGetInfoMessage(&message);
    info->RISetInfoMessage(message);  // its entry, now that it counts
  }
}

void WHShowPendingFailure() {
  if (!WHState().info) return;
  WHKeepPendingFailure(kTypeShown);
  // RAPCheckError also resets the type, message and comment, so the failure is shown once and is
  // then no longer pending.
  RAPCheckError();
}

std::string WHFileFailure(const std::string& path, int error) { return platform::sys::FileFailure(path, error); }

std::string WHLoadString(int id) {
  char text[RU_MAX_PATH + 1] = "";
  const RHHostTable& host = RHGetHostTable();
  // The host's own strings first, then the process-wide table it may have loaded instead.
  if (host.loadString(host.context, id, text, sizeof text) || RULoadString(id, text, sizeof text))
    return text;
  return "";
}

int WHMessageBox(const std::string& text, int style, const char* ownCaption) {
  // Only a null ownCaption falls back to string 5. An empty caption, from either source, reaches
  // the host as nullptr.
  const std::string caption = ownCaption ? ownCaption : WHLoadString(5);
  void* owner = WHState().display ? WHState().display->RDGetMainCWin() : nullptr;
  const RHHostTable& host = RHGetHostTable();
  return host.messageBox(host.context, owner, text.c_str(), caption.empty() ? nullptr : caption.c_str(),
                         style);
}

WHNotStarted WHWhyNotStarted(const std::string& path, const std::string& name) {
  using namespace corekit::enginemsg;
  // This looks at the file after the failed start. A file that exists but may not be executed gets
  // the not-found message too, as X_OK fails for it.
  if (access(platform::sys::NativePath(path).c_str(), X_OK) == 0) return {kMsgCannotStart, name};
  return {kMsgProgramNotFound, WHNoneInstalled({name})};
}

std::string WHNoneInstalled(const std::vector<std::string>& names) {
  std::string list;
  // The separator goes before each name but the first, so "a" and "b" give "a, b".
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list.empty() ? "" : "None of these is installed: " + list + ".";
}

int WHStartBinProgram(const char* program, const std::vector<std::string>& args, WHStartedFor why) {
  char bin[RU_MAX_PATH + 1];
  if (!program || !*program || !RSGetBinDir(bin)) return 0;
  std::string folder = bin;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string path = folder + program;
  // argv only borrows the characters of path and args, so both must stay unchanged until start
  // returns. The first entry is the program's full path, such as "/x/bin/tipwindow" for the folder
  // "/x/bin", and the closing nullptr marks the end of the list.
  std::vector<const char*> argv{path.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const RHHostTable& host = RHGetHostTable();
  const auto start = why == WHStartedFor::Session ? host.startSessionWindow : host.startProgram;
  return start(host.context, argv.data(), folder.c_str()) ? 1 : 0;
}
