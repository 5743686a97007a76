// The two fields of an item that say whether it runs while the user is away: its statement table
// and its always-active flag. A group answers whether any of its members runs from what it last
// found, and adds each member that joins; so every change to either field goes through these
// types, which tell the item (CRItem::ITRunStateChanged), whoever makes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CRDecide;
class CRItem;

// The item's statements: a std::unique_ptr<CRDecide> in all but copying.
class CRItemStatements {
 public:
  explicit CRItemStatements(CRItem* owner);  // out of line, where CRDecide is whole
  ~CRItemStatements();
  CRItemStatements(const CRItemStatements&) = delete;
  CRItemStatements& operator=(const CRItemStatements&) = delete;

  CRItemStatements& operator=(std::unique_ptr<CRDecide> table);
  void reset(CRDecide* table = nullptr);
  // Hands the table over (std::move(item->statements)); the item is left with none.
  operator std::unique_ptr<CRDecide>() &&;

  CRDecide* get() const { return table_.get(); }
  CRDecide* operator->() const { return table_.get(); }
  CRDecide& operator*() const { return *table_; }
  explicit operator bool() const { return table_ != nullptr; }
  bool operator==(std::nullptr_t) const { return table_ == nullptr; }

 private:
  void Changed();  // tells the item: its run state and its count of rows (worldhost/heldcount.h)

  CRItem* const owner_;
  std::unique_ptr<CRDecide> table_;
};

// The item's always-active flag ([ALA]): an int32_t in all but copying.
class CRItemActiveFlag {
 public:
  explicit CRItemActiveFlag(CRItem* owner) : owner_(owner) {}
  CRItemActiveFlag(const CRItemActiveFlag&) = delete;
  CRItemActiveFlag& operator=(const CRItemActiveFlag&) = delete;

  CRItemActiveFlag& operator=(int32_t flag);
  operator int32_t() const { return flag_; }

 private:
  CRItem* const owner_;
  int32_t flag_ = 0;
};
