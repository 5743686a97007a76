// Trusted worlds: the shipped ones and those the user confirmed, by path and content.
#include "worldhost/trust.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contenthash.h"
#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/filetypes.h"
#include "corekit/shippedlist.h"
#include "corekit/recordedinput.h"
#include "corekit/registry.h"
#include "corekit/statementrow.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "platform/sys/folderway.h"
#include "platform/sys/readfile.h"
#include "report.h"
#include "sharedbytes.h"
#include "statementread.h"
#include "trustcover.h"
#include "worldhost/hosttable.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTrustKey = RU_REG_USER_KEY "\\TrustedWorlds";
constexpr int kAskText = 10010;  // the host's string for the question, if it has one
constexpr const char* kQuestion =
    "This world contains statements that can start programs, open or print files, load other "
    "worlds or end TALVO on their own.\n\nDo you trust this world?";
// Statement files followed through REPLACE rows and the recordings PLAYBACK rows play: enough for
// any world, a bound for a hostile one.
constexpr std::size_t kMostStatementFiles = 1024;
constexpr int kTypeShown = 2;  // the info type of a failure the host shows

std::string Canonical(const char* path) {
  std::error_code error;
  const fs::path p = fs::weakly_canonical(fs::path(path), error);
  return error ? std::string(path) : p.string();
}

