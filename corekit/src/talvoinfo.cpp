#include "corekit/talvoinfo.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "corekit/datetime.h"
#include "corekit/errors.h"
#include "corekit/guihooks.h"
#include "corekit/limits.h"
#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "corekit/textfiles.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "textcopy.h"

using corekit::CopyBounded;

namespace {

// The first 255 characters of a sheet line are read, the rest dropped.
constexpr corekit::LinePolicy kSheetLines{255, corekit::LongLine::Drop};
constexpr size_t kSheetText = 128;     // characters of a text that are kept
constexpr size_t kSheetId = 16;        // characters of an id that are converted
constexpr size_t kWrittenLine = 263;   // characters of a written sheet line, line break aside
constexpr long kLogMaxLines = 1000;    // a longer log keeps its last 501 lines
constexpr const char* kNoSheetText = "An error has been detected for which there is no message";
constexpr const char* kNoSheetLog = "<Unable to get message text for this error>";

// Passwords written into addresses ("scheme://user:password@host") never reach the log or a
// message box.
std::string HideSecrets(std::string text) {
  size_t from = 0;
  while ((from = text.find("://", from)) != std::string::npos) {
    size_t start = from + 3;
    size_t end = text.find_first_of("/ \t\r\n", start);
    if (end == std::string::npos) end = text.size();
    size_t at = text.rfind('@', end);
    size_t colon = text.find(':', start);
    if (at != std::string::npos && at > start && colon != std::string::npos && colon < at)
      text.replace(colon + 1, at - colon - 1, "***");
    from = start;
  }
  return text;
}

std::string WithCrLf(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
    out += *p;
  }
  return out;
}

CTalvoInfo* g_stringTable = nullptr;

}  // namespace

CTalvoInfo::~CTalvoInfo() {
  while (first) {
    CInfoSheet* next = first->next;
    delete first;
    first = next;
  }
}

CInfoSheet* CTalvoInfo::Find(unsigned int id) const {
  for (CInfoSheet* s = first; s; s = s->next)
    if (s->id == id) return s;
  return nullptr;
}

CInfoSheet* CTalvoInfo::Current() const {
  return walked && walked->id == Id() ? walked : Find(Id());
}

void CTalvoInfo::Append(CInfoSheet* sheet) {
  if (last)
    last->next = sheet;
  else
    first = sheet;
  last = sheet;
}

int CTalvoInfo::RILoadInfoSheets(const char* fileName) {
  FILE* f = platform::sys::OpenFile(fileName ? fileName : "", "rb");
  if (!f) return 0;
  int added = 0;
  std::string line;
  while (corekit::ReadTextLine(f, line, kSheetLines)) {
    char idText[kSheetId + 1];
    char text[kSheetText + 1];
    if (!RUExtractField("[iid]", line.c_str(), idText, kSheetId) ||
        !RUExtractField("[itx]", line.c_str(), text, kSheetText))
      continue;
    if (idText[0] < '0' || idText[0] > '9') continue;  // not a number: not a message line
    unsigned int id = static_cast<unsigned int>(std::strtoul(idText, nullptr, 10));
    if (RINewInfoSheet(text, id)) ++added;
  }
  std::fclose(f);
  return added > 0 ? 1 : 0;
}

int CTalvoInfo::RINewInfoSheet(const char* text, unsigned int id) {
  CInfoSheet* sheet = nullptr;
  if (!RICreateInfoSheet(text, id, &sheet)) return 0;
  Append(sheet);
  return 1;
}

int CTalvoInfo::RICreateInfoSheet(const char* text, unsigned int id, CInfoSheet** sheet) {
  if (!sheet) return 0;
  auto* s = new (std::nothrow) CInfoSheet;
  if (!s) return 0;
  if (text) s->text = text;
  s->id = id;
  *sheet = s;
  return 1;
}

int CTalvoInfo::RISaveFile(const char* fileName) {
  if (!fileName || !fileName[0] || !first) return 0;
  std::string target = platform::sys::NativePath(fileName);
  platform::sys::ReplaceFile copy;
  if (!copy.Open(target, false)) return 0;
  return RIWriteAllSheets(copy.File()) == 1 && copy.Commit() ? 1 : 0;
}

int CTalvoInfo::RIWriteAllSheets(FILE* file) {
  if (!file || !first) return 0;
  for (CInfoSheet* s = first; s; s = s->next)
    if (!RIWriteSingleSheet(file, s)) return 0;
  return 1;
}

int CTalvoInfo::RIWriteSingleSheet(FILE* file, CInfoSheet* sheet) {
  if (!file || !sheet) return 0;
  char idPart[64];
  int idLen = 0;
  char idText[16];
  std::snprintf(idText, sizeof idText, "%u", sheet->id);
  RUMkLineSegment(idPart, "[iid]", idText, &idLen);
  // A text too long for one line is cut so that the line stays readable ("[itx][nnn]" aside).
  size_t room = kWrittenLine - static_cast<size_t>(idLen) - std::strlen("[itx][000]");
  size_t keep = corekit::CharBoundary(sheet->text.c_str(), sheet->text.size(), room);
  std::string text = sheet->text.substr(0, keep);
  std::string line(kWrittenLine + 8, '\0');
  int textLen = 0;
  RUMkLineSegment(line.data(), "[itx]", text.c_str(), &textLen);
  line.resize(static_cast<size_t>(textLen));
  line = idPart + line + "\r\n";
  return std::fwrite(line.data(), 1, line.size(), file) == line.size() ? 1 : 0;
}

