/*
 * Converts between QColor and packed colours with red in the low byte: 0x0000FF is red, 0xFF0000
 * blue; alpha is dropped.
 */
#include "platform/ui/qtcolour.h"

namespace platform::ui {

QColor ToQColor(uint32_t colorref) {
  return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

uint32_t ToColorRef(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
         static_cast<uint32_t>(c.blue()) << 16;
}

}  // namespace platform::ui
