/*
 * Plays one film into a 32-bit picture that it owns. Open draws the first frame, Advance draws the
 * current frame before stepping, and Fill hands out the picture's address without drawing or
 * copying. The size asked for is kept apart from the size delivered, so a new request takes effect
 * at the next Open.
 */
#include "filmstream.h"

#include <algorithm>

namespace film {

int PictureSide(int width, int height) {
  const int larger = std::max(width, height);
  // For 320 by 240 the side doubles from 16 to 512, the first power of two not below 320.
  int side = kSmallestSide;
  while (side < larger && side < kLargestSide) side *= 2;
  return side;
}

bool FilmStream::Open(const std::string& path) {
  Close();
  if (!reader.Open(path) || reader.Start() < 0) {
    reader.Close();
    return false;
  }
  start = current = reader.Start();
  end = start + reader.Length();
  // A size chosen here outlives Close, so a later film uses it too until Reset or a new request.
  if (width == 0) width = height = PictureSide(reader.Width(), reader.Height());
  // A picture of the same size is drawn into again; a new size replaces it.
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  if (picture.size() != bytes) picture.assign(bytes, 0);
  pictureWidth = width;
  pictureHeight = height;
  if (!reader.DrawFrame(current, picture.data(), pictureWidth, pictureHeight)) {
    reader.Close();
    return false;
  }
  open = true;
  return true;
}

void FilmStream::Close() {
  reader.Close();
  open = false;
}

void FilmStream::Reset() {
  Close();
  width = height = 0;
  command = kNoCommand;
  current = start = end = -1;
}

bool FilmStream::Advance() {
  if (!open) return false;
  if (command == kRewind) current = start;
  // Drawing comes before stepping: with start 0 and end 3, successive calls draw 0, 1, 2, 0.
  const bool drawn = reader.DrawFrame(current, picture.data(), pictureWidth, pictureHeight);
  // Start (or no command yet) moves on and loops after the last frame; Stop and Rewind hold.
  if (command != kStop && command != kRewind && ++current >= end) current = start;
  return drawn;
}

void FilmStream::Fill(D3DRMIMAGE* image) {
  *image = D3DRMIMAGE{};
  image->width = pictureWidth;
  image->height = pictureHeight;
  image->aspectx = image->aspecty = 1;
  image->depth = kDepth;
  image->rgb = 1;
  image->bytes_per_line = pictureWidth * 4;
  image->buffer1 = picture.data();
  image->red_mask = 0xFF0000;
  image->green_mask = 0xFF00;
  image->blue_mask = 0xFF;
  image->alpha_mask = 0xFF000000;
}

}  // namespace film
