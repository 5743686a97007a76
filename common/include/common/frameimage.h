// A finished frame of an off-screen view as a picture for a widget to paint.
#pragma once

#include <QImage>

namespace platform::gl {
struct ViewFrame;
}

namespace common {

// A copy of the frame's pixels; a null image for an empty frame.
QImage FrameImage(const platform::gl::ViewFrame& frame);

}  // namespace common
