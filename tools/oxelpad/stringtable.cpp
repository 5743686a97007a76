/*
 * Maps message numbers to fixed English texts through one lookup. Callers show some texts as they
 * are and extend others: those that end in "Check Row " or "First call is " keep their last blank
 * because CheckMessage appends the row number straight after it. Changing such an ending changes
 * the message the user reads.
 */
#include "stringtable.h"

#include <map>

namespace oxelpad {

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed. It is not null for any id, which lets callers build a std::string from it without a test.
const char* String(int id) {
  // Built once, on the first call, and only read afterwards. A number added to StringId also needs
  // its entry here, since nothing ties the two together at compile time; without one the user
  // would get an empty message. If a number were entered twice, the map would keep one of the
  // entries without a complaint.
  static const std::map<int, const char*> kTable = {
      {kStrCannotRead,
       "The editor cannot read the source file.\nThe file may be invalid or corrupt.\n"
       "Please choose another file to work from."},
      {kStrLoadTitle, "Load file for OXEL editor"},
      {kStrOxelFilter, "OXEL files (*.rvc)"},
      {kStrEditRowTitle, "Edit Row"},
      {kStrEditRowNoPick, "Please select the row you want to edit."},
      {kStrSaveAsFilter, "OXEL files (*.rvc)|*.rvc||"},
      {kStrReplaceTitle, "Replace Current Row"},
      {kStrReplaceNoSelection, "Please select the row you wish to replace."},
      {kStrUseInsertFirst, "Please use \"Insert\" to add the first row."},
      {kStrInsertTitle, "Insert Before Current Row"},
      {kStrInsertNoSelection, "Please select a row."},
      {kStrAppendTitle, "Append After Current Row"},
      {kStrAppendNoSelection, "Please select a row."},
      {kStrDeleteTitle, "Delete Current Row"},
      {kStrDeleteNoSelection, "Please select a row."},
      {kStrNothingToDelete, "There are no rows to delete."},
      {kStrValidateTitle, "Validate OXEL Statements"},
      {kStrRowOrder,
       "ERROR: All \"ON\" and \"AT\" statements must appear\nbefore any \"IN\" statements.\nCheck Row "},
      {kStrNoRows, "ERROR: There are no OXEL rows."},
      {kStrFirstRow, "ERROR: The first OXEL row must be\nan \"ON\" row or an \"AT\" row."},
      {kStrOrderOk, "The order of OXEL statements is OK."},
      {kStrInWithoutEvent, "ERROR: Every \"IN\" statement must mention an event.\nCheck Row "},
      {kStrInListWithoutReturn, "ERROR: \"IN\" event lists must end with RETURN.\nCheck Row "},
      {kStrFirstInOnlyReturns, "ERROR: The first \"IN\" event only RETURNs.\nCheck Row "},
      {kStrLastInWithoutReturn, "ERROR: The last \"IN\" statement is missing RETURN.\nCheck Row "},
      {kStrRowInvalid, "ERROR: The working row is not valid."},
      {kStrCalledTwice,
       "ERROR: Each \"IN\" event must be\ncalled from one and only one CALL action.\nFirst call is "},
      {kStrChooseFileTitle, "Choose an OXEL File for Editing"},
      {kStrChooseActionFileTitle, "Choose a file for this Action"},
      {kStrSoundFilter, "Sound Files (*.wav)"},
      {kStrShapeFilter, "Talvo Shape Files (*.rsf,*.rav) and OXEL (*.rvc)"},
      {kStrWorldFilter, "Talvo World Files (*.rwq)"},
      // Programs on Linux carry no ending: runnable files and desktop entries.
      {kStrProgramFilter, "Programs (executable files, *.desktop)"},
      {kStrAtValidateTitle, "Validate \"AT\" Criteria"},
      {kStrAtOk, "OK.  \"AT\" criteria conform to rules."},
      {kStrAtAllAbove,
       "ERROR: When you select \"All\" for a time unit, \"All\" must also be selected for each larger "
       "time unit.  e.g. \"All\" hours needs to have \"All\" days and \"All\" years."},
      {kStrAtKind, "ERROR: The \"AT\" criteria must use either weekly or monthly date descriptions."},
      {kStrAtOnceBelow,
       "ERROR: When you select \"Once\" for a time unit, \"Once\" must also be selected for each smaller "
       "time unit.  e.g. \"Once\" hours needs \"Once\" minutes, seconds and clicks."},
      {kStrLeaveTitle, "Leaving OXEL Editor..."},
      {kStrCannotSave,
       "WARNING: Cannot save to the current file. Please\nuse the Save button to choose another filename."},
      {kStrDidNotSave, "WARNING: Did not save file. Please use Cancel\nbutton to quit without saving."},
      {kStrUnappliedRow,
       "You have not applied your current Working Row.\nAre you sure you want to leave?\n"
       "Click on Yes to ignore the current Working Row."},
      {kStrSavingTitle, "Saving OXEL File..."},
      {kStrRecordingFilter, "Talvo Recorded Input Files (*.rkp)"},
      {kStrAviFilter, "AVI Files (*.avi)"},
  };
  // find is used because the map is const and operator[] would insert missing keys. The numbering
  // has gaps, so 108 or 144 ends here with "", as does the 0 of a passed check.
  auto found = kTable.find(id);
  return found == kTable.end() ? "" : found->second;
}

}  // namespace oxelpad
