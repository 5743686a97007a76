#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "corekit/statementtable.h"
#include "statementtest.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using statementtest::Describe;
using statementtest::LoadText;

namespace {

class StatementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = systest::MakeScratchFolder(std::string("rvc_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    table.DEInitialise();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const char* name) const { return (dir / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int ErrorId() {
    int id = 5;
    table.DEGetErrorID(&id);
    return id;
  }

  fs::path dir;
  CRDecide table;
};

}  // namespace

TEST_F(StatementFile, ReadsRowsAndReportsErrors) {
  struct Case {
    const char* text;
    int result, error;
    const char* rows;
  } cases[] = {
      // A row continues over lines; quotes make one word; FOR sets the count and the iterations.
      {"ON select\r\nPLAY \"ding.wav\" FOR 3\r\n", 1, 5, "ON select PLAY \"ding.wav\" r3 i3 b0"},
      {"ON select CALL a ON deselect CALL b", 1, 5,
       "ON select CALL \"a\" r-1 i0 b0\nON deselect CALL \"b\" r-1 i0 b0"},
      {"IN spin MOVE TURNLEFT BY 0.1 FOR 10\nAT M2007AAAAAAAAAAAA NULL", 1, 5,
       "IN <spin> MOVE TURNLEFT r10 i10 b0.1\nAT <M2007AAAAAAAAAAAA> NULL r-1 i0 b0"},
      // Keywords are prefixes without a word boundary.
      {"ONselect RUNNER", 1, 5, "ON select RUN \"NER\" r-1 i0 b0"},
      {"ON select RUN", 1, 5, "ON select RUN r-1 i0 b0"},
      {"ON jump \"\" PING \"a b\"", 0, 6003, "ON <> - r-1 i0 b0"},
      {"ON jump PING \"a b\nIN \"\" RETURN", 1, 5,
       "ON <> PING \"a b\" r-1 i0 b0\nIN <> RETURN r-1 i0 b0"},
      // Comments, blank lines and the closing tag.
      {"# ON select CALL x\n\n   \nON select CALL x # note CALL y", 1, 5, "ON select CALL \"x\" r-1 i0 b0"},
      {"ON select CALL x\n[AVR]\nON deselect CALL y", 1, 5, "ON select CALL \"x\" r-1 i0 b0"},
      {"ON select CALL x [AVR] ON deselect CALL y\nON open NULL", 1, 6003,
       "ON select CALL \"x\" r-1 i0 b0"},
      // 6002: the row is left out, reading goes on (the next action falls to the row before).
      {"ON select NULL\nON\nIN g CALL x", 1, 6002, "ON select NULL r-1 i0 b0\nIN <g> CALL \"x\" r-1 i0 b0"},
      {"ON # no word", 1, 6002, ""},
      // 6005: the action is left out, reading goes on.
      {"ON select PLAY\nON open LOAD w.rwq", 1, 6005,
       "ON select - r-1 i0 b0\nON open LOAD \"w.rwq\" r-1 i0 b0"},
      {"ON select MOVE FORWARD FOR", 1, 6005, "ON select MOVE FORWARD r-1 i0 b0"},
      // Failures keep the rows read so far.
      {"IN spin MOVE FORWARD\nIN spin MOVE SPIN", 0, 6007,
       "IN <spin> MOVE FORWARD r-1 i0 b0\nIN <spin> - r-1 i0 b0"},
      {"IN spin FLY", 0, 6003, "IN <spin> - r-1 i0 b0"},
      {"ON select MOVE UP BY .5", 0, 5, "ON select MOVE UP r-1 i0 b0"},
      {"ON select MOVE UP BY +0.5 FOR -2", 1, 5, "ON select MOVE UP r-2 i-2 b0.5"},
      {"ON select NULL FOR x", 0, 5, "ON select NULL r-1 i0 b0"},
      // An action before any row has nothing to act on.
      {"PLAY x.wav\nON select NULL", 0, 6003, ""},
      // A group name longer than a row holds is refused, not cut.
      {"IN ggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg NULL", 0, 6003, ""},
  };
  for (const Case& c : cases) {
    CRDecide t;
    t.DEInitialise();
    EXPECT_EQ(LoadText(t, c.text), c.result) << c.text;
    int id = 5;
    t.DEGetErrorID(&id);
    EXPECT_EQ(id, c.error) << c.text;
    EXPECT_EQ(Describe(t), c.rows) << c.text;
  }
}

