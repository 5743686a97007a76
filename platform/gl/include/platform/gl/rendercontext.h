// OpenGL rendering off screen on EGL (Mesa; no display needed), with a compatibility-profile
// context so that fixed-function drawing, display lists and selection picking work.
//
// OffscreenContext is a context with its own framebuffer object of a given size. The render-context
// calls below bind one to a memory device context with a pixel format: drawing goes into the
// framebuffer, and FinishRender puts the picture into the bitmap selected into the context, in that
// bitmap's format, the way drawing into a bitmap would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gl/drawtypes.h"

namespace platform::gl {

class OffscreenContext {
 public:
  // A context with a width x height colour, depth and stencil buffer, current on this thread.
  // Null with *why set when EGL or the compatibility profile cannot be had.
  static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* why);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  bool MakeCurrent();
  static void ReleaseCurrent();
  // Makes the buffers width x height (their contents are lost); the context must be current.
  bool Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Waits for drawing and reads the picture, bottom row first, rows padded to 4 bytes, as 32-bit
  // blue-green-red-alpha, 24-bit blue-green-red, 16-bit 5-6-5 or 8-bit 3-3-2 (red in the low bits).
  bool ReadPicture(int bitsPerPixel, void* out) const;

 private:
  OffscreenContext() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_ = 0, height_ = 0;
};

// A rendering context for a memory device context whose pixel format is set and which holds a
// bitmap; null otherwise or when no context can be made.
HGLRC CreateRenderContext(HDC dc);
int DeleteRenderContext(HGLRC rc);
// Makes the context current for drawing into the device context's bitmap (null, null: none). The
// buffers follow the bitmap's size.
int MakeRenderCurrent(HDC dc, HGLRC rc);
HGLRC CurrentRenderContext();
// Finishes drawing and copies the picture into the bitmap selected into dc; 0 when dc is not the
// context's or holds no bitmap.
int FinishRender(HDC dc);
// The address of an OpenGL entry point of the current context's library, null when absent.
void* RenderProcAddress(const char* name);

}  // namespace platform::gl
