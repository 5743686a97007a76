// Temporary-file name lists, folder searches and deleting a folder tree.
#pragma once

#include <string>
#include <vector>

#include "corekit/genlist.h"

// Names of temporary files to delete together at the end of a program.
class CRFileNameList {
 public:
  CRFileNameList() {}
  ~CRFileNameList();
  CRFileNameList(const CRFileNameList&) = delete;
  CRFileNameList& operator=(const CRFileNameList&) = delete;

  int FNInitialise();
  int FNPrepare();
  int FNAddFileName(const char* name);
  int FNDeleteAllListedFiles();

 private:
  void FreeAll();
  CRGenList* list = nullptr;
};

// A search of one folder for a name or a wildcard pattern ("dir\*.*", "dir/*.ico").
// Getters copy into caller buffers of RU_MAX_PATH + 1 characters.
class CRFindFile {
 public:
  int FFInitialise();
  int FFSetSearchDirectory(const char* pathOrPattern);
  int FFSelectNextFile();  // call once before the first entry; 0 when the new entry is the last
  int FFIsFileNameDots() const;
  int FFIsFileNameTemporary() const;
  int FFGetFilePathAndName(char* out) const;
  int FFGetFilePath(char* out) const;  // the search root
  int FFGetFileName(char* out) const;  // the entry's title: its name without extension

 private:
  std::string root;
  std::vector<std::string> entries;
  int position = -1;
};

// Deletes a folder with everything in it; never follows symbolic links. 1 when the folder is gone.
int RUDeleteDirectory(const char* path);