TEST_F(StatementFile, CommentShowsWhereReadingStopped) {
  EXPECT_EQ(LoadText(table, "ON select CALL x\nIN spin MOVE SPIN FOR 2 and so on"), 0);
  char comment[64];
  table.DEGetComment(comment);
  EXPECT_STREQ(comment, "MOVE SPIN FOR 2 and so on");
  EXPECT_EQ(ErrorId(), 6007);
  // A new reading does not clear the error id; rows are appended.
  EXPECT_EQ(LoadText(table, "ON open NULL"), 1);
  EXPECT_EQ(ErrorId(), 6007);
  EXPECT_EQ(Describe(table), "ON select CALL \"x\" r-1 i0 b0\nIN <spin> - r-1 i0 b0\nON open NULL r-1 i0 b0");
}

TEST_F(StatementFile, MatchActionAndMoveType) {
  int pos = 0, action = -1;
  EXPECT_EQ(table.DEMatchAction("  PLAYBACK rec.rkp", &pos, &action), 1);
  EXPECT_EQ(action, 16);
  EXPECT_EQ(pos, 10);
  pos = 0;
  EXPECT_EQ(table.DEMatchAction("   # PLAY", &pos, &action), 0);
  EXPECT_EQ(ErrorId(), 5);
  pos = 0;
  EXPECT_EQ(table.DEMatchAction("FLY", &pos, &action), 0);
  EXPECT_EQ(ErrorId(), 6003);
  int motion = 0;
  EXPECT_EQ(table.DEGetMoveType(&motion, "ROLLRIGHT"), 1);
  EXPECT_EQ(motion, 44);
  EXPECT_EQ(table.DEGetMoveType(&motion, "forward"), 0);
  EXPECT_EQ(ErrorId(), 6007);
}

TEST_F(StatementFile, WritesRowsInTheirFileForm) {
  ASSERT_EQ(LoadText(table,
                     "ON select CALL spin FOR 2\n"
                     "IN spin MOVE TURNLEFT BY 0.1 FOR 10\n"
                     "ON select MOVE AUTOLEVEL\n"
                     "AT W2007AA01AAAAAAAA FOG dense\n"
                     "ON open ZOOMIN STOP\n"),
            1);
  std::string path = Path("out.rvc");
  EXPECT_EQ(table.DEStoreToFile(path.c_str()), 1);
  EXPECT_EQ(Contents(path),
            "ON select CALL \"spin\" FOR 2\r\n"
            "IN spin MOVE TURNLEFT BY 0.1 FOR 10\r\n"
            "ON select MOVE AUTOLEVEL\r\n"
            "AT W2007AA01AAAAAAAA FOG \"dense\" BY 0\r\n"
            "ON open STOP\r\n");

  CRActionRow* row = nullptr;
  table.DESelectFirstActionRow(&row);
  char text[DE_MAX_ROW_TEXT + 1];
  table.DEEnableRowNumbering();
  EXPECT_EQ(table.DEWriteRow(text, row, 7), 1);
  EXPECT_STREQ(text, "007: ON select CALL \"spin\" FOR 2");
  table.DEDisableRowNumbering();
  EXPECT_EQ(table.DEWriteRow(text, row, 7), 1);
  EXPECT_STREQ(text, "ON select CALL \"spin\" FOR 2");
}

TEST_F(StatementFile, EmptyFilesAndBadPaths) {
  std::string empty = Path("empty.rvc");
  std::ofstream(empty).close();
  EXPECT_EQ(table.DELoadFromFile(empty.c_str()), 1);
  EXPECT_EQ(Describe(table), "");
  std::string out = Path("none.rvc");
  EXPECT_EQ(table.DEStoreToFile(out.c_str()), 0);  // nothing to write, yet the file is made
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(fs::file_size(out), 0u);

  EXPECT_EQ(table.DELoadFromFile(""), 0);
  EXPECT_EQ(table.DELoadFromFile(Path("missing.rvc").c_str()), 0);
  EXPECT_EQ(table.DEStoreToFile(""), 0);
  EXPECT_EQ(table.DEStoreToFile(Path("no/such/folder/x.rvc").c_str()), 0);
}

TEST_F(StatementFile, StoredPathsAreReadWithEitherSeparatorAndAnyCase) {
  fs::create_directories(dir / "Media");
  std::ofstream((dir / "Media" / "Spin.rvc").string()) << "ON select NULL\r\n";
  std::string stored = dir.string() + "\\MEDIA\\spin.RVC";
  EXPECT_EQ(table.DELoadFromFile(stored.c_str()), 1);
  EXPECT_EQ(Describe(table), "ON select NULL r-1 i0 b0");
}

