// Fuzzes the statement file reader: whatever it accepts must write back, with its comments, to a
// file that reads back to the same rows and comments, and a table of any shape must survive being clocked.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "corekit/commandfifo.h"
#include "corekit/statementtable.h"
#include "platform/sys/clock.h"
#include "statementtest.h"

namespace {

// The fields a statement file holds for a row: the text only for actions that take one, the
// motion only for MOVE, the magnitude to the bit (any NaN alike, -0 as 0).
std::string Fields(CRDecide& table) {
  return statementtest::Lines(table, [](statementtest::Fields f) {
    if (!CRActionRow::ARAcceptsTextData(f.action)) f.text[0] = '\0';
    if (f.action != 2) f.motion = 0;
    if (f.magnitude == 0.0f) f.magnitude = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &f.magnitude, sizeof bits);
    if (std::isnan(f.magnitude)) bits = 0x7fc00000;
    char line[80];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %08x ", f.type, f.event, f.action, f.motion,
                  f.repeat, bits);
    return line + std::string(f.group) + "|" + f.text;
  });
}

// The comments' texts, whatever rows they went with.
std::vector<std::string> CommentTexts(const DEComments& comments) {
  std::vector<std::string> texts;
  for (const DEComment& comment : comments) texts.push_back(comment.text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::tm Now() {
  std::tm t{};
  t.tm_year = 107;
  t.tm_mday = 1;
  t.tm_wday = 1;
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  CRDecide table;
  table.DEInitialise();
  DEComments comments;
  table.DELoadFromFile(in, &comments);
  std::fclose(in);

  // Written with its comments, the table reads back the same, and so do the comments.
  char* written = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&written, &length);
  table.DEStoreToFile(out, comments);
  std::fclose(out);
  CRDecide again;
  again.DEInitialise();
  DEComments back;
  int id = 5;
  if (length > 0) {
    FILE* file = fmemopen(written, length, "rb");
    if (!again.DELoadFromFile(file, &back) || again.DEGetErrorID(&id)) std::abort();
    std::fclose(file);
  }
  std::free(written);
  if (Fields(again) != Fields(table)) std::abort();
  if (length > 0 && CommentTexts(back) != CommentTexts(comments)) std::abort();

  // Clock it: recordings are left out, as their names could be any file on this machine.
  CRActionRow* row = nullptr;
  for (int ok = table.DESelectFirstActionRow(&row); ok; ok = table.DESelectNextActionRow(&row)) {
    int action = 0;
    row->ARGetAction(&action);
    if (action == 16) row->ARSetAction(4);
  }
  static std::tm now = Now();
  platform::sys::SetLocalTimeSource([](std::tm& t) {
    t = now;
    return true;
  });
  CRFIFO input, output;
  input.FIInitialise();
  output.FIInitialise();
  table.DEAttachInputFIFO(&input);
  table.DEAttachOutputFIFO(&output);
  char group[RU_MAX_PATH + 1] = "";
  if (table.DESelectFirstActionRow(&row)) row->ARGetGrouping(group);
  const int events[] = {20, 24, 82, 26, 81, 80, 21};
  for (int tick = 0; tick < 12; ++tick) {
    int event = events[tick % 7];
    input.FIPushFIFOCommand(event, 1.0f, event == 82 ? group : "", 0);
    table.DEClock();
    output.FIClearFIFOCommandPipe();
    now.tm_sec = (now.tm_sec + 1) % 60;
  }
  return 0;
}
