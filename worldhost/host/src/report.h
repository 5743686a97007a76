// What the engine's parts share for reporting and for reaching the host: the information
// catalogue, the host's strings and message boxes, and starting helper programs.
#pragma once

#include <string>
#include <vector>

// The catalogue's info type, message and comment, when the host attached a catalogue.
void WHSetInfoType(int type);
int WHGetInfoType();  // -1 without a catalogue
void WHSetInfoMessage(unsigned int message);
void WHSetComment(const char* comment);
// Message and type together, the usual report of a failure.
void WHReport(unsigned int message, int type);

// The host's string id ("" when it has none).
std::string WHLoadString(int id);
// The host's message box over the main window, with caption or else the host's string 5; its
// answer.
int WHMessageBox(const std::string& text, int style, const char* caption = nullptr);

// Starts program from the bin folder with args, working in the bin folder; 0 when the bin folder
// is unknown or the host could not start it.
int WHStartHelper(const char* program, const std::vector<std::string>& args);

// The notice that a film recording has come to an end.
int WHNoticeFilmEnded();

// Background running: the cached state and the "Background" setting.
int WHSetBackgroundRunning(int on);
int WHStoreBackgroundRunning();  // writes the cached state; nothing while it was never read
