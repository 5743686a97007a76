// Sky-box faces cut from a panorama: the width runs once around the horizon, the height from
// straight down (bottom row) to straight up.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corekit/vectormath.h"
#include "picturekit/bitmap.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2 * kPi;

// The direction of the planar vector (x, y) from the x axis, as the core's angle routine gives it.
double PlanarAngle(float x, float y) {
  double a = 0;
  RUGetRotationalAngle(x, y, &a);
  return a;
}

// truncate(tiles x position) wrapped into 0 .. size-1.
int64_t Wrap(float tiles, float position, int size) {
  double v = std::trunc(double(tiles) * position);
  if (!std::isfinite(v)) return 0;
  double r = std::fmod(v, double(size));
  if (r < 0) r += size;
  return static_cast<int64_t>(r);
}

}  // namespace

int CRmBitmap::RBMkSkyBoxFace(const D3DRMIMAGE* pano, int face, int tilesAcross, int tilesDown,
                              D3DRMIMAGE* out) {
  if (!pano || !out) return 0;
  const int n = resolution;
  if (n < 1) return 0;
  const int depth = pano->depth;
  const int64_t bpp = depth / 8;

  out->width = out->height = n;
  out->aspectx = pano->aspectx;
  out->aspecty = pano->aspecty;
  out->depth = depth;
  out->rgb = pano->rgb;
  out->red_mask = pano->red_mask;
  out->green_mask = pano->green_mask;
  out->blue_mask = pano->blue_mask;
  out->alpha_mask = pano->alpha_mask;
  out->palette_size = pano->palette_size;
  out->bytes_per_line = static_cast<int32_t>(int64_t{n} * depth / 8);  // rows without gaps
  out->buffer2 = nullptr;
  out->palette = nullptr;
  out->buffer1 = nullptr;
  if (pano->palette_size >= 1) {
    if (!pano->palette || pano->palette_size > 65536) return 0;
    out->palette = static_cast<D3DRMPALETTEENTRY*>(
        std::malloc(sizeof(D3DRMPALETTEENTRY) * pano->palette_size));
    if (!out->palette) return 0;
    std::memcpy(out->palette, pano->palette, sizeof(D3DRMPALETTEENTRY) * pano->palette_size);
  }
  if (depth < 1) return 0;
  auto* dst = static_cast<uint8_t*>(std::calloc(size_t(n) * n * depth / 8 + 1, 1));
  if (!dst) return 0;
  out->buffer1 = dst;

  if (face < 0 || face > 5) return 0;
  const bool copies = depth == 8 || depth == 16 || depth == 24 || depth == 32;
  const int W = pano->width, H = pano->height;
  if (!copies || W < 1 || H < 1 || !pano->buffer1) return 0;
  const auto* src = static_cast<const uint8_t*>(pano->buffer1);

  static constexpr float kTurn[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
  const int half = n / 2;
  // On a side face the heading and the distance from the axis depend on the column alone.
  std::vector<float> sideTheta, sideRho;
  if (face < 4) {
    sideTheta.resize(size_t(n));
    sideRho.resize(size_t(n));
    for (int c = 0; c < n; ++c) {
      const float dx = float(c - half);
      float theta = float(PlanarAngle(float(half), dx) + kTurn[face]);
      if (theta < 0) theta += kTwoPi;
      sideTheta[size_t(c)] = theta;
      sideRho[size_t(c)] = std::sqrt(float(half) * half + dx * dx);
    }
  }
  // One pixel's bytes, a fixed count for each depth.
  auto copyPixel = [bpp](uint8_t* to, const uint8_t* from) {
    switch (bpp) {
      case 1: *to = *from; break;
      case 2: std::memcpy(to, from, 2); break;
      case 3: std::memcpy(to, from, 3); break;
      default: std::memcpy(to, from, 4); break;
    }
  };
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      float theta, e;
      float dx = float(c - half);
      if (face < 4) {
        float dy = float(r - half);
        theta = sideTheta[size_t(c)];
        const float rho = sideRho[size_t(c)];
        e = rho > 0 ? std::atan(dy / rho) : 0.0f;
      } else {
        float dz = float(half - r);
        theta = float(PlanarAngle(dz, dx));
        if (face == 5) theta = kPi - theta;
        if (theta < 0) theta += kTwoPi;
        float rho = std::sqrt(dx * dx + dz * dz);
        e = half > 0 ? kPi / 2 - std::atan(rho / half) : kPi / 2;
        if (face == 5) e = -e;
      }
      float u = theta / kTwoPi * W;
      float v = H / 2 + e / kPi * H;
      int64_t col = Wrap(float(tilesAcross), u, W);
      int64_t row = Wrap(float(tilesDown), v, H);
      copyPixel(dst + (int64_t(r) * n + c) * bpp, src + (row * W + col) * bpp);
    }
  }
  return 1;
}
