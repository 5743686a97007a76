#include "support/xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>

#include "platform/sys/process.h"

namespace dktest {
namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> Own(Reply* reply) {
  return Owned<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
  const auto reply = Own(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// Whether the window is the desktop's (of its class) and a tooltip or not, as tips asks.
bool IsDesktops(xcb_connection_t* connection, xcb_window_t window, bool tips, xcb_atom_t type, xcb_atom_t tooltip) {
  const xcb_get_property_cookie_t classAsked =
      xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
  const xcb_get_property_cookie_t typeAsked = xcb_get_property(connection, 0, window, type, XCB_ATOM_ATOM, 0, 16);
  const auto wmClass = Own(xcb_get_property_reply(connection, classAsked, nullptr));
  const auto types = Own(xcb_get_property_reply(connection, typeAsked, nullptr));
  constexpr std::string_view kDesktopsClass("talvo\0talvo\0", 12);
  if (!wmClass || std::string_view(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                   static_cast<size_t>(xcb_get_property_value_length(wmClass.get()))) != kDesktopsClass)
    return false;
  const auto* atoms = types ? static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get())) : nullptr;
  const int count = types ? xcb_get_property_value_length(types.get()) / static_cast<int>(sizeof(xcb_atom_t)) : 0;
  return std::find(atoms, atoms + count, tooltip) != atoms + count ? tips : !tips;
}

// An X connection of its own for as long as it lives.
struct Connection {
  Connection() : x(xcb_connect(nullptr, nullptr)) {}
  ~Connection() { xcb_disconnect(x); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Working() const { return !xcb_connection_has_error(x); }
  xcb_connection_t* x;
};

// The desktop's popup windows the screen shows, its title tips or its menus as tips asks: a popup
// is a window of its own above the window manager (override-redirect), a child of the root that no
// frame holds. Qt keeps a title tip's window once shown, hidden (and lists it by the program's
// name, as a menu's), and shows the tip again where the pointer rests on an item: menus and tips
// are told apart by the tip's type.
std::vector<xcb_window_t> PopupsShown(const Connection& connection, bool tips) {
  std::vector<xcb_window_t> shown;
  if (!connection.Working()) return shown;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.x));
  const xcb_atom_t type = Atom(connection.x, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t tooltip = Atom(connection.x, "_NET_WM_WINDOW_TYPE_TOOLTIP");
  const auto tree =
      screens.rem ? Own(xcb_query_tree_reply(connection.x, xcb_query_tree(connection.x, screens.data->root), nullptr))
                  : Own<xcb_query_tree_reply_t>(nullptr);
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> asked;
  for (int i = 0; i < count; ++i) asked.push_back(xcb_get_window_attributes(connection.x, children[i]));
  for (int i = 0; i < count; ++i) {
    const auto attributes = Own(xcb_get_window_attributes_reply(connection.x, asked[static_cast<size_t>(i)], nullptr));
    if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
        IsDesktops(connection.x, children[i], tips, type, tooltip))
      shown.push_back(children[i]);
  }
  return shown;
}

// Keys pressed once the menus stand reach the last of them: the first menu holds the keyboard (Qt
// grabs it as the menu opens, so that another client's grab is refused), or the keyboard's focus is
// on a window of the desktop, whose keys Qt hands to its open menu. Pressed before, they would reach
// no menu, and nothing on the screen would say so.
bool KeysReachTheMenus() {
  const Connection connection;
  if (!connection.Working()) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.x)).data->root;
  const auto grab = Own(xcb_grab_keyboard_reply(
      connection.x,
      xcb_grab_keyboard(connection.x, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr));
  if (grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED) return true;
  if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
    xcb_ungrab_keyboard(connection.x, XCB_CURRENT_TIME);
    xcb_flush(connection.x);
  }
  const auto focus = Own(xcb_get_input_focus_reply(connection.x, xcb_get_input_focus(connection.x), nullptr));
  return focus && IsDesktops(connection.x, focus->focus, false, Atom(connection.x, "_NET_WM_WINDOW_TYPE"),
                             Atom(connection.x, "_NET_WM_WINDOW_TYPE_TOOLTIP"));
}

