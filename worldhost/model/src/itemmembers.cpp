// CRItem: a group's list of members, and whether one of them runs while the user is away.
//
// The run list asks the second for a group each time one of its members is linked, moved or given
// statements. A walk of the members for each would make reading a group of n members take time
// in n squared, so the group keeps its last answer and adds each member that joins. The answer
// holds while no member's statements or always-active flag changed: both fields tell the item of
// every change (worldhost/itemrunstate.h), and a change to an item that was ever a member counts.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "corekit/genlist.h"
#include "corekit/statementtable.h"
#include "itemhold.h"
#include "statementread.h"
#include "worldhost/item.h"

namespace {

// Changes to the statements or flag of items that were ever members, since the process began.
// The engine runs on one thread.
uint64_t g_memberChanges = 0;

}  // namespace

// ------------------------------------------------------------------------------ the two fields

CRItemStatements::CRItemStatements(CRItem* owner) : owner_(owner) {}

CRItemStatements::~CRItemStatements() = default;

CRItemStatements& CRItemStatements::operator=(std::unique_ptr<CRDecide> table) {
  table_ = std::move(table);
  Changed();
  return *this;
}

void CRItemStatements::reset(CRDecide* table) {
  table_.reset(table);
  Changed();
}

CRItemStatements::operator std::unique_ptr<CRDecide>() && {
  std::unique_ptr<CRDecide> handed = std::move(table_);
  Changed();
  return handed;
}

void CRItemStatements::Changed() {
  // The engine never changes the rows of a table an item holds: it gives the item another. The
  // user's rows are those its save gives it (CRItem::ITWeighStatementFile), not those it runs.
  if (!owner_->ITIsTheUser()) owner_->heldCount.SetRows(table_ ? WHStatementRows(table_.get()) : 0);
  owner_->ITRunStateChanged();
}

CRItemActiveFlag& CRItemActiveFlag::operator=(int32_t flag) {
  flag_ = flag;
  owner_->ITRunStateChanged();
  owner_->ITWrittenChanged();  // [ALA]
  return *this;
}

// ---------------------------------------------------------------------------------- members

void CRItem::ITRunStateChanged() {
  if (everAMember_) ++g_memberChanges;
}

int CRItem::ITRunsWhileAway() { return statements && ITIsAlwaysActive() ? 1 : 0; }

int CRItem::ITAnyChildRuns() {
  if (childRuns_.known && childRuns_.foundAt == g_memberChanges) return childRuns_.runs ? 1 : 0;
  bool runs = false;
  CRItem* child = nullptr;
  for (int more = ITFirstChild(&child); more && !runs; more = ITNextChild(&child)) runs = child->ITRunsWhileAway();
  childRuns_ = {true, runs, g_memberChanges};
  return runs ? 1 : 0;
}

int CRItem::ITAddChild(CRItem* child) {
  if (!children) {
    children.reset(new (std::nothrow) CRGenList);
    if (!children) return 0;
    children->GLInitialise();
  }
  if (!children->GLAdd(child, nullptr)) return 0;
  if (child) child->everAMember_ = true;
  // The answer found before stays true of the members before; the one joining is added to it.
  if (child && child->ITRunsWhileAway()) childRuns_.runs = true;
  return 1;
}

int CRItem::ITRemoveChild(CRItem* child) {
  if (!children || !children->GLRemoveFromList(child)) return 0;
  WHItemHold::ListsChanged();
  // With none running, none runs after one leaves; otherwise the members are asked again.
  if (childRuns_.runs) childRuns_.known = false;
  return 1;
}

int CRItem::ITFirstChild(CRItem** out) { return children ? children->GLFirst(out) : 0; }

int CRItem::ITNextChild(CRItem** out) { return children ? children->GLNext(out) : 0; }

int CRItem::ITListsChild(const CRItem* child) const { return children ? children->GLHolds(child) : 0; }

int CRItem::ITDeleteChildList() {
  children.reset();
  WHItemHold::ListsChanged();
  childRuns_ = {true, false, g_memberChanges};
  return 1;
}
