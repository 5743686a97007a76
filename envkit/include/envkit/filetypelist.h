// The user's file types as a list, read from and written to a file-type list file (".rft"): which
// type matches a file name, filling an item from it, merging the types of another list, and a
// self-contained copy of the list (every file a type names copied beside the list and written
// with path tokens, expanded again when such a list is loaded).
#pragma once

#include "corekit/limits.h"

class CRFileType;
class CRGenList;
class CItemProp;

// Every method returns 1 for success and 0 for failure.
class CRFileTypeList {
 public:
  CRFileTypeList() {}
  ~CRFileTypeList() { FLDeleteAllFileTypes(); }
  CRFileTypeList(const CRFileTypeList&) = delete;
  CRFileTypeList& operator=(const CRFileTypeList&) = delete;

  int FLInitialise();  // no path, both flags off, no list; hands the folders to the path tokens
  int FLPrepare();     // an empty list in place of the old types
  int FLAddFileType(CRFileType* type);  // appended; the list owns it from then on
  int FLDeleteAllFileTypes();           // no list afterwards

  // Writes the types through a temporary file that replaces the list file only when every line
  // was written. 0 for an empty list (an empty file is written), without a list, or when a file
  // a type names could not be gathered while normalising (the list is written all the same).
  int FLSaveFileTypeList(const char* path);
  // Replaces the types by the file's; a block without its closing line is dropped.
  int FLLoadFileTypeList(const char* path);

  // The type whose ending matches the end of path (no case, / and \ alike); the longest wins.
  int FLFindFileMatch(const char* path, CRFileType** type);
  int FLFindFileEnding(const char* ending, CRFileType** type);  // exact; the last of several
  int FLFindFileType(const char* name, CRFileType** type);      // exact
  int FLGetFirstFileType(CRFileType** type);
  int FLGetNextFileType(CRFileType** type);
  int FLDeleteFileType(const char* name);
  // Adds the types of another list file whose endings this list lacks.
  int FLLoadNewTypesFrom(const char* path);
  int FLSetDeRelativiseOnLoad(int flag);
  int FLSetNormaliseOnSave(int flag);
  // Fills the item from the type matching its target.
  int FLMatchFillItemProp(CItemProp* item);

 private:
  char listFile[RU_MAX_PATH + 1] = "";
  int expandOnLoad = 0;
  int normaliseOnSave = 0;
  CRGenList* types = nullptr;
};
