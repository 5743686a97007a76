// The engine's messages. The engine opens no window of its own for a message: it reports to the
// host's information catalogue (an info type, a message id and a comment), and the host asks it
// after each call to show what is pending (RAPCheckError). A shown message becomes a notice, a
// small timed window of the helper program noticebox; when that cannot be started the host's
// message box shows it. Here too: the message boxes shown before the catalogue exists, the hints
// window (tipwindow), the low-colour and display-inactive warnings and the load progress on the
// host's splash.
//
// Info types after an engine call: 0 nothing; 1, 2 and 6 show the pending message; 3, 4, 5 and 7
// are not shown; 8 is fatal (the host shows the message, ends the engine and quits with exit code
// 20); 9 ends the program and can no longer be changed.
#pragma once

#include <string>

// A notice's display time counts noticebox's steps of 250 ms; this one keeps it until closed.
enum { RAP_NOTICE_UNTIL_CLOSED = -1 };
// Twelve seconds: the engine's own timed notices (a film that ended, the low-colour warning).
enum { RAP_NOTICE_SHORT_STEPS = 48 };

// Shows the pending message as a notice with the display time and resets the catalogue (type 0,
// message 5, no comment). 1 after types 0, 1, 2, 4, 6 and 8; 0 after 5 and 7; 2 after 3,
// after a type above 8 and without a catalogue.
int RAPCheckError(int displayTime = RAP_NOTICE_UNTIL_CLOSED);
// Writes a notice file (its display time, then the two texts) and starts noticebox with it. When
// the notice cannot be written or started, the host's message box shows both texts instead. 1.
int RAPShowNotice(const char* first, const char* second, int displayTime);
// Shows the pending message at once in the host's message box under "TALVO Message", with the
// information icon as a notice has it, and cause below it when there is one: for the commands whose
// failure the user hears of while they run (an item's helper request, the volume control). It stays
// pending for the caller to read, as shown (type 0): no later RAPCheckError shows it again.
void WHShowFailureAtOnce(const std::string& cause);
// A message box with the string for id (10002, 10004, 10005, any other), for use before the
// catalogue exists; 0.
int RAPSimpleMesg(int id);
// Starts the hints window: flag 1 switches hints on first when they are off ("HintNumber" 0);
// another flag starts it only while hints are on, else answers 1. 1 when it started, else 2.
int RAPHintsAndTips(int flag);
// The low-colour warning's countdown: a non-zero flag arms it; the sixth call with 0 after that
// shows the warning once when the screen has 8 bits per pixel or fewer. 1.
int RAPSendBPPMesg(int flag);
// Shows that the display is inactive (message 1021) at once, keeping the info type. 1.
int RAPSendDisplayInActiveMesg();

// The splash during a load: the world's name (with the prefix string unless it is the splash's
// default text), a bar that counts the world's items when withCount is 1; 0.
int RAPSeedSplash(const char* name, int withCount);
int RAPIncrementSplash();             // one item further; 1 when it painted, else 2
int RAPSplashSkyMessage(int flag);    // the sky message on (1) or off (0); 1 when it painted, else 2
