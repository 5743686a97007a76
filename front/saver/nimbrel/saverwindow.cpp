/*
 * Shows the engine's frames in an X window, either one made here or one that belongs to another
 * program. Connect comes first, then one call that adopts or creates the window; both ways query
 * its size, depth and colour masks, from which the colour tables are built. Paint keeps a copy of
 * the frame and Repaint scales that copy to the window's present size, so a redraw needs nothing
 * from the engine. TakeEvents empties the event queue and updates the size Repaint goes by and
 * whether the window is mapped.
 */
#include "saverwindow.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kEscapeKeysym = 0xff1b;
constexpr uint32_t kOwnEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                                XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;
// On a window someone else owns only what cannot clash with its owner: input stays the owner's.
constexpr uint32_t kForeignEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
// xcb hands over replies as malloc'ed memory for the caller to free; a null reply is fine, since
// the deleter is not run on null.
template <typename T>
Reply<T> Owned(T* reply) {
  return Reply<T>(reply, &std::free);
}

int Shift(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }
int Bits(uint32_t mask) { return __builtin_popcount(mask); }

// An 8-bit channel into a mask's place.
uint32_t Channel(uint32_t value, uint32_t mask) {
  const int bits = Bits(mask);
  if (!bits) return 0;
  // Surplus low bits are dropped and missing ones filled with zeros: 200 under the six-bit mask
  // 0x07E0 becomes 50 and then 0x640, while 255 in ten bits becomes 1020.
  const uint32_t scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
  return (scaled << Shift(mask)) & mask;
}

}  // namespace

CRSaverWindow::~CRSaverWindow() {
  if (!connection) return;
  if (gc) xcb_free_gc(connection, gc);
  // An adopted window is its owner's and outlives this connection; only one made here is
  // destroyed.
  if (own && window) xcb_destroy_window(connection, window);
  xcb_flush(connection);
  xcb_disconnect(connection);
}

bool CRSaverWindow::Connect() {
  int screenNumber = 0;
  connection = xcb_connect(nullptr, &screenNumber);
  // xcb_connect returns an object even when it fails, so the error must be asked for; the
  // destructor disconnects it.
  if (!connection || xcb_connection_has_error(connection)) return false;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  screen = it.rem ? it.data : nullptr;
  return screen != nullptr;
}

uint32_t CRSaverWindow::RootWindow() const { return screen ? screen->root : 0; }

bool CRSaverWindow::Adopt(uint32_t id) {
  if (!connection || !id) return false;
  // Describe queries the window member, so the id is set before the call and taken back if the
  // query fails.
  window = id;
  own = false;
  if (!Describe()) {
    window = 0;
    return false;
  }
  const uint32_t events[] = {kForeignEvents};
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, events);
  xcb_flush(connection);
  return true;
}

bool CRSaverWindow::CreateFullScreen() {
  if (!screen || !CreateOwn(0, 0, screen->width_in_pixels, screen->height_in_pixels, true, "Screen Saver"))
    return false;
  // Keys go to the saver whichever window had the focus, so that a key press ends it.
  free(xcb_grab_keyboard_reply(connection,
                               xcb_grab_keyboard(connection, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC),
                               nullptr));
  return true;
}

bool CRSaverWindow::CreateWindowed(const char* title) {
  if (!screen) return false;
  return CreateOwn(0, 0, std::max(1, screen->width_in_pixels / 2), std::max(1, screen->height_in_pixels / 2), false,
                   title);
}

bool CRSaverWindow::CreateOwn(int x, int y, int w, int h, bool overrideRedirect, const char* title) {
  window = xcb_generate_id(connection);
  own = true;
  // Values go in the order of their mask bits, lowest first: background, override-redirect,
  // events. The black background is what shows until the first frame.
  const uint32_t values[] = {screen->black_pixel, overrideRedirect ? 1u : 0u, kOwnEvents};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(std::strlen(title)), title);
  xcb_map_window(connection, window);
  const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
  xcb_flush(connection);
  return Describe();
}

bool CRSaverWindow::Describe() {
  auto geometry = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  auto attributes =
      Owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  if (!geometry || !attributes) return false;
  width = geometry->width;
  height = geometry->height;
  depth = geometry->depth;
  // The masks stay 0 for a visual that is neither true nor direct colour, and Repaint then refuses
  // to draw.
  redMask = greenMask = blueMask = 0;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != attributes->visual) continue;
      if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) {
        redMask = v.data->red_mask;
        greenMask = v.data->green_mask;
        blueMask = v.data->blue_mask;
      }
    }
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  // Bits per pixel come from the server's image format, not from the depth itself: depth 24 is
  // commonly stored in 32 bits.
  bitsPerPixel = 0;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth) bitsPerPixel = f.data->bits_per_pixel;
  lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  MakeColourTables();
  if (!gc) {
    gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
  }
  return true;
}

