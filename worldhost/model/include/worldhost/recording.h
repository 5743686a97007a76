// What the host records through the engine: go-to markers (named viewpoints stored in the world),
// input recordings (the inputs fed to one item, the "input item", stored in a recording file and
// played back later) and films of what the render driver draws. Calls answer 1 for success and 2
// for failure unless noted; questions answer 1 for yes and 0 for no.
#pragma once

class CRItem;

// ---- markers; each needs a world, a current room and the user item
// Adds a marker "goto: <room> [<n>]" for the user's view in the current room; 2 without one.
int RAPSetMarker();
// Sends the user to the named marker (recorded as command 35 while input is recorded); 2 for an
// unknown name, a marker whose room is gone, or without world, room or user.
int RAPGoToMarker(const char* name);
// The first or next marker name into name (RU_MAX_PATH + 1 characters); 0 at the end.
int RAPGetFirstMarkerName(char* name);
int RAPGetNextMarkerName(char* name);

// ---- input recording
int RAPIsRecordingInput();  // 0 without input item or recorder
int RAPIsPlaybackInput();
// Records the inputs of the user (input target 0) or of the selected item that is neither
// architecture nor fixed into a new temporary recording file; action mode 5 while it records.
int RAPStartRecordInput();
// Ends the recording, remembers its file as the last recording and asks where to keep it (the
// recording save helper); 2 when nothing recorded. Always back to action mode 2.
int RAPEndRecordInput();
// The user becomes the input item (another item's recorder stopped first) and plays file; the two
// numbers are not used. 2 when the recorder cannot be made or the file not opened.
int RAPPlayBack(const char* file, int unused1, int unused2);
// The same, with the recording chosen by the user (the file-open helper, whose answer starts it);
// 2 when the recorder cannot be made.
int RAPPlayBack();
int RAPStopPlayback();  // 2 without input item or recorder
// Lets go of the input item: for item when it is the input item, or (null) for the input item when
// it is not the user. Its recorder stops and the engine forgets it; the stop's answer. 1 when there
// is nothing to release; 0 for an input item without a recorder, which is forgotten all the same
// (it is about to be deleted or deselected).
int RAPReleaseInputItem(CRItem* item);
// The last finished recording's file into name (RU_MAX_PATH + 1 characters), handed out once:
// 0 when there is none or it was taken already.
int RAPTakeLastRecording(char* name);

// ---- film recording
// With a driver, asks the film settings helper for the next film's settings (its answer starts
// the film); always 1.
int RAPStartAVIRecording();
// Starts a film with these settings (kept as the film settings, worldhost/filmsettings.h): the
// source size is cut to the screen's, the driver gets the name and the eight numbers and starts
// recording. 1 when the film is being recorded; 0 without a driver, when it refuses the settings,
// or when the film ended as it started (its file could not be written: the driver has shown why).
int RAPStartAVIFromSettings(const char* file, int frameLimit, int tickInterval, int recordWidth,
                            int recordHeight, int sourceWidth, int sourceHeight, int framesPerFile,
                            int skipValue, int lastValue);
// Stops the film (the driver finishes its file) and ends film recording: background running and
// the tick interval as they were before, the user's statements removed, action mode 2 and the
// notice that the film has ended. 1 without a driver, else the driver's answer.
int RAPStopAVIRecording();
int RAPIsAVIRecording();
