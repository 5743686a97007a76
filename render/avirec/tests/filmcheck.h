// Reading back a recorded film with the FFmpeg libraries, independently of the recorder.
#pragma once

#include <cstdint>
#include <string>

struct FilmFacts {
  bool ok = false;
  int width = 0, height = 0;
  int frames = 0;         // decoded
  double rate = 0;        // frames per second
  std::string codec;      // the decoder's name
  uint32_t topLeft = 0;   // 0x00RRGGBB of the first frame's top-left pixel
};

FilmFacts ReadFilm(const std::string& path);
