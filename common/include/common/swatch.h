// A plain colour swatch for the common dialogs' previews (colours are 0x00BBGGRR).
#pragma once

#include <cstdint>

class QWidget;

namespace common {

// A small framed static that shows one colour (a Custom row's make).
QWidget* MakeSwatch(QWidget* parent);
// Fills the swatch with colour; nothing for a null widget.
void PaintSwatch(QWidget* swatch, uint32_t colour);

}  // namespace common
