// The presentation player's start-up messages: each failure has its caption, numbered so that a
// user can say which one came up.
#pragma once

#include <string>

enum class LVStartFailure {
  StartData = 0,      // the world cannot be read
  Installation = 1,   // the install folder cannot be made or found
  CommandLine = 2,    // the command line cannot be used
  Channel = 4,        // another desktop or player holds the channel, or there is none to hold
  NoArgument = 5,     // started without a project file
};

// The failure's caption: "TALVO 3D Desktops - Lumbrix CD [N]", N its number.
std::string LVStartFailureCaption(LVStartFailure failure);
// Shows the failure's message box: its own text, or the one given. The channel's failure is told as
// the desktop tells it (CTalvoApp::TellChannelRefused), under its caption.
void LVShowStartFailure(LVStartFailure failure, const std::string& text = "");
// "Cannot read file <world>" under "Lumbrix startup error".
void LVShowUnreadableWorld(const std::string& world);
