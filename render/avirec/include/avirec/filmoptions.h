// The film options every recording writes with, kept in the user's settings. The options step
// of a recording reads them; with nothing stored it asks the user through the GUI hooks, stores
// what was confirmed and keeps the defaults (uncompressed pictures) when the user cancels.
#pragma once

enum { AVI_CODEC_RAW = 0, AVI_CODEC_MJPEG = 1 };

// The stored codec into *codec: 1, or 0 when nothing (or nothing known) is stored.
int AVIReadStoredOptions(int* codec);
int AVIStoreOptions(int codec);
// Forgets the stored options, so that the next options step asks again. 1.
int AVIClearStoredOptions();
// The options step: the stored options, else the user's choice (stored), else the defaults.
// 1 when options are set, 0 when the user cancelled (*codec is then the default).
int AVIChooseOptions(int* codec);
