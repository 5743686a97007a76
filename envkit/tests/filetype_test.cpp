/*
 * Checks one file type record: its text and number fields, copying between records, the tags that
 * name its fields in a file, and the exchange of fields with an item's properties. A table of
 * setter and getter pairs runs the same checks over the text fields. Getters return 0 for a field
 * that is not set and leave the caller's buffer alone, and many expectations here rest on that.
 */
#include "envkit/filetype.h"

#include <gtest/gtest.h>

#include <string>

#include "corekit/texthelp.h"
#include "recordkit/itemprop.h"

namespace {

using Setter = int (CRFileType::*)(const char*);
using Getter = int (CRFileType::*)(char*) const;

// One row for each text field, pairing its setter and getter with the size of its storage. The
// width counts the terminator, so the longest text kept is one character shorter. A new text field
// needs a row here to be covered by the loops below.
const struct TextField {
  const char* name;
  Setter set;
  Getter get;
  size_t width;
} kTextFields[] = {
    {"type", &CRFileType::FTSetFileType, &CRFileType::FTGetFileType, FT_TEXT},
    {"ending", &CRFileType::FTSetFileEnding, &CRFileType::FTGetFileEnding, FT_TEXT},
    {"program", &CRFileType::FTSetExecutable, &CRFileType::FTGetExecutable, FT_TEXT},
    {"command", &CRFileType::FTSetCommandLine, &CRFileType::FTGetCommandLine, FT_COMMAND},
    {"folder", &CRFileType::FTSetWorkingDir, &CRFileType::FTGetWorkingDir, FT_TEXT},
    {"statements", &CRFileType::FTSetOXELFile, &CRFileType::FTGetOXELFile, FT_TEXT},
    {"shape", &CRFileType::FTSetUnSelectedShape, &CRFileType::FTGetUnSelectedShape, FT_TEXT},
    {"selected shape", &CRFileType::FTSetSelectedShape, &CRFileType::FTGetSelectedShape, FT_TEXT},
    {"texture", &CRFileType::FTSetTexture, &CRFileType::FTGetTexture, FT_TEXT},
    {"icon index", &CRFileType::FTSetIconIndex, &CRFileType::FTGetIconIndex, FT_TEXT},
    {"selection sound", &CRFileType::FTSetSelectedSound, &CRFileType::FTGetSelectedSound, FT_TEXT},
    {"collision sound", &CRFileType::FTSetCollideSound, &CRFileType::FTGetCollideSound, FT_TEXT},
    {"opening sound", &CRFileType::FTSetOpenSound, &CRFileType::FTGetOpenSound, FT_TEXT},
    {"deletion sound", &CRFileType::FTSetDeleteSound, &CRFileType::FTGetDeleteSound, FT_TEXT},
};

// Folds the getter's result and its buffer into one string. A getter that returns 0 gives "0:"
// followed by the buffer, so "0:untouched" proves both that the field is unset and that nothing
// was written. The buffer has the command's width and serves the other fields too.
std::string Get(const CRFileType& type, Getter get) {
  char out[FT_COMMAND] = "untouched";
  return (type.*get)(out) ? out : "0:" + std::string(out);
}

// A type with every field set.
void FillType(CRFileType& type) {
  type.FTInitialise();
  type.FTSetFileType("Text document");
  type.FTSetFileEnding(".txt");
  type.FTSetExecutable("/usr/bin/mousepad");
  type.FTSetCommandLine("mousepad %");
  type.FTSetWorkingDir("/home/u/docs");
  type.FTSetOXELFile("text.rvc");
  type.FTSetUnSelectedShape("page.rsf");
  type.FTSetSelectedShape("page_sel.rsf");
  type.FTSetTexture("page.bmp");
  type.FTSetIconIndex("3");
  type.FTSetSelectedSound("sel.wav");
  type.FTSetCollideSound("bump.wav");
  type.FTSetOpenSound("open.wav");
  type.FTSetDeleteSound("gone.wav");
  // Both numbers differ from zero and from each other, so a mix-up of the two shows when an item
  // is filled from this type.
  type.FTSetFootPrintDisabled(2);
  type.FTSetTiling(4);
}

TEST(FileType, FreshTypeHasNothingSetAndZeroCountsAsSet) {
  CRFileType type;
  ASSERT_EQ(type.FTInitialise(), 1);
  for (const TextField& f : kTextFields) EXPECT_EQ(Get(type, f.get), "0:untouched") << f.name;
  // An arbitrary start value: still finding 77 after both calls shows that a failed getter does
  // not write.
  int n = 77;
  EXPECT_EQ(type.FTGetTiling(&n), 0);
  EXPECT_EQ(type.FTGetFootPrintDisabled(&n), 0);
  EXPECT_EQ(n, 77);

  // Zero is a real value, told apart from FT_UNSET, which takes the setting away again.
  ASSERT_EQ(type.FTSetTiling(0), 1);
  EXPECT_EQ(type.FTGetTiling(&n), 1);
  EXPECT_EQ(n, 0);
  type.FTSetTiling(FT_UNSET);
  EXPECT_EQ(type.FTGetTiling(&n), 0);
}

TEST(FileType, TextsRoundTripAndAreCutToTheirWidth) {
  CRFileType type;
  type.FTInitialise();
  for (const TextField& f : kTextFields) {
    const std::string value = std::string(f.name) + " value";
    ASSERT_EQ((type.*f.set)(value.c_str()), 1);
    EXPECT_EQ(Get(type, f.get), value);
    // Forty characters too many come back as width - 1 of them, the last place being kept for the
    // terminator.
    const std::string tooLong(f.width + 40, 'x');
    (type.*f.set)(tooLong.c_str());
    EXPECT_EQ(Get(type, f.get), std::string(f.width - 1, 'x')) << f.name;
    // Null is refused, while the empty text on the next line is accepted and clears the field.
    EXPECT_EQ((type.*f.set)(nullptr), 0);
    ASSERT_EQ((type.*f.set)(""), 1);  // empty again: not set
    EXPECT_EQ(Get(type, f.get), "0:untouched");
  }
}

TEST(FileType, CopyTakesTheSetFieldsAndDropsTheRest) {
  CRFileType full, copy;
  FillType(full);
  copy.FTInitialise();
  ASSERT_EQ(copy.FTCopyFrom(&full), 1);
  // The comparison covers the getter's result as well as the text, since Get folds both together.
  for (const TextField& f : kTextFields) EXPECT_EQ(Get(copy, f.get), Get(full, f.get)) << f.name;

  // The target still holds every field from the full type, so copying a type with just an ending
  // shows that unset fields are cleared rather than merged.
  CRFileType sparse;
  sparse.FTInitialise();
  sparse.FTSetFileEnding(".doc");
  ASSERT_EQ(copy.FTCopyFrom(&sparse), 1);
  EXPECT_EQ(Get(copy, &CRFileType::FTGetFileEnding), ".doc");
  EXPECT_EQ(Get(copy, &CRFileType::FTGetFileType), "0:untouched");
  int n = 0;
  EXPECT_EQ(copy.FTGetTiling(&n), 0);

  ASSERT_EQ(copy.FTCopyFrom(&copy), 1);  // onto itself: unchanged
  EXPECT_EQ(Get(copy, &CRFileType::FTGetFileEnding), ".doc");
  EXPECT_EQ(copy.FTCopyFrom(nullptr), 0);
}

// The tag must open the line, in capitals, with its closing bracket right after three letters:
// "[TYPE]" and " [TYP]" both fail. What follows is not looked at, so "[TYP]anything" passes. The
// codes run from 0 to 15, one for each tag.
TEST(FileType, RecognisesTheSixteenTagsAtTheStartOfALine) {
  const struct {
    const char* line;
    int result, code;
  } cases[] = {
      {"[TYP][4]Text", 1, 0},  {"[TYP]anything", 1, 0}, {"[END][4].txt", 1, 1},   {"[CMD]", 1, 2},
      {"[EXC]", 1, 3},         {"[DIR]", 1, 4},         {"[EVA]", 1, 5},          {"[USH]", 1, 6},
      {"[SHP]", 1, 7},         {"[TXT]", 1, 8},         {"[ICO]", 1, 9},          {"[TIL]", 1, 10},
      {"[FOO]", 1, 11},        {"[SND]", 1, 12},        {"[COL]", 1, 13},         {"[OPN]", 1, 14},
      {"[DEL][2]ab", 1, 15},   {"[TYPE][1]x", 0, -1},   {"[typ][1]x", 0, -1},     {" [TYP]", 0, -1},
      {"[FTLS]", 0, -1},       {"[TY", 0, -1},          {"", 0, -1},
  };
  for (const auto& c : cases) {
    // Starts at -1, which the failing cases expect back, so a line that is not recognised must
    // leave the code unwritten.
    int code = -1;
    EXPECT_EQ(CRFileType::FTIsFileTypeTag(c.line, &code), c.result) << c.line;
    EXPECT_EQ(code, c.code) << c.line;
  }
  EXPECT_EQ(CRFileType::FTIsFileTypeTag(nullptr, nullptr), 0);
}

TEST(FileType, FillsAnItemWithWhatItHasSet) {
  CRFileType type;
  FillType(type);
  CItemProp item;
  item.IPInitialise();
  ASSERT_EQ(type.FTType2Prop(&item), 1);
  EXPECT_STREQ(item.iconType, "Text document");
  EXPECT_STREQ(item.command, "mousepad %");
  EXPECT_STREQ(item.statementFile, "text.rvc");
  EXPECT_STREQ(item.selectedShapeFile, "page_sel.rsf");
  EXPECT_STREQ(item.workingFolder, "/home/u/docs");
  EXPECT_STREQ(item.textureFile, "page.bmp");
  EXPECT_STREQ(item.iconIndex, "3");
  EXPECT_EQ(item.tileAcross, 4);
  EXPECT_EQ(item.footprintDetail, 2);
  EXPECT_STREQ(item.shapeFile, "page.rsf");
  EXPECT_STREQ(item.collisionSound, "bump.wav");
  EXPECT_STREQ(item.selectionSound, "sel.wav");
  EXPECT_STREQ(item.openingSound, "open.wav");
  EXPECT_STREQ(item.deletionSound, "gone.wav");
  EXPECT_STREQ(item.target, "");  // ending and program stay with the type

  // A type without a texture leaves the texture, icon index and tiling alone, and so does every
  // field it has not set.
  CRFileType bare;
  bare.FTInitialise();
  bare.FTSetIconIndex("9");
  bare.FTSetTiling(7);
  bare.FTSetOpenSound("other.wav");
  // The item still carries the values from the first fill. Icon index 9 and tiling 7 are held back
  // because this type has no texture, while the opening sound does not depend on one and replaces
  // "open.wav".
  ASSERT_EQ(bare.FTType2Prop(&item), 1);
  EXPECT_STREQ(item.textureFile, "page.bmp");
  EXPECT_STREQ(item.iconIndex, "3");
  EXPECT_EQ(item.tileAcross, 4);
  EXPECT_STREQ(item.openingSound, "other.wav");
  EXPECT_STREQ(item.iconType, "Text document");
  EXPECT_EQ(item.footprintDetail, 2);
  EXPECT_EQ(bare.FTType2Prop(nullptr), 0);
}

TEST(FileType, TextsLongerThanTheItemsFieldsAreCut) {
  CRFileType type;
  type.FTInitialise();
  // Exactly fills the type's own command field, so any cut seen below happens on the way into the
  // item.
  const std::string command(FT_COMMAND - 1, 'c');
  type.FTSetCommandLine(command.c_str());
  // Needed for the icon index to reach the item at all, as it travels only with a texture.
  type.FTSetTexture("t.bmp");
  type.FTSetIconIndex("12345678901234567890");
  CItemProp item;
  item.IPInitialise();
  type.FTType2Prop(&item);
  EXPECT_EQ(std::string(item.command), std::string(RK_TEXT - 1, 'c'));
  // Of the twenty digits the item keeps the first sixteen.
  EXPECT_STREQ(item.iconIndex, "1234567890123456");
}

TEST(FileType, TakesEveryFieldFromAnItemButEndingAndProgram) {
  CRFileType type;
  // Starting from a full type lets the checks tell a field the item cleared from one that was
  // never set.
  FillType(type);
  CItemProp item;
  item.IPInitialise();
  RUSafeStrncpy(item.iconType, "Picture", RU_MAX_PATH);
  RUSafeStrncpy(item.textureFile, "pic.bmp", RU_MAX_PATH);
  item.selectionSound[0] = '\0';
  item.tileAcross = -1;
  item.footprintDetail = 0;
  ASSERT_EQ(type.FTProp2Type(&item), 1);
  EXPECT_EQ(Get(type, &CRFileType::FTGetFileType), "Picture");
  EXPECT_EQ(Get(type, &CRFileType::FTGetTexture), "pic.bmp");
  // This also requires a fresh item to have an icon index: an empty one would make Get return
  // "0:untouched" instead.
  EXPECT_EQ(Get(type, &CRFileType::FTGetIconIndex), item.iconIndex);
  EXPECT_EQ(Get(type, &CRFileType::FTGetSelectedSound), "0:untouched");  // emptied by the item
  // The fresh item's command is empty, and that emptiness overwrites "mousepad %".
  EXPECT_EQ(Get(type, &CRFileType::FTGetCommandLine), "0:untouched");
  EXPECT_EQ(Get(type, &CRFileType::FTGetFileEnding), ".txt");
  EXPECT_EQ(Get(type, &CRFileType::FTGetExecutable), "/usr/bin/mousepad");
  int n = 5;
  EXPECT_EQ(type.FTGetTiling(&n), 0);  // the item's -1 is copied as it is
  // The item's footprint of 0 arrives as a set value, unlike its tiling of -1, which reads as
  // unset.
  EXPECT_EQ(type.FTGetFootPrintDisabled(&n), 1);
  EXPECT_EQ(n, 0);

  // Back into a fresh item, the fields come out as they went in.
  CItemProp again;
  again.IPInitialise();
  type.FTType2Prop(&again);
  EXPECT_STREQ(again.iconType, "Picture");
  EXPECT_STREQ(again.textureFile, "pic.bmp");
  EXPECT_EQ(type.FTProp2Type(nullptr), 0);
}

}  // namespace
