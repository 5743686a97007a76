// What a trust decision covers besides the world file's path: the bytes of the world file that the
// load parsed, never the file as it is once the load is over, and every statement file the world
// names, with the content each had for the decision.
#pragma once

#include <string>

class CRItem;

// The world file a load has just parsed and the SHA-256 of the bytes parsed; the next decision
// about that path takes them. An empty path forgets them.
void WHNoteParsedWorld(const char* path, const std::string& sha256);
// Whether statements parsed from path with that SHA-256 keep the running world's trust: not when
// its decision covered the file with other content, nor when a REPLACE in this world loaded the
// file uncovered. Files the decision never saw (the install's, the user's own additions) keep it.
bool WHStatementsKeepTrust(const std::string& path, const std::string& sha256);
// After a REPLACE loaded the item's statements: a file the decision did not cover with this
// content runs untrusted from now on, in this item and in any other that loads it.
void WHCheckReplacedStatements(CRItem* item);
// Sets every item's statementsTrusted again (a decision, a reload that kept the world's trust).
void WHRecheckStatementTrust();
