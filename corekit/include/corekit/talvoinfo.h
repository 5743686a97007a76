// The information catalogue: message texts by id, loaded from message sheets (".ifs"), the current
// message and its type for the front end, and the error log that failures are appended to.
// A second, process-wide catalogue serves the programs as their string table (RULoadString).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "corekit/errorslot.h"

// One message of a sheet file.
class CInfoSheet {
 public:
  std::string text = "<empty information string>";
  unsigned int id = 2;
  CInfoSheet* next = nullptr;
};

class CTalvoInfo {
 public:
  CTalvoInfo() = default;
  ~CTalvoInfo();
  CTalvoInfo(const CTalvoInfo&) = delete;
  CTalvoInfo& operator=(const CTalvoInfo&) = delete;

  int RILoadInfoSheets(const char* fileName);  // appends the file's sheets
  int RINewInfoSheet(const char* text, unsigned int id);
  int RICreateInfoSheet(const char* text, unsigned int id, CInfoSheet** sheet);  // not appended
  int RISaveFile(const char* fileName);
  int RIWriteAllSheets(FILE* file);
  int RIWriteSingleSheet(FILE* file, CInfoSheet* sheet);

  // Makes id current; logs its text when a log is set, the type is not 0 and id is not 5.
  int RISetInfoMessage(unsigned int id);
  int RIGetInfoMessage(unsigned int* id) const;
  int RIGetInfoText(char* out) const;  // out holds RU_MAX_PATH + 1 characters
  int RIGetInfoText(std::string& out) const;
  int RISetInfoText(const std::string& text);
  const char* RIFetchStringForID(unsigned int id);  // owned by the catalogue; nullptr without sheet
  int RIDisplayInfo();
  int RIFlushInfoMessage(const char* text);

  int RIGetInfoType(int* type) const;
  int RISetInfoType(int type);  // type 9 can no longer be changed
  int RISetLogFileName(const char* fileName);  // empty: no logging
  int RIGetLogFileName(char* out) const;
  static constexpr std::size_t kMostComment = 258;  // characters of a comment kept; more are cut
  int RISetComment(const char* text);
  int RIGetComment(char* out) const;
  int RICatComment(const char* text);
  int RIConfigForLanguage(const char* fileName);

  // Walking the sheets goes by position, so a sheet whose id an earlier sheet has too is reached,
  // and shown and edited as the sheet it is, without the walk ending or going round.
  int RISetToFirst();
  int RISetToNext();
  int RISetToPrevious();
  int RIdxrval2rwinfo(int32_t result);

 private:
  CInfoSheet* Find(unsigned int id) const;
  CInfoSheet* Current() const;  // the sheet a walk stands on, else the first with the current id
  void Append(CInfoSheet* sheet);
  int WriteLogEntry(const char* text);

  unsigned int Id() const { return static_cast<unsigned int>(message.Error()); }

  int infoType = 0;
  char logFile[261] = "";
  // The current message id (3 until one is set) and the comment that the error log carries: the
  // failure's cause, or nothing where the message says all.
  corekit::ErrorSlot message{"", kMostComment, 3};
  CInfoSheet* first = nullptr;
  CInfoSheet* last = nullptr;
  CInfoSheet* walked = nullptr;  // where a walk stands while its id is current
};

// The process-wide string table.
int RULoadStringInitialise(const char* fileName);
int RULoadString(int id, char* out, int size);  // cut to size - 1 characters
int RULoadStringTerminate();
