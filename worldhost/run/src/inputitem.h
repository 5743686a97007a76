// The input item: the one item whose input recorder records or plays (the engine's inputItem).
#pragma once

// Records one entry while the input item records: the code, flags and text with the world's
// travel distance scale (1 without a world), which playback hands back as the magnitude.
int WHRecordInput(int code, int flags, const char* text);
// The user becomes the input item with a recorder ready (another input item's recorder stopped
// first); 0 without a user or when no recorder can be made.
int WHTakeUserAsInputItem();
// The input item plays file; 0 (the recorder stays stopped) without an input item and recorder
// or when the file cannot be read.
int WHPlayRecording(const char* file);
// The recording save helper's answer: the last recording (handed out once) becomes the file
// target, replacing what was there, and its temporary file goes. 0 when no recording waits or it
// cannot be copied; target is then left as it was.
int WHKeepLastRecording(const char* target);
