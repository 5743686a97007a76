#include "corekit/recordedinput.h"

#include <climits>
#include <cstring>
#include <string>

#include "corekit/contentbounds.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "corekit/linereader.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "textcopy.h"

namespace {

// The longest line a recording holds: five segments with a 260-character text.
constexpr size_t kMaxLine = 512;
constexpr corekit::LinePolicy kLines{kMaxLine, corekit::LongLine::Split};  // a longer line comes in pieces

RUPlaybackOpener g_playbackOpener = nullptr;

bool SameRun(int command, int flags, const char* text, int command2, int flags2,
             const char* text2) {
  return command == command2 && flags == flags2 && std::strcmp(text, text2) == 0;
}

int NumberField(const char* tag, const char* line, int* value) {
  char text[RU_MAX_PATH + 1];
  *value = 0;
  if (!RUExtractField(tag, line, text, RU_MAX_PATH)) return 0;
  RUSafeATOI(text, value);
  return 1;
}

}  // namespace

void RUSetPlaybackOpener(RUPlaybackOpener opener) { g_playbackOpener = opener; }

CRInputRecord::~CRInputRecord() { IRTerminate(); }

int CRInputRecord::IRInitialise() {
  m_file = nullptr;
  m_name[0] = '\0';
  m_mode = -1;
  m_previous = Command{0, -1, 1.0f, ""};
  m_current = Command{0, 0, 1.0f, ""};
  m_runCount = 0;
  m_remaining = 0;
  m_nullMarker = 0;
  m_nullCancelling = 0;
  m_vouched = 1;
  return 1;
}

int CRInputRecord::IRTerminate() {
  if (m_file) {
    if (m_mode == 0) WriteRun();
    std::fclose(m_file);
  }
  return IRInitialise();
}

int CRInputRecord::IRSetFileName(const char* name, int mode) {
  corekit::CopyBounded(m_name, name ? name : "", kMaxName);
  m_mode = mode;
  return 1;
}

int CRInputRecord::IRGetFileName(char* name) const {
  corekit::CopyBounded(name, m_name, RU_MAX_PATH);
  return m_name[0] ? 1 : 0;
}

int CRInputRecord::IRIsStoring() const { return m_mode == 0 ? 1 : 0; }

int CRInputRecord::IRIsPlaying() const { return m_mode == 1 ? 1 : 0; }

int CRInputRecord::IRIsVouched() const { return m_vouched; }

int CRInputRecord::IRSetNULLCancelling(int value) {
  m_nullCancelling = value;
  return 1;
}

int CRInputRecord::OpenForStoring() {
  if (m_file) return 1;
  m_file = m_name[0] ? platform::sys::OpenFile(m_name, "wb") : nullptr;
  return m_file ? 1 : 0;
}

int CRInputRecord::OpenForPlaying() {
  if (m_file) return 1;
  if (!m_name[0]) return 0;
  int vouched = 1;
  m_file = g_playbackOpener ? g_playbackOpener(m_name, &vouched)
                            : platform::sys::OpenRegularFile(m_name, corekit::kMostRecordingBytes);
  m_vouched = vouched;
  return m_file ? 1 : 0;
}

int CRInputRecord::WriteRun() {
  if (!m_file) return 0;
  char line[kMaxLine];
  int at = 0, n = 0;
  RUMkNumSegment(line + at, "[CM]", m_previous.command, &n);
  at += n;
  RUMkNumSegment(line + at, "[MG]", m_previous.flags, &n);
  at += n;
  RUMkLineSegment(line + at, "[TX]", m_previous.text, &n);
  at += n;
  RUMkNumSegment(line + at, "[RP]", m_runCount, &n);
  at += n;
  RUMkFloatSegment(line + at, "[MX]", m_previous.magnitude, &n);
  at += n;
  line[at++] = '\r';
  line[at++] = '\n';
  return std::fwrite(line, 1, static_cast<size_t>(at), m_file) == static_cast<size_t>(at) ? 1 : 0;
}

