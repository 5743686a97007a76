#include "keyboardkeeper.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr char kWindowManagerCheck[] = "_NET_SUPPORTING_WM_CHECK";
constexpr uint32_t kPointerRoot = 1;  // the focus X reports as PointerRoot

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

DKKeyboardKeeper::DKKeyboardKeeper(QWidget* w) : window(w) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  connection = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (!screens.rem) {
    connection = nullptr;
    return;
  }
  root = screens.data->root;
  const ReplyPtr<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, std::strlen(kWindowManagerCheck), kWindowManagerCheck),
                            nullptr),
      &std::free);
  if (atom) wmCheckAtom = atom->atom;
  // The root's focus changes, beside what Qt already hears of the root window.
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), &std::free);
  const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_FOCUS_CHANGE;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

DKKeyboardKeeper::~DKKeyboardKeeper() {
  if (connection && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DKKeyboardKeeper::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (!connection || type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_FOCUS_IN) return false;
  const auto* focusIn = reinterpret_cast<const xcb_focus_in_event_t*>(event);
  if (focusIn->event != root) return false;
  // The root hears of every move between its children too; only a focus that reached the root
  // itself (or none) can have fallen, so those cost no round trip to the server.
  if (focusIn->detail == XCB_NOTIFY_DETAIL_VIRTUAL || focusIn->detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
    return false;
  if (FocusFell() && !WindowManagerRuns()) TakeBack();
  return false;
}

bool DKKeyboardKeeper::WindowManagerRuns() const {
  if (!wmCheckAtom) return false;
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, root, wmCheckAtom, XCB_ATOM_WINDOW, 0, 1), nullptr),
      &std::free);
  return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

bool DKKeyboardKeeper::FocusFell() const {
  const ReplyPtr<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
  return reply && (reply->focus == XCB_NONE || reply->focus == kPointerRoot || reply->focus == root);
}

// The focus is set with the server's own time: the focus change that left it with the root may
// carry a later time than any event this program has seen.
void DKKeyboardKeeper::TakeBack() {
  if (!window || !window->isVisible() || window->isMinimized()) return;
  QWidget* target = QApplication::activeModalWidget();
  if (!target || !target->isVisible()) target = window;
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(target->winId()),
                      XCB_CURRENT_TIME);
  xcb_flush(connection);
}