std::vector<std::string> Split(const std::string& keys) {
  std::vector<std::string> split;
  std::istringstream words(keys);
  for (std::string key; words >> key;) split.push_back(key);
  return split;
}

}  // namespace

uint32_t WindowId(const std::string& title) {
  std::string out;
  if (FILE* pipe = popen((std::string(XWININFO) + " -name '" + title + "' 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  const size_t at = out.find("Window id: ");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(out.c_str() + at + 11, nullptr, 0));
}

int OpenMenus() { return static_cast<int>(PopupsShown(Connection(), false).size()); }

int TitleTipsShown() { return static_cast<int>(PopupsShown(Connection(), true).size()); }

// A tip stands with its top left corner below the pointer, unless the screen's edge pushes it.
bool TitleTipShownBelow(uint32_t window, int x, int y) {
  const Connection connection;
  const std::vector<xcb_window_t> tips = PopupsShown(connection, true);
  if (tips.empty()) return false;
  const auto point = Own(xcb_translate_coordinates_reply(
      connection.x,
      xcb_translate_coordinates(connection.x, window, xcb_setup_roots_iterator(xcb_get_setup(connection.x)).data->root,
                                static_cast<int16_t>(x), static_cast<int16_t>(y)),
      nullptr));
  return point && std::any_of(tips.begin(), tips.end(), [&](xcb_window_t tip) {
           const auto place = Own(xcb_get_geometry_reply(connection.x, xcb_get_geometry(connection.x, tip), nullptr));
           return place && place->x == point->dst_x && place->y > point->dst_y;
         });
}

bool Xdotool(const std::vector<std::string>& args) {
  const std::string program = platform::sys::FindProgram("xdotool");
  return !program.empty() && platform::sys::RunProgramAndWait(program, args, "") == 0;
}

bool KeysInMenu(const Waiter& wait, int menus, const std::string& keys) {
  if (!wait([&] { return OpenMenus() >= menus && KeysReachTheMenus(); })) return false;
  std::vector<std::string> args = {"key"};
  for (std::string& key : Split(keys)) args.push_back(std::move(key));
  return Xdotool(args) && wait([&] { return OpenMenus() != menus; });
}

// A click while a menu stands closes that menu and opens none.
bool ChooseInMenus(const Waiter& wait, const std::vector<std::string>& opening, const std::vector<std::string>& keysByMenu) {
  if (!wait([] { return OpenMenus() == 0; }) || !Xdotool(opening)) return false;
  for (size_t level = 0; level < keysByMenu.size(); ++level)
    if (!KeysInMenu(wait, static_cast<int>(level) + 1, keysByMenu[level])) return false;
  return true;
}

bool ChooseInMainMenu(const Waiter& wait, int x, int y, const std::vector<std::string>& keysByMenu) {
  const uint32_t window = WindowId("TALVO");
  return window != 0 && ChooseInMenus(wait,
                                      {"mousemove", "--window", std::to_string(window), "--sync", std::to_string(x),
                                       std::to_string(y), "keydown", "shift", "click", "3", "keyup", "shift"},
                                      keysByMenu);
}

FirstFrameReport::FirstFrameReport() {
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  child = fcntl(ends[1], F_DUPFD, 3);
  close(ends[1]);
}

FirstFrameReport::~FirstFrameReport() {
  if (ends[0] >= 0) close(ends[0]);
  CloseChildsEnd();
}

void FirstFrameReport::CloseChildsEnd() {
  if (child >= 0) close(child);
  child = -1;
}

bool FirstFrameReport::Shown() const {
  pollfd first{ends[0], POLLIN, 0};
  return poll(&first, 1, 0) != 0;
}

}  // namespace dktest
