/*
 * Builds right-click popups as Qt menus from entry lists written out in code. A context kind is
 * mapped to a popup id, the id picks a title and a list of entries, and a recursive fill turns
 * that list into actions, separators and submenus. Commands are not connected to anything here:
 * each action just carries its id for whoever handles the menu. A small table, which must agree
 * with the lists by position, tells where marker items go in a popup's submenu. No state is kept
 * between calls, so each load gives a fresh menu.
 */
#include "popupmenus.h"

#include <QAction>
#include <initializer_list>
#include <vector>

namespace {

// One entry of a menu: a command (id and text), a separator (id 0, no text) or a submenu (id 0,
// its text and entries).
struct Entry {
  int id = 0;
  // Not owned: the entries point at string literals, and Fill copies the text into a QString.
  const char* text = nullptr;
  // Fill tests this first, so an entry with both text and a non-empty list becomes a submenu and
  // its id is not used.
  std::vector<Entry> submenu;
};

// In the texts, & marks the next letter as the entry's keyboard key.
Entry Cmd(int id, const char* text) { return {id, text, {}}; }
Entry Sep() { return {}; }
Entry Sub(const char* text, std::vector<Entry> entries) { return {0, text, std::move(entries)}; }

// The "Motion" submenus, where the go-to markers are added after the submenu's own entries.
std::vector<Entry> MotionLong() {
  return {Cmd(32845, "&User moves"), Cmd(32840, "&Icon moves"), Sep(), Cmd(32820, "&Title tips"),
          Cmd(32874, "M&ap view"),   Cmd(32873, "&Shimmer"),    Cmd(32836, "&Background running"), Sep(),
          Cmd(32875, "Add &goto marker")};
}
// Eight entries, separators included, so markers start at position 8. MotionLong has one more,
// "Background running", and starts them at 9. Adding or removing an entry in either list means
// changing firstPosition in kMarkerPlaces too.
std::vector<Entry> MotionShort() {
  return {Cmd(32845, "&User moves"), Cmd(32840, "&Icon moves"), Sep(), Cmd(32820, "&Title tips"),
          Cmd(32874, "M&ap view"),   Cmd(32873, "&Shimmer"),    Sep(), Cmd(32875, "Add &goto marker")};
}

std::vector<Entry> FileMenu() {
  return {Cmd(32816, "&Open..."), Cmd(32818, "&Save"), Cmd(32817, "Save &as..."), Cmd(32822, "Set as d&efault"),
          Cmd(32864, "&Reload"),  Sep(),               Cmd(32871, "New &world..."), Cmd(32889, "&Find/open/run...")};
}

std::vector<Entry> ToolsMenu() {
  return {Cmd(32807, "&TALVO setup..."),     Cmd(32862, "&Motion controls..."), Cmd(32808, "&Display properties..."),
          Cmd(32870, "&OXEL editor..."),     Cmd(32872, "&Pause OXEL"),         Cmd(32863, "Normali&zer..."),
          Cmd(32893, "&Lumbrix..."),         Sep(),                             Cmd(32786, "&Volume..."),
          Cmd(32790, "Mute &sound")};
}

// The main menu's submenu, with the start commands; the separate DK_MENU_RECORDING popup offers
// the stop commands and a marker submenu instead.
std::vector<Entry> RecordingMenu() {
  return {Cmd(32876, "St&art key recording"), Cmd(32878, "St&op key recording"), Cmd(32877, "&Playback..."),
          Cmd(32881, "&Stop playback"),       Sep(),                            Cmd(32890, "Start A&VI recording"),
          Cmd(32891, "Stop AV&I recording")};
}

// Each list opens with a separator, which sets the title line apart and takes index 1. Inserting
// or removing an entry ahead of a "Motion" submenu shifts that submenu's index, so kMarkerPlaces
// must change with it.
std::vector<Entry> Popup(int id) {
  switch (id) {
    case DK_MENU_MAIN:
      return {Sep(), Sub("&File", FileMenu()), Sub("&Motion", MotionLong()), Sub("&Recording", RecordingMenu()),
              Sub("&Tools", ToolsMenu()), Sep(), Cmd(32789, " use desi&gn menu"), Cmd(32832, "Autosa&ve"),
              Cmd(32834, "Hi&nts and tips..."), Cmd(57670, "&Help..."), Cmd(57664, "&About..."), Sep(),
              Cmd(57602, "Shutdown TALVO")};
    case DK_MENU_PROPERTY:
      return {Sep(), Cmd(32813, "&Open"), Cmd(32867, "Pri&nt"), Sep(), Cmd(32800, "&Icon properties..."),
              Cmd(32894, "&Quick edit..."), Cmd(32841, "&Shape wizard..."), Sep(), Cmd(57635, "Cu&t"),
              Cmd(57634, "&Copy"), Cmd(57637, "&Paste"), Sub("&Motion", MotionShort()), Sep(),
              Cmd(57643, "&Undo"), Cmd(32801, "Spin"), Cmd(32802, "Turn"), Cmd(32804, "&Anchor")};
    case DK_MENU_SIDEKIN:
      return {Sep(), Cmd(32892, "Ping user"), Cmd(32839, "Sidekin"), Sep(), Cmd(32824, "&Continue")};
    case DK_MENU_GROUP:
      return {Sep(), Cmd(32860, "&Select this group"), Cmd(32861, "Dese&lect current group"), Sep(),
              Cmd(32854, "Convert to &parent"), Cmd(32855, "Convert to &child"), Cmd(32856, "&Drop child"),
              Cmd(32857, "D&rop parent"), Cmd(32859, "Save &group..."), Cmd(32868, "S&tore position"), Sep(),
              Cmd(32858, "&End compose")};
    case DK_MENU_DESIGN:
      return {Sep(),
              Cmd(32823, "Add &room..."),
              Cmd(32847, "&Current room..."),
              Cmd(32888, "Room und&er cursor..."),
              Cmd(32865, "Current w&orld..."),
              Cmd(32829, "&New world..."),
              Sep(),
              Cmd(32799, "Ne&w icon..."),
              Cmd(32800, "&Icon properties..."),
              Cmd(32841, "Shape wi&zard..."),
              Cmd(32844, "E&xtrude shape"),
              Sep(),
              Cmd(32853, "Compo&se group"),
              // The menu's 26 entries with keys find only 21 letters in their names, and a key two
              // entries share chooses neither: five group commands, which the group's own menu keys,
              // have none here.
              Cmd(32858, "End compose"),
              Cmd(32854, "Con&vert to parent"),
              Cmd(32855, "Convert to c&hild"),
              Cmd(32856, "&Drop child"),
              Cmd(32857, "Drop parent"),
              Cmd(32859, "Save group..."),
              Cmd(32860, "Select this group"),
              Cmd(32861, "Deselect current group"),
              Sub("&Motion", MotionShort()),
              Sub("&Arrange", {Cmd(32825, "In &a row"), Cmd(32850, "&Door recovery"), Cmd(32851, "&Icon recovery"),
                               Cmd(32869, "&Feature recovery"), Sep(), Cmd(32830, "Split &left/right"),
                               Cmd(32831, "Split &up/down"), Cmd(32866, "&Room"), Cmd(32849, "Desktop integrity")}),
              Sub("&Load", {Cmd(32884, "Load &desktop icons"), Cmd(32885, "Load &control panel icons"),
                            Cmd(32886, "Load &printer icons"), Sep(), Cmd(32896, "&Slide editor..."),
                            Cmd(32897, "&Load slides...")}),
              Sep(),
              Cmd(57635, "Cu&t"),
              Cmd(57634, "Cop&y"),
              Cmd(57637, "&Paste"),
              Cmd(57643, "&Undo"),
              Sep(),
              Cmd(32789, " use desi&gn menu"),
              Cmd(57602, "Shutdown TALVO")};
    case DK_MENU_RECORDING:
      // This submenu ends in a separator because the markers follow it directly: the command is at
      // 0, the separator at 1, the first marker at 2.
      return {Sep(), Cmd(32878, "St&op key recording"), Cmd(32881, "&Stop playback"),
              Sub("&Motion", {Cmd(32875, "Add &goto marker"), Sep()}), Cmd(32891, "Stop AV&I recording")};
    case DK_MENU_LUMBRIX:
      // Qt shows what follows the tab in the menu's shortcut column; it is only text and binds no
      // key.
      return {Sep(), Cmd(32898, "Previous\t<"), Cmd(32899, "Next\t>"), Cmd(32883, "&Pause"), Sep(),
              Cmd(32895, " use &Lumbrix"),
              Sub("&Motion", {Cmd(32845, "&User moves"), Cmd(32840, "&Icon moves"), Sep(), Cmd(32874, "M&ap view"),
                              Sep(), Cmd(32875, "Add &goto marker")}),
              Sep(), Cmd(57602, "Shutdown TALVO")};
    default:
      return {};
  }
}

// Appends the entries in order, numbering them from firstIndex. The popup itself starts at 1,
// since its title line already holds 0; submenus have no title and start at 0.
void Fill(QMenu* menu, const std::vector<Entry>& entries, int firstIndex) {
  int index = firstIndex;
  for (const Entry& entry : entries) {
    if (!entry.submenu.empty()) {
      QMenu* sub = menu->addMenu(QString::fromUtf8(entry.text));
      // Lets a submenu be recognised later by its place, as it has no command id of its own.
      sub->setProperty("dkIndex", index);
      Fill(sub, entry.submenu, 0);
    } else if (entry.text) {
      QAction* action = menu->addAction(QString::fromUtf8(entry.text));
      action->setData(entry.id);
      // The id is also the object name, so findChild can reach an action by its number. An id may
      // occur in several popups, so the name is unique only within a menu that lists it once.
      action->setObjectName(QString::number(entry.id));
    } else {
      menu->addSeparator();
    }
    // Separators count too, which keeps the index equal to the position in the menu's action list.
    ++index;
  }
}

struct MarkerPlace {
  int menu, submenuIndex, firstPosition;
};
// Worked example for the main menu: title 0, separator 1, File 2, Motion 3, hence submenuIndex 3;
// MotionLong fills positions 0 to 8, hence firstPosition 9.
constexpr MarkerPlace kMarkerPlaces[] = {
    {DK_MENU_MAIN, 3, 9}, {DK_MENU_LUMBRIX, 7, 6}, {DK_MENU_DESIGN, 22, 8}, {DK_MENU_PROPERTY, 12, 8},
    {DK_MENU_RECORDING, 4, 2},
};

}  // namespace

