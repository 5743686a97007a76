// File-type codes by the ending of a name, sky-face names and small file probes.
#pragma once

// Gives file kinds the codes 1 to 31 without gaps, so 0 is none of them, and declares helpers that
// take names as C strings and hand back texts or positions through the caller's pointers.
enum RUFileTypeCode {
  RFT_OTHER = 1, RFT_ICON = 2, RFT_BITMAP = 3, RFT_TEXTURELIST = 4, RFT_PIXMAP = 5, RFT_DLL = 6,
  RFT_PROGRAM = 7, RFT_SHORTCUT = 8, RFT_WORLD = 9, RFT_SHAPE = 10, RFT_STATEMENTS = 11,
  RFT_SOUND = 12, RFT_SOUNDLIST = 13, RFT_CONTROLPANEL = 14, RFT_ITEM = 15, RFT_FILETYPES = 16,
  RFT_SAVERSETTINGS = 17, RFT_SAVERPOINTER = 18, RFT_RECORDING = 19, RFT_INSTALLLIST = 20,
  RFT_UNDO = 21, RFT_SCREENSAVER = 22, RFT_TEXT = 23, RFT_RAV = 24, RFT_3DS = 25,
  RFT_CONVERTER = 26, RFT_STREAM = 27, RFT_FILM = 28, RFT_FTT = 29, RFT_CDPROJECT = 30,
  RFT_MP3 = 31
};

int RUGetFileType(const char* name);
int RUFileHasEnding(const char* name, const char* ending);
// A comma separates endings, so no single ending can contain one.
int RUMatchAnyEnding(const char* name, const char* endings);  // comma-separated; empty matches
int RUFileHasSkyEnding(const char* name);
// No size is passed for out, so the caller must provide enough room, by the libraries' rule
// RU_MAX_PATH + 1 characters for a path or name.
int RUGetSkyBoxStem(const char* faceName, char* out);
int RUMkLocalSkyTextureName(const char* stem, int face, int width, int height, char* out);
int RUGetPositionOfEnding(const char* name, int* position);
int RUIsBitmap(const char* fileName);
int RUIsFileDirectory(const char* path);
int RUIsADriveName(const char* text);
int RUTouch(const char* fileName);
