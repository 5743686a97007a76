#include <algorithm>
#include <cstring>

#include <string>

#include "linkbox/linkbox.h"
#include "platform/sys/settings.h"
#include "platform/sys/sharedblock.h"

namespace {

constexpr char kReserved[] = "Master reserved";
constexpr char kFree[] = "MASTERWRITE";
constexpr char kPosted[] = "SLAVEREAD";
constexpr char kTaken[] = "SLAVEWRITE";
constexpr char kAnswered[] = "MASTERREAD";
constexpr char kToSlave[] = "TOSLAVE";
constexpr char kFinished[] = "SLAVEFINISH";
constexpr char kCancelled[] = "SLAVECANCEL";
constexpr int kNoSlot = -1;

struct Channel {
  platform::sys::SharedBlock block;
  bool open = false;
  bool master = false;
  int current = kNoSlot;
  int pending = 0;
  int local = -1;
  char mappingName[SM_TEXT_SIZE] = "linkbox.dll";
  SMNameSource nameSource = nullptr;
};

Channel& State() {
  static Channel channel;
  return channel;
}

SMSharedBlock& Block() { return *reinterpret_cast<SMSharedBlock*>(State().block.Data()); }

// Copies a text of the block (which another process may have left unterminated) into a buffer of
// the same size, always terminated.
void CopyField(char* out, const char* field, size_t size) {
  size_t n = strnlen(field, size - 1);
  std::memcpy(out, field, n);
  out[n] = '\0';
}

// Writes text into a field, zero-filled; false when it does not fit.
bool PutField(char* field, const char* text, size_t size) {
  size_t n = strnlen(text, size);
  if (n >= size) return false;
  std::memset(field, 0, size);
  std::memcpy(field, text, n);
  return true;
}

bool FieldIs(const char* field, const char* text, size_t size) {
  return std::strncmp(field, text, size) == 0;
}

// Slot states are how the two sides hand a slot over, so a state is published after the data that
// goes with it: its 16 bytes are written as two words, the first one last with release ordering;
// a reader loads that word with acquire ordering before it looks at anything else of the slot.
// The first eight bytes already tell the four states apart, so a reader that meets a half-changed
// state sees no state of its own and passes the slot by, as it would the old one.
using Word [[gnu::may_alias]] = uint64_t;
static_assert(offsetof(SMSharedBlock, requests) % 8 == 0 && sizeof(SMSlot) % 8 == 0);

void SetState(SMSlot& slot, const char* state) {
  char bytes[SM_WORD_SIZE] = {};
  std::memcpy(bytes, state, std::strlen(state));
  Word head, tail;
  std::memcpy(&head, bytes, 8);
  std::memcpy(&tail, bytes + 8, 8);
  auto* words = reinterpret_cast<Word*>(slot.state);
  __atomic_store_n(&words[1], tail, __ATOMIC_RELAXED);
  __atomic_store_n(&words[0], head, __ATOMIC_RELEASE);
}

bool StateIs(const SMSlot& slot, const char* state) {
  const auto* words = reinterpret_cast<const Word*>(slot.state);
  Word loaded[2];
  loaded[0] = __atomic_load_n(&words[0], __ATOMIC_ACQUIRE);
  loaded[1] = __atomic_load_n(&words[1], __ATOMIC_RELAXED);
  char bytes[SM_WORD_SIZE];
  std::memcpy(bytes, loaded, sizeof bytes);
  return FieldIs(bytes, state, SM_WORD_SIZE);
}

// The host id is read and written whole.
int32_t LoadWindow() { return __atomic_load_n(&Block().window, __ATOMIC_ACQUIRE); }
void StoreWindow(int32_t value) { __atomic_store_n(&Block().window, value, __ATOMIC_RELEASE); }

void ClearHeld() {
  std::memset(Block().heldStore, 0, sizeof Block().heldStore);
  std::memset(Block().held, 0, sizeof Block().held);
}

// The master's part of the block: its reservation, the host's id and what the host holds.
void ClearHeader() {
  std::memset(Block().header, 0, sizeof Block().header);
  StoreWindow(0);
  ClearHeld();
}

// The held setting of name over store; null when there is none. Under the gate.
SMHeldSetting* HeldEntry(const char* store, const char* name) {
  SMSharedBlock& block = Block();
  if (!name[0] || !FieldIs(block.heldStore, store, SM_TEXT_SIZE)) return nullptr;
  for (SMHeldSetting& held : block.held)
    if (FieldIs(held.name, name, SM_WORD_SIZE)) return &held;
  return nullptr;
}

// A slave's answer: only for the slot it took, still taken and still addressed to a slave.
int Answer(const char* direction) {
  Channel& c = State();
  if (!c.open || c.current == kNoSlot) return 0;
  SMSlot& slot = Block().requests[c.current];
  if (!StateIs(slot, kTaken) || !FieldIs(slot.direction, kToSlave, SM_WORD_SIZE)) return 0;
  PutField(slot.direction, direction, SM_WORD_SIZE);
  SetState(slot, kAnswered);
  return 1;
}

}  // namespace

