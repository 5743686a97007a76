#include "corekit/commandfifo.h"

#include <new>

#include "textcopy.h"

namespace {
constexpr D3DVECTOR kZero{0.0f, 0.0f, 0.0f};
int NextSlot(int i) { return (i + 1) % CRFIFO::kSlots; }
}  // namespace

void CRFIFO::Clear(tagFIFOENTRY& e) {
  e.command = -1;
  e.flags = 0;
  e.magnitude = -1.0f;
  e.vector = kZero;
  e.text.clear();
}

int CRFIFO::FIInitialise() {
  FIClearFIFOCommandPipe();
  return m_result = 1;
}

int CRFIFO::FIClearFIFOCommandPipe() {
  if (m_slots)
    for (int i = 0; i < kSlots; ++i) Clear(m_slots[i]);
  m_write = m_read = 0;
  return m_result = 0;
}

bool CRFIFO::HasSlots() {
  if (m_slots) return true;
  m_slots.reset(new (std::nothrow) tagFIFOENTRY[kSlots]);
  if (!m_slots) return false;
  for (int i = 0; i < kSlots; ++i) Clear(m_slots[i]);
  return true;
}

int CRFIFO::FITestFIFOCommandPipe() { return m_result = Empty() ? 0 : 1; }

int CRFIFO::FIPushFIFOCommand(int command, float magnitude) {
  return FIPushFIFOCommand(command, magnitude, &kZero, "", 0);
}

int CRFIFO::FIPushFIFOCommand(int command, float magnitude, const char* text, int flags) {
  return FIPushFIFOCommand(command, magnitude, &kZero, text, flags);
}

int CRFIFO::FIPushFIFOCommand(int command, float magnitude, const D3DVECTOR* vector,
                              const char* text, int flags) {
  // The slot written last is reused while it is empty (the ring has run dry); otherwise the one
  // after it, unless that still holds the oldest entry.
  if (!HasSlots()) return m_result = 0;
  int slot = m_write;
  if (m_slots[slot].command != -1) {
    slot = NextSlot(slot);
    if (m_slots[slot].command != -1) return m_result = 0;
  }
  tagFIFOENTRY& e = m_slots[slot];
  try {
    corekit::AssignBounded(e.text, text ? text : "", RU_MAX_PATH);
  } catch (const std::bad_alloc&) {
    return m_result = 0;  // no memory for the text: the command is lost, as when the ring is full
  }
  e.command = command;
  e.flags = flags;
  e.magnitude = magnitude;
  e.vector = vector ? *vector : kZero;
  m_write = slot;
  return m_result = 1;
}

int CRFIFO::Take(int* command, float* magnitude, D3DVECTOR* vector, char* text, int* flags,
                 bool remove) {
  if (Empty()) return m_result = 0;
  tagFIFOENTRY& e = m_slots[m_read];
  if (command) *command = e.command;
  if (magnitude) *magnitude = e.magnitude;
  if (vector) *vector = e.vector;
  if (text) corekit::CopyBounded(text, e.text.c_str(), RU_MAX_PATH);
  if (flags) *flags = e.flags;
  if (remove) {
    Clear(e);
    if (m_slots[NextSlot(m_read)].command != -1) m_read = NextSlot(m_read);
  }
  return m_result = 1;
}

int CRFIFO::FIPopFIFOCommand() { return Take(nullptr, nullptr, nullptr, nullptr, nullptr, true); }

int CRFIFO::FIPopFIFOCommand(int* command, float* magnitude) {
  return Take(command, magnitude, nullptr, nullptr, nullptr, true);
}

int CRFIFO::FIPopFIFOCommand(int* command, float* magnitude, char* text, int* flags) {
  return Take(command, magnitude, nullptr, text, flags, true);
}

int CRFIFO::FIPopFIFOCommand(int* command, float* magnitude, D3DVECTOR* vector, char* text,
                             int* flags) {
  return Take(command, magnitude, vector, text, flags, true);
}

int CRFIFO::FIPeekFIFOCommand(int* command, float* magnitude) {
  return Take(command, magnitude, nullptr, nullptr, nullptr, false);
}

int CRFIFO::FIPeekFIFOCommand(int* command, float* magnitude, char* text, int* flags) {
  return Take(command, magnitude, nullptr, text, flags, false);
}

int CRFIFO::FIPeekFIFOCommand(int* command, float* magnitude, D3DVECTOR* vector, char* text,
                              int* flags) {
  return Take(command, magnitude, vector, text, flags, false);
}

int CRFIFO::MoveFrom(CRFIFO* source, int extraFlags) {
  if (!source || !source->FITestFIFOCommandPipe()) return m_result = 0;
  int command = 0, flags = 0;
  float magnitude = 0.0f;
  D3DVECTOR vector = kZero;
  char text[RU_MAX_PATH + 1];
  while (source->FIPopFIFOCommand(&command, &magnitude, &vector, text, &flags))
    FIPushFIFOCommand(command, magnitude, &vector, text, flags | extraFlags);  // full: lost
  return m_result = 1;
}

int CRFIFO::FIUpdateFIFOFrom(CRFIFO* source) { return MoveFrom(source, 0); }

int CRFIFO::FIUpdateFIFOFrom(CRFIFO* source, int flags) { return MoveFrom(source, flags); }

int CRFIFO::FIPeekFIFOTo(CRFIFO* target, int mask, int mode) {
  if (target && !Empty()) {
    for (int i = m_read;; i = NextSlot(i)) {
      const tagFIFOENTRY& e = m_slots[i];
      if ((mask & FIFO_PEEK_ALL) || (mask & e.flags)) {
        int flags = (mode & FIFO_ADD_FLAGS)    ? (e.flags | (mode & 0xF))
                    : (mode & FIFO_KEEP_FLAGS) ? e.flags
                                               : (mode & 0xF);
        target->FIPushFIFOCommand(e.command, e.magnitude, &e.vector, e.text.c_str(), flags);
      }
      if (i == m_write) break;
    }
  }
  return m_result = 0;
}

int RUGetMagnitudeForFIFOInput(float* magnitude, int flags, float scale, int command) {
  float step;
  switch (command) {
    case 1: case 2: case 5: case 6: case 12: case 13:
      step = 0.3f / scale;
      break;
    case 3: case 4: case 7: case 8: case 41: case 42: case 43: case 44:
      step = 0.02f;
      break;
    case 40: case 58:
      step = 1.0f;
      break;
    default:
      *magnitude = -1.0f;
      return 1;
  }
  if (flags != 0 && (flags & FIFO_FINE_STEP)) step /= 10.0f;
  *magnitude = step;
  return 1;
}
