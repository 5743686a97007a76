// CRFIFO: the queue through which commands travel between the world engine, an item and its
// statements. A ring of eight entries. Every item of a world has three of them and most never carry
// a command, so the ring's storage is made at the first push and kept from then on.
#pragma once

#include <memory>
#include <string>

#include "corekit/d3dtypes.h"
#include "corekit/limits.h"

// Flag bits that the core library gives a meaning (the FIFO itself stores flags untouched).
enum {
  FIFO_COUNT_TWICE = 0x1,  // a played-back command that is applied twice
  FIFO_FINE_STEP = 0x2,    // RUGetMagnitudeForFIFOInput divides the step by 10
  FIFO_PEEK_ALL = 0x20,    // FIPeekFIFOTo mask: copy every entry
  FIFO_KEEP_FLAGS = 0x40,  // FIPeekFIFOTo mode: copies keep their flags
  FIFO_ADD_FLAGS = 0x80,   // FIPeekFIFOTo mode: copies get (mode & 0xF) added to their flags
  FIFO_UNVOUCHED = 0x100   // queued from bytes nobody vouched for (CRDecide::DESetVouched)
};

struct tagFIFOENTRY {
  int command;      // -1 in an empty slot, so -1 is never a valid command
  int flags;
  float magnitude;  // -1.0 in an empty slot
  D3DVECTOR vector;
  // At most RU_MAX_PATH characters, held as long as they are: most commands have none, and every
  // item that ever took a command keeps its ring.
  std::string text;
};

class CRFIFO {
 public:
  static constexpr int kSlots = 8;

  CRFIFO() {}
  CRFIFO(const CRFIFO&) = delete;
  CRFIFO& operator=(const CRFIFO&) = delete;

  int FIInitialise();
  int FIClearFIFOCommandPipe();  // returns 0
  int FITestFIFOCommandPipe();   // 1 when at least one entry is held

  // 1, or 0 when the ring is full or its storage cannot be made (nothing changes). The text is cut
  // to 260 characters.
  int FIPushFIFOCommand(int command, float magnitude);
  int FIPushFIFOCommand(int command, float magnitude, const char* text, int flags);
  int FIPushFIFOCommand(int command, float magnitude, const D3DVECTOR* vector, const char* text,
                        int flags);

  // 1, or 0 when the ring is empty (outputs untouched). Text buffers hold RU_MAX_PATH + 1.
  int FIPopFIFOCommand();
  int FIPopFIFOCommand(int* command, float* magnitude);
  int FIPopFIFOCommand(int* command, float* magnitude, char* text, int* flags);
  int FIPopFIFOCommand(int* command, float* magnitude, D3DVECTOR* vector, char* text, int* flags);
  int FIPeekFIFOCommand(int* command, float* magnitude);
  int FIPeekFIFOCommand(int* command, float* magnitude, char* text, int* flags);
  int FIPeekFIFOCommand(int* command, float* magnitude, D3DVECTOR* vector, char* text, int* flags);

  // Moves every entry of source, oldest first, into this ring (entries that do not fit are lost).
  // 1 when the source held at least one entry.
  int FIUpdateFIFOFrom(CRFIFO* source);
  int FIUpdateFIFOFrom(CRFIFO* source, int flags);

  // Copies entries into target without removing them: those whose flags share a bit with mask
  // (every entry with FIFO_PEEK_ALL). The copies' flags follow mode (see FIFO_KEEP_FLAGS,
  // FIFO_ADD_FLAGS; otherwise mode & 0xF). Returns 0.
  int FIPeekFIFOTo(CRFIFO* target, int mask, int mode);

 private:
  int Empty() const { return !m_slots || m_slots[m_write].command == -1; }
  bool HasSlots();  // makes the ring's storage when it has none; false when it cannot
  int Take(int* command, float* magnitude, D3DVECTOR* vector, char* text, int* flags, bool remove);
  int MoveFrom(CRFIFO* source, int extraFlags);
  static void Clear(tagFIFOENTRY& e);

  int m_write = 0;
  int m_read = 0;
  std::unique_ptr<tagFIFOENTRY[]> m_slots;  // kSlots entries, or none before the first push
  int m_result = 0;
};

// Step that an input command moves by: 0.3 / scale for the straight moves (1, 2, 5, 6, 12, 13),
// 0.02 for turns and looks (3, 4, 7, 8, 41 to 44), 1.0 for zoom (40, 58), -1.0 for any other
// command; a step is divided by 10 when flags carry FIFO_FINE_STEP. Returns 1.
int RUGetMagnitudeForFIFOInput(float* magnitude, int flags, float scale, int command);
