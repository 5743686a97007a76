// Reading and writing statement files: lines of rows such as
//   ON select CALL "spin" FOR 2
//   IN spin MOVE TURNLEFT BY 0.1 FOR 10
// A row may continue over several lines and a line may hold several rows; "#" starts a comment;
// a line that begins with the closing tag ends the statements. The writer puts each row on a line
// of its own, its words one blank apart, and ends every line with CR LF.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "keywordtables.h"
#include "corekit/contentbounds.h"
#include "corekit/linereader.h"
#include "corekit/numbertext.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "textcopy.h"

using namespace corekit::oxel;

namespace {

// Lines are read far beyond the longest row a file holds (DE_MAX_ROW_TEXT), so that a row with a
// long text reads back complete.
constexpr corekit::LinePolicy kLines{64 * 1024, corekit::LongLine::Split};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void SkipBlanks(const char* line, int* pos) {
  while (IsBlank(line[*pos])) ++*pos;
}

enum class Word { None, Read, TooLong };

// The word at *pos after white space: from a double quote to the next one (consumed) or the end
// of the line, else up to white space. None at the end of the line or at a comment; TooLong when
// it holds more than max characters (out then holds nothing useful).
Word ReadWord(const char* line, int* pos, char* out, size_t max) {
  SkipBlanks(line, pos);
  const char* p = line + *pos;
  if (!*p || *p == '#') return Word::None;
  const char* start;
  const char* end;
  if (*p == '"') {
    start = p + 1;
    end = std::strchr(start, '"');
    if (!end) end = start + std::strlen(start);
    *pos = static_cast<int>((*end ? end + 1 : end) - line);
  } else {
    start = p;
    end = p;
    while (*end && !IsBlank(*end)) ++end;
    *pos = static_cast<int>(end - line);
  }
  size_t len = static_cast<size_t>(end - start);
  if (len > max) return Word::TooLong;
  corekit::CopySpan(out, start, len, max);
  return Word::Read;
}

int HeaderAt(const char* text) {
  for (int type : {AR_ROW_ON, AR_ROW_IN, AR_ROW_AT})
    if (std::strncmp(text, RowKeyword(type), 2) == 0) return type;
  return 0;
}

constexpr char kLineEnd[] = "\r\n";

// Bounded text assembly for one row: its words one blank apart, none after the last.
struct RowWriter {
  char* out;
  size_t len = 0;
  void Add(const char* text) {
    size_t n = std::min(std::strlen(text), static_cast<size_t>(DE_MAX_ROW_TEXT) - len);
    std::memcpy(out + len, text, n);
    len += n;
    out[len] = '\0';
  }
  void Blank() {
    if (len > 0) Add(" ");
  }
  void Token(const char* text) {
    if (!text[0]) return;
    Blank();
    Add(text);
  }
  void Quoted(const char* text) {
    Blank();
    Add("\"");
    Add(text);
    Add("\"");
  }
  // The shortest text that reads back as the same number: 0.05 stays "0.05".
  void Number(float value) {
    char text[400];
    corekit::ShortestText(text, sizeof text, value);
    Token(text);
  }
  void Count(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    Token(text);
  }
};

// A word reads back as itself without quotes: not empty, no white space, no leading quote or "#".
bool ReadsBare(const char* text) {
  if (!text[0] || text[0] == '"' || text[0] == '#') return false;
  for (const char* p = text; *p; ++p)
    if (IsBlank(*p)) return false;
  return true;
}

// A row's text argument is written between double quotes. One that holds a quote itself cannot
// be quoted, so it is written bare when it reads back that way.
void AddText(RowWriter& w, const char* text) {
  if (!std::strchr(text, '"')) {
    w.Quoted(text);
  } else if (ReadsBare(text) || text[0] == '"') {
    w.Token(text);
  } else {
    w.Quoted(text);
  }
}

// A header word is written bare; one that would not read back bare (empty, with white space, ...)
// is quoted.
void AddHeaderWord(RowWriter& w, const char* word) {
  if (ReadsBare(word) || std::strchr(word, '"'))
    w.Token(word);
  else
    w.Quoted(word);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

bool CRDecide::BeginsWithClosingTag(const char* text) const {
  size_t n = std::strlen(m_closingTag);
  return n > 0 && std::strncmp(text, m_closingTag, n) == 0;
}

int CRDecide::DEMatchAction(const char* line, int* position, int* action) {
  SkipBlanks(line, position);
  const char* p = line + *position;
  if (!*p || *p == '#') return 0;
  for (int code : kActionMatchOrder) {
    const char* keyword = ActionKeyword(code);
    size_t n = std::strlen(keyword);
    if (std::strncmp(p, keyword, n) == 0) {
      *action = code;
      *position += static_cast<int>(n);
      return 1;
    }
  }
  m_error.SetError(DE_ERR_UNKNOWN_WORD);
  return 0;
}

int CRDecide::DEGetMoveType(int* motion, const char* word) {
  int code = word ? MotionCode(word) : 0;
  if (!code) {
    m_error.SetError(DE_ERR_UNKNOWN_MOTION);
    return 0;
  }
  *motion = code;
  return 1;
}

int CRDecide::ApplyAction(int action, const char* line, int* pos, CRActionRow* row) {
  char word[RU_MAX_PATH + 1];
  switch (action) {
    case AR_RETURN: case AR_STOP: case AR_NULL: case AR_DELETE: case AR_COPY: case AR_CUT:
    case AR_ZOOMIN: case AR_ZOOMOUT: case AR_AVISTOP:
      row->m_action = action;
      return 1;
    default:
      break;
  }
  // A called group's name must fit the row's call stack ("call." and the name).
  size_t max = action == AR_CALL ? size_t{AR_MAX_GROUP} : size_t{RU_MAX_PATH};
  Word got = ReadWord(line, pos, word, max);
  if (got == Word::TooLong) {
    m_error.SetError(DE_ERR_UNKNOWN_WORD);
    return 0;
  }
  if (got == Word::None) {
    if (action == AR_RUN) {
      row->m_action = AR_RUN;
      row->m_textData[0] = '\0';
    } else {
      m_error.SetError(DE_ERR_MISSING_ARGUMENT);  // nothing else is left on the line
    }
    return 1;
  }
  switch (action) {
    case AR_MOVE: {
      int motion = 0;
      if (!DEGetMoveType(&motion, word)) return 0;
      row->m_action = AR_MOVE;
      row->m_motion = motion;
      return 1;
    }
    case AR_FOR: {
      int count = 0;
      if (!RUSafeATOI(word, &count)) return 0;
      row->m_repeat = count;
      row->m_iterations = count;
      return 1;
    }
    case AR_BY: {
      float magnitude = 0.0f;
      if (!RUSafeATOF(word, &magnitude)) return 0;
      row->m_magnitude = magnitude;
      return 1;
    }
    default:
      row->m_action = action;
      corekit::CopyBounded(row->m_textData, word, RU_MAX_PATH);
      return 1;
  }
}

// Comment lines wait for the row that follows them; a comment that ends a row's line stays with
// the row whose text the line held last.
struct CRDecide::CommentKeeper {
  DEComments& comments;
  size_t waiting;  // the first comment line that has no row yet

  void Keep(const char* line, int at, const CRActionRow* row) {
    if (row) comments.push_back({line + at, row, true});
    else comments.push_back({line, nullptr, false});
  }
  void RowAdded(const CRActionRow* row) {
    for (; waiting < comments.size(); ++waiting)
      if (!comments[waiting].endsRowLine) comments[waiting].row = row;
  }
};

// One line of statements. *row is the row that this reading appended last (actions apply to it);
// *stop is set at the closing tag. 0 when reading fails.
int CRDecide::ReadLine(const char* line, CRActionRow** row, bool* stop, CommentKeeper* keeper) {
  int pos = 0;
  for (bool lineStart = true;; lineStart = false) {
    SkipBlanks(line, &pos);
    if (line[pos] == '#' && keeper) keeper->Keep(line, pos, lineStart ? nullptr : *row);
    if (!line[pos] || line[pos] == '#') return 1;
    DESetComment(line + pos);

    if (int type = HeaderAt(line + pos)) {
      pos += 2;
      char word[RU_MAX_PATH + 1];
      size_t max = type == AR_ROW_ON ? size_t{RU_MAX_PATH} : size_t{AR_MAX_GROUP};
      Word got = ReadWord(line, &pos, word, max);
      if (got == Word::None) {
        m_error.SetError(DE_ERR_ROW_WITHOUT_WORD);
        return 1;
      }
      if (got == Word::TooLong) {  // a group name or time pattern longer than a row holds
        m_error.SetError(DE_ERR_UNKNOWN_WORD);
        return 0;
      }
      auto* added = new CRActionRow;
      added->ARInitialise();
      added->m_rowType = type;
      if (type == AR_ROW_ON)
        added->m_event = EventCode(word);  // 0 for another word: no input matches it
      else
        corekit::CopyBounded(added->m_grouping, word, AR_MAX_GROUP);
      // The row this reading appended last ends the list: appending after it keeps a long file's
      // read in step with its length.
      if (*row && !(*row)->m_next)
        (*row)->m_next = added;
      else
        DEAddActionRow(added);
      *row = added;
      if (keeper) keeper->RowAdded(added);
      continue;
    }

    int action = 0;
    if (DEMatchAction(line, &pos, &action)) {
      if (!*row) {  // an action before any row header of the file has nothing to act on
        m_error.SetError(DE_ERR_UNKNOWN_WORD);
        return 0;
      }
      if (!ApplyAction(action, line, &pos, *row)) return 0;
      continue;
    }
    if (BeginsWithClosingTag(line + pos)) {
      *stop = true;
      return 1;
    }
    return 0;
  }
}

int CRDecide::ReadStatements(FILE* file, CommentKeeper* keeper) {
  std::string line;
  CRActionRow* row = nullptr;
  bool stop = false;
  while (!stop && corekit::ReadTextLine(file, line, kLines)) {
    const char* text = line.c_str();
    if (text[0] != '#' && BeginsWithClosingTag(text)) break;
    if (!ReadLine(text, &row, &stop, keeper)) return 0;
  }
  return 1;
}

int CRDecide::DELoadFromFile(FILE* file) { return file ? ReadStatements(file, nullptr) : 0; }

int CRDecide::DELoadFromFile(FILE* file, DEComments* comments) {
  if (!comments) return DELoadFromFile(file);
  CommentKeeper keeper{*comments, comments->size()};
  return file ? ReadStatements(file, &keeper) : 0;
}

int CRDecide::DELoadFromFile(const char* path) {
  if (!path || !path[0]) return 0;
  FILE* file = platform::sys::OpenRegularFile(path, corekit::kMostStatementFileBytes);
  if (!file) return 0;
  // A file that could not be read to its end (one past the bound) is refused, not taken in part.
  const int result = ReadStatements(file, nullptr) && !std::ferror(file) ? 1 : 0;
  std::fclose(file);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Writing

int CRDecide::RowText(CRActionRow* row, char* out) {
  RowWriter w{out};
  out[0] = '\0';
  const char* type = RowKeyword(row->m_rowType);
  if (type) w.Token(type);

  if (const char* event = EventWord(row->m_event)) {
    w.Token(event);
  } else if (row->m_grouping[0]) {
    AddHeaderWord(w, row->m_grouping);
  } else if (type) {
    w.Quoted("");  // an ON row of an unknown event word, an IN row of an empty name
  } else {
    return 0;
  }

  int action = row->m_action;
  // FOR and BY are no actions in a file, and a MOVE needs its motion: a row whose action a file
  // cannot hold is written as one without an action, so that the rows after it still read.
  const char* keyword = ActionKeyword(action);
  if (action == AR_FOR || action == AR_BY || (action == AR_MOVE && !MotionKeyword(row->m_motion)))
    keyword = nullptr;
  if (keyword) w.Token(keyword);

  bool wroteMagnitude = false;
  const char* text = row->m_textData;
  switch (keyword ? action : AR_ACTION_UNSET) {
    case AR_CALL: case AR_REPLACE: case AR_PLAY: case AR_LOAD: case AR_RUN: case AR_PING:
    case AR_GOTO: case AR_PLAYBACK: case AR_USERGOTO:
      // RUN alone reads back without a text, but would take a BY or FOR after it for its text;
      // the others need at least an empty word.
      if (text[0] || action != AR_RUN || row->m_magnitude != 0.0f || row->m_repeat != -1)
        AddText(w, text);
      break;
    case AR_MOVE:
      w.Token(MotionKeyword(row->m_motion));
      if (row->m_motion != 11) {  // AUTOLEVEL takes no step
        w.Token("BY");
        w.Number(row->m_magnitude);
        wroteMagnitude = true;
      }
      break;
    case AR_ZOOMIN: case AR_ZOOMOUT:
      w.Token("BY");
      w.Number(row->m_magnitude);
      wroteMagnitude = true;
      break;
    case AR_AVISTART: case AR_FOG:
      AddText(w, text);
      w.Token("BY");
      w.Number(row->m_magnitude);
      wroteMagnitude = true;
      break;
    default:
      break;
  }
  if (!wroteMagnitude && row->m_magnitude != 0.0f) {
    // A magnitude the row's own form leaves out must still survive a save.
    w.Token("BY");
    w.Number(row->m_magnitude);
  }
  if (row->m_repeat != -1) {  // a negative count read from a file is kept as written
    w.Token("FOR");
    w.Count(row->m_repeat);
  }
  return 1;
}

int CRDecide::DEWriteRow(char* buffer, CRActionRow* row, int number) {
  if (!buffer || !row) return 0;
  int at = 0;
  if (m_numbering) at = std::snprintf(buffer, 24, "%03d: ", number);
  char text[DE_MAX_ROW_TEXT + 1];
  int result = RowText(row, text);
  corekit::CopyBounded(buffer + at, text, DE_MAX_ROW_TEXT - static_cast<size_t>(at));
  return result;
}

int CRDecide::FileRowText(CRActionRow* row, char* out) {
  // A row without a row type could not be read back, and would make the reader reject every row
  // after it: it is not written.
  return RowKeyword(row->m_rowType) ? RowText(row, out) : 0;
}

int CRDecide::DEWriteRow(FILE* file, CRActionRow* row) {
  if (!file || !row) return 0;
  char text[DE_MAX_ROW_TEXT + 1];
  if (!FileRowText(row, text)) return 0;
  std::fputs(text, file);
  std::fputs(kLineEnd, file);
  return std::ferror(file) ? 0 : 1;
}

int CRDecide::DEStoreToFile(FILE* file) { return DEStoreToFile(file, DEComments{}); }

// Each row and each comment line is a line of its own, ended by CR LF as files made on Windows
// have it; a comment that ended a row's line ends it again, one blank after the row.
int CRDecide::DEStoreToFile(FILE* file, const DEComments& comments) {
  if (!file || !m_first) return 0;
  std::unordered_map<const CRActionRow*, std::vector<const DEComment*>> at;
  for (CRActionRow* row = m_first; row; row = row->m_next) at.try_emplace(row);
  std::vector<const DEComment*> last;  // after the last row, and those whose row is gone
  for (const DEComment& comment : comments) {
    const auto place = comment.row ? at.find(comment.row) : at.end();
    (place != at.end() ? place->second : last).push_back(&comment);
  }
  auto putLine = [&](const DEComment* comment) {
    std::fputs(comment->text.c_str(), file);
    std::fputs(kLineEnd, file);
  };
  int result = 1;
  // Every row is written; one that cannot be makes the result 0 but loses none of the others.
  for (CRActionRow* row = m_first; row; row = row->m_next) {
    const std::vector<const DEComment*>& kept = at[row];
    for (const DEComment* comment : kept)
      if (!comment->endsRowLine) putLine(comment);
    char text[DE_MAX_ROW_TEXT + 1];
    const bool written = FileRowText(row, text) != 0;
    if (!written) result = 0;
    // A row that took several lines in its file had a comment at the end of each: the first ends
    // the row's line now, the others follow it as lines.
    bool lineOpen = written;
    if (written) std::fputs(text, file);
    for (const DEComment* comment : kept) {
      if (!comment->endsRowLine) continue;
      if (lineOpen) std::fputs(" ", file);
      putLine(comment);
      lineOpen = false;
    }
    if (lineOpen) std::fputs(kLineEnd, file);
  }
  for (const DEComment* comment : last) putLine(comment);
  return std::ferror(file) ? 0 : result;
}

int CRDecide::DEStoreToFile(const char* path) { return DEStoreToFile(path, DEComments{}); }

int CRDecide::DEStoreToFile(const char* path, const DEComments& comments) {
  if (!path || !path[0]) return 0;
  platform::sys::ReplaceFile out;
  if (!out.Open(path, false)) return 0;
  int result = DEStoreToFile(out.File(), comments);
  if (!out.Commit()) return 0;
  return result;
}
