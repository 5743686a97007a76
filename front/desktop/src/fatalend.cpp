#include "fatalend.h"

#include <QCoreApplication>
#include <cstdio>
#include <string_view>

#include "corekit/errorids.h"
#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "platform/ui/ids.h"
#include "telluser.h"

namespace {

constexpr int kCaptionString = 5;  // "TALVO Message"
constexpr int kClosesString = 6;   // "TALVO cannot go on and will close."

std::string ProgramString(int id, const char* otherwise) {
  char text[RU_MAX_PATH + 1] = "";
  return RULoadString(id, text, sizeof text) && text[0] ? text : otherwise;
}

}  // namespace

std::string DKPendingMessage::Told() const {
  if (comment.empty()) return text;
  const bool ended = std::string_view(".!?").find(comment.back()) != std::string_view::npos;
  return text + "\n\n" + comment + (ended ? "" : ".");
}

DKPendingMessage DKTakePendingMessage(CTalvoInfo& info) {
  DKPendingMessage taken;
  char comment[RU_MAX_PATH + 1] = "";
  info.RIGetInfoType(&taken.type);
  info.RIGetInfoMessage(&taken.id);
  info.RIGetInfoText(taken.text);
  info.RIGetComment(comment);
  taken.comment = comment;
  info.RISetInfoType(0);
  info.RISetInfoMessage(corekit::kNoError);
  info.RISetComment("");
  return taken;
}

void DKPutBackPendingMessage(CTalvoInfo& info, const DKPendingMessage& message) {
  info.RISetInfoType(0);  // the message is logged as it is set while a type is pending: it was
  info.RISetInfoMessage(message.id);
  info.RISetComment(message.comment.c_str());
  info.RISetInfoType(message.type);
}

bool DKTellFatalEnd(QWidget* owner, const std::string& message, const std::string& hint, bool asks) {
  std::string told = ProgramString(kClosesString, "TALVO cannot go on and will close.");
  if (!message.empty()) told = message + "\n\n" + told;
  if (!hint.empty()) told += " " + hint;
  return DKTellUser(owner, told, ProgramString(kCaptionString, "TALVO Message"),
                    (asks ? platform::ui::MB_YESNO : platform::ui::MB_OK) | platform::ui::MB_ICONSTOP) ==
         platform::ui::IDYES;
}