TEST_F(StatementFile, EveryAcceptedRowIsWrittenAndReadsBack) {
  // Rows the reader accepts but whose plain form would not read back: an unknown event word, an
  // empty or spaced group name, texts with quotes, magnitudes and counts outside their usual
  // place, a text that fills a whole line.
  std::string longText(250, 'w');
  std::string source =
      "ON jump CALL \"x\"\n"
      "IN \"\" RETURN\n"
      "IN \"my group\" PLAY say\"hi\" BY 2\n"
      "IN #g\n"
      "IN \"#g\" MOVE AUTOLEVEL BY -1.5 FOR -3\n"
      "ON select AVISTOP BY 4\n"
      "ON select PLAY \"" + longText + "\" FOR 3\n"
      "ON select RUN\n"
      "ON select FOR 2 RUN\n"
      "AT M2007AAAAAAAAAAAA NULL FOR 0\n"
      "ON select BY -inf\n"
      "ON select CALL \"\" FOR 1\n"
      "ON open FOG \"\" BY 0.0000001\n"
      "ON cut ZOOMOUT BY 1.23456789\n";
  char comment[64] = "";
  ASSERT_EQ(LoadText(table, source), 1) << (table.DEGetComment(comment), comment);
  std::string before = Describe(table);
  ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), 12) << before;

  std::string path = Path("round.rvc");
  EXPECT_EQ(table.DEStoreToFile(path.c_str()), 1);
  CRDecide again;
  again.DEInitialise();
  ASSERT_EQ(again.DELoadFromFile(path.c_str()), 1) << Contents(path);
  EXPECT_EQ(Describe(again), before) << Contents(path);
  int id = 5;
  EXPECT_EQ(again.DEGetErrorID(&id), 0);
}

TEST_F(StatementFile, RowsOutsideTheFileFormDoNotSpoilTheRest) {
  ASSERT_EQ(LoadText(table, "ON select NULL\nON open NULL"), 1);
  // Rows made by an editor: one without a row type, one holding FOR as its action, a MOVE
  // without motion.
  auto* untyped = new CRActionRow;
  untyped->ARInitialise();
  untyped->ARSetEvent(20);
  untyped->ARSetAction(6);
  untyped->ARSetTextData("a.wav");
  CRActionRow* first = nullptr;
  table.DESelectFirstActionRow(&first);
  EXPECT_EQ(table.DEAppendActionRow(untyped), 1);
  auto* odd = new CRActionRow;
  odd->ARInitialise();
  odd->ARSetRowType(1);
  odd->ARSetEvent(21);
  odd->ARSetAction(12);
  table.DEAddActionRow(odd);
  auto* still = new CRActionRow;
  still->ARInitialise();
  still->ARSetRowType(2);
  still->ARSetGrouping("g");
  still->ARSetAction(2);
  table.DEAddActionRow(still);

  char text[DE_MAX_ROW_TEXT + 1];
  EXPECT_EQ(table.DEWriteRow(text, untyped, 0), 1);  // the listing shows it as it is
  EXPECT_STREQ(text, "select PLAY \"a.wav\"");

  std::string path = Path("mixed.rvc");
  EXPECT_EQ(table.DEStoreToFile(path.c_str()), 0);  // one row could not be written...
  CRDecide again;
  again.DEInitialise();
  ASSERT_EQ(again.DELoadFromFile(path.c_str()), 1) << Contents(path);
  EXPECT_EQ(Describe(again),  // ...but every other one was
            "ON select NULL r-1 i0 b0\nON open NULL r-1 i0 b0\nON deselect - r-1 i0 b0\n"
            "IN <g> - r-1 i0 b0");
}

