// Messages, notices and hints: what the host is shown after an engine call.
#include "worldhost/messages.h"

#include <cstdio>
#include <string>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/segments.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "report.h"
#include "worldhost/display.h"
#include "worldhost/helpers.h"
#include "worldhost/hosttable.h"

namespace {

constexpr unsigned int kNoError = 5;
constexpr unsigned int kLowColour = 1019;
constexpr unsigned int kDisplayInactive = 1021;
constexpr unsigned int kProgramNotFound = 106;
constexpr unsigned int kNoBinFolder = 1013;
constexpr int kTypeShown = 2;
constexpr int kLowColourCountdown = 6;
constexpr int kLowColourDepth = 8;
constexpr const char* kNoticeProgram = "noticebox";
constexpr const char* kHintsProgram = "tipwindow";
// A message shown in the host's box, as a notice shows it: the information icon beside the text.
constexpr int kMessageBoxStyle = RH_BUTTONS_OK | RH_ICON_INFORMATION;

// The notice file: the display time as a [TIM] segment, then the two texts, CR LF between lines
// and none after the last.
bool WriteNoticeFile(const char* path, const char* first, const char* second, int displayTime) {
  char time[32];
  RUMkNumSegment(time, "[TIM]", displayTime, nullptr);
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fprintf(file, "%s\r\n%s\r\n%s", time, first, second) >= 0;
  return std::fclose(file) == 0 && written;
}

int ShowPendingAsNotice(CTalvoInfo& info, int displayTime) {
  std::string text;
  char comment[RU_MAX_PATH + 1] = "";
  info.RIGetInfoText(text);
  info.RIGetComment(comment);
  RAPShowNotice(text.c_str(), comment, displayTime);
  return 1;
}

// Shows one message of the engine's own at once, leaving the info type as it was.
void ShowAtOnce(unsigned int message, int displayTime) {
  const int saved = WHGetInfoType();
  WHSetInfoType(2);
  WHSetInfoMessage(message, "");
  RAPCheckError(displayTime);
  WHSetInfoType(saved);
}

// Starts program from the bin folder, for why, with the argument "lumbrixview" while a menu base is
// set; 1 when it started, else 0 with the reason pending (message 1013, 80 or 106).
int Launch(const char* program, WHStartedFor why) {
  char bin[RU_MAX_PATH + 1], base[RU_MAX_PATH + 1];
  if (!RSGetBinDir(bin)) {
    WHReport(kNoBinFolder, kTypeShown);
    return 0;
  }
  std::vector<std::string> args;
  if (RMUGetMenuBase(base)) args.emplace_back("lumbrixview");
  if (WHStartBinProgram(program, args, why)) return 1;
  if (!program || !*program) {
    WHReport(kProgramNotFound, kTypeShown, "");
    return 0;
  }
  // A program that is not installed (or not built yet) is named in the message.
  std::string path = bin;
  if (!path.empty() && path.back() != '/') path += '/';
  const WHNotStarted notStarted = WHWhyNotStarted(path + program, program);
  WHReport(notStarted.message, kTypeShown, notStarted.comment.c_str());
  return 0;
}

}  // namespace

int RAPCheckError(int displayTime) {
  CTalvoInfo* info = WHState().info;
  if (!info) return 2;
  int type = 0;
  int result = 2;
  if (info->RIGetInfoType(&type)) {
    switch (type) {
      case 1: case 2: case 6: case 8: result = ShowPendingAsNotice(*info, displayTime); break;
      case 0: case 4: result = 1; break;
      case 5: case 7: result = 0; break;
      default: result = 2; break;  // 3 (an item being added), and anything unknown
    }
  }
  info->RISetInfoType(0);
  info->RISetInfoMessage(kNoError);
  info->RISetComment("");
  return result;
}

int RAPShowNotice(const char* first, const char* second, int displayTime) {
  if (!first) first = "";
  if (!second) second = "";
  WHSetInfoType(0);
  WHSetInfoMessage(kNoError);
  char file[RU_MAX_PATH + 1];
  bool shown = false;
  // In this process's own temp folder: another desktop or saver of the install clears the shared one.
  if (RSGetProcessTempName(file)) {
    if (WriteNoticeFile(file, first, second, displayTime) && WHStartBinProgram(kNoticeProgram, {file}, WHStartedFor::Session))
      shown = true;
    else
      std::remove(file);
  }
  // The message still reaches the user; a notice window that cannot open is no reason to end.
  if (!shown) WHMessageBox(std::string(first) + "\n" + second, kMessageBoxStyle);
  return 1;
}

void WHShowFailureAtOnce(const std::string& cause) {
  CTalvoInfo* info = WHState().info;
  if (!info) return;
  WHSetInfoType(0);
  // Without a cause the message shows as every pending one does (where the host shows none, as the
  // screen saver, nothing is shown).
  if (cause.empty()) {
    info->RIDisplayInfo();
    return;
  }
  std::string text;
  info->RIGetInfoText(text);
  WHMessageBox(text + "\n" + cause, kMessageBoxStyle, "TALVO Message");
}

int RAPSimpleMesg(int id) {
  int string = 10;
  if (id == 10002) string = 6;
  else if (id == 10004) string = 8;
  else if (id == 10005) string = 9;
  WHMessageBox(WHLoadString(string), RH_BUTTONS_OK);
  return 0;
}

int RAPHintsAndTips(int flag) {
  unsigned int hint = 0;
  const bool hintsOn = RUGetRegHintNumber(&hint) && hint != 0;
  if (!hintsOn) {
    if (flag != 1) return 1;
    RUSetRegHintNumber(1);
  }
  return Launch(kHintsProgram, WHStartedFor::Session) ? 1 : 2;
}

int RAPSendBPPMesg(int flag) {
  int& countdown = WHState().lowColourCountdown;
  if (flag) countdown = kLowColourCountdown;
  if (countdown > 0) {
    --countdown;
  } else if (countdown == 0) {
    countdown = -1;
    // A depth of 0 is one the display record has not learnt yet, not a low one.
    const CRDisplay* display = WHState().display;
    const int depth = display ? display->RDGetMostRecentBPP() : 0;
    if (depth > 0 && depth <= kLowColourDepth) ShowAtOnce(kLowColour, RAP_NOTICE_SHORT_STEPS);
  }
  return 1;
}

int RAPSendDisplayInActiveMesg() {
  ShowAtOnce(kDisplayInactive, RAP_NOTICE_UNTIL_CLOSED);
  return 1;
}

int WHNoticeFilmEnded() {
  return RAPShowNotice("AVI Recording", "AVI recording has come to an end", RAP_NOTICE_SHORT_STEPS);
}

int WIZLaunch(const char* program) { return Launch(program, WHStartedFor::User); }
