// Film recording through the render driver: the film settings, starting a film from them (the
// settings helper's answer, a statement's AVISTART), stopping it, and the end of a recording
// that the host, the tick or a saved image sees.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "avirec/filmoptions.h"
#include "commands.h"
#include "engine.h"
#include "film.h"
#include "platform/sys/desktop.h"
#include "recordkit/itemprop.h"
#include "report.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/display.h"
#include "worldhost/filmsettings.h"
#include "worldhost/hosttable.h"
#include "worldhost/itemcalls.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "wizrequests.h"
#include "worlddata.h"

namespace fs = std::filesystem;

namespace {

// Stand in for the screen's size when the host gives none that can be used.
constexpr int kDefaultScreenWidth = 800, kDefaultScreenHeight = 600;
constexpr int kRecordDivisor = 4;  // film frames are a quarter of the screen by default

// Succeeds only when the host answers and both sides are above zero. On failure the two values may
// already have been written over, so a caller must not go on using them.
bool ScreenSize(int* width, int* height) {
  const RHHostTable& host = RHGetHostTable();
  int depth = 0;
  return host.screenMode(host.context, width, height, &depth) && *width > 0 && *height > 0;
}

// Without a display nothing is set, and TickInterval then reads 0, so saving and putting back an
// interval does no harm before a display exists.
void SetTickInterval(int milliseconds) {
  if (CRDisplay* display = WHState().display) display->RDSetOnTimerStatus(static_cast<unsigned>(milliseconds));
}

int TickInterval() {
  const CRDisplay* display = WHState().display;
  return display ? static_cast<int>(display->RDGetOnTimerStatus()) : 0;
}

// The link itself is looked at, not what it points to, so a symbolic link never counts as a film.
// The first 12 bytes must be "RIFF", four bytes that are not checked, and "AVI "; a shorter file
// fails the read and is no film either.
bool IsAVIFile(const fs::path& path) {
  std::error_code failed;
  if (!fs::is_regular_file(fs::symlink_status(path, failed))) return false;
  char head[12] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, sizeof head) && std::string(head, 4) == "RIFF" && std::string(head + 8, 4) == "AVI ";
}

}  // namespace

void WHClearOldFilm(const std::string& path) {
  std::error_code ignored;
  if (IsAVIFile(path)) fs::remove(path, ignored);
}

// --------------------------------------------------------------------------------- the settings

void CRAVISettings::AVSetDefaults(int screenWidth, int screenHeight) {
  *this = CRAVISettings{};
  // Whole-number division, rounding down: a screen of 800 by 600 gives film frames of 200 by 150,
  // while the source stays the full 800 by 600.
  recordWidth = screenWidth / kRecordDivisor;
  recordHeight = screenHeight / kRecordDivisor;
  sourceWidth = screenWidth;
  sourceHeight = screenHeight;
}

// One settings object serves the whole program, and callers change it through the reference. It is
// made at the first call from the screen's size at that moment; a later change of screen mode does
// not alter it.
CRAVISettings& RAPAVISettings() {
  static CRAVISettings settings = [] {
    CRAVISettings made;
    int width = kDefaultScreenWidth, height = kDefaultScreenHeight;
    // Both sides are set again because the failed query may have overwritten them, perhaps with
    // zeros.
    if (!ScreenSize(&width, &height)) width = kDefaultScreenWidth, height = kDefaultScreenHeight;
    made.AVSetDefaults(width, height);
    return made;
  }();
  return settings;
}

// ------------------------------------------------------------------------------- the host's calls

