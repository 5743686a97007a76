// The CD plug-in: four channels, "CD player 1" to "CD player 4", one per CD drive of the machine
// in the order the system lists them, each taking eight commands (start, stop, previous and next
// track, pause, release pause, eject, un-eject). It delivers no frames and has no dialogs.
#pragma once

#include <functional>
#include <memory>

#include "corekit/streamcontract.h"
#include "platform/media/cddrive.h"

namespace disc {

constexpr int kChannels = 4;

enum Command {
  kStart, kStop, kPreviousTrack, kNextTrack, kPause, kReleasePause, kEject, kUnEject, kCommands
};

// Gives each channel its drive by the channel's number; tests hand in drives of their own.
using DriveMaker = std::function<std::unique_ptr<platform::media::CdDrive>(int index)>;
void SetDriveMaker(DriveMaker maker);  // an empty maker restores the machine's drives

// The 23 operations in ordinal order.
const RSIOperationTable* OperationTable();

}  // namespace disc
