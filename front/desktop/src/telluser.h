// What the desktop and the presentation player tell their user where they cannot go on (a start
// that fails, the fatal end): always on stderr, where a user who started the program from a
// terminal or a script reads it, and in a box where a box reaches someone. Without a display (Qt's
// "offscreen" or "minimal" platform) no box is shown: nobody could ever answer it, and the program
// would wait for ever instead of ending with its exit code. A program ended by a signal asks
// nobody: what its boxes said, or would have said, goes to stderr and the error log.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/seams.h"

class CTalvoInfo;
class QWidget;

// Writes "<program>: text" to stderr, then shows text in a box over owner (null: the default
// owner) with the caption and the MB_ buttons and icon of style, unless no box reaches a user here.
// The box's answer; the first button's (IDOK) when none was shown.
int DKTellUser(QWidget* owner, const std::string& text, const std::string& caption, unsigned style);

// The same with buttons of the box's own (platform::ui::Prompter::Ask): the id of the button
// pressed; IDCANCEL when nobody answered (no box reaches a user here, or a signal closed it).
int DKAskUser(QWidget* owner, const std::string& text, const std::string& caption, unsigned icon,
              const std::vector<platform::ui::BoxButton>& buttons);

// Writes "<program>: text" to stderr.
void DKTellOnStderr(const std::string& text);

// Tells text on stderr, then comment there ("" for none), and writes text to info's error log (null:
// none yet) with comment as the entry's comment.
void DKTellAndLog(CTalvoInfo* info, const std::string& text, const std::string& comment);

// A box the signal (its name, "SIGTERM") closed unanswered, or that it kept from opening: what it
// said (title, and text when it had one) on stderr, unless DKTellUser has just written that text
// there, and in info's error log (null: none yet), with the signal's word that the program ends.
void DKTellUnanswered(CTalvoInfo* info, const std::string& signal, const std::string& title, const std::string& text);
