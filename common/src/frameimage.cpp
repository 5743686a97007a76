/*
 * Copies a rendered frame row by row into a QImage that owns its pixels, because the two may pad
 * rows differently; an absent frame gives a null image.
 */
#include "common/frameimage.h"

#include <cstring>

#include "platform/gl/drawing.h"

namespace common {

QImage FrameImage(const platform::gl::ViewFrame& frame) {
  if (!frame.pixels || frame.width < 1 || frame.height < 1) return {};
  QImage picture(frame.width, frame.height, QImage::Format_RGB32);
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(picture.scanLine(y), frame.pixels + static_cast<size_t>(y) * frame.stride,
                static_cast<size_t>(frame.width) * 4);
  return picture;
}

}  // namespace common
