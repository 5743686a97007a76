// The channel between the world engine (the master, inside the desktop program or the presentation
// player) and the helper programs it starts (slaves), and the way any program tells whether the
// desktop runs.
//
// One named block of 4096 bytes, shared by the processes of one user: a 64-byte header that holds
// the master's reservation and the running host's id, and ten request slots. A request carries a
// task word and the path of a request file; the record itself travels in that file. No lock guards
// the slots: each side writes only slots in the states it owns, and every state is published after
// the data that goes with it.
//
// Each process keeps its own state (open and master flags, current slot, pending count, a local
// value, the mapping name); the block is the only thing shared. One thread of a process uses it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SM_BLOCK_SIZE = 4096;
constexpr int SM_SLOT_COUNT = 10;
constexpr int SM_WORD_SIZE = 16;   // state, direction and command texts, terminator included
constexpr int SM_TEXT_SIZE = 264;  // a request path or a mapping name, terminator included

// One request slot, 312 bytes; every text is NUL-terminated and compared exactly.
struct SMSlot {
  char state[SM_WORD_SIZE];      // "MASTERWRITE", "SLAVEREAD", "SLAVEWRITE", "MASTERREAD"
  char direction[SM_WORD_SIZE];  // "TOSLAVE", "SLAVEFINISH", "SLAVECANCEL"
  char command[SM_WORD_SIZE];    // the task word, for example "GLYPHSMITH"
  char text[SM_TEXT_SIZE];       // the path of the request file
};

// A setting the running host keeps to for its session over what its settings store holds: a
// change of its own (a menu's toggle) that the store could not take. A settings program shows the
// value the host follows, and once it stores the user's choice of that setting it ends the hold.
constexpr int SM_HELD_COUNT = 4;
struct SMHeldSetting {
  char name[SM_WORD_SIZE];  // the value's name ("Autosave"); empty while the entry is free
  int32_t value;            // what the host follows
  int32_t over;             // what the store held when it refused the change
};

// The whole block as every process maps it.
struct SMSharedBlock {
  char header[60];  // "Master reserved" while a master holds the role, else empty
  int32_t window;   // the running host's process id; 0 when none
  SMSlot requests[SM_SLOT_COUNT];
  char heldStore[SM_TEXT_SIZE];  // the settings file the held settings stand over
  SMHeldSetting held[SM_HELD_COUNT];
  char unused[552];
};

static_assert(sizeof(SMSlot) == 312);
static_assert(offsetof(SMSlot, direction) == 16 && offsetof(SMSlot, command) == 32 &&
              offsetof(SMSlot, text) == 48);
static_assert(sizeof(SMHeldSetting) == 24);
static_assert(sizeof(SMSharedBlock) == SM_BLOCK_SIZE);
static_assert(offsetof(SMSharedBlock, window) == 60 && offsetof(SMSharedBlock, requests) == 64 &&
              offsetof(SMSharedBlock, heldStore) == 3184 && offsetof(SMSharedBlock, held) == 3448 &&
              offsetof(SMSharedBlock, unused) == 3544);

// Whether a hold over the value over still stands while the store holds stored (-1: the store
// cannot be read): until the store holds another value.
inline bool SMHoldStands(int over, int stored) { return stored < 0 || stored == over; }