int CTalvoInfo::WriteLogEntry(const char* text) {
  char stamp[128];
  std::string entry = RUGetTimeStamp(stamp) ? WithCrLf(stamp) : std::string("<Unable to get time> : ");
  entry += "MESSAGE: " + HideSecrets(text) + "\r\n";
  long lines = 0;
  if (RUCountLinesInFile(logFile, &lines) && lines > kLogMaxLines) RUClipFile(logFile, lines - 500, lines);
  int result = RUAppendLine(logFile, entry.c_str());
  RUAppendLine(logFile, "COMMENT: ");
  RUAppendLine(logFile, (HideSecrets(message.Comment()) + "\r\n\r\n").c_str());
  return result;
}

int CTalvoInfo::RISetInfoMessage(unsigned int id) {
  message.SetError(static_cast<int>(id));
  walked = nullptr;
  if (id == RU_NO_ERROR || !logFile[0] || infoType == 0) return 0;
  CInfoSheet* s = Find(id);
  return WriteLogEntry(s ? s->text.c_str() : kNoSheetLog);
}

int CTalvoInfo::RIGetInfoMessage(unsigned int* id) const {
  if (id) *id = Id();
  return 1;
}

int CTalvoInfo::RIGetInfoText(char* out) const {
  if (!out) return 0;
  CInfoSheet* s = Current();
  CopyBounded(out, s ? s->text.c_str() : kNoSheetText, RU_MAX_PATH);
  return s ? 1 : 0;
}

int CTalvoInfo::RIGetInfoText(std::string& out) const {
  CInfoSheet* s = Current();
  out = s ? s->text : kNoSheetText;
  return s ? 1 : 0;
}

int CTalvoInfo::RISetInfoText(const std::string& text) {
  CInfoSheet* s = Current();
  if (!s) return 0;
  s->text = text;
  return 1;
}

const char* CTalvoInfo::RIFetchStringForID(unsigned int id) {
  RISetInfoMessage(id);
  CInfoSheet* s = Find(id);
  return s ? s->text.c_str() : nullptr;
}

int CTalvoInfo::RIDisplayInfo() {
  std::string text;
  RIGetInfoText(text);
  RUGetGuiHooks().showMessage("TALVO Message", HideSecrets(text).c_str());
  return 1;
}

int CTalvoInfo::RIFlushInfoMessage(const char* text) {
  if (!logFile[0]) return 1;
  return WriteLogEntry(text ? text : "");
}

int CTalvoInfo::RIGetInfoType(int* type) const {
  if (type) *type = infoType;
  return 1;
}

int CTalvoInfo::RISetInfoType(int type) {
  if (infoType != 9) infoType = type;
  return 1;
}

int CTalvoInfo::RISetLogFileName(const char* fileName) {
  CopyBounded(logFile, fileName ? fileName : "", RU_MAX_PATH);
  return 1;
}

int CTalvoInfo::RIGetLogFileName(char* out) const {
  if (!logFile[0] || !out) return 0;
  CopyBounded(out, logFile, RU_MAX_PATH);
  return 1;
}

int CTalvoInfo::RISetComment(const char* text) {
  message.SetComment(text);
  return 1;
}

int CTalvoInfo::RIGetComment(char* out) const {
  return message.GetComment(out);
}

int CTalvoInfo::RICatComment(const char* text) {
  message.SetComment((std::string(message.Comment()) + "\r\n         " + (text ? text : "")).c_str());
  return 1;
}

int CTalvoInfo::RIConfigForLanguage(const char* fileName) {
  if (!RILoadInfoSheets(fileName)) return 0;
  infoType = 0;
  logFile[0] = '\0';
  return 1;
}

int CTalvoInfo::RISetToFirst() {
  if (!first) return 0;
  message.SetError(static_cast<int>(first->id));
  walked = first;
  return 1;
}

int CTalvoInfo::RISetToNext() {
  CInfoSheet* s = Current();
  if (!s || !s->next) return 0;
  message.SetError(static_cast<int>(s->next->id));
  walked = s->next;
  return 1;
}

int CTalvoInfo::RISetToPrevious() {
  if (!first) return 0;
  CInfoSheet* s = Current();
  if (s == first) return 0;
  CInfoSheet* previous = last;
  if (s) {
    previous = first;
    while (previous->next != s) previous = previous->next;
  }
  RISetInfoMessage(previous->id);
  walked = previous;
  return 1;
}

int CTalvoInfo::RIdxrval2rwinfo(int32_t result) { return RUdxrval2rwinfo(result); }

int RULoadStringInitialise(const char* fileName) {
  RULoadStringTerminate();
  g_stringTable = new (std::nothrow) CTalvoInfo;
  if (!g_stringTable) return 0;
  if (g_stringTable->RILoadInfoSheets(fileName)) return 1;
  RULoadStringTerminate();
  return 0;
}

int RULoadString(int id, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  const char* text = g_stringTable ? g_stringTable->RIFetchStringForID(static_cast<unsigned int>(id)) : nullptr;
  if (!text) return 0;
  CopyBounded(out, text, static_cast<size_t>(size - 1));
  return 1;
}

int RULoadStringTerminate() {
  delete g_stringTable;
  g_stringTable = nullptr;
  return 1;
}
