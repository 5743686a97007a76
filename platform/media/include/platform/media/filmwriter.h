// Writing a film: 24-bit pictures into a new AVI file at a steady rate, each picture written to the
// file as it comes, the file completed when the film is finished. The file is always created new:
// a film never replaces a file that is there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {

enum class FilmCodec {
  Raw,    // uncompressed 24-bit pictures, as a packed bitmap holds them
  Mjpeg,  // motion JPEG
};

// Why a film could not be made or written.
enum class FilmFailure {
  None,
  Exists,     // a file of that name is there
  Open,       // the file cannot be created
  Write,      // writing failed (a full disk, a file size limit, an input/output error)
  Codec,      // the encoder or the AVI muxer is missing or refused the picture size
  Memory,
};

class FilmWriter {
 public:
  FilmWriter();
  ~FilmWriter();  // an unfinished film is finished as far as it can be
  FilmWriter(const FilmWriter&) = delete;
  FilmWriter& operator=(const FilmWriter&) = delete;

  // Creates the file and starts a film of width x height (each 1 to 16384) at the given rate.
  bool Create(const std::string& path, int width, int height, FilmCodec codec,
              int framesPerSecond);
  // Appends one picture as a packed bitmap holds 24 bits: blue, green, red, the bottom row first,
  // each row padded to a multiple of 4 bytes. Written through to the file before it returns.
  bool Write(const uint8_t* bits);
  // Writes the film's index and headers and closes the file.
  bool Finish();
  bool IsOpen() const;
  int Frames() const;  // pictures written since Create

  FilmFailure Failure() const { return failure; }
  const std::string& Reason() const { return reason; }  // the system's words for the failure

 private:
  struct State;
  bool Fail(FilmFailure why, const std::string& text);
  std::unique_ptr<State> state;
  FilmFailure failure = FilmFailure::None;
  std::string reason;
};

}  // namespace platform::media
