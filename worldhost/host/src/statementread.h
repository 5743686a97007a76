// Statement files read as the items read them: parsed from bytes read once, so that the SHA-256
// taken of them is the hash of what runs, with the tokens of their rows expanded against the
// file's folder. Trust (worldhost/trust.h) compares these hashes with what the user confirmed.
// Within one world's read, all its statement files count towards one bound.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "loadscope.h"

class CRDecide;

struct WHStatementFile {
  std::string sha256;               // "" when the file cannot be read
  std::unique_ptr<CRDecide> table;  // nullptr when it cannot be read or parsed
};
WHStatementFile WHReadStatements(const char* path);

// While one lives (the read of a world or group file), a statement file that several items name is
// read and parsed once, and each item gets its own copy of the rows, with the hash of the bytes they
// came from. The rows the items of the read hold count towards corekit::kMostLoadStatementRows; once
// a file would take them past it, that file and every statement file after it read as unreadable,
// and Refusal() says why. Scopes nest: an inner read shares the outermost one's files and count.
class WHStatementReadScope : public WHOutermostScope<WHStatementReadScope> {
 public:
  // Made and ended where a statement table is a whole type.
  WHStatementReadScope();
  ~WHStatementReadScope();

  // "" while the read's statements are within the bound; else the file refused and the cause.
  const std::string& Refusal() const;

 private:
  struct Parsed {
    WHStatementFile file;
    long rows = 0;
  };
  std::map<std::string, Parsed> parsed_;  // by the path the items name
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
