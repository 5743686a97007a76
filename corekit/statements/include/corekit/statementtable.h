// CRDecide: the statement table of one item, an ordered list of CRActionRow rows with a selection
// cursor, read from and written to a statement file (".rvc"), and the clock that runs the rows
// tick by tick between the item's input and output FIFOs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "corekit/datetime.h"
#include "corekit/errorids.h"
#include "corekit/errorslot.h"
#include "corekit/statementrow.h"

class CRFIFO;

// Error ids of statement reading (they double as message numbers).
enum {
  DE_ERR_ROW_WITHOUT_WORD = corekit::kErrRowWithoutWord,    // 6002
  DE_ERR_UNKNOWN_WORD = corekit::kErrUnknownWord,           // 6003
  DE_ERR_MISSING_ARGUMENT = corekit::kErrMissingArgument,   // 6005
  DE_ERR_UNKNOWN_MOTION = corekit::kErrUnknownMotion        // 6007
};

enum {
  DE_MAX_TAG = 15,        // characters of the opening and closing tags
  DE_MAX_COMMENT = 63,    // characters of the comment (buffer: 64)
  DE_MAX_ROW_TEXT = 511   // characters of one row as DEWriteRow writes it (buffer: 512)
};

// A comment of a statement file, kept so that a writer can put it back where it stood: a comment
// line (its text whole, indent included) goes before its row, or after the last row when row is
// null; one that ended a row's line (its text from the "#") goes at the end of that row's line.
struct DEComment {
  std::string text;
  const CRActionRow* row = nullptr;
  bool endsRowLine = false;
};
using DEComments = std::vector<DEComment>;

class CRDecide {
 public:
  CRDecide() {}
  ~CRDecide();
  CRDecide(const CRDecide&) = delete;
  CRDecide& operator=(const CRDecide&) = delete;

  // Prepares a new or emptied table; rows are not deleted.
  int DEInitialise();

  // Rows and the selection cursor. The table owns every row handed to it.
  int DESelectFirstActionRow(CRActionRow** row);
  int DESelectNextActionRow(CRActionRow** row);  // 0 at the end (the selection stays)
  int DEGetSelectedActionRow(CRActionRow** row) const;
  int DESetSelectedActionRow(CRActionRow* row);
  int DEAddActionRow(CRActionRow* row);        // at the end; the selection is unchanged
  int DEInsertActionRow(CRActionRow* row);     // before the selected row, then selected
  int DEAppendActionRow(CRActionRow* row);     // after the selected row, then selected
  int DEDeleteSelectedActionRow();
  int DEDeleteAllActionRows();
  // Replaces this table's rows by copies of other's (walking other with its own cursor) and takes
  // its item scale factor; 0 when other has no rows.
  int DECopyFrom(CRDecide* other);

  // Statement files.
  int DESetDelimitingFileTag(const char* tag);
  int DELoadFromFile(const char* path);
  int DELoadFromFile(FILE* file);  // appends rows; 0 when reading failed (rows read so far stay)
  // The same, adding the file's comments, in file order, to comments.
  int DELoadFromFile(FILE* file, DEComments* comments);
  int DEStoreToFile(const char* path);
  // The rows with these comments where they stood; a comment whose row the table no longer holds
  // goes after the last row.
  int DEStoreToFile(const char* path, const DEComments& comments);
  int DEStoreToFile(FILE* file);   // 0 for an empty table or when a row could not be written
  int DEStoreToFile(FILE* file, const DEComments& comments);
  int DEWriteRow(FILE* file, CRActionRow* row);  // the row as a line of its own, ended by CR LF
  // One row as text (DE_MAX_ROW_TEXT + 1 bytes), with a "%03d: " number prefix when numbering is on.
  int DEWriteRow(char* buffer, CRActionRow* row, int number);
  int DEEnableRowNumbering();
  int DEDisableRowNumbering();
  int DEMatchAction(const char* line, int* position, int* action);
  int DEGetMoveType(int* motion, const char* word);
  int DESetComment(const char* text);
  int DEGetComment(char* text) const;  // 64 bytes
  int DEGetErrorID(int* id) const;     // 0 while the error id is 5 (none)

  // The clock.
  int DEAttachInputFIFO(CRFIFO* fifo);
  int DEAttachOutputFIFO(CRFIFO* fifo);
  int DESetItemScaleFactor(float factor);
  int DEReset();  // every row idle, iterations refilled, no call pending; 0 for an empty table
  int DEClock();  // one tick; 1 when something ran or was passed on
  // 1 once a PLAYBACK row fed a command from a recording whose opener did not vouch for the bytes
  // it read (corekit/recordedinput.h), for as long as the table keeps its rows.
  int DEHasPlayedUnvouched() const;
  // Whether the bytes the rows were parsed from are vouched for (1 until told otherwise). While
  // they are not, and once the table played a recording not vouched for, every command the clock
  // queues carries FIFO_UNVOUCHED; the mark stays with the command whatever the table is told
  // later. Commands passed on from the input keep their own flags.
  int DESetVouched(int vouched);

 private:
  // Reading.
  struct CommentKeeper;  // the comments a reading keeps, when it keeps them
  int ReadStatements(FILE* file, CommentKeeper* keeper);
  int ReadLine(const char* line, CRActionRow** row, bool* stop, CommentKeeper* keeper);
  int ApplyAction(int action, const char* line, int* position, CRActionRow* row);
  bool BeginsWithClosingTag(const char* text) const;
  // Writing: the row's tokens; 0 when the row has no word for its header.
  int RowText(CRActionRow* row, char* out);
  // The same for a file, which holds no row without a row type (0).
  int FileRowText(CRActionRow* row, char* out);

  // Clocking.
  int RunRow(CRActionRow* row);
  int RunOnAt(CRActionRow* row);
  int RunIn(CRActionRow* row);
  int Perform(CRActionRow* row);
  int Call(CRActionRow* row);
  int Return(CRActionRow* row);
  int PlayBack(CRActionRow* row);
  int Push(CRActionRow* row, int command, float magnitude, const char* text);
  int QueuedFlags() const;  // the flags of a command the rows queue now
  int RunEvent(int command);
  int HasLeadingOnRow(int command) const;
  int TimeMatches(const char* pattern) const;
  static bool InState(const CRActionRow* row, const char* state);
  static void SetState(CRActionRow* row, const char* state);
  static bool SameGroup(const CRActionRow* a, const CRActionRow* b);

  char m_openingTag[DE_MAX_TAG + 1] = "";
  char m_closingTag[DE_MAX_TAG + 1] = "";
  corekit::BasicErrorSlot<DE_MAX_COMMENT> m_error{"", DE_MAX_COMMENT};
  float m_scale = 1.0f;
  CRFIFO* m_input = nullptr;
  CRFIFO* m_output = nullptr;
  tagRDATETIME m_time{};
  int m_tickCount = -1;
  int m_lastSecond = -1;
  int m_clockedOnce = 0;
  int m_runDepth = 0;
  CRActionRow* m_selected = nullptr;
  int m_numbering = 0;
  CRActionRow* m_first = nullptr;
  int m_playedUnvouched = 0;
  int m_vouched = 1;
};
