// What a trust decision covers besides the world file's path: the bytes of the world file that the
// load parsed, never the file as it is once the load is over, every statement file the world
// names and every recording their PLAYBACK rows play, with the content each had for the decision.
// Statements run with the world's trust only as the decision covered them: statements that come
// from any other file (a group file or an item added to the world, a REPLACE of a file it never
// named) run untrusted, and so do those of a covered file once it was seen with other content, and
// those that play a recording that played other content than the decision saw.
#pragma once

#include <cstdint>
#include <string>

class CRItem;

// The world file a load has just parsed and the SHA-256 of the bytes parsed; the next decision
// about that path takes them. An empty path forgets them.
void WHNoteParsedWorld(const char* path, const std::string& sha256);
// Whether the item's statements keep the running world's trust: an item without statements does;
// statements do when they were parsed from the bytes the decision covered under the name they
// were parsed from, that name was never seen with other content, and no recording they play
// played other content. The user figure's statements from the install or from the host
// keep it too.
bool WHStatementsKeepTrust(const CRItem& item);
// After an item parsed its statements (statementsFrom, statementsSha256), or took over another
// item's (their origin, as the paste slot carried it): sets its statementsTrusted. A covered file
// parsed with other content loses the trust for every item that runs it.
void WHCheckLoadedStatements(CRItem* item);
// Sets every item's statementsTrusted again (a decision, a reload that kept the world's trust).
void WHRecheckStatementTrust();
// After the item's statements ticked, before anything they fed runs: a recording they played from
// bytes the decision did not vouch for takes the trust from them.
void WHCheckPlayedRecordings(CRItem* item);
// Makes recordings play from the bytes read when they are opened, each checked against what the
// decision covered (corekit/recordedinput.h). Each recording is held once while anything plays it,
// and the recordings played are held to corekit::kMostWorldRecordingBytes between them: one that
// would take them past it is refused, and said once while the world runs (message 1037, the file
// in the comment).
void WHWatchPlayedRecordings();
// What the recordings played hold now.
std::uint64_t WHHeldRecordingBytes();
// The statements the host has just given the user figure (RAPAddOXEL2User: a film's, a screen
// saver's journey): the user chose them outside any world, and the user figure runs the rows it
// parsed from them with the trust, as long as it parsed the same bytes under the same name again.
// Null, or a figure without statements, forgets them.
void WHNoteHostUserStatements(CRItem* user);
// The statement file the install gives the user figure (the media folder's); "" without one.
std::string WHUserFigureStatementFile();
