// The message sheets an install ships hold a text for every message the engine sets, and the
// string table every string the engine loads: a message without a text reaches the user as
// "no message".
#include <gtest/gtest.h>

#include <cstring>

#include "commands.h"
#include "corekit/talvoinfo.h"

namespace {

// Messages the engine's parts set, by the part that sets them.
constexpr unsigned int kEngineMessages[] = {
    // the running world and its commands
    WH_MSG_NO_CURRENT_ROOM, WH_MSG_NO_WORLD, WH_MSG_DISPLAY_INACTIVE, WH_MSG_NEVER_RENDERED,
    WH_MSG_UNTRUSTED_COMMAND, WH_MSG_NO_PRINTER, WH_MSG_FILM_REFUSED, WH_MSG_NOT_SAVED,
    // starting and ending a world, its figures
    10, 12, 79, 120, 10004,
    // world files: opening, saving, reloading
    77, 78, 1000, 1001, 1002, 1003,
    // records handed in by helpers and their answers
    61, 62, 66, 67, 68, 69, 75, 76, 87, 130,
    // requests to helper programs
    80, 82, 106, 202, 203, 204, 1012, 1013, 1035,
    // items: records, shapes, textures, frames
    70, 72, 73, 170, 172, 173, 174, 175, 401,
    // graphics, rooms' meshes, the display's notices, launching
    1017, 1018, 1010, 1019, 2,
};

// Strings of the process-wide table: the name of a wizard's new room, the names of a room's
// surfaces, the caption, the simple messages and the splash.
constexpr int kEngineStrings[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15};

TEST(ShippedSheets, HoldEveryEngineMessage) {
  CTalvoInfo info;
  ASSERT_EQ(info.RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
  for (unsigned int id : kEngineMessages) {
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