extern "C" {

// The channel's operations, in their fixed order (1 to 23, then SMWithdrawRequest as 24, then the
// held settings). Every one returns an int; all but SMOpen, SMNoOp and SMProbeRunning return 0 at
// once while the channel is not open in this process.
// Buffers that receive a path or a mapping name hold SM_TEXT_SIZE bytes, those that receive a
// direction or a command SM_WORD_SIZE bytes.

// Opens the block called name (per user, mode 0600): 1 when no living process had it (a new,
// zeroed block), 2 when it joins a living one; 4 for an empty name, 3 when the block cannot be
// created or opened, 0 when it cannot be mapped. With 1 or 2 the channel is open. A channel that
// is already open in this process is closed first.
int SMOpen(const char* name);
// Leaves the block (the last process to leave removes it); this process is no longer master.
int SMClose();
int SMFlush();
// Takes the master role: 0 while a living master holds it (this process included); a reservation
// left by a master that died is cleared and taken over.
int SMReserveMaster();
// Master only: clears the header (reservation and host id) and gives up the role.
int SMReleaseMaster();
// Master only: marks all ten slots free ("MASTERWRITE"), leaving their other fields.
int SMFreeAllSlots();
int SMNoOp();
// Master only: stores the running host's id (its process id) in the header.
int SMSetRunningWindow(int window);
// 1 and the running host's id while a living master has set one; else 0.
int SMGetRunningWindow(int* window);
// Posts a request in the first free slot, which becomes the current slot; 0 when none is free or
// the text (263 bytes at most) or command (15 at most) does not fit.
int SMPostRequest(const char* text, const char* command);
// Master only: frees the slot that carries text while it is still posted or taken, for a request
// that will never be answered (its helper could not be started, or ended without answering).
// An answered slot stays for SMReadAnswer. 1 when a slot was freed, else 0.
int SMWithdrawRequest(const char* text);
// Picks up the first answered slot: copies its text, direction and command, frees it.
int SMReadAnswer(char* text, char* direction, char* command);
// A slave claims the posted slot that carries its own request path.
int SMTakeRequest(const char* text);
// A slave answers the slot it took: "SLAVEFINISH" or "SLAVECANCEL".
int SMFinishRequest();
int SMCancelRequest();
// The count of requests posted and not yet picked up, 0 to 10.
int SMAddPending();
int SMRemovePending();
int SMHasPending();
// Counts the slots that are posted or taken (after taking over from an earlier master).
int SMRecountPending();
// An int kept for this process; SMGetLocalValue gives 0 while it is -1 (its start).
int SMSetLocalValue(int value);
int SMGetLocalValue(int* value);
// The mapping name kept for this process ("linkbox.dll" at start; at most 263 bytes are kept).
int SMSetMappingName(const char* name);
int SMGetMappingName(char* name);
// Opens the block called name just to look: running 1 and the host's id when a living master has
// set one, else running 0; then closes it again. 0 when the block cannot be opened. It uses this
// process's channel state, so probe only while the channel is not otherwise open here.
int SMProbeRunning(int* running, const char* name, int* window);

// Held settings (SMHeldSetting), of the settings file store, by the value's name. They go with the
// master role: a master that gives it up or dies leaves none.
// Master only: the host keeps to value over the store's over; replaces a hold of that name. 0 when
// a text does not fit or all entries are taken.
int SMHoldSetting(const char* store, const char* name, int value, int over);
// 1 and the value the host follows while a living master holds name over store and the hold
// stands over stored, what the store holds now (SMHoldStands); else 0.
int SMGetHeldSetting(const char* store, const char* name, int stored, int* value);
// Ends the hold of name over store: the host follows the store again. Any process that has the
// channel open (the master when the store took the value); 1 when a hold was ended.
int SMEndHold(const char* store, const char* name);

// Where the name of the block comes from: "linkbox.dll", replaced by the per-user setting
// "SharedMemory" when that is set. By default the setting is read from the user's settings store; a
// program whose settings are redirected (a menu base) installs a source that reads it its own way:
// the source writes the value into out (at most size bytes with the terminator) and returns 1 when
// the setting is set. A null source restores the default.
typedef int (*SMNameSource)(char* out, int size);
void SMSetNameSource(SMNameSource source);
// Writes the name that master, slaves and probes meet under into out (SM_TEXT_SIZE bytes); 1.
int SMDefaultMappingName(char* out);

// Why this process's last SMOpen could not open the block: 1 with the system's error (errno) and
// the file it met, the block's lock file or the block itself, in path (size bytes, always
// terminated); 0 when it opened, or no error was named.
int SMOpenFailure(int* error, char* path, int size);

}  // extern "C"
