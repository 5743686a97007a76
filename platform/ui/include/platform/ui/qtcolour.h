// Colours as the libraries pass them (0x00BBGGRR) and as Qt takes them.
#pragma once

#include <QColor>
#include <cstdint>

namespace platform::ui {

QColor ToQColor(uint32_t colorref);
uint32_t ToColorRef(const QColor& c);

}  // namespace platform::ui
