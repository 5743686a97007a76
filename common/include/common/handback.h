// The helper side of a request from the world engine. The engine posts a request in a slot of the
// channel with the path of a request file that holds the record to edit (an item, room or world),
// and starts the helper with that path as its one argument. The helper claims the slot that carries
// the path, reads the record, lets the user edit it, and answers: finished with the edited record
// as the whole request file, or cancelled with the file left as it was.
//
//   common::HandBack request("filmprefs");
//   if (request.Begin(args) != common::HandBack::Start::Ready) return 0;
//   CItemProp record;
//   record.IPInitialise();
//   if (!request.Read(record)) return 0;   // told the user, answered cancelled
//   if (EditRecord(record)) request.Finish(record); else request.Cancel();
//
// Every request taken is answered: a HandBack that ends unanswered answers cancelled. The channel's
// block belongs to this user alone (linkbox names it per user and checks its owner), so the slot
// claimed is always one of this user's requests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CItemProp;
class CRoomProp;
class CWorldProp;
class QWidget;

namespace common {

class HandBack {
 public:
  // title heads the messages that tell the user why a request cannot be served.
  explicit HandBack(std::string title, QWidget* parent = nullptr);
  ~HandBack();
  HandBack(const HandBack&) = delete;
  HandBack& operator=(const HandBack&) = delete;

  enum class Start {
    Ready,       // the request path is taken and the channel open (a slot may or may not carry it)
    NoArgument,  // nothing to do: the program ends without a word
    Refused,     // the path is too long for the request's field: told the user, answered cancelled
  };
  // args: the program's arguments after its name; the first is the request path.
  Start Begin(const std::vector<std::string>& args);

  const std::string& RequestPath() const { return path_; }
  bool Claimed() const { return claimed_; }  // a slot of the channel carries the path
  bool Answered() const { return answered_; }
  // Whether the request file is missing or empty: the engine asks for a new record. Anything else
  // must hold a record of the kind the program edits (Read).
  bool AsksForNew() const;

  // Reads the first block of the record's kind from the request file. When the file is missing or
  // holds no whole block of that kind: tells the user, answers cancelled, leaves the file alone
  // and returns false.
  bool Read(CItemProp& record);
  bool Read(CRoomProp& record);
  bool Read(CWorldProp& record);

  // Replaces the request file by one block of the record (written beside it and renamed over it).
  // When the file cannot be replaced: tells the user the file and why, the file stays as it was,
  // the request stays unanswered, and false.
  bool Write(CItemProp& record);
  bool Write(CRoomProp& record);
  bool Write(CWorldProp& record);
  // Write, then answers finished; when the write failed, answers cancelled.
  bool Finish(CItemProp& record);
  bool Finish(CRoomProp& record);
  bool Finish(CWorldProp& record);

  void Cancel();
  // Answers finished for an answer written whole into the request file (by Write, or by the
  // program itself).
  void FinishWritten() { Answer(true); }

 private:
  template <class Record>
  bool ReadRecord(Record& record, int (*load)(const char*, Record*), const char* kind);
  template <class Record>
  bool WriteRecord(Record& record, int (*write)(FILE*, Record*));
  template <class Record>
  bool FinishRecord(Record& record);
  void Tell(const std::string& text) const;
  void Answer(bool finished);

  std::string title_;
  QWidget* parent_;
  std::string path_;
  bool open_ = false;
  bool claimed_ = false;
  bool answered_ = false;
};

// The longest request path a helper takes.
constexpr size_t kMaxRequestPath = 260;

}  // namespace common
