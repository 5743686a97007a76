// The message sheets an install ships hold a text for every message the engine sets, and the
// string table every string the engine loads: a message without a text reaches the user as
// "no message".
#include <gtest/gtest.h>

#include <cstring>

#include "corekit/errorids.h"
#include "corekit/talvoinfo.h"

using namespace corekit::enginemsg;

namespace {

// Messages the engine's parts set: its table of message ids, and the few its parts set by number.
constexpr int kEngineMessages[] = {
    // the running world and its commands
    kMsgNoCurrentRoomToRun, kMsgNoWorldToRun, kMsgDisplayInactive, kMsgNeverRendered, kMsgUntrustedCommand,
    kMsgNoPrinter, kMsgFilmRefused, kMsgStatementRowsRefused, kMsgRecordingRefused, kMsgWorldFull,
    kMsgNotSaved,
    // starting and ending a world, its figures
    kMsgWorldNotCreated, kMsgNoUser, kMsgUserShape, kMsgWorldRuns, kMsgNoInstallation,
    // world files: opening, saving, reloading
    kMsgFileUnreadable, kMsgNoTempName, kMsgCannotOpen, kMsgNotAWorld, kMsgDefaultUnreadable, kMsgNoWorldsFolder,
    kMsgStartWorldMissing, kMsgNotKept, kMsgPictureNotWritten, kMsgPictureKept, kMsgAnotherUsersWorld,
    kMsgWorldPastItsBound, kMsgOthersWorldRefused, kMsgSavesNotRecorded,
    // records handed in by helpers and their answers
    kMsgAdded, kMsgReplaced, kMsgNoWorldForRecord, kMsgNoRoomForItem, kMsgNoCurrentRoomForRecord, kMsgNoFigure,
    kMsgBadRoom, kMsgBadItem, kMsgNoPlace, kMsgNotRemoved,
    // requests to helper programs
    kMsgCannotStart, kMsgRecordNotWritten, kMsgProgramNotFound, kMsgChannelFull, kMsgNoHelperTempFile,
    kMsgItemNotWritten, kMsgNoSettingsProgram, kMsgNoBinFolder, kMsgNoVolumeControl,
    // items: records, shapes, textures, frames
    kMsgNotFilled, 72, 73, kMsgTextureMissing, kMsgShapeNotAdded, 173, 174, 175, kMsgNoFrame,
    // graphics, rooms' meshes, the display's notices, launching
    kMsgNoRenderWindow, kMsgNoDevice, kMsgNoMeshBuilder, 1019, 2,
    // the user's settings
    kMsgSettingNotStored,
};

// Strings of the process-wide table: the name of a wizard's new room, the names of a room's
// surfaces, the caption, the simple messages and the splash.
constexpr int kEngineStrings[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15};

TEST(ShippedSheets, HoldEveryEngineMessage) {
  CTalvoInfo info;
  ASSERT_EQ(info.RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
  for (int id : kEngineMessages) {
    const char* text = info.RIFetchStringForID(id);
    EXPECT_TRUE(text && *text) << "message " << id;
  }
}

TEST(ShippedSheets, HoldEveryEngineString) {
  ASSERT_EQ(RULoadStringInitialise(TALVO_BINARY_DIR "/bin/RStrings.ifs"), 1);
  for (int id : kEngineStrings) {
    char text[261] = "";
    EXPECT_EQ(RULoadString(id, text, sizeof text), 1) << "string " << id;
    EXPECT_NE(std::strlen(text), 0u) << "string " << id;
  }
  RULoadStringTerminate();
}

}  // namespace
