// CRWorld: what the world holds, weighed against what a load lets in. Whatever comes into the
// running world (a paste, a group, a wizard's item or room, a dropped file) must leave a world
// that its own save could load again; past that it is refused and said.
#include <cstdint>
#include <optional>
#include <string>

#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "engine.h"
#include "report.h"
#include "statementread.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

enum { kTypeShown = 2 };

std::string MostFileMiB() { return std::to_string(corekit::kMostWorldFileBytes >> 20) + " MiB"; }

}  // namespace

ELoadBound WHLoadBoundPassed(const tagHeldCount& held) {
  if (held.blocks > corekit::kMostWorldBlocks) return ELoadBound::kBlocks;
  if (held.rows > corekit::kMostLoadStatementRows) return ELoadBound::kRows;
  if (held.statementBytes > corekit::kMostLoadStatementBytes) return ELoadBound::kStatementBytes;
  if (held.fileBytes > corekit::kMostWorldFileBytes) return ELoadBound::kFileBytes;
  return ELoadBound::kNone;
}

std::string WHWouldHoldText(ELoadBound bound, const std::string& world, const std::string& its) {
  switch (bound) {
    case ELoadBound::kBlocks:
      return world + " would hold " + WHLoadBoundText(bound);
    case ELoadBound::kRows:
      return its + " items would hold " + WHLoadBoundText(bound);
    case ELoadBound::kStatementBytes:
      return world + " would name " + WHLoadBoundText(bound);
    case ELoadBound::kFileBytes:
      return its + " file would be larger than " + MostFileMiB();
    case ELoadBound::kNone:
      break;
  }
  return "";
}