int RAPStartAVIFromSettings(const char* file, int frameLimit, int tickInterval, int recordWidth,
                            int recordHeight, int sourceWidth, int sourceHeight, int framesPerFile,
                            int skipValue, int lastValue) {
  if (!WHHasDriver()) return 0;
  int screenWidth = 0, screenHeight = 0;
  // Only the source area is held to the screen: a source width of 1024 on a screen 800 wide
  // becomes 800. The size of the film's frames is taken as given, and without a usable screen size
  // nothing is cut down.
  if (ScreenSize(&screenWidth, &screenHeight)) {
    if (sourceWidth > screenWidth) sourceWidth = screenWidth;
    if (sourceHeight > screenHeight) sourceHeight = screenHeight;
  }
  // The values are kept before the driver is asked, so they stay in the settings even when the
  // film does not start.
  CRAVISettings& settings = RAPAVISettings();
  WHCopyText(settings.fileName, file);
  settings.frameLimit = frameLimit;
  settings.tickInterval = tickInterval;
  settings.recordWidth = recordWidth;
  settings.recordHeight = recordHeight;
  settings.sourceWidth = sourceWidth;
  settings.sourceHeight = sourceHeight;
  settings.framesPerFile = framesPerFile;
  settings.skipValue = skipValue;
  settings.lastValue = lastValue;
  // The driver is handed a copy, so the kept name stays as it is whatever happens to this buffer.
  char name[CRAVISettings::kFileName];
  WHCopyText(name, settings.fileName);
  if (!WHDriver().VVSetAVIRecordData(name, frameLimit, recordWidth, recordHeight, sourceWidth, sourceHeight,
                                     framesPerFile, skipValue, lastValue))
    return 0;
  const int started = WHDriver().VVAVIRecording(1);
  // Only a film that started is being recorded: one that ended as it started (its file could not
  // be written, or its first frame was its last) is not.
  WHState().aviRecording = started && started != WH_FILM_ENDED ? 1 : 0;
  return WHState().aviRecording;
}

// Starts no film itself: it sends the kept settings out as a request, and the film begins when the
// answer reaches WHStartFilmFromAnswer. The result is 1 with or without a driver, so it does not
// tell whether a film is running.
int RAPStartAVIRecording() {
  if (!WHHasDriver()) return 1;
  const CRAVISettings& s = RAPAVISettings();
  WHFilmRequest request;
  request.file = s.fileName;
  request.frameLimit = s.frameLimit;
  request.width = s.recordWidth;
  request.height = s.recordHeight;
  request.tickInterval = s.tickInterval;
  request.sourceWidth = s.sourceWidth;
  request.sourceHeight = s.sourceHeight;
  request.framesPerFile = s.framesPerFile;
  request.skip = s.skipValue;
  request.last = s.lastValue;
  request.dropCached = s.dropCachedOptions;
  request.background = s.recordingBackground;
  WHRequestFilmSettings(request);
  return 1;
}

// The driver is told to stop even when no film is being recorded, and its answer is what the
// caller gets; without a driver that is 1.
int RAPStopAVIRecording() {
  const bool recording = WHState().aviRecording != 0;
  const int result = WHHasDriver() ? WHDriver().VVAVIRecording(0) : 1;
  // Without a film there is nothing to end: the modes and the timer stay as they are.
  if (recording) WHEndFilmRecording();
  return result;
}

int RAPIsAVIRecording() { return WHState().aviRecording; }

// The answer is an item record whose fields carry film values under other names: target is the
// film's file, shapeType the frame limit, forceReload the tick interval, wtp and tileAcross the
// frame's width and height, worldDynamicLight and nsi the source's, function the frames per file,
// footprintDetail the skip value and runWhileAway the last value.
int WHStartFilmFromAnswer(const CItemProp& answer) {
  CRAVISettings& settings = RAPAVISettings();
  WHClearOldFilm(answer.target);
  RAPAddOXEL2User(answer.statementFile);
  RAPSetActionMode(RAP_MODE_RECORD_FILM);
  settings.dropCachedOptions = answer.decalOrLight;
  if (settings.dropCachedOptions) AVIClearStoredOptions();
  settings.recordingBackground = answer.streamInterface;
  // Background running, and the tick interval below, must each be read before the film's own value
  // is set; the other way round, the end of the film would put back the film's values.
  settings.savedBackground = RAPIsBackgroundRunning();
  WHSetBackgroundRunning(answer.streamInterface);
  settings.savedTickInterval = TickInterval();
  SetTickInterval(answer.forceReload);
  if (RAPStartAVIFromSettings(answer.target, answer.shapeType, answer.forceReload, answer.wtp, answer.tileAcross,
                              answer.worldDynamicLight, answer.nsi, answer.function, answer.footprintDetail,
                              answer.runWhileAway))
    return 1;
  // No film: nothing would ever end film mode.
  RAPAddOXEL2User("");
  WHSetBackgroundRunning(settings.savedBackground);
  SetTickInterval(settings.savedTickInterval);
  RAPSetActionMode(RAP_MODE_NORMAL);
  return 2;
}