// The install's worlds folder, canonical, without a closing separator; "" when it is unknown.
std::string WorldsRoot() {
  char folder[RU_MAX_PATH + 1] = "";
  if (!RSGetWorldDir(folder)) return "";
  std::string root = Canonical(folder);
  while (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  return root;
}

// The digests of what the install shipped in its worlds folder, by full path.
std::map<std::string, std::string> ShippedDigests(const std::string& root) {
  std::map<std::string, std::string> digests;
  if (root.empty()) return digests;
  for (const auto& [name, digest] : corekit::ReadShippedWorldList(root)) digests[root + "/" + name] = digest;
  return digests;
}

// Whether anyone besides root, the user and the install's owner (the owner of the folder that holds
// the worlds folder, whose programs the user runs already) may change the file in the worlds folder
// root, or the way to it: what it holds then vouches for nothing.
bool OthersMayChange(const std::string& root, const std::string& file) {
  std::vector<uid_t> trusted;
  struct stat install {};
  if (::stat(fs::path(root).parent_path().c_str(), &install) == 0) trusted.push_back(install.st_uid);
  return !platform::sys::OthersMayChangeFile(file, trusted).empty();
}

// Whether a statement table holds a row that launches or loads.
bool Launches(const CRDecide* table) {
  if (!table) return false;
  CRActionRow* row = nullptr;
  auto* rows = const_cast<CRDecide*>(table);
  for (int more = rows->DESelectFirstActionRow(&row); more && row; more = rows->DESelectNextActionRow(&row)) {
    int action = AR_ACTION_UNSET;
    if (row->ARGetAction(&action) && (action == AR_RUN || action == AR_LOAD)) return true;
  }
  return false;
}

bool WorldLaunches(CRWorld* world) {
  if (!world) return false;
  if (world->userStatementFile[0]) return true;
  for (CRSector* room = world->WOFirstRoom(); room; room = room->next)
    for (CRItem* item = room->items; item; item = item->next)
      if (Launches(item->statements.get())) return true;
  return false;
}

// The texts of the table's rows with the action.
std::vector<std::string> TextsOf(const CRDecide* table, int wanted) {
  std::vector<std::string> texts;
  if (!table) return texts;
  CRActionRow* row = nullptr;
  auto* rows = const_cast<CRDecide*>(table);
  for (int more = rows->DESelectFirstActionRow(&row); more && row; more = rows->DESelectNextActionRow(&row)) {
    int action = AR_ACTION_UNSET;
    char text[RU_MAX_PATH + 1] = "";
    if (row->ARGetAction(&action) && action == wanted && row->ARGetTextData(text) && text[0]) texts.push_back(text);
  }
  return texts;
}

// The statement files a REPLACE row of the table loads.
std::vector<std::string> Replaced(const CRDecide* table) {
  std::vector<std::string> files;
  for (const std::string& text : TextsOf(table, AR_REPLACE))
    if (RUFileHasEnding(text.c_str(), ".rvc")) files.push_back(WHReplacedStatementPath(text.c_str()));
  return files;
}

// The recordings a PLAYBACK row of the table plays: its text is the file the row opens.
std::vector<std::string> Played(const CRDecide* table) { return TextsOf(table, AR_PLAYBACK); }

// The statement files a world names, each with the SHA-256 of the content this decision saw (""
// for one that cannot be read): its items' [RVC], the user's [UEF], and the files that REPLACE rows
// of those load, followed on; and the recordings that PLAYBACK rows of all of them play.
// Statements an item has parsed count with the bytes it parsed.
struct StatementFiles {
  std::map<std::string, std::string> sha256;      // by canonical path: what the answer is kept for
  std::map<std::string, std::string> statements;  // by the name the items parse them under
  std::map<std::string, std::string> recordings;  // by the name the rows open, as they give it
  // The names of statement files whose bytes are not those `sha256` keeps for their file (see
  // Answered): the answer is not kept for them, so they are not covered.
  std::set<std::string> unanswered;
  bool launches = false;  // a row of one of them launches or loads
  std::uint64_t recordingBytes = 0;  // what the recordings read for the decision held between them
  std::map<platform::sys::FileVersion, std::string> recordingFiles;  // the hash each file read gave

  void AddParsed(const char* path, const CRItem* item) {
    if (item && item->statements && item->statementsFrom == path && !item->statementsSha256.empty())
      Add(path, item->statementsSha256, item->statements.get());
    else
      AddRead(path);
  }

  void AddRead(const char* path) {
    if (Full() || statements.count(path)) return;
    const WHStatementFile read = WHReadStatements(path);
    Add(path, read.sha256, read.table.get());
  }

 private:
  bool Full() const { return statements.size() + recordings.size() >= kMostStatementFiles; }

  // Keeps the bytes read under the name for the answer; false when another name of the file came
  // with other bytes first (the file changed between the reads): the answer is not kept for these.
  bool Answered(const char* path, const std::string& sha) {
    const auto [kept, fresh] = sha256.emplace(Canonical(path), sha);
    return fresh || kept->second == sha;
  }

  // The recordings read for a decision are held to what a world's may hold at once, each file
  // (and version of it) once whatever names lead to it, as the players hold them: one past the
  // total is not read, and so never vouched for. Another name of a file read already takes the
  // hash read then.
  std::string RecordingSha256(const char* name) {
    const WHOpenedFile file = WHOpenVersioned(name);
    if (!file.file) return "";
    if (const auto read = recordingFiles.find(file.version); read != recordingFiles.end()) return read->second;
    const std::uint64_t left = corekit::kMostWorldRecordingBytes - recordingBytes;
    std::uint64_t read = 0;
    const std::string sha = WHSha256OfOpened(file, std::min(corekit::kMostRecordingBytes, left), &read);
    recordingBytes += read;
    recordingFiles.emplace(file.version, sha);
    return sha;
  }

  // Each name counts with the bytes read under it: those the item that parsed it read, or those
  // this decision read for it.
  void Add(const char* path, const std::string& sha, const CRDecide* table) {
    if (!statements.emplace(path, sha).second) return;
    if (!Answered(path, sha)) unanswered.insert(path);
    launches = launches || Launches(table);
    for (const std::string& recording : Played(table)) {
      if (Full()) break;
      if (recordings.count(recording)) continue;
      const std::string sha = RecordingSha256(recording.c_str());
      recordings.emplace(recording, Answered(recording.c_str(), sha) ? sha : "");  // "": never vouched for
    }
    for (const std::string& next : Replaced(table)) AddRead(next.c_str());
  }
};

StatementFiles NamedStatementFiles(CRWorld* world) {
  StatementFiles files;
  if (!world) return files;
  // The files REPLACE rows lead to are read as a load reads its items' files: each once, all of
  // them within a load's bounds. One past them reads as unreadable: the answer covers none of it.
  const WHStatementReadScope followed;
  const CRItem* user = WHState().user;
  for (CRSector* room = world->WOFirstRoom(); room; room = room->next)
    for (CRItem* item = room->items; item; item = item->next)
      // The figures' own statements are the install's; the world gives the user its [UEF].
      if (item->statementFile[0] && item != user && item != WHState().sidekin)
        files.AddParsed(item->statementFile, item);
  if (world->userStatementFile[0]) files.AddParsed(world->userStatementFile, user);
  return files;
}

// The world file parsed last; the statement files and recordings this world's decision covered,
// by the names the items parse and the rows open, and the statement files seen since with other
// content under their names: for the rest of this world's run they keep no trust.
std::string g_parsedWorld;
std::string g_parsedSha256;
std::map<std::string, std::string> g_coveredStatements;
std::set<std::string> g_uncovered;
std::map<std::string, std::string> g_coveredRecordings;
// The statements the host gave the user figure: the name the figure parsed them from and the hash
// of the bytes it parsed.
struct ParsedStatements {
  std::string from;
  std::string sha256;
};
ParsedStatements g_hostUserStatements;

// Whether the user figure's statements are the install's or those the host gave it: parsed under
// the very name the figure was given them by (so that their tokens stand for the same folder) from
// the same bytes, those of the install's figure file as read now, or those the figure parsed when
// the host gave them. Neither name is looked up again: a link the world made could lead to the
// figure file by now, and the figure runs the rows it parsed before.
bool IsFiguresOwn(const CRItem& item) {
  if (item.statementsSha256.empty()) return false;
  const ParsedStatements& host = g_hostUserStatements;
  if (!host.from.empty() && item.statementsFrom == host.from && item.statementsSha256 == host.sha256) return true;
  const std::string figure = WHUserFigureStatementFile();
  return !figure.empty() && item.statementsFrom == figure &&
         item.statementsSha256 == WHFileSha256(figure.c_str(), corekit::kMostStatementFileBytes);
}

// Whether the item's statements keep the trust: parsed from the bytes the decision covered under
// the name they were parsed from (the name looked up again could lead elsewhere by now), and that
// name never seen with other content; or the user figure's from the install or the host. Any other
// file's come from outside what the user answered. Statements taken over without a hash (the
// clipboard's) were judged when the item that parsed them did.
bool FileKeepsTrust(const CRItem& item) {
  const std::string& name = item.statementsFrom;
  const auto covered = g_coveredStatements.find(name);
  if (covered != g_coveredStatements.end())
    return !g_uncovered.count(name) && (item.statementsSha256.empty() || item.statementsSha256 == covered->second);
  return &item == WHState().user && IsFiguresOwn(item);
}

// An item that parsed a covered name with other content than the decision saw: the name keeps no
// trust, for any item that runs it. True when that is news.
bool UncoverIfChanged(const CRItem& item) {
  if (!item.statements || item.statementsSha256.empty()) return false;
  const auto covered = g_coveredStatements.find(item.statementsFrom);
  if (covered == g_coveredStatements.end() || covered->second == item.statementsSha256) return false;
  return g_uncovered.insert(item.statementsFrom).second;
}

// The recordings played, each read once while it plays, and all of them held to what a world's may
// hold at once. Whatever plays them is the running world's (its items, the input item), so a
// world's end gives its share back.
WHSharedFiles& PlayedRecordings() {
  static WHSharedFiles recordings(corekit::kMostRecordingBytes, corekit::kMostWorldRecordingBytes);
  return recordings;
}

// The recordings refused for the total while this world runs: a row that plays on every tick asks
// again on every tick, and is told once.
std::set<std::string> g_refusedRecordings;

void RefuseRecording(const char* name) {
  if (!g_refusedRecordings.insert(name).second) return;
  // The message says what was refused and why; the comment which file, and the figure.
  const std::string cause =
      std::string(name) + " would take them past " + std::to_string(corekit::kMostWorldRecordingBytes >> 20) + " MiB";
  WHReport(corekit::enginemsg::kMsgRecordingRefused, kTypeShown, cause.c_str());
}

// A recording opened to play: read once and played from the bytes read, which are vouched for when
// the decision covered them under the name the row opens. The verdict stays with the recorder that
// plays them (and so with the item whose statements play it): nothing looks the name up again.
// Recorders playing one file share the bytes read, with the hash taken of them.
RUPlayedBytes OpenPlayedRecording(const char* name, int* vouched) {
  WHSharedBytes read = PlayedRecordings().Read(name);
  if (read.pastTotal) RefuseRecording(name);
  if (!read.bytes) return nullptr;
  const auto covered = g_coveredRecordings.find(name);
  *vouched = covered != g_coveredRecordings.end() && !covered->second.empty() && covered->second == read.sha256 ? 1 : 0;
  return std::move(read.bytes);
}

// What a world's trust is judged by: the world file's content and the statement files it names.
struct TrustContent {
  std::string world;   // SHA-256 of the world file's bytes, as the load parsed them; "" unreadable
  std::string digest;  // what the user's answer is kept for; "" when the world file cannot be read
  StatementFiles files;
};

// A world that names no statement file keeps the world file's own hash as its digest, as answers
// kept before statement files counted did.
TrustContent ContentOf(const char* worldFile) {
  TrustContent content;
  const std::string path = Canonical(worldFile);
  const bool parsed = !g_parsedWorld.empty() && path == g_parsedWorld;
  content.world = parsed ? g_parsedSha256 : WHFileSha256(worldFile, corekit::kMostWorldFileBytes);
  if (content.world.empty()) return content;
  // The statement files are those of the running world, when it is the one parsed from the file.
  if (parsed) content.files = NamedStatementFiles(WHState().world);
  content.digest = content.world;
  if (!content.files.sha256.empty()) {
    std::string text = content.world + "\n";
    for (const auto& [file, sha] : content.files.sha256) text += file + "\t" + (sha.empty() ? "-" : sha) + "\n";
    content.digest = WHSha256(text.data(), text.size());
  }
  return content;
}

// Trust by place: the world lies in the install's worlds folder and it, and every file it names, is
// as the install shipped it, while neither the world nor the list it is checked against may be
// changed by others (a team that may write the list could list a world of theirs). A shipped world
// saved in place (an autosave does that) or a world put there later is trusted only as the user
// answers for it.
bool IsAsShipped(const char* worldFile, const TrustContent& content) {
  const std::string world = Canonical(worldFile);
  const std::string root = WorldsRoot();
  if (root.empty() || world.size() <= root.size() + 1 || world.compare(0, root.size(), root) != 0 ||
      world[root.size()] != '/')
    return false;
  const std::map<std::string, std::string> shipped = ShippedDigests(root);
  auto asShipped = [&](const std::string& file, const std::string& sha) {
    const auto listed = shipped.find(file);
    return !sha.empty() && listed != shipped.end() && listed->second == sha;
  };
  if (!asShipped(world, content.world)) return false;
  for (const auto& [file, sha] : content.files.sha256)
    if (!asShipped(file, sha)) return false;
  return !OthersMayChange(root, root + "/" + std::string(corekit::kShippedWorldList)) && !OthersMayChange(root, world);
}

int StoredAnswer(const char* worldFile, const std::string& digest, int* trusted) {
  if (digest.empty()) return 0;
  char stored[RU_MAX_PATH + 1] = "";
  if (!RUGetRegText(HKEY_CURRENT_USER, kTrustKey, Canonical(worldFile).c_str(), stored)) return 0;
  const std::string value = stored;
  if (value.size() != digest.size() + 2 || value.compare(2, std::string::npos, digest) != 0) return 0;
  if (trusted) *trusted = value[0] == '1' ? 1 : 0;
  return 1;
}

int StoreAnswer(const char* worldFile, const std::string& digest, int trusted) {
  if (digest.empty()) return 0;
  const std::string value = std::string(trusted ? "1 " : "0 ") + digest;
  return RUSetRegText(HKEY_CURRENT_USER, kTrustKey, Canonical(worldFile).c_str(), value.c_str()) ? 1 : 0;
}

bool IsTrusted(const char* worldFile, const TrustContent& content) {
  if (!worldFile || !*worldFile || !fs::is_regular_file(worldFile)) return false;
  if (IsAsShipped(worldFile, content)) return true;
  int trusted = 0;
  return StoredAnswer(worldFile, content.digest, &trusted) && trusted;
}

}  // namespace