std::string WHLoadBoundText(ELoadBound bound) {
  switch (bound) {
    case ELoadBound::kBlocks:
      return "more than " + std::to_string(corekit::kMostWorldBlocks) + " rooms and items";
    case ELoadBound::kRows:
      return "more than " + std::to_string(corekit::kMostLoadStatementRows) + " statement rows";
    case ELoadBound::kStatementBytes:
      return "statement files of more than " + std::to_string(corekit::kMostLoadStatementBytes) + " bytes";
    case ELoadBound::kFileBytes:
      return "a file of more than " + MostFileMiB();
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

int CRWorld::WOMayHold(const CRSector* room, long blocks, long rows, const CRStatementFileTally* files) {
  if (m_readingWhole) return 1;
  // A room the list does not hold yet comes in with what it holds already; a new one is a block.
  const bool roomComing = room && !room->heldCount.CountsIn(&heldCount);
  const tagHeldCount coming = !room ? tagHeldCount{1, 0} : roomComing ? room->heldCount.Held() : tagHeldCount{};
  const tagHeldCount& now = heldCount.Held();
  // Each statement file counts once: those the world names already add nothing.
  const CRStatementFileTally& named = heldCount.StatementFiles();
  std::uint64_t bytes = now.statementBytes;
  if (roomComing)
    room->heldCount.StatementFiles().ForEach([&](const tagStatementFileWeight& file, long) {
      if (!named.Names(file.version)) bytes += file.bytes;
    });
  if (files)
    files->ForEach([&](const tagStatementFileWeight& file, long) {
      if (!named.Names(file.version) && !(roomComing && room->heldCount.StatementFiles().Names(file.version)))
        bytes += file.bytes;
    });
  return MayHoldWith({now.blocks + coming.blocks + blocks, now.rows + coming.rows + rows, bytes});
}

int CRWorld::WOMayHoldAsIs() { return m_readingWhole ? 1 : MayHoldWith(heldCount.Held()); }

int CRWorld::WOMayHoldFile(std::uint64_t bytes) {
  if (m_readingWhole) return 1;
  tagHeldCount weighed = heldCount.Held();
  weighed.fileBytes = bytes;
  return MayHoldWith(weighed);
}

CRWorld::SharedByBlocks CRWorld::SharedNow() {
  char zones[RU_MAX_PATH + 1] = "";
  WOCollectRoomLists(zones);
  return {zones, WOIsFirstLightDynamic(), WHState().skyZoneList};
}

void CRWorld::WORecordChanged() { heldCount.WeighAgain(); }

void CRWorld::WOSharedListsChanged() { m_sharedMayDiffer = true; }

std::uint64_t CRWorld::WOBoundBytes() {
  if (m_sharedMayDiffer || !m_weighedWith) {
    m_sharedMayDiffer = false;
    if (SharedByBlocks shared = SharedNow(); shared != m_weighedWith) {
      for (CRSector* room = m_firstRoom; room; room = room->next) {
        room->SEWrittenChanged();
        for (CRItem* item = room->items; item; item = item->next) item->ITWrittenChanged();
      }
      m_weighedWith = std::move(shared);
    }
  }
  WeighPendingBlocks();
  const std::uint64_t bytes = heldCount.Bytes();
  m_roomLeft = bytes < corekit::kMostWorldFileBytes ? corekit::kMostWorldFileBytes - bytes : 0;
  return bytes;
}

void CRWorld::WOWeighAsRead() {
  // The blocks weigh what every block writes of the world as it stands at the first of them; a
  // room read later that changes it has every block weighed again (WOBoundBytes).
  if (!m_weighedWith) {
    m_weighedWith = SharedNow();
    m_sharedMayDiffer = false;
  }
  WeighPendingBlocks();
}

void CRWorld::WeighPendingBlocks() {
  // Every block writes the rooms' merged zones: a block weighs them as the world was weighed with,
  // not by a walk of every room, which made weighing one item cost as many rooms as the world has.
  m_weighingBlocks = true;
  heldCount.WeighPending();
  m_weighingBlocks = false;
}

bool CRWorld::TakeRoom(std::uint64_t most, std::uint64_t* bytes) {
  if (m_roomLeft < most) {
    *bytes = WOBoundBytes();
    if (m_roomLeft < most) return false;
  }
  m_roomLeft -= most;
  return true;
}

CRWorld::Growth CRWorld::WOGrowthBegins(std::uint64_t most) {
  if (m_readingWhole || m_doorsOpen) return {};
  // A change the room left covers, weighed or not, cannot take the file past the bound.
  std::uint64_t bytes = 0;
  if (TakeRoom(most, &bytes)) return {};
  return {true, bytes};
}

int CRWorld::WOGrowthStays(const Growth& growth, Said said) {
  if (!growth.weighed) return 1;
  const std::uint64_t after = WOBoundBytes();
  if (after <= corekit::kMostWorldFileBytes || after <= growth.before) return 1;
  SayFileFull(after, said);
  return 0;
}

int CRWorld::WOMayGrowBy(std::uint64_t most, Said said) {
  if (m_readingWhole || m_doorsOpen) return 1;
  std::uint64_t bytes = 0;
  if (TakeRoom(most, &bytes)) return 1;
  SayFileFull(bytes + most, said);
  return 0;
}

void CRWorld::SayFileFull(std::uint64_t bytes, Said said) {
  if (said == Said::kByCaller) return;
  const int asking = m_askingAgain;
  m_askingAgain = 1;
  WOMayHoldFile(bytes);
  m_askingAgain = asking;
}

int CRWorld::WOMayNameOwnStatements(const char* path) {
  const std::optional<tagStatementFileWeight> namedFile = heldCount.OwnStatementFile();
  const long namedRows = heldCount.OwnRows();
  const tagStatementsWeighed file = WHWeighStatements(path);
  heldCount.SetStatementFile(file.file);
  heldCount.SetRows(file.rows);
  if (WOMayHoldAsIs()) return 1;
  heldCount.SetStatementFile(namedFile);
  heldCount.SetRows(namedRows);
  return 0;
}

int CRWorld::MayHoldWith(const tagHeldCount& after) {
  const ELoadBound past = WHLoadBoundPassed(after);
  if (past == ELoadBound::kNone) return 1;
  // Each report is a line of the error log and a notice: statements that ask tick after tick are
  // told once, and again only once the world holds less than it did then.
  const tagHeldCount& now = heldCount.Held();
  const bool told = m_fullSaidAt && now.blocks >= m_fullSaidAt->blocks && now.rows >= m_fullSaidAt->rows &&
                    now.statementBytes >= m_fullSaidAt->statementBytes;
  if (!m_askingAgain || !told) WHReport(corekit::enginemsg::kMsgWorldFull, kTypeShown, WHWouldHoldText(past).c_str());
  m_fullSaidAt = now;
  return 0;
}
