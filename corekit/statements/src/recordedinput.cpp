#include "corekit/recordedinput.h"

#include <climits>

#include "corekit/contentbounds.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "textcopy.h"

namespace {

// The longest line a recording holds: five segments with a 260-character text. A longer line is
// read in pieces, each a line of its own.
constexpr size_t kMaxLine = 512;

RUPlaybackOpener g_playbackOpener = nullptr;

// Two commands of one run: the magnitude does not count.
template <typename Command>
bool SameRun(const Command& a, const Command& b) {
  return a.command == b.command && a.flags == b.flags && a.text == b.text;
}

RUPlayedBytes ReadWhole(const char* name) {
  auto bytes = std::make_shared<std::vector<char>>();
  return platform::sys::ReadRegularFile(name, bytes.get(), corekit::kMostRecordingBytes) ? std::move(bytes) : nullptr;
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
  m_played.reset();
  m_playedAt = 0;
  m_name.clear();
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
  corekit::AssignBounded(m_name, name ? name : "", kMaxName);
  m_mode = mode;
  return 1;
}

int CRInputRecord::IRGetFileName(char* name) const {
  corekit::CopyBounded(name, m_name.c_str(), RU_MAX_PATH);
  return m_name.empty() ? 0 : 1;
}

int CRInputRecord::IRIsStoring() const { return m_mode == 0 ? 1 : 0; }

int CRInputRecord::IRIsPlaying() const { return m_mode == 1 ? 1 : 0; }

int CRInputRecord::IRIsVouched() const { return m_vouched; }

int CRInputRecord::IRSetNULLCancelling(int value) {
  m_nullCancelling = value;
  return 1;
}

// A recorder switched between storing and playing without IRTerminate keeps what it has open, and
// the other use of it fails: bytes played take no lines, and a file stored into gives none.
int CRInputRecord::OpenForStoring() {
  if (m_file || m_played) return 1;
  m_file = m_name.empty() ? nullptr : platform::sys::OpenFile(m_name.c_str(), "wb");
  return m_file ? 1 : 0;
}

int CRInputRecord::OpenForPlaying() {
  if (m_played) return 1;
  if (m_file || m_name.empty()) return 0;
  int vouched = 1;
  m_played = g_playbackOpener ? g_playbackOpener(m_name.c_str(), &vouched) : ReadWhole(m_name.c_str());
  m_playedAt = 0;
  m_vouched = vouched;
  return m_played ? 1 : 0;
}

bool CRInputRecord::ReadPlayedLine(char* line) {
  const std::vector<char>& bytes = *m_played;
  if (m_playedAt >= bytes.size()) return false;
  // Up to the line break (which is taken too) or kMaxLine characters, whichever comes first; the
  // line is what comes before its first CR.
  size_t taken = 0, kept = 0;
  bool cut = false;
  while (m_playedAt < bytes.size() && taken < kMaxLine) {
    const char c = bytes[m_playedAt++];
    if (c == '\n') break;
    if (c == '\r') cut = true;
    if (!cut) line[kept++] = c;
    ++taken;
  }
  line[kept] = '\0';
  return true;
}

int CRInputRecord::WriteRun() {
  if (!m_file) return 0;
  char line[kMaxLine];
  int at = 0, n = 0;
  RUMkNumSegment(line + at, "[CM]", m_previous.command, &n);
  at += n;
  RUMkNumSegment(line + at, "[MG]", m_previous.flags, &n);
  at += n;
  RUMkLineSegment(line + at, "[TX]", m_previous.text.c_str(), &n);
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
  corekit::AssignBounded(m_current.text, text ? text : "", RU_MAX_PATH);

  if (m_mode != 0 || !OpenForStoring()) return 0;
  if (SameRun(m_current, m_previous)) {
    ++m_runCount;  // a run keeps the magnitude of its first command
    return 1;
  }
  int written = WriteRun();
  m_previous = m_current;
  m_runCount = 0;
  return written;
}

int CRInputRecord::ReadCommandLine(int* repeats) {
  char line[kMaxLine + 1];
  char text[RU_MAX_PATH + 1];
  if (!ReadPlayedLine(line)) return 0;
  if (!RUExtractField("[CM]", line, text, RU_MAX_PATH)) return 0;
  RUSafeATOI(text, &m_current.command);
  NumberField("[MG]", line, &m_current.flags);
  m_current.text = RUExtractField("[TX]", line, text, RU_MAX_PATH) ? text : "";
  NumberField("[RP]", line, repeats);
  if (RUExtractField("[MX]", line, text, RU_MAX_PATH)) RUSafeATOF(text, &m_current.magnitude);
  return 1;
}

void CRInputRecord::Deliver(int* command, int* flags, float* magnitude, char* text) const {
  *command = m_current.command;
  *flags = m_current.flags;
  *magnitude = m_current.magnitude;
  corekit::CopyBounded(text, m_current.text.c_str(), RU_MAX_PATH);
}

int CRInputRecord::IRGetCommand(int* command, int* flags, float* magnitude, char* text) {
  if (m_mode != 1) return 0;
  if (!m_played) {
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
  if (!m_played) {
    if (!OpenForPlaying()) return 1;
    m_remaining = 0;
  }
  const std::size_t at = m_playedAt;
  char line[kMaxLine + 1];
  char text[RU_MAX_PATH + 1];
  const bool more = ReadPlayedLine(line) && RUExtractField("[CM]", line, text, RU_MAX_PATH);
  m_playedAt = at;
  return more ? 0 : 1;
}
