// The world normaliser: loading a world or group file into a list of records, copying every file
// the records name into the target folder, giving the references tokens, and writing the result.
#include "envkit/normbuilder.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/datetime.h"
#include "corekit/filetypes.h"
#include "corekit/guihooks.h"
#include "corekit/linereader.h"
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/shell.h"
#include "corekit/statementnorm.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "corekit/vgen.h"
#include "envkit/filetypelist.h"
#include "envkit/installdirs.h"
#include "envkit/saversettings.h"
#include "platform/sys/folders.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "recordkit/tagfile.h"
#include "fitcopy.h"
#include "groupfiles.h"

namespace {

// The builder whose NBLoadFile is reading on this thread, for the reader's callback form.
thread_local CRNormBuilder* t_loading = nullptr;

// The file-type list gathers the group files its types name through the normaliser.
[[maybe_unused]] const bool kGroupFilesHandedIn = (envkit::SetGroupFileNormaliser(&NUNormaliseRIQFile), true);

// Adds no line break, so that several calls can build one line: NewElement logs its start first,
// then either the break or the error.
void Log(const std::string& text) { RSAppendNormaliserLog(text.c_str(), 1); }

// Gives the real path with links resolved, so that two spellings of one folder compare equal. The
// result is empty for a null or empty path and for one that realpath cannot resolve, such as a
// file that does not exist; callers read empty as "nothing there".
std::string Canonical(const char* path) {
  if (!path || !path[0]) return "";
  char* real = realpath(platform::sys::NativePath(path).c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

std::string FolderOf(const char* path) {
  char folder[RU_MAX_PATH + 1] = "";
  if (path) RUGetPathFromFile(folder, path);
  return folder;
}

// A field worth gathering or tokenising: set, and not tokenised already.
bool Open(const char* field) { return field[0] && !RUIsVariablised(field); }

bool Put(char* field, const std::string& text) { return envkit::PutWhole(field, text) == 1; }

// The first line of a file without its line break (at most 259 characters); false when the file
// cannot be read.
bool FirstLine(const char* path, char* line) {
  FILE* f = platform::sys::OpenRegularFile(path);
  if (!f) return false;
  std::string first;
  // When no line comes back, ferror tells an empty file (true, with an empty line) from a failed
  // read (false). It has to be asked before fclose ends the stream.
  const bool ok = corekit::ReadTextLine(f, first, {RU_MAX_PATH - 1, corekit::LongLine::Split}) || !std::ferror(f);
  std::fclose(f);
  RUSafeStrncpy(line, first.c_str(), RU_MAX_PATH);
  return ok;
}

// A name with "." or ".." elements resolved, so that "<world>/sub/.." is the world's folder and
// "<world>/.." the folder above it (a folder from outside like any other), never a file named "..".
std::string WithoutDots(const char* path) {
  // A name with a token is no real path yet, so its elements are left alone.
  if (RUIsVariablised(path)) return path;
  const std::filesystem::path native = platform::sys::NativePath(path);
  bool dots = false;
  // Whole elements are compared, so a name like "a..b" does not count as dots.
  for (const std::filesystem::path& element : native) dots = dots || element == "." || element == "..";
  if (!dots) return path;
  // Works on the text alone, without looking at the disk. "/w/sub/.." becomes "/w/", and the loop
  // below takes off the last slash to give "/w"; a lone "/" is kept by the size test.
  std::string resolved = native.lexically_normal().string();
  while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  return resolved;
}

bool IsFile(const char* path) {
  return path[0] && platform::sys::KindOf(path) == platform::sys::PathKind::File;
}

// Whether folder is the one the source file lies in (logged: no output may go there).
bool IsSourceFolder(const char* folder, const char* sourceFile) {
  const std::string here = Canonical(folder);
  const std::string source = FolderOf(sourceFile);
  // A target folder that does not exist yet has no canonical path, so it cannot be the source's
  // folder and passes here.
  if (here.empty() || source.empty() || here != Canonical(source.c_str())) return false;
  Log("        ERROR: the target folder is the source's own folder.\n");
  return true;
}

// A mesh whose sources all carry tokens already is done, though tokenising it again finds nothing.
int MeshToRelative(const char* path) {
  return RUConvertRAVToRelative(path) || RUIsRAVFileNormalised(path) ? 1 : 0;
}

}  // namespace

// While a builder works, every copy into a target folder (its own and those the shape, mesh,
// list and statement operations make) is checked here, no stream plug-in is run, and no file
// outside the target folder is rewritten (the fence stops the writers of every file kind).
struct NormGuardScope {
  explicit NormGuardScope(CRNormBuilder* b) : builder(b) {
    // The stages nest (a list, its elements, each copy): a guard of this builder already in force
    // stays, so that the folders are looked up once a run, not once a file.
    previous = RUSetCopyGuard(nullptr);
    // The check function is compared first: only a guard with this very function is known to carry
    // a NormGuardScope as its context, which makes the cast valid. A guard of another builder
    // fails the last test and is replaced until this scope ends.
    if (previous && previous->check == &Check && static_cast<NormGuardScope*>(previous->context)->builder == b) {
      RUSetCopyGuard(previous);
      return;
    }
    // The folders a file may be copied from without asking: the world's, the install's, and the
    // target itself, since parts are also gathered from files that already lie there. A folder
    // that is unset or cannot be resolved adds no root.
    for (const std::string& folder : {FolderOf(b->sourceWorld), HomeFolder(), std::string(b->target)}) {
      const std::string real = folder.empty() ? "" : Canonical(folder.c_str());
      // The root folder is kept as "" because Inside looks for a slash right after the prefix. For
      // "/etc/x" the prefix "/" would be followed by "e" and fail, while the empty prefix is
      // followed by "/" and matches.
      if (!real.empty()) roots.push_back(real == "/" ? "" : real);
    }
    // The guard holds a pointer to this object, and its own address is handed out next, so the
    // scope must stay where it was built until its destructor has run.
    guard = {&Check, &PluginSkipped, this};
    RUSetCopyGuard(&guard);
    // Reached only when no guard of this builder was in force; a nested scope relies on the fence
    // of the outer one.
    fence.emplace(b->target);
  }
  // Puts back whatever guard was found on entry. In a nested scope that is the one already in
  // force, so nothing changes.
  ~NormGuardScope() { RUSetCopyGuard(previous); }

  static std::string HomeFolder() {
    char home[RU_MAX_PATH + 1] = "";
    return RSGetTALVOHome(home) ? home : "";
  }

  // Expects a canonical path. The root "/w/a" takes in "/w/a" and "/w/a/x.bmp" but not
  // "/w/ab/x.bmp", because the character after the prefix must be a slash.
  bool Inside(const std::string& real) const {
    for (const std::string& root : roots)
      if (real.compare(0, root.size(), root) == 0 && (real.size() == root.size() || real[root.size()] == '/'))
        return true;
    return false;
  }

  // Returns 1 to let the copy go on and 0 to stop it. It judges the resolved path, so a link
  // inside the world's folder that leads elsewhere counts as outside.
  static int Check(const char* source, void* context) {
    auto* self = static_cast<NormGuardScope*>(context);
    CRNormBuilder* b = self->builder;
    const std::string real = Canonical(source);
    // Nothing there: the copy fails by itself.
    if (real.empty()) return 1;
    if (!self->Inside(real)) {
      Log(std::string("        Outside the world's folder and the install folder: ") + source + "\n");
      // With no confirm callback set, a file from outside is refused without a question.
      if (!b->confirm || !b->confirm(source)) {
        Log(std::string("        Not copied: ") + source + "\n");
        return 0;
      }
    }
    // NBCopyToTarget has already logged the file it was asked for and left its name in announced,
    // so only the further files that copy brings along are logged here.
    if (std::strcmp(source, b->announced) != 0) Log(std::string("        Copying: ") + source + "\n");
    return 1;
  }

  static void PluginSkipped(const char* plugin, void*) {
    Log(std::string("        Stream plug-in not run, its files not gathered: ") + plugin + "\n");
  }

  CRNormBuilder* builder;
  // Canonical paths without a slash at the end, the form Inside compares against; they stay empty
  // in a nested scope.
  std::vector<std::string> roots;
  RUCopyGuard guard{};
  const RUCopyGuard* previous = nullptr;
  // Empty in a nested scope, and lifted when the outermost scope of the builder is destroyed.
  std::optional<platform::sys::WriteFence> fence;
};

// ------------------------------------------------------------------------------------------ log

int RSAppendNormaliserLog(const char* text, int flag) {
  // Worked out at the first call and kept for the rest of the process, so later changes of the
  // temp folder do not move the log.
  static std::string path;
  if (path.empty()) {
    char temp[RU_MAX_PATH + 1];
    path = RSGetTempDir(temp) ? std::string(temp) + "/" + envkit::kNormaliserLog
                              : platform::sys::InUserHome("TALVNORM.LOG");
  }
  // With flag 0 the text is ignored and the log is opened for the user to read.
  if (flag == 0) return RURawRunSysCmd(nullptr, "open", path.c_str(), "", "");
  FILE* f = platform::sys::OpenForAppending(path);  // in the install's temp folder, maybe shared
  if (!f) return 0;
  std::string lines;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Gives each line the ending "\r\n": "a\n" becomes "a\r\n", and text that has the "\r" already
    // stays as it is. The test for the first character keeps p[-1] from reading before the text.
    if (*p == '\n' && (p == text || p[-1] != '\r')) lines += '\r';
    lines += *p;
  }
  std::fputs(lines.c_str(), f);
  std::fclose(f);
  return 1;
}

// ---------------------------------------------------------------------------------------- list

CTheList::~CTheList() {
  // The element owns its record but not its successor: deleting one element does not free the
  // chain, which is the work of NBDeleteAllTheList.
  delete room;
  delete item;
}

// Sets the pointers without deleting what they held, so it belongs on a new element, before a
// record is put in. It returns 0, and NewElement does not test that.
int CTheList::TLInitialise() {
  room = nullptr;
  item = nullptr;
  next = nullptr;
  return 0;
}

namespace {

// The slot is a pointer to the member that takes the record, so that one body serves rooms and
// items. On failure *element is left untouched.
template <class Record>
int NewElement(CTheList** element, const char* kind, const char* lowerKind, const char* name,
               Record* CTheList::*slot) {
  Log(std::string("   Adding ") + kind + ": " + name);
  auto* e = new (std::nothrow) CTheList;
  auto* record = new (std::nothrow) Record;
  if (!e || !record) {
    // An element without its record is freed, not dropped.
    delete e;
    delete record;
    Log(std::string(" - ERROR creating ") + lowerKind +
        " object [not enough memory].\n");
    return 0;
  }
  e->TLInitialise();
  // From here on the element owns the record, and its destructor frees it. TLInitialise has to
  // come first, as it would clear the slot again.
  e->*slot = record;
  *element = e;
  Log("\n");
  return 1;
}

// A new element holding a copy of the record, logged; counted into count when given.
int MakeElement(CRoomProp* room, CTheList** element, int* count) {
  if (!room || !element) return 0;
  if (count) ++*count;
  if (!NewElement(element, "ROOM", "room", room->name, &CTheList::room)) return 0;
  (*element)->room->RPInitialise();
  (*element)->room->RPCopyFrom(room);
  return 1;
}

int MakeElement(CItemProp* item, CTheList** element, int* count) {
  if (!item || !element) return 0;
  if (count) ++*count;
  if (!NewElement(element, "ITEM", "item", item->title, &CTheList::item)) return 0;
  (*element)->item->IPInitialise();
  (*element)->item->IPCopyFrom(item);
  return 1;
}

}  // namespace

// Sets the builder that the reader's callback form gathers into while its load reads.
struct LoadingScope {
  // The former builder is kept and restored, so that a load started while another is reading on
  // the same thread does not take over the rest of the outer load.
  explicit LoadingScope(CRNormBuilder* builder) : saved(t_loading) { t_loading = builder; }
  ~LoadingScope() { t_loading = saved; }
  CRNormBuilder* saved;