int CRInputRecord::IRStoreCommand(int command, int flags, float magnitude, const char* text,
                                  int extra) {
  if (flags & RECORD_NULL_PAIR) m_nullMarker = 1;
  if (command == 0 && m_nullMarker) {
    // The command 0 that follows a paired command only closes the pair: not recorded.
    m_nullMarker = 0;
    return 0;
  }
  m_current.command = command;
  m_current.flags = flags;
  m_current.magnitude = magnitude;
  corekit::CopyBounded(m_current.text, text ? text : "", RU_MAX_PATH);

  if (m_mode != 0 || !OpenForStoring()) return 0;
  if (SameRun(m_current.command, m_current.flags, m_current.text, m_previous.command,
              m_previous.flags, m_previous.text)) {
    ++m_runCount;  // a run keeps the magnitude of its first command
    return 1;
  }
  int written = WriteRun();
  m_previous = m_current;
  m_runCount = 0;
  return written;
}

int CRInputRecord::ReadCommandLine(int* repeats) {
  std::string line;
  char text[RU_MAX_PATH + 1];
  if (!corekit::ReadTextLine(m_file, line, kLines)) return 0;
  if (!RUExtractField("[CM]", line.c_str(), text, RU_MAX_PATH)) return 0;
  RUSafeATOI(text, &m_current.command);
  NumberField("[MG]", line.c_str(), &m_current.flags);
  if (!RUExtractField("[TX]", line.c_str(), m_current.text, RU_MAX_PATH)) m_current.text[0] = '\0';
  NumberField("[RP]", line.c_str(), repeats);
  if (RUExtractField("[MX]", line.c_str(), text, RU_MAX_PATH)) RUSafeATOF(text, &m_current.magnitude);
  return 1;
}

void CRInputRecord::Deliver(int* command, int* flags, float* magnitude, char* text) const {
  *command = m_current.command;
  *flags = m_current.flags;
  *magnitude = m_current.magnitude;
  corekit::CopyBounded(text, m_current.text, RU_MAX_PATH);
}

int CRInputRecord::IRGetCommand(int* command, int* flags, float* magnitude, char* text) {
  if (m_mode != 1) return 0;
  if (!m_file) {
    if (!OpenForPlaying()) return 0;
    m_remaining = 0;
  }
  if (m_remaining > 0) {
    --m_remaining;
    Deliver(command, flags, magnitude, text);
    return 1;
  }
  if (!ReadCommandLine(&m_remaining)) return 0;
  Deliver(command, flags, magnitude, text);

  // A paired command: fetch its partner now, so that the caller can ask for it in the same tick.
  // The starting record's flags -1 mean "none": it has no partner.
  if (m_current.flags >= 0 && (m_current.flags & RECORD_NULL_PAIR) && m_remaining == 0) {
    float kept = m_current.magnitude;
    m_current.magnitude = 1.0f;
    int repeats = 0;
    if (ReadCommandLine(&repeats)) {
      m_remaining = repeats;
      if ((m_current.flags & RECORD_NULL_PAIR) && repeats == 0) {
        m_remaining = 1;
        *flags |= RECORD_PAIR_NEXT;
      } else {
        if (m_remaining < INT_MAX) m_remaining += 1;
      }
    } else {
      m_current.magnitude = kept;
    }
  }
  return 1;
}

int CRInputRecord::IRIsAtEnd() {
  if (m_mode != 1) return 0;
  if (m_remaining > 0) return 0;
  if (!m_file) {
    if (!OpenForPlaying()) return 1;
    m_remaining = 0;
  }
  const long at = std::ftell(m_file);
  std::string line;
  char text[RU_MAX_PATH + 1];
  const bool more = corekit::ReadTextLine(m_file, line, kLines) && RUExtractField("[CM]", line.c_str(), text, RU_MAX_PATH);
  if (at < 0 || std::fseek(m_file, at, SEEK_SET) != 0) return 1;  // cannot go back: nothing more to read
  return more ? 0 : 1;
}