int CRSaverWindow::Fd() const { return connection ? xcb_get_file_descriptor(connection) : -1; }

void CRSaverWindow::ScreenMode(int* screenWidth, int* screenHeight, int* bits) const {
  *screenWidth = screen ? screen->width_in_pixels : 0;
  *screenHeight = screen ? screen->height_in_pixels : 0;
  *bits = screen ? (screen->root_depth > 24 ? 32 : screen->root_depth) : 0;
}

bool CRSaverWindow::PointerAt(int* x, int* y) const {
  if (!screen) return false;
  auto pointer = Owned(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr));
  if (!pointer) return false;
  *x = pointer->root_x;
  *y = pointer->root_y;
  return true;
}

void CRSaverWindow::HidePointer() {
  if (!own) return;
  // A cursor whose mask shows nothing.
  const uint32_t pixmap = xcb_generate_id(connection);
  xcb_create_pixmap(connection, 1, pixmap, window, 1, 1);
  const uint32_t cursor = xcb_generate_id(connection);
  xcb_create_cursor(connection, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
  const uint32_t values[] = {cursor};
  xcb_change_window_attributes(connection, window, XCB_CW_CURSOR, values);
  // The window holds on to the cursor, so both ids can be let go at once.
  xcb_free_cursor(connection, cursor);
  xcb_free_pixmap(connection, pixmap);
  xcb_flush(connection);
}

void CRSaverWindow::MakeColourTables() {
  for (uint32_t value = 0; value < 256; ++value) {
    redOf[value] = Channel(value, redMask);
    greenOf[value] = Channel(value, greenMask);
    blueOf[value] = Channel(value, blueMask);
  }
  // The bits of a deeper window that no colour uses (its alpha) are set: opaque.
  const uint32_t colours = redMask | greenMask | blueMask;
  opaque = 0;
  // A shift by 32 is undefined, so depth 32 has its own line. With 24 colour bits in the low bytes
  // it gives 0xFF000000, while a window of depth 24 has nothing left to set.
  if (depth > Bits(colours) && depth < 32) opaque = ((1u << depth) - 1) & ~colours;
  if (depth == 32) opaque = ~colours;
}

bool CRSaverWindow::Paint(const uint8_t* pixels, int frameWidth, int frameHeight, int stride) {
  // The frame has four bytes a pixel. Its stride may be longer than a row, and the copy drops the
  // excess so that Repaint can step by the width alone.
  if (!pixels || frameWidth < 1 || frameHeight < 1 || stride < frameWidth * 4) return false;
  last.resize(static_cast<size_t>(frameWidth) * frameHeight * 4);
  for (int y = 0; y < frameHeight; ++y)
    std::memcpy(last.data() + static_cast<size_t>(y) * frameWidth * 4, pixels + static_cast<size_t>(y) * stride,
                static_cast<size_t>(frameWidth) * 4);
  lastWidth = frameWidth;
  lastHeight = frameHeight;
  return Repaint();
}

// The result is at least one row, or the caller's loop would not advance. Where the lower limit is
// 100000 bytes, rows of 7680 go 13 at a time.
int RowsPerRequest(size_t rowBytes, size_t serverLimit) {
  if (rowBytes == 0) return 1;
  return static_cast<int>(std::max<size_t>(1, std::min(serverLimit, kRequestBytes) / rowBytes));
}

bool CRSaverWindow::Repaint() {
  if (!connection || !window || last.empty() || width < 1 || height < 1) return false;
  if ((bitsPerPixel != 16 && bitsPerPixel != 32) || !(redMask && greenMask && blueMask)) return false;
  const int bytes = bitsPerPixel / 8;
  const size_t rowBytes = (static_cast<size_t>(width) * bytes + 3) & ~size_t{3};  // rows padded to 32 bits
  scaled.resize(rowBytes * height);
  // Where each column of the window takes its pixel from in a row of the frame.
  columns.resize(width);
  // The source pixel is rounded down and kept as a byte offset: with a frame 320 wide in a window
  // of 640, column 5 takes pixel 2 at offset 8. The product is made in 64 bits so that it cannot
  // overflow.
  for (int x = 0; x < width; ++x) columns[x] = static_cast<int>(static_cast<int64_t>(x) * lastWidth / width) * 4;
  const bool wordAsIs = bytes == 4 && lsbFirst == (std::endian::native == std::endian::little);
  // The window keeps its colours where a frame does (blue lowest, eight bits each).
  const bool frameLayout = wordAsIs && redOf[1] == 1u << 16 && greenOf[1] == 1u << 8 && blueOf[1] == 1u;
  int previousSource = -1;
  for (int y = 0; y < height; ++y) {
    uint8_t* out = scaled.data() + rowBytes * y;
    const int sy = static_cast<int>(static_cast<int64_t>(y) * lastHeight / height);
    // Two frame rows in a window of four give source rows 0, 0, 1, 1, so rows 1 and 3 are copies.
    // Starting from -1 makes row 0 be drawn, so there is a row above to copy.
    if (sy == previousSource) {  // a frame smaller than the window repeats its rows
      std::memcpy(out, out - rowBytes, rowBytes);
      continue;
    }
    previousSource = sy;
    const uint8_t* in = last.data() + static_cast<size_t>(sy) * lastWidth * 4;
    if (frameLayout) {
      for (int x = 0; x < width; ++x, out += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, in + columns[x], 4);
        pixel = (pixel & 0xFFFFFF) | opaque;
        std::memcpy(out, &pixel, 4);
      }
      continue;
    }
    for (int x = 0; x < width; ++x, out += bytes) {
      const uint8_t* p = in + columns[x];
      const uint32_t pixel = redOf[p[2]] | greenOf[p[1]] | blueOf[p[0]] | opaque;
      if (wordAsIs) {
        std::memcpy(out, &pixel, 4);
        continue;
      }
      // Goes byte by byte in the server's order: the 16-bit pixel 0xF81F is stored as 1F F8 when
      // the low byte comes first, else as F8 1F.
      for (int b = 0; b < bytes; ++b) out[lsbFirst ? b : bytes - 1 - b] = static_cast<uint8_t>(pixel >> (8 * b));
    }
  }
  // The picture goes in bands of rows, each a request of moderate size: a server takes in one
  // request as large as it allows (the whole window under BIG-REQUESTS) far more slowly than
  // the same bytes in pieces.
  const size_t limit = static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4 - 64;
  const int band = RowsPerRequest(rowBytes, limit);
  for (int top = 0; top < height; top += band) {
    const int rows = std::min(band, height - top);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top), 0, static_cast<uint8_t>(depth),
                  static_cast<uint32_t>(rowBytes * rows), scaled.data() + rowBytes * top);
  }
  // A round trip: the picture is on the screen before the next one is made (and before anyone
  // told of the frame looks), and a slow server is never flooded with frames.
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return !xcb_connection_has_error(connection);
}