TEST_F(StatementFile, StoreReplacesTheFileWhole) {
  std::string path = Path("keep.rvc");
  std::ofstream(path) << "ON select NULL\n";
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(LoadText(table, "ON open CALL g\nIN g RETURN"), 1);
  EXPECT_EQ(table.DEStoreToFile(path.c_str()), 1);
  EXPECT_EQ(Contents(path), "ON open CALL \"g\"\r\nIN g RETURN\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);  // no leftovers
}

// A reading that keeps the comments hands each its row; the write puts it back there: a comment
// line above its row (after the last row when it has none, or its row is gone), a comment that
// ended a row's line at the end of that row's.
TEST_F(StatementFile, CommentsAreWrittenBackWhereTheyStood) {
  const std::string text = "# head\r\nON select # picked\r\nCALL \"a\"\r\n   # indented\r\nIN a RETURN # done\r\n# tail\r\n";
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  ASSERT_NE(in, nullptr);
  DEComments comments;
  ASSERT_EQ(table.DELoadFromFile(in, &comments), 1);
  std::fclose(in);
  EXPECT_EQ(Describe(table), "ON select CALL \"a\" r-1 i0 b0\nIN <a> RETURN r-1 i0 b0");
  CRActionRow* first = nullptr;
  CRActionRow* second = nullptr;
  table.DESelectFirstActionRow(&first);
  table.DESelectNextActionRow(&second);
  const std::vector<std::tuple<std::string, const CRActionRow*, bool>> expected = {
      {"# head", first, false}, {"# picked", first, true}, {"   # indented", second, false},
      {"# done", second, true}, {"# tail", nullptr, false}};
  std::vector<std::tuple<std::string, const CRActionRow*, bool>> read;
  for (const DEComment& c : comments) read.emplace_back(c.text, c.row, c.endsRowLine);
  EXPECT_EQ(read, expected);

  const std::string path = Path("kept.rvc");
  ASSERT_EQ(table.DEStoreToFile(path.c_str(), comments), 1);
  EXPECT_EQ(Contents(path), "# head\r\nON select CALL \"a\" # picked\r\n   # indented\r\nIN a RETURN # done\r\n# tail\r\n");
  const CRActionRow gone;
  comments = {{"# first line", first, false}, {"# of a row gone", &gone, true}};
  ASSERT_EQ(table.DEStoreToFile(path.c_str(), comments), 1);
  EXPECT_EQ(Contents(path), "# first line\r\nON select CALL \"a\"\r\nIN a RETURN\r\n# of a row gone\r\n");
}

TEST_F(StatementFile, ListOperationsAndCopies) {
  ASSERT_EQ(LoadText(table, "ON select CALL a\nON open CALL b\nON cut CALL c"), 1);
  CRActionRow* row = nullptr;
  EXPECT_EQ(table.DEGetSelectedActionRow(&row), 0);
  auto make = [](const char* text) {
    auto* r = new CRActionRow;
    r->ARInitialise();
    r->ARSetRowType(2);
    r->ARSetGrouping(text);
    return r;
  };
  auto* spare = make("x");
  EXPECT_EQ(table.DEInsertActionRow(spare), 0);  // nothing selected
  EXPECT_EQ(table.DEAppendActionRow(spare), 0);
  EXPECT_EQ(table.DEDeleteSelectedActionRow(), 0);

  table.DESelectFirstActionRow(&row);
  table.DESelectNextActionRow(&row);                 // open
  EXPECT_EQ(table.DEInsertActionRow(spare), 1);      // before open, selected
  EXPECT_EQ(table.DEAppendActionRow(make("y")), 1);  // after x, selected
  EXPECT_EQ(table.DEDeleteSelectedActionRow(), 1);   // y goes again
  EXPECT_EQ(table.DEGetSelectedActionRow(&row), 0);
  EXPECT_EQ(Describe(table),
            "ON select CALL \"a\" r-1 i0 b0\nIN <x> - r-1 i0 b0\nON open CALL \"b\" r-1 i0 b0\n"
            "ON cut CALL \"c\" r-1 i0 b0");
  table.DESelectFirstActionRow(&row);
  while (table.DESelectNextActionRow(&row)) {
  }
  EXPECT_EQ(table.DESelectNextActionRow(&row), 0);  // at the end the selection stays
  EXPECT_EQ(table.DEGetSelectedActionRow(&row), 1);

  // A row that is not in the table cannot be a place to insert at or delete.
  CRActionRow foreign;
  foreign.ARInitialise();
  table.DESetSelectedActionRow(&foreign);
  auto* orphan = make("z");
  EXPECT_EQ(table.DEInsertActionRow(orphan), 0);
  EXPECT_EQ(table.DEAppendActionRow(orphan), 0);
  delete orphan;
  EXPECT_EQ(table.DEDeleteSelectedActionRow(), 0);
  EXPECT_EQ(table.DEGetSelectedActionRow(&row), 0);

  table.DESetItemScaleFactor(2.5f);
  CRDecide copy;
  copy.DEInitialise();
  EXPECT_EQ(copy.DECopyFrom(&table), 1);
  EXPECT_EQ(Describe(copy), Describe(table));
  CRDecide empty;
  empty.DEInitialise();
  EXPECT_EQ(copy.DECopyFrom(&empty), 0);
  EXPECT_EQ(Describe(copy), "");
  table.DEDeleteAllActionRows();
  EXPECT_EQ(table.DESelectFirstActionRow(&row), 0);
}