void WHNoteParsedWorld(const char* path, const std::string& sha256) {
  g_parsedWorld = path && *path ? Canonical(path) : "";
  g_parsedSha256 = g_parsedWorld.empty() ? "" : sha256;
}

bool WHStatementsKeepTrust(const CRItem& item) {
  if (!item.statements) return true;
  return !item.statementsFrom.empty() && FileKeepsTrust(item) &&
         !item.statements->DEHasPlayedUnvouched();
}

void WHCheckPlayedRecordings(CRItem* item) {
  if (item && item->statements && item->statements->DEHasPlayedUnvouched()) item->statementsTrusted = 0;
}

void WHCheckLoadedStatements(CRItem* item) {
  if (!item) return;
  // Statements taken over from another item were checked when that item parsed them: they carry
  // no hash (the clipboard's) or one already judged (a replacement's).
  const bool news = UncoverIfChanged(*item);
  item->statementsTrusted = WHStatementsKeepTrust(*item) ? 1 : 0;
  if (news) WHRecheckStatementTrust();
}

void WHRecheckStatementTrust() {
  std::vector<CRItem*> items{WHState().user, WHState().sidekin};
  if (CRWorld* world = WHState().world)
    for (CRSector* room = world->WOFirstRoom(); room; room = room->next)
      for (CRItem* item = room->items; item; item = item->next) items.push_back(item);
  // Two items that parsed one covered file with different content: the file changed under the
  // load, and the content the decision did not see loses the trust for both.
  for (CRItem* item : items)
    if (item) UncoverIfChanged(*item);
  for (CRItem* item : items)
    if (item) item->statementsTrusted = WHStatementsKeepTrust(*item) ? 1 : 0;
}

