// Statement files read as the items read them: parsed from bytes read once, so that the SHA-256
// taken of them is the hash of what runs, with the tokens of their rows expanded against the
// file's folder. Trust (worldhost/trust.h) compares these hashes with what the user confirmed.
// Within one world's read, each statement file is read once and all of them count towards one bound.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "loadscope.h"
#include "platform/sys/readfile.h"
#include "worldhost/statementtally.h"

class CRDecide;

struct WHStatementFile {
  std::string sha256;               // "" when the file cannot be read
  std::unique_ptr<CRDecide> table;  // nullptr when it cannot be read or parsed
  // The file as the read weighed it (see WHWeighStatementFile), parsed or not: the one look at it
  // that the read took serves to weigh it too.
  std::optional<tagStatementFileWeight> weight;
};
WHStatementFile WHReadStatements(const char* path);
// The statement file a path leads to now, as a load weighs it: none when there is none, or when it
// is larger than a statement file may be (a load reads it as unreadable, weighing nothing).
std::optional<tagStatementFileWeight> WHWeighStatementFile(const char* path);
// A statement file weighed whole, as a load of a world naming it once would count it: its bytes
// (as above) and the rows an item reading it holds. Read for itself, outside any load's read, so
// that weighing it counts nothing towards that read.
struct tagStatementsWeighed {
  std::optional<tagStatementFileWeight> file;
  long rows = 0;
};
tagStatementsWeighed WHWeighStatements(const char* path);

// While one lives (the read of a world or group file), a statement file that several items name is
// read and parsed once, whatever names lead to it (the file is known by its device and inode, with
// its size and times), and each item gets its own copy of the rows, with the hash of the bytes they
// came from. The bytes of the files the read reads count towards corekit::kMostLoadStatementBytes
// and the rows the items of the read hold towards corekit::kMostLoadStatementRows; once a file
// would take either past its bound, that file and every statement file after it read as
// unreadable, and Refusal() says why.
// Scopes nest: an inner read shares the outermost one's files and counts.
class WHStatementReadScope : public WHOutermostScope<WHStatementReadScope> {
  struct Parsed;

 public:
  // The statement files a scope read, each as it was read then (none: it could not be read), by
  // the path it was read under.
  using FilesRead = std::map<std::string, std::shared_ptr<const Parsed>>;

  // Made and ended where a statement table is a whole type.
  WHStatementReadScope();
  // As the outermost scope: a read that takes the files of an earlier one by the paths they were
  // read under, as they were read then, never opening them again (other paths are read as ever),
  // and counts them afresh. A reload of the running world weighs the files it names before it
  // closes the world, and its load takes what was weighed: a file written in between (grown past
  // what a load reads) cannot have the load refuse the world that was weighed whole.
  explicit WHStatementReadScope(FilesRead taken);
  ~WHStatementReadScope();

  // "" while the read's statements are within the bounds; else the file refused and the cause.
  const std::string& Refusal() const;
  // What the read read so far.
  FilesRead Read() const;

  using FileId = std::pair<std::uint64_t, std::uint64_t>;  // device and inode
  using FolderKey = std::pair<FileId, std::string>;  // the folder's file, or its name

 private:
  struct Parsed {
    platform::sys::FileVersion version;  // of the file as it was read
    std::uint64_t bytes = 0;
    std::string sha256;
    std::unique_ptr<CRDecide> table;  // as parsed, its tokens as on disk
    long rows = 0;
    // The rows with their tokens expanded, by the folder the tokens stand for.
    mutable std::map<FolderKey, std::unique_ptr<CRDecide>> expanded;
  };
  // The file at path as this read takes it: the one taken from an earlier read, else the one the
  // path leads to now, read and parsed once a version; nullptr when it cannot be read.
  std::shared_ptr<const Parsed> Take(const char* path);

  // By the file as it was when it was read, with its size and times then: an inode freed during
  // the read (a file deleted or replaced at its name) can be the next new file's, which is another
  // file for all that.
  std::map<platform::sys::FileVersion, std::shared_ptr<const Parsed>> files_;
  FilesRead taken_;  // from an earlier read
  FilesRead readAt_;
  CRStatementFileTally read_;  // the files read, each once
  long rows_ = 0;
  std::string refusal_;
  friend WHStatementFile WHReadStatements(const char* path);
};

// The rows a statement table holds.
long WHStatementRows(CRDecide* table);

// A statement file's path with the token expanded against folder, as an item's own [RVC] is.
void WHExpandStatementPath(char* path, const char* token, const char* folder);
// The file a REPLACE row's text loads into an item (CRItem::ITReplaceStatements).
std::string WHReplacedStatementPath(const char* text);
