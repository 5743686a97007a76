// What the user is told when the program cannot go on (a fatal message of the engine, or no world
// left to start on): the engine's message and its comment (the file and the cause), then that the
// program closes. The program tells it itself, in a box that waits for OK: a notice window of
// another program could go with the program's end before the user read it.
#pragma once

#include <string>

class CTalvoInfo;
class QWidget;

// A message the catalogue held, taken out to be told later or put back.
struct DKPendingMessage {
  int type = 0;
  unsigned int id = 0;
  std::string text;     // the message's text
  std::string comment;  // "" for none
  // Text and comment as the user reads them: the comment (the file and the cause) a paragraph of
  // its own below the text, ending as a sentence does.
  std::string Told() const;
};

// Takes the pending message out of the catalogue, which is reset (nothing pending, message 5,
// no comment) as showing a message resets it.
DKPendingMessage DKTakePendingMessage(CTalvoInfo& info);
// Makes it pending again, without a second entry in the error log.
void DKPutBackPendingMessage(CTalvoInfo& info, const DKPendingMessage& message);

// Tells the fatal end: the message, that the program closes, and what the user can do about it (a
// hint, "" for none); written to stderr, and shown in a box over owner that waits for OK (or, when
// the hint asks a question, for Yes or No), unless no box reaches a user here (no display). Whether
// the user answered Yes.
bool DKTellFatalEnd(QWidget* owner, const std::string& message, const std::string& hint, bool asks = false);