int DKMenuForKind(int kind) {
  switch (kind) {
    case 1: return DK_MENU_PROPERTY;
    case 2: return DK_MENU_SIDEKIN;
    case 3: return DK_MENU_GROUP;
    case 4: case 6: return DK_MENU_DESIGN;
    case 7: return DK_MENU_RECORDING;
    case 8: case 9: return DK_MENU_LUMBRIX;
    // Kinds 0 and 5, and any number outside the range, get the main menu.
    default: return DK_MENU_MAIN;
  }
}

// Also decides which ids exist: DKLoadPopupMenu gives up on a null title. A new popup needs a case
// here and in Popup; with one only here it would show nothing but its title.
const char* DKPopupTitle(int id) {
  switch (id) {
    case DK_MENU_MAIN: return "   Main menu";
    case DK_MENU_PROPERTY: return "   Property menu";
    case DK_MENU_SIDEKIN: return "   Sidekin menu";
    case DK_MENU_GROUP: return "   Group menu";
    case DK_MENU_DESIGN: return "   Design menu";
    case DK_MENU_RECORDING: return "   Recording menu";
    case DK_MENU_LUMBRIX: return "   Lumbrix";
    default: return nullptr;
  }
}

QMenu* DKLoadPopupMenu(int id, QWidget* parent) {
  const char* title = DKPopupTitle(id);
  if (!title) return nullptr;
  // With a parent, Qt deletes the menu along with it; with a null parent the caller must delete
  // it.
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("popup%1").arg(id));
  QAction* titleLine = menu->addAction(QString::fromUtf8(title));
  titleLine->setEnabled(false);
  Fill(menu, Popup(id), 1);
  return menu;
}

// Looks for an exact match of popup and submenu index, the latter being the "dkIndex" that Fill
// set. firstPosition may be null when only the answer matters, and is left untouched when the
// result is false.
bool DKMarkerPlace(int menu, int submenuIndex, int* firstPosition) {
  for (const MarkerPlace& place : kMarkerPlaces) {
    if (place.menu != menu || place.submenuIndex != submenuIndex) continue;
    if (firstPosition) *firstPosition = place.firstPosition;
    return true;
  }
  return false;
}
