// The channel dialog (129) and the command list (132) on the dialog layer. The channel dialog
// edits a copy of the table's entries: Cancel leaves the live table as it was, and OK writes the
// channel file first and reads it back into the table only when the file was written.
#include "filmdialogs.h"

#include <QApplication>
#include <vector>

#include "channeltable.h"
#include "platform/ui/dialogs.h"

namespace film {

namespace {

namespace ui = platform::ui;
using ui::Kind;

enum : int {
  IDC_AVIFILE = 1000,
  IDC_CHANNELNAME = 1001,
  IDC_BROWSE = 1002,
  IDC_CHANNELS = 1004,
  IDC_ADD = 1005,
  IDC_EDIT = 1006,
  IDC_DELETE = 1007,
};

constexpr int kChannelDialog = 129, kCommandDialog = 132;
constexpr int kLongestEntry = 255;  // characters of a file name or channel name typed in

// Dialogs need the program's Qt application; a host without one gets none.
bool CanShowDialogs() {
  // The cast gives null both without an application and with a plain QCoreApplication, which has
  // no widgets.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Edits its own entries from OnInitDialog until OK. The list shows only used slots, so a row
// number is not a slot number: rows translates, and selected holds a slot. Every change to entries
// must be followed by Refill, or the list and rows no longer match them.
class ChannelDialog : public ui::Dialog {
 public:
  explicit ChannelDialog(CRSIConfig& table)
      : Dialog(kChannelDialog, "AVI plugin configuration for TALVO",
               {{Kind::Label, ui::IDC_STATIC,
                 "1. Browse for an AVI file      2. Give it a name      3. Add it to the list      "
                 "4. Click OK when you are done."},
                {Kind::Label, ui::IDC_STATIC, "AVI file:"},
                {Kind::Edit, IDC_AVIFILE, "", ui::SameLine},
                {Kind::Button, IDC_BROWSE, "Browse...", ui::SameLine},
                {Kind::Label, ui::IDC_STATIC, "Channel name:"},
                {Kind::Edit, IDC_CHANNELNAME, "", ui::SameLine},
                {Kind::Button, IDC_ADD, "Add/Update list", ui::SameLine},
                {Kind::List, IDC_CHANNELS, ""},
                {Kind::Button, IDC_EDIT, "Edit from list"},
                {Kind::Button, IDC_DELETE, "Delete from list", ui::SameLine},
                {Kind::Label, ui::IDC_STATIC,
                 "This plugin lets you create one channel per AVI file (up to 10 channels in this "
                 "plugin)."},
                {Kind::Button, ui::IDOK, "OK", ui::Default},
                {Kind::Button, ui::IDCANCEL, "Cancel", ui::SameLine}}),
        table(table) {
    OnCommand(IDC_BROWSE, [this] { Browse(); });
    OnCommand(IDC_ADD, [this] { AddOrUpdate(); });
    OnCommand(IDC_EDIT, [this] {
      if (Selected("Edit AVI channel") >= 0) ShowSelected();
    });
    OnCommand(IDC_DELETE, [this] {
      const int slot = Selected("Delete AVI channel");
      if (slot < 0) return;
      // Empties the slot without moving the later ones, because a channel's id is its slot number.
      // With slots 0, 1 and 2 used, deleting slot 1 leaves rows {0, 2}.
      entries[slot] = ChannelEntry{};
      Refill();
    });
    OnChange(IDC_CHANNELS, [this] { selected = SlotOfRow(CurSel(IDC_CHANNELS)); });
    OnDoubleClick(IDC_CHANNELS, [this] {
      // The row is read again so that a double click does not depend on the change handler having
      // run first.
      selected = SlotOfRow(CurSel(IDC_CHANNELS));
      ShowSelected();
    });
  }

 protected:
  void OnInitDialog() override {
    SetLimit(IDC_AVIFILE, kLongestEntry);
    SetLimit(IDC_CHANNELNAME, kLongestEntry);
    // Starts from what the file holds now rather than from the table's last read. FullRead answers
    // 0 only without a channel file path; the list is then empty.
    if (table.FullRead()) entries = table.Entries();
    Refill();
  }

  void OnOK() override {
    if (!table.Write(entries)) {
      Say("The channel list could not be saved in\n" + table.ChannelFile() + ".",
          "AVI plugin configuration for TALVO");
      return;  // the dialog stays open with the user's channels
    }
    // Reading back through FullRead keeps films open whose path did not change and resets the
    // other slots.
    table.FullRead();
    EndDialog(ui::IDOK);
  }

 private:
  void Say(const std::string& text, const std::string& caption) {
    ui::MessageBox(this, text, caption, ui::MB_OK);
  }

  void Refill() {
    ResetContent(IDC_CHANNELS);
    rows.clear();
    for (int k = 0; k < kSlots; ++k) {
      if (!entries[k].Used()) continue;
      // Both lists grow together in slot order, so rows[i] stays the slot of list row i. With
      // slots 0 and 2 used, row 1 is slot 2.
      AddString(IDC_CHANNELS, entries[k].name);
      rows.push_back(k);
    }
    // The rebuilt list has no selection, and a slot remembered from before may be empty now.
    selected = -1;
  }

  // Turns a row outside the list, such as -1 for no selection, into -1, so callers need only test
  // for a negative slot.
  int SlotOfRow(int row) const {
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row] : -1;
  }

  // The slot of the list's selection; without one, says so under caption.
  int Selected(const std::string& caption) {
    if (selected < 0) Say("You need to select a channel from the list.", caption);
    return selected;
  }

  void ShowSelected() {
    if (selected < 0) return;
    // Only fills the two fields. AddOrUpdate finds its entry by path, so a path edited afterwards
    // goes to another slot and this entry stays.
    SetText(IDC_AVIFILE, entries[selected].path);
    SetText(IDC_CHANNELNAME, entries[selected].name);
  }

  void Browse() {
    ui::FileRequest request;
    request.title = "Select an AVI file";
    request.filters = ui::ParseFilterString("AVI files (*.avi)|*.avi||");
    request.initial = Text(IDC_AVIFILE);
    request.pathMustExist = true;
    request.promptCreate = true;
    // Without a chosen file the field keeps its text.
    if (const auto chosen = ui::ChooseFile(this, request)) SetText(IDC_AVIFILE, *chosen);
  }

  void AddOrUpdate() {
    const std::string path = Text(IDC_AVIFILE), name = Text(IDC_CHANNELNAME);
    if (path.empty() || name.empty()) {
      Say("You need both an AVI filename and a name.", "Add/Update AVI channel");
      return;
    }
    // The path is the key, compared character by character, so another spelling of the same file
    // counts as a new film. The second loop runs only when the first found nothing and takes the
    // lowest free slot. With a.avi in slot 0 and b.avi in slot 2, adding a.avi renames slot 0 and
    // adding c.avi fills slot 1.
    int slot = -1;
    for (int k = 0; k < kSlots && slot < 0; ++k)
      if (entries[k].Used() && entries[k].path == path) slot = k;
    for (int k = 0; k < kSlots && slot < 0; ++k)
      if (!entries[k].Used()) slot = k;
    if (slot < 0) {
      Say("Channel list is full. Please delete\na channel before attempting to add new channel.",
          "Add new AVI channel");
      return;
    }
    // The id has to equal the slot, because reading the file back drops an entry whose id differs
    // from its position.
    entries[slot] = ChannelEntry{slot, path, name};
    Refill();
  }

  CRSIConfig& table;
  ChannelEntries entries;
  std::vector<int> rows;  // the slot of each list row
  // A slot, or -1 for none; separate from the table's own selected, which this dialog does not
  // use.
  int selected = -1;
};

class CommandDialog : public ui::Dialog {
 public:
  CommandDialog()
      : Dialog(kCommandDialog, "AVI Plugin - Streamed Media Commands",
               {{Kind::Label, ui::IDC_STATIC, "This TALVO plugin supports the following commands:"},
                {Kind::Label, ui::IDC_STATIC, "Start\nStop\nRewind"},
                {Kind::Label, ui::IDC_STATIC,
                 "These commands are available on any AVI channel which you create with this "
                 "plugin."},
                {Kind::Button, ui::IDCANCEL, "Close", ui::Default}}) {}
};

}  // namespace

bool RunChannelDialog(CRSIConfig& table) {
  if (!CanShowDialogs()) return false;
  ChannelDialog dialog(table);
  return dialog.Run() == ui::IDOK;
}

bool RunCommandDialog() {
  if (!CanShowDialogs()) return false;
  CommandDialog dialog;
  // The one button carries IDCANCEL, so Close gives false.
  return dialog.Run() == ui::IDOK;
}

}  // namespace film