void WHNoteHostUserStatements(CRItem* user) {
  g_hostUserStatements = user && user->statements ? ParsedStatements{user->statementsFrom, user->statementsSha256}
                                                  : ParsedStatements{};
  if (user) user->statementsTrusted = WHStatementsKeepTrust(*user) ? 1 : 0;
}

void WHWatchPlayedRecordings() {
  g_refusedRecordings.clear();
  RUSetPlaybackOpener(&OpenPlayedRecording);
}

std::uint64_t WHHeldRecordingBytes() { return PlayedRecordings().HeldBytes(); }

int RAPGetStoredWorldTrust(const char* worldFile, int* trusted) {
  if (!worldFile || !*worldFile) return 0;
  return StoredAnswer(worldFile, ContentOf(worldFile).digest, trusted);
}

int RAPStoreWorldTrust(const char* worldFile, int trusted) {
  if (!worldFile || !*worldFile) return 0;
  return StoreAnswer(worldFile, ContentOf(worldFile).digest, trusted);
}

int RAPIsWorldTrusted(const char* worldFile) {
  if (!worldFile || !*worldFile) return 0;
  return IsTrusted(worldFile, ContentOf(worldFile)) ? 1 : 0;
}

int RAPDecideWorldTrust(const char* worldFile, int mayAsk) {
  CRWorld* world = WHState().world;
  TrustContent content = worldFile && *worldFile ? ContentOf(worldFile) : TrustContent{};
  const std::string& digest = content.digest;
  StatementFiles& named = content.files;
  int trusted = IsTrusted(worldFile, content) ? 1 : 0;
  // A screen saver never asks: nobody is there to answer.
  if (WHState().screensaverMode) mayAsk = 0;
  const bool launches = named.launches || WorldLaunches(world);
  if (!trusted && mayAsk && launches && !StoredAnswer(worldFile, digest, nullptr)) {
    std::string question = WHLoadString(kAskText);
    if (question.empty()) question = kQuestion;
    const std::string text = question + "\n\n" + (worldFile ? worldFile : "");
    trusted = WHMessageBox(text, RH_BUTTONS_YESNO | RH_ICON_WARNING) == RH_ANSWER_YES ? 1 : 0;
    StoreAnswer(worldFile, digest, trusted);
  }
  CRItem* user = WHState().user;
  if (!trusted && world && world->userStatementFile[0] && user) user->statements.reset();
  g_coveredStatements = std::move(named.statements);
  g_coveredRecordings = std::move(named.recordings);
  g_uncovered = std::move(named.unanswered);
  WHState().worldTrusted = trusted;
  WHRecheckStatementTrust();
  return trusted;
}

int RAPIsRunningWorldTrusted() { return WHState().worldTrusted; }
