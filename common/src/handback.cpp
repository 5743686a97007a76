/*
 * Loads a record from the request file named in the arguments, writes the edited record back over
 * it, and reports the outcome through a shared slot. Begin comes first, as it sets the path and
 * claims the slot; Read follows, and Finish or Cancel ends the exchange. Both of these end in
 * Answer, which lets just the first answer through.
 */
#include "common/handback.h"

#include <sys/stat.h>

#include <cerrno>

#include "linkbox/linkbox.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "platform/ui/seams.h"
#include "platform/ui/writefailure.h"
#include "recordkit/tagfile.h"

namespace common {

HandBack::HandBack(std::string title, QWidget* parent) : title_(std::move(title)), parent_(parent) {}

HandBack::~HandBack() {
  if (claimed_ && !answered_) Answer(false);  // every request taken is answered
  // Closing comes last, because the answer above still needs the open slot.
  if (open_) SMClose();
}

void HandBack::Tell(const std::string& text) const {
  platform::ui::MessageBox(parent_, text, title_, platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
}

HandBack::Start HandBack::Begin(const std::vector<std::string>& args) {
  if (args.empty() || args.front().empty()) return Start::NoArgument;
  path_ = args.front();
  char name[SM_TEXT_SIZE];
  SMDefaultMappingName(name);
  int opened = SMOpen(name);
  open_ = opened == 1 || opened == 2;
  claimed_ = open_ && SMTakeRequest(path_.c_str()) == 1;
  if (path_.size() > kMaxRequestPath) {
    // Cutting the path would name another file: refuse it, and answer if a slot carries it.
    Tell("The request file's path is longer than " + std::to_string(kMaxRequestPath) +
         " characters, so it cannot be used:\n" + path_);
    Cancel();
    return Start::Refused;
  }
  return Start::Ready;
}

// A missing file or an empty regular one means a new record. Other stat errors, such as denied
// access, do not count as new.
bool HandBack::AsksForNew() const {
  struct stat st {};
  if (stat(platform::sys::NativePath(path_).c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && st.st_size == 0;
}

// A failed load is reported and cancelled here, so a later Finish can no longer change the answer.
// The stat call only picks the wording of the message.
template <class Record>
bool HandBack::ReadRecord(Record& record, int (*load)(const char*, Record*), const char* kind) {
  if (load(path_.c_str(), &record)) return true;
  struct stat st {};
  if (stat(platform::sys::NativePath(path_).c_str(), &st) != 0)
    Tell("The request file cannot be found:\n" + path_);
  else
    Tell("The request file does not hold a whole " + std::string(kind) + " record:\n" + path_);
  Cancel();
  return false;
}

bool HandBack::Read(CItemProp& record) { return ReadRecord(record, FFLoadItemProp, "item"); }
bool HandBack::Read(CRoomProp& record) { return ReadRecord(record, FFLoadRoomProp, "room"); }
bool HandBack::Read(CWorldProp& record) { return ReadRecord(record, FFLoadWorldProp, "world"); }

template <class Record>
bool HandBack::WriteRecord(Record& record, int (*write)(FILE*, Record*)) {
  platform::sys::ReplaceFile replacement;
  // Cleared so that a failure which sets no errno is not reported with an older call's error.
  errno = 0;
  // A new file renamed over the request path: a link there never carries the answer elsewhere.
  if (replacement.Open(path_, false, platform::sys::ReplaceFile::AtLink::ReplaceLink) &&
      write(replacement.File(), &record) && replacement.Commit())
    return true;
  // Saved before Abandon and the message, whose own calls may change errno.
  const int error = errno;
  replacement.Abandon();  // no half-written answer stays beside the request while the user reads
  Tell("The answer cannot be written to the request file, so nothing is handed back:\n" +
       platform::ui::WriteFailure(path_, error));
  return false;
}

bool HandBack::Write(CItemProp& record) { return WriteRecord(record, FFWriteItemProp); }
bool HandBack::Write(CRoomProp& record) { return WriteRecord(record, FFWriteRoomProp); }
bool HandBack::Write(CWorldProp& record) { return WriteRecord(record, FFWriteWorldProp); }

template <class Record>
bool HandBack::FinishRecord(Record& record) {
  // The file is committed before the slot is answered, so whoever waits on it finds the whole
  // record. A failed write is answered as a cancel.
  const bool written = Write(record);
  Answer(written);
  return written;
}

bool HandBack::Finish(CItemProp& record) { return FinishRecord(record); }
bool HandBack::Finish(CRoomProp& record) { return FinishRecord(record); }
bool HandBack::Finish(CWorldProp& record) { return FinishRecord(record); }

void HandBack::Cancel() { Answer(false); }

void HandBack::Answer(bool finished) {
  if (answered_) return;
  // Set even when no slot was claimed, so later calls, the destructor's included, do nothing.
  answered_ = true;
  if (claimed_) finished ? SMFinishRequest() : SMCancelRequest();
}

}  // namespace common