// ------------------------------------------------------------------------ the end of a recording

int WHEndFilmRecording() {
  const CRAVISettings& settings = RAPAVISettings();
  // Cleared before the other steps, so that a render pass answering 480 during them finds no
  // recording and does not end the film a second time.
  WHState().aviRecording = 0;
  WHSetBackgroundRunning(settings.savedBackground);
  RAPAddOXEL2User("");
  RAPSetActionMode(RAP_MODE_NORMAL);
  WHNoticeFilmEnded();
  SetTickInterval(settings.savedTickInterval);
  return 1;
}

// A split (482) leaves the recording running, and a 480 with no film being recorded changes
// nothing.
int WHHearRenderPass(int result) {
  if (result == WH_FILM_ENDED && WHState().aviRecording) WHEndFilmRecording();
  return result;
}

// ------------------------------------------------------------------------------ statement films

std::string WHStatementFilmPath(const std::string& name) {
  std::string text = name;
  for (char& c : text)
    if (c == '\\') c = '/';
  const fs::path wanted(text);
  // A name must end in a file: "clips/" has an empty last part and is refused, as are "." and
  // "..".
  if (text.empty() || wanted.filename().empty() || wanted.filename() == "." || wanted.filename() == "..") return {};
  const fs::path world = fs::path(WHWorldFilePath()).parent_path();
  const fs::path films = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Films);
  fs::path full = wanted;
  if (wanted.is_relative()) {
    // The world's own folder is tested for writing, not a subfolder the name may hold. With a
    // world in /w, "clips/a.avi" becomes /w/clips/a.avi, or goes below the film folder when /w
    // cannot be written.
    const bool worldTakesIt = !world.empty() && access(world.c_str(), W_OK) == 0;
    const fs::path& base = worldTakesIt ? world : films;
    if (base.empty()) return {};
    full = base / wanted;
  }
  const fs::path folder = full.parent_path();
  // A full path skips the choice of base above but has to pass this same test.
  if (!WHLiesUnder(folder, world) && !WHLiesUnder(folder, films)) return {};
  std::error_code failed;
  // Links and ".." are resolved in the folder part only, which need not exist yet; the file's own
  // name is added unresolved. A folder that cannot be resolved refuses the film.
  const fs::path resolved = fs::weakly_canonical(folder, failed) / full.filename();
  return failed ? std::string() : resolved.string();
}

int WHStartStatementFilm(const char* text, int frameLimit) {
  // One film at a time: a second start would take the running film's modes for the ones to put
  // back at its end.
  if (WHState().aviRecording) return 0;
  CRAVISettings& settings = RAPAVISettings();
  int skip = settings.skipValue, perFile = settings.framesPerFile;
  std::string name = text ? text : "";
  char command[RD_TEXT] = "";
  CRDisplay* display = WHState().display;
  // With text "walk", command "spin" and first frame 120, the name becomes "walk_spin_120.avi" and
  // the skip value 120. Without a command the text is the whole name, and no ending is added.
  if (display && display->RDGetOXELCommand(command, sizeof command) && command[0]) {
    // A film of the external command's frame range: named after the command and its first frame.
    int start = 0, length = 0;
    display->RDGetAVIFrameStart(&start);
    display->RDGetAVIFrameLength(&length);
    skip = start;
    perFile = length;
    name += "_" + std::string(command) + "_" + std::to_string(start) + ".avi";
  }
  const std::string path = WHStatementFilmPath(name);
  if (path.empty()) {
    WHReport(WH_MSG_FILM_REFUSED, 2, name.c_str());
    return 0;
  }
  // With a skip value of 0 an old film of this name stays, and the driver, which does not
  // overwrite, then fails to create the new one.
  if (skip != 0) WHClearOldFilm(path);
  // What the end of the film puts back.
  settings.savedBackground = RAPIsBackgroundRunning();
  settings.savedTickInterval = TickInterval();
  // The tick interval is only stored with the settings here; unlike WHStartFilmFromAnswer, this
  // way of starting does not set the timer.
  return RAPStartAVIFromSettings(path.c_str(), frameLimit, settings.tickInterval, settings.recordWidth,
                                 settings.recordHeight, settings.sourceWidth, settings.sourceHeight, perFile, skip,
                                 settings.lastValue);
}
