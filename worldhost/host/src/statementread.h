// Statement files read as the items read them: parsed from bytes read once, so that the SHA-256
// taken of them is the hash of what runs, with the tokens of their rows expanded against the
// file's folder. Trust (worldhost/trust.h) compares these hashes with what the user confirmed.
#pragma once

#include <memory>
#include <string>

class CRDecide;

struct WHStatementFile {
  std::string sha256;               // "" when the file cannot be read
  std::unique_ptr<CRDecide> table;  // nullptr when it cannot be read or parsed
};
WHStatementFile WHReadStatements(const char* path);

// A statement file's path with the token expanded against folder, as an item's own [RVC] is.
void WHExpandStatementPath(char* path, const char* token, const char* folder);
// The file a REPLACE row's text loads into an item (CRItem::ITReplaceStatements).
std::string WHReplacedStatementPath(const char* text);
