// CRWorld: what the world holds, weighed against what a load lets in. Whatever comes into the
// running world (a paste, a group, a wizard's item or room, a dropped file) must leave a world
// that its own save could load again; past that it is refused and said.
#include <string>

#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "report.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum { kTypeShown = 2 };

}  // namespace

ELoadBound WHLoadBoundPassed(const tagHeldCount& held) {
  if (held.blocks > corekit::kMostWorldBlocks) return ELoadBound::kBlocks;
  if (held.rows > corekit::kMostLoadStatementRows) return ELoadBound::kRows;
  return ELoadBound::kNone;
}

std::string WHLoadBoundText(ELoadBound bound) {
  switch (bound) {
    case ELoadBound::kBlocks:
      return "more than " + std::to_string(corekit::kMostWorldBlocks) + " rooms and items";
    case ELoadBound::kRows:
      return "more than " + std::to_string(corekit::kMostLoadStatementRows) + " statement rows";
    case ELoadBound::kNone:
      break;
  }
  return "";
}

int CRWorld::WOSetReadingWhole(int flag) {
  m_readingWhole = flag;
  return 1;
}

int CRWorld::WOSetAskingAgain(int flag) {
  m_askingAgain = flag;
  return 1;
}

int CRWorld::WOMayHold(const CRSector* room, long blocks, long rows) {
  if (m_readingWhole) return 1;
  // A room the list does not hold yet comes in with what it holds already; a new one is a block.
  const tagHeldCount coming = !room ? tagHeldCount{1, 0}
                              : room->heldCount.CountsIn(&heldCount) ? tagHeldCount{}
                                                                     : room->heldCount.Held();
  const tagHeldCount& now = heldCount.Held();
  const ELoadBound past = WHLoadBoundPassed({now.blocks + coming.blocks + blocks, now.rows + coming.rows + rows});
  if (past == ELoadBound::kNone) return 1;
  const std::string cause =
      (past == ELoadBound::kBlocks ? "the world would hold " : "the world's items would hold ") + WHLoadBoundText(past);
  // Each report is a line of the error log and a notice: statements that ask tick after tick are
  // told once, and again only once the world holds less than it did then.
  const bool told = m_fullSaidAt && now.blocks >= m_fullSaidAt->blocks && now.rows >= m_fullSaidAt->rows;
  if (!m_askingAgain || !told) WHReport(corekit::enginemsg::kMsgWorldFull, kTypeShown, cause.c_str());
  m_fullSaidAt = now;
  return 0;
}
