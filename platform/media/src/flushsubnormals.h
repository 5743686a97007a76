// While an object of this class lives, the calling thread reads and makes subnormal floats as
// zero: the processor takes many times longer over them than over other numbers, so that a
// sound of such samples (inaudible, as silence is) would take seconds to convert where silence
// takes a fraction of one. The thread's floating-point control and status are put back as they
// were when it goes.
#pragma once

#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace platform::media {

class SubnormalsFlushed {
 public:
#if defined(__SSE__)
  // MXCSR: flush to zero (results) and denormals are zero (operands).
  static constexpr std::uint32_t kBits = 0x8000u | 0x0040u;
  SubnormalsFlushed() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kBits); }
  ~SubnormalsFlushed() { _mm_setcsr(saved_); }
#elif defined(__aarch64__)
  // FPCR: flush to zero, for operands and results alike.
  static constexpr std::uint64_t kBits = std::uint64_t{1} << 24;
  SubnormalsFlushed() : saved_(Read()) { Write(saved_ | kBits); }
  ~SubnormalsFlushed() { Write(saved_); }
#else
  static constexpr std::uint32_t kBits = 0;  // no such control: subnormals cost what they cost
#endif
  SubnormalsFlushed(const SubnormalsFlushed&) = delete;
  SubnormalsFlushed& operator=(const SubnormalsFlushed&) = delete;

 private:
#if defined(__SSE__)
  std::uint32_t saved_;
#elif defined(__aarch64__)
  static std::uint64_t Read() {
    std::uint64_t value;
    asm volatile("mrs %0, fpcr" : "=r"(value));
    return value;
  }
  static void Write(std::uint64_t value) { asm volatile("msr fpcr, %0" : : "r"(value)); }
  std::uint64_t saved_;
#endif
};

}  // namespace platform::media