  // The builder travels as the context, so these callbacks work without t_loading; that pointer is
  // for the plain functions such as GRoomFunc, which have no context argument.
  static recordkit::TagFileCallbacks Callbacks(CRNormBuilder* builder) {
    recordkit::TagFileCallbacks callbacks;
    callbacks.context = builder;
    callbacks.world = [](void* b, CWorldProp* w) { return static_cast<CRNormBuilder*>(b)->TakeWorld(w); };
    callbacks.room = [](void* b, CRoomProp* r) { return static_cast<CRNormBuilder*>(b)->AddElement(r); };
    callbacks.item = [](void* b, CItemProp* i) { return static_cast<CRNormBuilder*>(b)->AddElement(i); };
    return callbacks;
  }
  // Outside a load there is no builder to gather into, and this and the two functions below return
  // 0.
  static int World(CWorldProp* w) { return t_loading ? t_loading->TakeWorld(w) : 0; }
  static int Room(CRoomProp* r) { return t_loading ? t_loading->AddElement(r) : 0; }
  static int Item(CItemProp* i) { return t_loading ? t_loading->AddElement(i) : 0; }
  // Null outside a load, and MakeElement then counts nothing.
  static int* Count() { return t_loading ? &t_loading->count : nullptr; }
};

// The reader's callback form as free functions: each finds its builder through the thread's
// current load, so it must be called on the thread that runs NBLoadFile.
int GWorldFunc(CWorldProp* world) { return LoadingScope::World(world); }
int GRoomFunc(CRoomProp* room) { return LoadingScope::Room(room); }
int GItemFunc(CItemProp* item) { return LoadingScope::Item(item); }

// The new element is not linked anywhere. The caller owns it until GNBAddListElement puts it into
// a list.
int GNBNewListElement(CRoomProp* room, CTheList** element) {
  return MakeElement(room, element, LoadingScope::Count());
}

int GNBNewListElement(CItemProp* item, CTheList** element) {
  return MakeElement(item, element, LoadingScope::Count());
}

// Walks to the empty link at the end and fills it, so the list keeps the order of the file and an
// empty list needs no case of its own. The element's own next must be null, and an element must
// not be added twice, or the chain would loop.
int GNBAddListElement(CTheList* element, CTheList** head) {
  if (!element || !head) return 0;
  CTheList** link = head;
  while (*link) link = &(*link)->next;
  *link = element;
  return 1;
}

// Keeps one world per builder: a later world record replaces the earlier one in the same object.
// The loaded record stays the caller's, which NBLoadFile relies on when it deletes its own.
int CRNormBuilder::TakeWorld(CWorldProp* loaded) {
  if (world) {
    world->WPTerminate();
  } else {
    world = new (std::nothrow) CWorldProp;
    if (!world) return 0;
  }
  if (!world->WPInitialise()) return 0;
  world->WPCopyFrom(loaded);
  return 1;
}

// Counts the element, makes it and appends it to the builder's list; a null room gives 0 and
// counts nothing.
int CRNormBuilder::AddElement(CRoomProp* room) {
  CTheList* element = nullptr;
  return MakeElement(room, &element, &count) && GNBAddListElement(element, &head) ? 1 : 0;
}

int CRNormBuilder::AddElement(CItemProp* item) {
  CTheList* element = nullptr;
  return MakeElement(item, &element, &count) && GNBAddListElement(element, &head) ? 1 : 0;
}

// ------------------------------------------------------------------------------------- builder

int CRNormBuilder::NBInitialise() {
  // Empties the paths one by one. The list, the world and the count are not touched here.
  for (char* text : {target, sourceWorld, sourcePointer, sourceSettings, targetPointer, targetSettings,
                     sourceDescription, targetDescription, announced})
    text[0] = '\0';
  click = nullptr;
  confirm = nullptr;
  copyFailed = false;
  return 1;
}

// Makes sure that the folder ends in a separator: "/out" is stored as "/out/". An empty text stays
// empty instead of becoming "/", so that Refused still sees that no target is set.
int CRNormBuilder::NBSetTargetDirectory(const char* folder) {
  if (!folder) return 0;
  std::string text = folder;
  if (!text.empty() && !platform::sys::IsSeparator(text.back())) text += '/';
  return Put(target, text) ? 1 : 0;
}

int CRNormBuilder::NBSetSourceFile(const char* path) {
  if (!path || !Put(sourceWorld, path)) return 0;
  int dot = 0;
  // The files beside the world share its name up to the dot: for "/w/house.rwq" the dot is at 8,
  // and the stem "/w/house" gives "/w/house.nss" and "/w/house.txt". The settings file cannot be
  // derived this way; NBCopyList reads its name from the pointer file.
  if (RUGetPositionOfEnding(path, &dot) && dot > 0) {
    const std::string stem(path, static_cast<size_t>(dot));
    Put(sourcePointer, stem + ".nss");
    Put(sourceDescription, stem + ".txt");
  } else {
    sourcePointer[0] = sourceSettings[0] = sourceDescription[0] = '\0';
  }
  return 1;
}

// Null is allowed; EachElement then reports no progress.
int CRNormBuilder::NBSetClickCallback(ClickCallback callback) {
  click = callback;
  return 1;
}

// Null is allowed and means that files from outside the permitted folders are refused.
int CRNormBuilder::NBSetConfirmCallback(ConfirmCallback callback) {
  confirm = callback;
  return 1;
}

// The builder takes the list over: NBDeleteAllTheList, and so the next NBLoadFile, deletes its
// elements, which must therefore come from new. A list held before is not freed here.
int CRNormBuilder::NBSetListHeadPointer(CTheList* list) {
  head = list;
  return 1;
}

// The builder keeps the list; the pointer is good until the list is deleted.
int CRNormBuilder::NBGetListHeadPointer(CTheList** out) const {
  if (out) *out = head;
  return 1;
}

// Taken over like the list: the world is deleted together with it, and TakeWorld may fill it anew.
int CRNormBuilder::NBSetWorldPointer(CWorldProp* loaded) {
  world = loaded;
  return 1;
}

int CRNormBuilder::NBGetWorldPointer(CWorldProp** out) const {
  if (out) *out = world;
  return 1;
}

// Loading counts on from this value, one for each element.
int CRNormBuilder::NBSetItemCount(int items) {
  count = items;
  return 1;
}

int CRNormBuilder::NBGetItemCount(int* out) const {
  if (out) *out = count;
  return 1;
}

// A stage that writes works only into a target folder that is not the source's own: the output
// would replace the source, and every file of the source would be rewritten in place.
bool CRNormBuilder::Refused() {
  if (!target[0]) {
    Log("        ERROR: no target folder.\n");
    return true;
  }
  return IsSourceFolder(target, sourceWorld);
}

// The stages after copying: they would rewrite the source's own files that a failed copy left
// named, and save a world without the files it names.
bool CRNormBuilder::Blocked() {
  if (Refused()) return true;
  if (copyFailed) Log("        ERROR: a copy failed; nothing more is written.\n");
  return copyFailed;
}

int CRNormBuilder::Counted(int copyResult) {
  // The mark stays for later stages, whatever they return themselves; NBInitialise, NBLoadFile and
  // a new NBCopyList clear it.
  if (copyResult != 1) copyFailed = true;
  return copyResult;
}

int CRNormBuilder::NBLoadFile(const char* path) {
  char stamp[128] = "";
  RUGetTimeStamp(stamp);
  Log(std::string(stamp) + "\n");
  if (!path || !NBSetSourceFile(path)) return 0;
  copyFailed = false;
  // Three work records for the reader. They are reused for record after record, which is why the
  // callbacks store copies, and they are deleted on success and failure alike; delete accepts null
  // if one could not be made.
  auto* record = new (std::nothrow) CWorldProp;
  auto* room = new (std::nothrow) CRoomProp;
  auto* item = new (std::nothrow) CItemProp;
  int result = 0;
  if (record && room && item && record->WPInitialise() && room->RPInitialise() && item->IPInitialise()) {
    // The former list goes once the work records are ready, but before the file is opened, so a
    // file that cannot be opened leaves the builder empty.
    NBDeleteAllTheList();
    if (FILE* f = platform::sys::OpenRegularFile(path, corekit::kMostWorldFileBytes)) {
      // Must be in force while ReadTagFile runs, so that the free callback functions find this
      // builder.
      LoadingScope loading(this);
      recordkit::TagFileDamage damage;
      damage.worldFile = RUFileHasEnding(path, ".rwq");  // a group file holds items alone
      result = recordkit::ReadTagFile(f, record, room, item, LoadingScope::Callbacks(this), FF_MODE_ALL, &damage);
      std::fclose(f);
      // A copy of a damaged world would hold only what was read of it.
      if (result && damage.Damaged()) {
        Log("        ERROR: " + std::string(path) + ": the file is damaged: " + recordkit::DamageCause(damage) + "\n");
        // The records gathered so far stay in the list until the next load or NBDeleteAllTheList,
        // so a caller has to go by the result and not by whether there is a list.
        result = 0;
      }
    }
  }
  delete record;
  delete room;
  delete item;
  return result;
}

int CRNormBuilder::NBCopyToTarget(const char* source, const char* folder, char* out) {
  // An unset field is no failure: the 1 lets callers pass fields without testing them, and out is
  // left as it was.
  if (!source || !source[0] || !folder || !folder[0]) return 1;
  // Callers often pass one field as both source and out, so the name is worked on in a buffer of
  // its own and is complete before out is written.
  char from[RU_MAX_PATH + 1];
  RUSafeStrncpy(from, source, RU_MAX_PATH);
  // A file in the world's folder is named with the world token: it is gathered from there.
  RUDeRelativiseExistingFileName(sourceWorld, from);
  RUSafeStrncpy(from, WithoutDots(from).c_str(), RU_MAX_PATH);
  Log(std::string("        Copying: ") + from + "\n");
  NormGuardScope scope(this);
  // Tells Check that this name is logged already. It is cleared after the copy, so that the same
  // file reached later as a part of another is logged again.
  std::memcpy(announced, from, sizeof from);
  const int result = RUCopyToTarget(from, folder, out);
  announced[0] = '\0';
  return result;
}

int CRNormBuilder::NBConvertToRelative(char* path) {
  if (!path || !path[0] || !target[0]) return 1;
  // The conversion works in place, so the old name is kept for the log. Each way out returns 1, so
  // in the callers' && chains this call does not stop the stage.
  std::string line = path;
  RUConvertToRelative(path);
  Log(line + " -> " + path + "\n");
  return 1;
}

// Copying one field: a texture (a plug-in's files, the file, a list's frames), or a shape or mesh.
int CRNormBuilder::CopyStage(char* field, bool plugin, bool list) {
  // The plug-in's files have to be gathered while the field still names the source, since the copy
  // below is given the same field for its result.
  if (plugin && !RUCopyRSIDependents(field, target, 0)) return 0;
  if (!NBCopyToTarget(field, target, field)) return 0;
  // The frames are gathered through the field as the copy left it. An empty or tokenised field has
  // none to gather and counts as done.
  return !list || !Open(field) || RUCopyANBFileParts(field, target) ? 1 : 0;
}

int CRNormBuilder::CopyShapeOrMesh(char* field) {
  if (!NBCopyToTarget(field, target, field)) return 0;
  return !Open(field) || (RUCopyRAVFileParts(field, target) && RUCopyRSFFileParts(field, target)) ? 1 : 0;
}

int CRNormBuilder::NBCopyWorld(CWorldProp* world) {
  if (!world || Refused()) return 0;
  NormGuardScope scope(this);
  // A world that names no file-type list uses the install's; an install without one has none to copy.
  if (!world->iconTypeFile[0]) {
    char installed[RU_MAX_PATH + 1] = "";
    if (RSGetFileTypeFile(installed) && RUIsFileReadable(installed))
      RUSafeStrncpy(world->iconTypeFile, installed, RU_MAX_PATH);
  }
  // The names in the record are changed in place to what the copies return. The chain stops at the
  // first failure, and Counted marks it for the later stages.
  return Counted(NBCopyToTarget(world->iconTypeFile, target, world->iconTypeFile) &&
                         NBCopyToTarget(world->font, target, world->font) && CopyShapeOrMesh(world->userShape) &&
                         CopyShapeOrMesh(world->sidekinShape) && CopyStage(world->failSafeTexture, true, true)
                     ? 1
                     : 0);
}

int CRNormBuilder::NBCopyRoom(CRoomProp* room) {
  if (!room || Refused()) return 0;
  NormGuardScope scope(this);
  return Counted(CopyRoomFiles(room));
}

// Kept apart from NBCopyRoom so that it can return at the first failure while the caller passes
// the one result through Counted.
int CRNormBuilder::CopyRoomFiles(CRoomProp* room) {
  for (char* texture : {room->ceilingTexture, room->floorTexture, room->wallTexture, room->doorTexture})
    if (!CopyStage(texture, true, true)) return 0;
  if (!NBCopyToTarget(room->doorStatements, target, room->doorStatements) ||
      (Open(room->doorStatements) && !RUCopyRCVFileParts(room->doorStatements)))
    return 0;
  if (!NBCopyToTarget(room->hitSound, target, room->hitSound) ||
      !NBCopyToTarget(room->moveSound, target, room->moveSound) ||
      !NBCopyToTarget(room->backgroundSound, target, room->backgroundSound))
    return 0;
  // Of the three sounds, the background sound alone may be a list with parts; the other two are
  // copied as single files.
  return !Open(room->backgroundSound) || RUCopyRSLFileParts(room->backgroundSound, target) ? 1 : 0;
}

int CRNormBuilder::NBCopyItem(CItemProp* item) {
  if (!item || Refused()) return 0;
  NormGuardScope scope(this);
  return Counted(CopyItemFiles(item));
}

int CRNormBuilder::CopyItemFiles(CItemProp* item) {
  // Two different things bear the name: item->target is the file the item refers to, and target is
  // the builder's folder.
  if (!RUCopyRSIDependents(item->target, target, 1)) return 0;
  // Saved for the warning, because the copy is given the field itself to write its result to.
  const std::string wanted = item->target;
  // A target that cannot be copied gives a warning and not a failure: the item's other files are
  // still copied, and copyFailed is not set by it.
  if (!NBCopyToTarget(item->target, target, item->target)) {
    const std::string text = "WARNING: target file not copied\n<" + wanted +
                             ">\nIf you need this file please copy it to the target folder by hand.";
    RUGetGuiHooks().showMessage("Normalizer: WARNING", text.c_str());
  }
  if (!CopyStage(item->textureFile, true, true)) return 0;
  if (!NBCopyToTarget(item->statementFile, target, item->statementFile) ||
      (Open(item->statementFile) && !RUCopyRCVFileParts(item->statementFile)))
    return 0;
  if (!CopyShapeOrMesh(item->shapeFile) || !CopyShapeOrMesh(item->selectedShapeFile)) return 0;
  for (char* sound : {item->collisionSound, item->selectionSound, item->openingSound, item->deletionSound})
    if (!NBCopyToTarget(sound, target, sound)) return 0;
  return 1;
}

// Hands each element to its stage while the result stays 1; the progress callback after each.
int CRNormBuilder::EachElement(CTheList* list, int result, int (CRNormBuilder::*room)(CRoomProp*),
                               int (CRNormBuilder::*item)(CItemProp*)) {
  // The result passed in is that of the world's stage, so a failed world skips the list, and an
  // empty list hands the result back unchanged. The callback also runs after the element that
  // failed.
  for (CTheList* e = list; result == 1 && e; e = e->next) {
    if (e->room) {
      result = (this->*room)(e->room);
    } else if (e->item) {
      result = (this->*item)(e->item);
    } else {
      Log("        ERROR: <Empty List Element>\n");
      result = 0;
    }
    if (click) click();
  }
  return result;
}

// Without a list this is 0, even when a world is set.
int CRNormBuilder::NBCopyList() { return head ? NBCopyList(head) : 0; }

int CRNormBuilder::NBCopyList(CTheList* list) {
  if (Refused()) return 0;
  NormGuardScope scope(this);
  // A new copying run starts with a clean mark. It has to be cleared before the world is copied,
  // since NBCopyWorld may set it again.
  copyFailed = false;
  // A group file has no world, and its list then starts from 1. The world is copied before the
  // list is walked.
  const int result = Counted(EachElement(list, world ? NBCopyWorld(world) : 1, &CRNormBuilder::NBCopyRoom,
                                         &CRNormBuilder::NBCopyItem));
  if (result != 1) return result;

  char scratch[RU_MAX_PATH + 1];
  // The world's picture beside it.
  int dot = 0;
  if (RUFileHasEnding(sourceWorld, ".rwq") && RUGetPositionOfEnding(sourceWorld, &dot) && dot > 0) {
    // For "/w/house.rwq" this is "/w/house.bmp". The picture, like the files below, is an extra:
    // its copy does not pass through Counted, so a failure neither changes the result nor blocks
    // the later stages.
    const std::string picture = std::string(sourceWorld, static_cast<size_t>(dot)) + ".bmp";
    if (IsFile(picture.c_str())) NBCopyToTarget(picture.c_str(), target, scratch);
  }
  // The screen-saver pointer file and the settings file it names. A line with a token is not
  // followed: no file has that name.
  char line[RU_MAX_PATH + 1];
  if (IsFile(sourcePointer) && FirstLine(sourcePointer, line) && RUFileHasEnding(line, ".rss") &&
      IsFile(line)) {
    Put(sourceSettings, line);
    char pointer[RU_MAX_PATH + 1] = "";
    char settings[RU_MAX_PATH + 1] = "";
    // The two target names are set together, and only when both copies worked, because
    // NBRelativize rewrites the pair or leaves it alone.
    if (NBCopyToTarget(sourcePointer, target, pointer) && NBCopyToTarget(sourceSettings, target, settings)) {
      Put(targetPointer, pointer);
      Put(targetSettings, settings);
    }
  }
  if (IsFile(sourceDescription) && NBCopyToTarget(sourceDescription, target, scratch))
    Put(targetDescription, scratch);
  return result;
}

int CRNormBuilder::NBConvertRFTToRelative(const char* path) {
  auto* list = new (std::nothrow) CRFileTypeList;
  if (!list) return 1;
  list->FLInitialise();
  int result = 1;
  // No path, or a list that does not load, leaves nothing to convert and gives 1, so that
  // NBRevWorld goes on.
  if (path && path[0] && list->FLLoadFileTypeList(path)) {
    if (Blocked()) {
      result = 0;
    } else {
      NormGuardScope scope(this);
      // Must be set before saving: the list is written back over the file it came from, and this
      // flag is what asks for the normalised form.
      list->FLSetNormaliseOnSave(1);
      result = list->FLSaveFileTypeList(path);
    }
  }
  delete list;
  return result;
}

// Rewrites the file as its first line alone, with the reference given its token; further lines are
// not kept. An empty path gives 0 here, unlike in NBConvertRFTToRelative.
int CRNormBuilder::NBConvertNSSToRelative(const char* path) {
  char line[RU_MAX_PATH + 1];
  if (!path || !path[0] || Blocked() || !FirstLine(path, line)) return 0;
  NormGuardScope scope(this);
  NBConvertToRelative(line);
  platform::sys::ReplaceFile out;
  // A link is refused so that the file it leads to is not written. A return before Commit leaves
  // the earlier file in place.
  if (platform::sys::KindOf(path) == platform::sys::PathKind::Link || !out.Open(path, false)) return 0;
  if (std::fputs(line, out.File()) < 0 || std::fputs("\r\n", out.File()) < 0) return 0;
  return out.Commit() ? 1 : 0;
}

int CRNormBuilder::NBConvertRSSToRelative(const char* path) {
  if (!path || !path[0] || Blocked()) return 0;
  NormGuardScope scope(this);
  SSSetup setup;
  SSLoadSetupFile(path, &setup);
  // Worked on at full path length, because the record's own field may be shorter than the name
  // that comes out.
  char journey[RU_MAX_PATH + 1];
  RUSafeStrncpy(journey, setup.journeyFile, RU_MAX_PATH);
  bool ok = true;
  if (RUFileHasEnding(journey, ".rvc")) {
    // The order matters: the copy gives the name in the target folder, its parts and its contents
    // are handled through that name, and the name gets its token last, when no file has to be
    // opened by it any more. A journey with neither ending is left as it is.
    ok = NBCopyToTarget(journey, target, journey) && RUCopyRCVFileParts(journey) &&
         RUConvertRCVToRelative(journey) && NBConvertToRelative(journey);
  } else if (RUFileHasEnding(journey, ".rkp")) {
    ok = NBCopyToTarget(journey, target, journey) && NBConvertToRelative(journey);
  }
  // A name cut to fit the record would name another file.
  ok = ok && std::strlen(journey) < sizeof setup.journeyFile;
  if (ok) RUSafeStrncpy(setup.journeyFile, journey, sizeof setup.journeyFile - 1);
  char world[RU_MAX_PATH + 1];
  RUSafeStrncpy(world, setup.world, RU_MAX_PATH);
  NBConvertToRelative(world);
  // A world name that does not fit leaves the old one in the record and the stage goes on, whereas
  // a journey name that does not fit stops the write.
  if (std::strlen(world) < sizeof setup.world) RUSafeStrncpy(setup.world, world, sizeof setup.world - 1);
  if (!ok) return 0;
  return SSWriteSetupFile(&setup, path);
}

int CRNormBuilder::NBRevWorld(CWorldProp* world) {
  if (!world || Blocked()) return 0;
  NormGuardScope scope(this);
  // The list file is rewritten while its name is still a real path; the name is turned into a
  // token after that.
  if (!NBConvertRFTToRelative(world->iconTypeFile) || !NBConvertToRelative(world->iconTypeFile) ||
      !NBConvertToRelative(world->font))
    return 0;
  // The contents of both shapes are converted before either name is changed, since a tokenised
  // name no longer opens a file. Unset and already tokenised names are passed over.
  for (char* shape : {world->userShape, world->sidekinShape})
    if (Open(shape) && (!MeshToRelative(shape) || !RUConvertRSFToRelative(shape))) return 0;
  for (char* shape : {world->userShape, world->sidekinShape}) NBConvertToRelative(shape);
  if (Open(world->failSafeTexture) && !RUConvertANBToRelative(world->failSafeTexture)) return 0;
  return NBConvertToRelative(world->failSafeTexture);
}

int CRNormBuilder::NBRevRoom(CRoomProp* room) {
  if (!room || Blocked()) return 0;
  NormGuardScope scope(this);
  // A folder is only a name here; the copying stage brings nothing over for it.
  NBConvertToRelative(room->folder);
  for (char* texture : {room->ceilingTexture, room->floorTexture, room->wallTexture, room->doorTexture}) {
    // Contents first, then the name, as in the other conversions: the file is opened by the name
    // that the next line replaces.
    if (Open(texture) && !RUConvertANBToRelative(texture)) return 0;
    NBConvertToRelative(texture);
  }
  if (Open(room->doorStatements) && !RUConvertRCVToRelative(room->doorStatements)) return 0;
  NBConvertToRelative(room->doorStatements);
  NBConvertToRelative(room->hitSound);
  NBConvertToRelative(room->moveSound);
  if (Open(room->backgroundSound) && !RUConvertRSLToRelative(room->backgroundSound)) return 0;
  return NBConvertToRelative(room->backgroundSound);
}

int CRNormBuilder::NBRevItem(CItemProp* item) {
  if (!item || Blocked()) return 0;
  NormGuardScope scope(this);
  // These three are changed as names only. The target's contents are not rewritten, and the
  // copying stage does not gather the working folder or the command.
  NBConvertToRelative(item->target);
  NBConvertToRelative(item->workingFolder);
  NBConvertToRelative(item->command);
  if (Open(item->textureFile) && !RUConvertANBToRelative(item->textureFile)) return 0;
  NBConvertToRelative(item->textureFile);
  if (Open(item->statementFile) && !RUConvertRCVToRelative(item->statementFile)) return 0;
  NBConvertToRelative(item->statementFile);
  for (char* shape : {item->shapeFile, item->selectedShapeFile}) {
    if (Open(shape) && (!MeshToRelative(shape) || !RUConvertRSFToRelative(shape))) return 0;
    NBConvertToRelative(shape);
  }
  for (char* sound : {item->collisionSound, item->selectionSound, item->openingSound, item->deletionSound})
    NBConvertToRelative(sound);
  return 1;
}

int CRNormBuilder::NBRelativize() { return head ? NBRelativize(head) : 0; }

int CRNormBuilder::NBRelativize(CTheList* list) {
  if (Blocked()) return 0;
  NormGuardScope scope(this);
  int result = EachElement(list, world ? NBRevWorld(world) : 1, &CRNormBuilder::NBRevRoom,
                           &CRNormBuilder::NBRevItem);
  // Set by NBCopyList when the world has a pointer file with settings, so the copying has to run
  // first. Each file is rewritten before its own name is turned into a token.
  if (result == 1 && targetPointer[0] && targetSettings[0]) {
    result = NBConvertNSSToRelative(targetPointer) && NBConvertToRelative(targetPointer) &&
                     NBConvertRSSToRelative(targetSettings) && NBConvertToRelative(targetSettings)
                 ? 1
                 : 0;
  }
  return result;
}

int CRNormBuilder::NBSaveWorld() { return target[0] && head ? NBSaveWorld(target, head) : 0; }

// Writes the world record, if there is one, and then the elements in list order. The folder may
// differ from the builder's target, so it gets its own test against the source folder and its own
// fence.
int CRNormBuilder::NBSaveWorld(const char* folder, CTheList* list) {
  char leaf[RU_MAX_PATH + 1];
  if (!folder || !folder[0] || !RUGetLastPathElement(leaf, sourceWorld)) return 0;
  if (IsSourceFolder(folder, sourceWorld)) return 0;
  if (copyFailed) {
    Log("        ERROR: a copy failed; nothing more is written.\n");
    return 0;
  }
  platform::sys::WriteFence fence(folder);
  std::string output = folder;
  if (!platform::sys::IsSeparator(output.back())) output += '/';
  // The output bears the source's file name: "/w/house.rwq" saved to "/out" goes to
  // "/out/house.rwq".
  output += leaf;
  if (output.size() > RU_MAX_PATH || platform::sys::KindOf(output) == platform::sys::PathKind::Link) return 0;
  // The whole file is written before it replaces any earlier output, so that a failure never
  // leaves a world with some of its records.
  platform::sys::ReplaceFile out;
  if (!out.Open(output, false)) return 0;
  if (world && !FFWriteWorldProp(out.File(), world)) return 0;
  for (CTheList* e = list; e; e = e->next) {
    int written = 0;
    if (e->room) written = FFWriteRoomProp(out.File(), e->room);
    else if (e->item) written = FFWriteItemProp(out.File(), e->item);
    else Log("        ERROR: <Empty List Element>\n");
    // An element that cannot be written, or one without a record, ends the save before Commit, and
    // an earlier output stays as it was.
    if (!written) return 0;
  }
  return out.Commit() ? 1 : 0;
}

int CRNormBuilder::NBDeleteAllTheList() {
  // With no list there may still be a world to free. That counts as success, while the overload
  // below returns 0 for a null list.
  if (!head) {
    delete world;
    world = nullptr;
    return 1;
  }
  return NBDeleteAllTheList(head);
}

int CRNormBuilder::NBDeleteAllTheList(CTheList* list) {
  // The world goes with whichever list is passed, even one that is not the builder's own.
  delete world;
  world = nullptr;
  if (list == head) head = nullptr;  // never left pointing at deleted elements
  if (!list) return 0;
  while (list) {
    // Read before the delete, after which the element's next may not be touched.
    CTheList* next = list->next;
    delete list;
    list = next;
  }
  return 1;
}

int NUNormaliseRIQFile(const char* groupFile, const char* folder) {
  if (!groupFile || !RUIsFileReadable(groupFile) || !folder) return 0;
  // A builder of its own, so that a group file can be normalised while another builder is at work;
  // the guard and the load scope each put the outer state back. No confirm callback is set, so
  // files from outside the permitted folders are not copied.
  auto* builder = new (std::nothrow) CRNormBuilder;
  if (!builder) return 0;
  builder->NBInitialise();
  builder->NBSetTargetDirectory(folder);
  int result = 0;
  if (builder->NBLoadFile(groupFile)) {
    // The result is not tested, since the folder may exist already. Only the last level is made:
    // the folder above it must be there.
    mkdir(platform::sys::NativePath(folder).c_str(), 0777);
    CTheList* list = nullptr;
    builder->NBGetListHeadPointer(&list);
    // Each stage runs only after the one before it succeeded, since converting and saving rely on
    // the names that the copying left in the records.
    if (builder->NBCopyList() && builder->NBRelativize()) result = builder->NBSaveWorld(folder, list);
  }
  builder->NBDeleteAllTheList();
  delete builder;
  return result;
}