CRSaverWindow::Events CRSaverWindow::TakeEvents() {
  Events events;
  if (!connection) return events;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
    // The top bit marks events sent by another client; without it they are handled like the
    // server's own.
    switch (event->response_type & 0x7F) {
      case XCB_EXPOSE:
        // Exposures come in series, and count says how many follow; the flag is set at the last
        // one.
        if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) events.exposed = true;
        break;
      case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        // Moves send this event too, so only a changed size counts.
        if (e->window == window && (e->width != width || e->height != height)) {
          width = e->width;
          height = e->height;
          events.resized = true;
        }
        break;
      }
      case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == window) shown = false;
        break;
      case XCB_MAP_NOTIFY:
        if (reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window) shown = true;
        break;
      case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window) events.destroyed = true;
        break;
      case XCB_KEY_PRESS: {
        events.keyOrButton = true;
        const xcb_keycode_t code = reinterpret_cast<xcb_key_press_event_t*>(event)->detail;
        // Only the key's first keysym is compared, so Escape counts with or without Shift.
        auto map = Owned(xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, code, 1), nullptr));
        if (map && xcb_get_keyboard_mapping_keysyms_length(map.get()) > 0 &&
            xcb_get_keyboard_mapping_keysyms(map.get())[0] == kEscapeKeysym)
          events.closeAsked = true;
        break;
      }
      case XCB_BUTTON_PRESS:
        events.keyOrButton = true;
        break;
      case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        events.moved = true;
        // These are root coordinates, as PointerAt gives them, so that the two can be subtracted;
        // the last move of the batch is kept.
        events.pointerX = e->root_x;
        events.pointerY = e->root_y;
        break;
      }
      // Errors of requests sent without a check arrive here too, with type 0, and are passed over.
      default:
        break;
    }
    std::free(event);
  }
  // A lost connection brings no more events, so it is reported as the window's end and the
  // caller's loop stops.
  if (xcb_connection_has_error(connection)) events.destroyed = true;
  return events;
}
