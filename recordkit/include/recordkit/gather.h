// CIconharvest: the gather file, written by the icon-gathering helper one entry per file and read
// back by the engine to fill a room. An entry is four tagged lines: [TAR] target, [IDX] room id,
// [IFI] icon file, [IFX] icon index.
#pragma once

#include <cstdio>

#include "corekit/limits.h"

enum { GA_INDEX_SIZE = 16 };

class CIconharvest {
 public:
  CIconharvest() {}
  ~CIconharvest();

  int GAInitialise();
  int GATerminate();  // leaves an open file to the destructor or the next GASelectFirst
  int GASetDataFileName(const char* path);

  // The current entry.
  int GAInitNewEntry();
  int GASetTargetSectorID(int room);
  int GASetTargetFilePath(const char* path);
  int GASetIconFilePath(const char* path);
  int GASetIconIndex(const char* index);

  // Appends the current entry to the file. 0 without a file name, when the file cannot be opened
  // or written, or when a field holds a line break (the entry could not be read back whole).
  int GAAppendNewEntry();
  // Reading: GASelectFirst opens the file and reads the first entry, GASelectNext the next one;
  // 0 at the end of the file (also for an entry cut short) or without a file.
  int GASelectFirst();
  int GASelectNext();

  int GAGetTargetSectorID(int* room) const;
  int GAGetFileAndPath(char* out) const;
  int GAGetTitle(char* out) const;      // the target's name without folder and ending
  int GAGetDirectory(char* out) const;  // the target's drive and folder, with the trailing separator
  int GAGetIconFilePath(char* out) const;
  int GAGetIconIndex(char* out) const;  // out holds GA_INDEX_SIZE + 1 bytes

 private:
  void CloseFile();

  char dataFile[RU_MAX_PATH + 1] = {};
  char target[RU_MAX_PATH + 1] = {};
  int room = -1;
  char iconFile[RU_MAX_PATH + 1] = {};
  char iconIndex[GA_INDEX_SIZE + 1] = {};
  char title[RU_MAX_PATH + 1] = {};
  char folder[RU_MAX_PATH + 1] = {};
  FILE* file = nullptr;
};