extern "C" {

int SMOpen(const char* name) {
  if (!name || !*name) return 4;
  Channel& c = State();
  if (c.open) SMClose();
  using Opened = platform::sys::SharedBlock::Opened;
  Opened result = c.block.Open(name, SM_BLOCK_SIZE);
  if (result == Opened::NoBlock) return 3;
  if (result == Opened::NoView) return 0;
  c.open = true;
  c.current = kNoSlot;
  if (result == Opened::Existing) return 2;
  std::memset(c.block.Data(), 0, SM_BLOCK_SIZE);
  return 1;
}

int SMClose() {
  Channel& c = State();
  if (!c.open) return 0;
  c.block.Close();  // the role goes with the process's hold on the block
  c.open = false;
  c.master = false;
  return 1;
}

int SMFlush() {
  Channel& c = State();
  return c.open && c.block.Flush() ? 1 : 0;
}

int SMReserveMaster() {
  Channel& c = State();
  if (!c.open) return 0;
  auto gate = c.block.Lock();
  if (FieldIs(Block().header, kReserved, sizeof Block().header)) {
    if (c.master || c.block.RoleHeldElsewhere()) {
      return 0;
    }
    ClearHeader();  // the master that reserved it is gone
  }
  if (!c.block.TakeRole()) return 0;
  PutField(Block().header, kReserved, sizeof Block().header);
  c.master = true;
  return 1;
}

int SMReleaseMaster() {
  Channel& c = State();
  if (!c.open || !c.master) return 0;
  auto gate = c.block.Lock();
  ClearHeader();
  c.block.DropRole();
  c.master = false;
  return 1;
}

int SMFreeAllSlots() {
  Channel& c = State();
  if (!c.open || !c.master) return 0;
  for (SMSlot& slot : Block().requests) SetState(slot, kFree);
  return 1;
}

int SMNoOp() { return 1; }

int SMSetRunningWindow(int window) {
  Channel& c = State();
  if (!c.open || !c.master) return 0;
  StoreWindow(window);
  return 1;
}

int SMGetRunningWindow(int* window) {
  Channel& c = State();
  if (!c.open || !window) return 0;
  auto gate = c.block.Lock();
  int32_t value = LoadWindow();
  // An id left by a master that died is no running host.
  if (value == 0 || !(c.master || c.block.RoleHeldElsewhere())) return 0;
  *window = value;
  return 1;
}

int SMPostRequest(const char* text, const char* command) {
  Channel& c = State();
  if (!c.open) return 0;
  c.current = kNoSlot;
  if (!text || !command || strnlen(text, SM_TEXT_SIZE) >= SM_TEXT_SIZE ||
      strnlen(command, SM_WORD_SIZE) >= SM_WORD_SIZE)
    return 0;
  for (int i = 0; i < SM_SLOT_COUNT; ++i) {
    SMSlot& slot = Block().requests[i];
    if (!StateIs(slot, kFree)) continue;
    PutField(slot.text, text, SM_TEXT_SIZE);
    PutField(slot.direction, kToSlave, SM_WORD_SIZE);
    PutField(slot.command, command, SM_WORD_SIZE);
    SetState(slot, kPosted);
    c.current = i;
    return 1;
  }
  return 0;
}

int SMWithdrawRequest(const char* text) {
  Channel& c = State();
  if (!c.open || !c.master || !text) return 0;
  const size_t n = strnlen(text, SM_TEXT_SIZE);
  if (n >= SM_TEXT_SIZE) return 0;
  for (SMSlot& slot : Block().requests) {
    if (!(StateIs(slot, kPosted) || StateIs(slot, kTaken)) || std::memcmp(slot.text, text, n + 1) != 0) continue;
    SetState(slot, kFree);
    return 1;
  }
  return 0;
}

int SMReadAnswer(char* text, char* direction, char* command) {
  Channel& c = State();
  if (!c.open || !text || !direction || !command) return 0;
  for (int i = 0; i < SM_SLOT_COUNT; ++i) {
    SMSlot& slot = Block().requests[i];
    if (!StateIs(slot, kAnswered)) continue;
    CopyField(text, slot.text, SM_TEXT_SIZE);
    CopyField(direction, slot.direction, SM_WORD_SIZE);
    CopyField(command, slot.command, SM_WORD_SIZE);
    SetState(slot, kFree);
    c.current = i;
    return 1;
  }
  return 0;
}

int SMTakeRequest(const char* text) {
  Channel& c = State();
  if (!c.open) return 0;
  c.current = kNoSlot;
  if (!text) return 0;
  size_t n = strnlen(text, SM_TEXT_SIZE);
  if (n >= SM_TEXT_SIZE) return 0;  // no slot can carry it
  for (int i = 0; i < SM_SLOT_COUNT; ++i) {
    SMSlot& slot = Block().requests[i];
    if (!StateIs(slot, kPosted) || !FieldIs(slot.direction, kToSlave, SM_WORD_SIZE) ||
        std::memcmp(slot.text, text, n + 1) != 0)
      continue;
    SetState(slot, kTaken);
    c.current = i;
    return 1;
  }
  return 0;
}

int SMFinishRequest() { return Answer(kFinished); }

int SMCancelRequest() { return Answer(kCancelled); }

int SMAddPending() {
  Channel& c = State();
  if (!c.open) return 0;
  if (c.pending < SM_SLOT_COUNT) ++c.pending;
  return 1;
}

int SMRemovePending() {
  Channel& c = State();
  if (!c.open) return 0;
  if (c.pending > 0) --c.pending;
  return 1;
}

int SMHasPending() {
  Channel& c = State();
  return c.open && c.pending > 0 ? 1 : 0;
}

int SMRecountPending() {
  Channel& c = State();
  if (!c.open) return 0;
  c.pending = 0;
  for (const SMSlot& slot : Block().requests)
    if (StateIs(slot, kPosted) || StateIs(slot, kTaken)) ++c.pending;
  return 1;
}

int SMSetLocalValue(int value) {
  Channel& c = State();
  if (!c.open) return 0;
  c.local = value;
  return 1;
}

int SMGetLocalValue(int* value) {
  Channel& c = State();
  if (!c.open || !value || c.local == -1) return 0;
  *value = c.local;
  return 1;
}

int SMSetMappingName(const char* name) {
  Channel& c = State();
  if (!c.open || !name) return 0;
  size_t n = strnlen(name, SM_TEXT_SIZE - 1);
  std::memcpy(c.mappingName, name, n);
  c.mappingName[n] = '\0';
  return 1;
}

int SMGetMappingName(char* name) {
  Channel& c = State();
  if (!c.open || !name || !c.mappingName[0]) return 0;
  CopyField(name, c.mappingName, SM_TEXT_SIZE);
  return 1;
}

int SMHoldSetting(const char* store, const char* name, int value, int over) {
  Channel& c = State();
  if (!c.open || !c.master || !store || !name || !name[0] || strnlen(store, SM_TEXT_SIZE) >= SM_TEXT_SIZE ||
      strnlen(name, SM_WORD_SIZE) >= SM_WORD_SIZE)
    return 0;
  auto gate = c.block.Lock();
  SMSharedBlock& block = Block();
  // The holds stand over one store, the host's own.
  if (!FieldIs(block.heldStore, store, SM_TEXT_SIZE)) {
    ClearHeld();
    PutField(block.heldStore, store, SM_TEXT_SIZE);
  }
  SMHeldSetting* entry = HeldEntry(store, name);
  for (SMHeldSetting& held : block.held)
    if (!entry && !held.name[0]) entry = &held;
  if (!entry) return 0;
  PutField(entry->name, name, SM_WORD_SIZE);
  entry->value = value;
  entry->over = over;
  return 1;
}

int SMGetHeldSetting(const char* store, const char* name, int stored, int* value) {
  Channel& c = State();
  if (!c.open || !store || !name || !value) return 0;
  auto gate = c.block.Lock();
  // Holds left by a master that died are no running host's.
  if (!(c.master || c.block.RoleHeldElsewhere())) return 0;
  const SMHeldSetting* held = HeldEntry(store, name);
  if (!held || !SMHoldStands(held->over, stored)) return 0;
  *value = held->value;
  return 1;
}

int SMEndHold(const char* store, const char* name) {
  Channel& c = State();
  if (!c.open || !store || !name) return 0;
  auto gate = c.block.Lock();
  SMHeldSetting* held = HeldEntry(store, name);
  if (!held) return 0;
  std::memset(held, 0, sizeof *held);
  return 1;
}

int SMProbeRunning(int* running, const char* name, int* window) {
  if (!running || !window) return 0;
  int opened = SMOpen(name);
  if (opened != 1 && opened != 2) return 0;
  int value = 0;
  if (SMGetRunningWindow(&value)) {
    *running = 1;
    *window = value;
  } else {
    *running = 0;
  }
  SMClose();
  return 1;
}

int SMOpenFailure(int* error, char* path, int size) {
  const platform::sys::SharedBlock::Failure& failure = State().block.LastFailure();
  if (!failure.error || !error || !path || size <= 0) return 0;
  *error = failure.error;
  const size_t n = std::min(failure.path.size(), static_cast<size_t>(size) - 1);
  std::memcpy(path, failure.path.data(), n);
  path[n] = '\0';
  return 1;
}

void SMSetNameSource(SMNameSource source) { State().nameSource = source; }

int SMDefaultMappingName(char* out) {
  if (!out) return 0;
  char value[SM_TEXT_SIZE] = {};
  bool set = false;
  if (SMNameSource source = State().nameSource) {
    set = source(value, SM_TEXT_SIZE) == 1;
    value[SM_TEXT_SIZE - 1] = '\0';
  } else {
    std::string text;
    set = platform::sys::ReadSettingText(platform::sys::SettingsRoot::CurrentUser,
                                         "Software\\talvo3d\\Talvo\\CurrentVersion", "SharedMemory",
                                         text) == platform::sys::SettingsStatus::Ok;
    CopyField(value, text.c_str(), SM_TEXT_SIZE);
  }
  CopyField(out, set && value[0] ? value : "linkbox.dll", SM_TEXT_SIZE);
  return 1;
}

}  // extern "C"
