// One file type: what an item that opens files of a given ending looks like and how it behaves
// (program, command line, working folder, statement file, shapes, texture and icon, sounds,
// tiling and footprint). The file-type list stores types in a ".rft" file; items are filled from a
// type and a type from an item.
#pragma once

#include "corekit/limits.h"

class CItemProp;

enum {
  FT_TEXT = RU_MAX_PATH + 1,           // bytes of a text field and of a getter's buffer
  FT_COMMAND = 2 * (RU_MAX_PATH + 1),  // bytes of the command line and of its getter's buffer
  FT_UNSET = -1                        // the two numbers while not set
};

// Every method returns 1 for success (or a set field) and 0 otherwise. An empty text and FT_UNSET
// mean "not set".
class CRFileType {
 public:
  CRFileType() {}
  ~CRFileType() { FTTerminate(); }

  int FTInitialise();  // empties every text, both numbers FT_UNSET
  int FTTerminate();

  // Setters copy at most FT_TEXT - 1 characters (FT_COMMAND - 1 for the command line); 0 for a
  // null text.
  int FTSetFileType(const char* text);
  int FTSetFileEnding(const char* text);
  int FTSetExecutable(const char* text);
  int FTSetCommandLine(const char* text);
  int FTSetWorkingDir(const char* text);
  int FTSetOXELFile(const char* text);
  int FTSetUnSelectedShape(const char* text);
  int FTSetSelectedShape(const char* text);
  int FTSetTexture(const char* text);
  int FTSetIconIndex(const char* text);
  int FTSetSelectedSound(const char* text);
  int FTSetCollideSound(const char* text);
  int FTSetOpenSound(const char* text);
  int FTSetDeleteSound(const char* text);
  int FTSetFootPrintDisabled(int value);
  int FTSetTiling(int value);

  // Getters fill a buffer of FT_TEXT bytes (FT_COMMAND for the command line); 0, with the buffer
  // untouched, while the field is not set.
  int FTGetFileType(char* out) const;
  int FTGetFileEnding(char* out) const;
  int FTGetExecutable(char* out) const;
  int FTGetCommandLine(char* out) const;
  int FTGetWorkingDir(char* out) const;
  int FTGetOXELFile(char* out) const;
  int FTGetUnSelectedShape(char* out) const;
  int FTGetSelectedShape(char* out) const;
  int FTGetTexture(char* out) const;
  int FTGetIconIndex(char* out) const;
  int FTGetSelectedSound(char* out) const;
  int FTGetCollideSound(char* out) const;
  int FTGetOpenSound(char* out) const;
  int FTGetDeleteSound(char* out) const;
  int FTGetFootPrintDisabled(int* value) const;
  int FTGetTiling(int* value) const;

  // Becomes a copy of other: the fields other has set, the rest unset.
  int FTCopyFrom(const CRFileType* other);

  // Whether line begins with one of the sixteen field tags of a ".rft" block, and which:
  // [TYP] 0, [END] 1, [CMD] 2, [EXC] 3, [DIR] 4, [EVA] 5, [USH] 6, [SHP] 7, [TXT] 8, [ICO] 9,
  // [TIL] 10, [FOO] 11, [SND] 12, [COL] 13, [OPN] 14, [DEL] 15.
  static int FTIsFileTypeTag(const char* line, int* code);

  // Fills an item from the type: only the fields the type has set, and the icon index and tiling
  // only together with a texture. Ending and program stay with the type.
  int FTType2Prop(CItemProp* item) const;
  // Takes every field but ending and program from the item, empty ones included.
  int FTProp2Type(const CItemProp* item);

 private:
  char fileType[FT_TEXT];
  char fileEnding[FT_TEXT];
  char executable[FT_TEXT];
  char commandLine[FT_COMMAND];
  char workingDir[FT_TEXT];
  char oxelFile[FT_TEXT];
  char unSelectedShape[FT_TEXT];
  char selectedShape[FT_TEXT];
  char texture[FT_TEXT];
  char iconIndex[FT_TEXT];
  char selectedSound[FT_TEXT];
  char collideSound[FT_TEXT];
  char openSound[FT_TEXT];
  char deleteSound[FT_TEXT];
  int footPrintDisabled;
  int tiling;
};
