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

int CRWorld::WOAddHeld(long blocks, long rows) {
  m_held.blocks += blocks;
  m_held.rows += rows;
  return 1;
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
  tagHeldCount after = m_held;
  if (!room || room->heldBy != this) {
    after.blocks += 1 + (room ? room->held.blocks : 0);
    after.rows += room ? room->held.rows : 0;
  }
  after.blocks += blocks;
  after.rows += rows;
  std::string cause;
  if (after.blocks > corekit::kMostWorldBlocks)
    cause = "the world would hold more than " + std::to_string(corekit::kMostWorldBlocks) + " rooms and items";
  else if (after.rows > corekit::kMostLoadStatementRows)
    cause = "the world's items would hold more than " + std::to_string(corekit::kMostLoadStatementRows) +
            " statement rows";
  else
    return 1;
  // Each report is a line of the error log and a notice: statements that ask tick after tick are
  // told once, and again only once the world holds less than it did then.
  const bool told = m_fullSaid && m_held.blocks >= m_fullSaidAt.blocks && m_held.rows >= m_fullSaidAt.rows;
  if (!m_askingAgain || !told) WHReport(corekit::enginemsg::kMsgWorldFull, kTypeShown, cause.c_str());
  m_fullSaid = 1;
  m_fullSaidAt = m_held;
  return 0;
}
