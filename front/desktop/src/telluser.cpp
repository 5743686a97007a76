/*
 * Sends messages for the user to stderr first and then, where a box can reach someone, into a
 * message box whose answer is returned. Every line goes out through DKTellOnStderr, which
 * remembers it so that DKTellAndLog does not repeat a text that a box has just told. With a
 * catalogue, the message also goes into the error log.
 */
#include "telluser.h"

#include <QCoreApplication>
#include <cstdio>

#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "platform/ui/seams.h"

namespace {

std::string& LastToldOnStderr() {
  static std::string text;
  return text;
}

}  // namespace

void DKTellOnStderr(const std::string& text) {
  const std::string program = QCoreApplication::applicationName().toStdString();
  std::fprintf(stderr, "%s: %s\n", program.empty() ? "talvo" : program.c_str(), text.c_str());
  // Flushed here so that the line is out before a box opens and waits for its answer.
  std::fflush(stderr);
  LastToldOnStderr() = text;
}

int DKTellUser(QWidget* owner, const std::string& text, const std::string& caption, unsigned style) {
  DKTellOnStderr(text);
  if (!platform::ui::MessageBoxesReachUser()) return platform::ui::IDOK;
  return platform::ui::MessageBox(owner, text, caption, style);
}

int DKAskUser(QWidget* owner, const std::string& text, const std::string& caption, unsigned icon,
              const std::vector<platform::ui::BoxButton>& buttons) {
  DKTellOnStderr(text);
  if (!platform::ui::MessageBoxesReachUser()) return platform::ui::IDCANCEL;
  return platform::ui::MessageBox(owner, text, caption, icon, buttons);
}

void DKTellAndLog(CTalvoInfo* info, const std::string& text, const std::string& comment) {
  // Only the latest line is compared: once a comment has followed a text, the same text is written
  // again.
  if (text != LastToldOnStderr()) DKTellOnStderr(text);
  if (!comment.empty()) DKTellOnStderr(comment);
  if (!info) return;
  // The entry's comment is the catalogue's: the pending one is kept as it was.
  char kept[RU_MAX_PATH + 1] = "";
  info->RIGetComment(kept);
  info->RISetComment(comment.c_str());
  info->RIFlushInfoMessage(text.c_str());
  info->RISetComment(kept);
}

void DKTellUnanswered(CTalvoInfo* info, const std::string& signal, const std::string& title, const std::string& text) {
  DKTellAndLog(info, text.empty() ? title : text,
               signal + " closed the box \"" + title + "\" unanswered; the program ends.");
}
