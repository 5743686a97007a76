// What the mesh optimiser benchmark and its one-reduction program share: the indexed form of a RAV
// mesh that meshoptimizer takes, the thread's processor clock, and a fingerprint of a result.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "corekit/ravbuilder.h"
#include "ravshapes.h"

// An indexed triangle mesh: the form meshoptimizer takes and the error is measured on.
struct Indexed {
  std::vector<float> xyz;  // by vertex id
  std::vector<unsigned> tri;
};

inline Indexed FromRAV(CRAVBuilder& mesh) {
  Indexed out;
  for (CRAVBaseTriangle* t : Walk(mesh)) {
    for (int k = 0; k < 3; ++k) {
      const size_t id = static_cast<size_t>(t->vertexId[k]);
      if (out.xyz.size() < 3 * (id + 1)) out.xyz.resize(3 * (id + 1));
      out.xyz[3 * id] = t->vertex[k].x;
      out.xyz[3 * id + 1] = t->vertex[k].y;
      out.xyz[3 * id + 2] = t->vertex[k].z;
      out.tri.push_back(static_cast<unsigned>(id));
    }
  }
  return out;
}

// Processor time of the calling thread (user and system: page faults count), in seconds.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// FNV-1a over a result's faces in order (corners, ids, normals), so that runs can be compared.
inline uint32_t Fingerprint(CRAVBuilder& mesh) {
  uint32_t value = 2166136261u;
  auto mix = [&value](const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
      value = (value ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
  };
  for (CRAVBaseTriangle* t : Walk(mesh)) {
    mix(t->vertex, sizeof t->vertex);
    mix(t->vertexId, sizeof t->vertexId);
    mix(&t->normal, sizeof t->normal);
  }
  return value;
}
