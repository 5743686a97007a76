// What the engine's parts share for reporting and for reaching the host: the information
// catalogue, the host's strings and message boxes, and starting helper programs.
#pragma once

#include <string>
#include <vector>

// The catalogue's info type, message and comment, when the host attached a catalogue. Setting a
// message writes the error log's entry for it (under a type that is shown) with the comment as it
// stands: a report's own comment goes in first, so that no entry carries an earlier report's.
void WHSetInfoType(int type);
int WHGetInfoType();  // -1 without a catalogue
void WHSetInfoMessage(unsigned int message);
unsigned int WHGetInfoMessage();  // the message pending; 5 (none) without a catalogue
void WHSetInfoMessage(unsigned int message, const char* comment);  // comment, then message
void WHSetComment(const char* comment);
// Type and message together, the usual report of a failure; with a comment, the failure's cause.
void WHReport(unsigned int message, int type);
void WHReport(unsigned int message, int type, const char* comment);
// The pending failure takes the info type. A message set while nothing was to be shown (type 0, as
// after a fresh RAPInit or an item added) wrote no entry in the error log: it gets one now, with
// its comment.
void WHKeepPendingFailure(int type);
// Shows the pending failure at once (WHKeepPendingFailure with type 2, then RAPCheckError).
void WHShowPendingFailure();
// A comment naming a file and what the system said about it: "<path>: <errno's text>", or for a
// full disk the folder that is full (platform::sys::FileFailure).
std::string WHFileFailure(const std::string& path, int error);

// The host's string id ("" when it has none).
std::string WHLoadString(int id);
// The host's message box over the main window, with caption or else the host's string 5; its
// answer.
int WHMessageBox(const std::string& text, int style, const char* caption = nullptr);

// Why the engine starts a program of the bin folder: the user asked for it (the program is theirs),
// or it shows a window of this session (a notice, the hints), which ends with the host.
enum class WHStartedFor { User, Session };
// Starts program from the bin folder with args, working in the bin folder, through the host's
// operation for why; 0 when the bin folder is unknown or the host could not start it.
int WHStartBinProgram(const char* program, const std::vector<std::string>& args, WHStartedFor why);
// Why a start of the program at path failed, once the host tried it (and told a folder that kept it
// from starting), with the comment that names it: 106 where no program is there to run, its comment
// WHNoneInstalled's words for the name; else 80, its comment the name.
struct WHNotStarted {
  unsigned int message;
  std::string comment;
};
WHNotStarted WHWhyNotStarted(const std::string& path, const std::string& name);
// The comment of a failure that found none of the programs it looked for, which names them:
// "None of these is installed: NAME, NAME."; "" when none was looked for.
std::string WHNoneInstalled(const std::vector<std::string>& names);

// The notice that a film recording has come to an end.
int WHNoticeFilmEnded();

// Background running: sets the state and writes it to the "Background" setting where that holds
// another value (RAPIsBackgroundRunning reads the setting back).
int WHSetBackgroundRunning(int on);
