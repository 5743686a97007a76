// Films as textures: picture sizes, the pictures themselves, and playing by command.
#include "filmtest.h"

namespace filmtest {
namespace {

using testfilms::Kind;

class FilmFrames : public FilmTest {
 protected:
  // Slot k of the channel file names films[k].
  void Slots(const std::vector<std::string>& films) {
    std::string text;
    for (size_t k = 0; k < films.size(); ++k)
      text += std::to_string(k) + "\n" + films[k] + "\nFilm " + std::to_string(k) + "\n";
    Channels(text);
    int id = 0;
    char name[RSI_TEXT_SIZE];
    plugin_.PU_RSIGetFirstChannel(&id, name);  // reads the file
  }
  // The frame a channel's picture shows now, by its colour (near enough for a lossy film); -1
  // for none.
  int Shown(int channel) {
    D3DRMIMAGE image{};
    if (plugin_.PU_RSIGetFrame(channel, &image) != 1) return -1;
    const uint32_t c = Probe(image, image.width / 2, image.height - 1);
    for (int k = 0; k < testfilms::kColours; ++k) {
      int worst = 0;
      for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(int((c >> shift) & 255) -
                                         int((testfilms::Colour(k) >> shift) & 255)));
      if (worst <= 40) return k;
    }
    return -1;
  }
  // Steps a channel `steps` times and notes what each step drew.
  std::vector<int> Play(int channel, int steps) {
    std::vector<int> seen;
    for (int i = 0; i < steps; ++i) {
      EXPECT_EQ(plugin_.PU_RSIAdvanceByOneFrame(channel), 1) << "step " << i;
      seen.push_back(Shown(channel));
    }
    return seen;
  }
};

TEST_F(FilmFrames, PicturesAreSquarePowersOfTwoUprightAndOpaque) {
  struct Size {
    int width, height, side;
  };
  const std::vector<Size> sizes = {
      {320, 240, 512}, {16, 8, 16}, {1030, 500, 2048}, {3000, 100, 2048}};
  std::vector<std::string> films;
  for (const Size& s : sizes)
    films.push_back(Film("f" + std::to_string(films.size()) + ".avi", Kind::Pal8, s.width,
                         s.height, 2));
  Slots(films);
  for (size_t k = 0; k < sizes.size(); ++k) {
    SCOPED_TRACE(films[k]);
    D3DRMIMAGE image{};
    ASSERT_EQ(plugin_.PU_RSIGetFrame(static_cast<int>(k), &image), 1);
    const int side = sizes[k].side;
    EXPECT_EQ(image.width, side);
    EXPECT_EQ(image.height, side);
    EXPECT_EQ(image.depth, 32);
    EXPECT_EQ(image.rgb, 1);
    EXPECT_EQ(image.bytes_per_line, side * 4);
    EXPECT_EQ(image.aspectx * image.aspecty, 1);
    EXPECT_EQ(image.red_mask, 0xFF0000u);
    EXPECT_EQ(image.green_mask, 0xFF00u);
    EXPECT_EQ(image.blue_mask, 0xFFu);
    EXPECT_EQ(image.alpha_mask, 0xFF000000u);
    EXPECT_EQ(image.palette_size, 0);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.buffer2, nullptr);
    // The band at the top of the film is in the picture's last rows; the frame's colour below.
    EXPECT_EQ(Probe(image, side / 2, 0) & 0xF0F0F0, testfilms::kBand & 0xF0F0F0);
    EXPECT_EQ(Probe(image, side / 2, side - 1) & 0xF0F0F0, testfilms::Colour(0) & 0xF0F0F0);
    const auto* pixels = static_cast<const uint8_t*>(image.buffer1);
    for (size_t i = 3; i < size_t(side) * side * 4; i += 4) ASSERT_EQ(pixels[i], 0xFF) << i;
    int w = 0, h = 0;
    ASSERT_EQ(plugin_.PU_RSIGetResolution(static_cast<int>(k), &w, &h), 1);
    EXPECT_EQ(w * 10000 + h, side * 10000 + side);
  }
}

TEST_F(FilmFrames, ASizeAskedForBeforeTheFirstFrameIsUsedAsItIs) {
  Slots({Film("a.avi", Kind::Bgr24BottomUp, 100, 60, 1)});
  ASSERT_EQ(plugin_.PU_RSISetResolution(0, 64, 32), 1);
  D3DRMIMAGE image{};
  ASSERT_EQ(plugin_.PU_RSIGetFrame(0, &image), 1);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 32);
  // Once open, the picture keeps its size.
  ASSERT_EQ(plugin_.PU_RSISetResolution(0, 128, 128), 1);
  ASSERT_EQ(plugin_.PU_RSIAdvanceByOneFrame(0), 1);
  ASSERT_EQ(plugin_.PU_RSIGetFrame(0, &image), 1);
  EXPECT_EQ(image.width, 64);
}

TEST_F(FilmFrames, CommandsStartStopAndRewindTheFilm) {
  Slots({Film("four.avi", Kind::Msrle, 32, 16, 4), Film("jpeg.avi", Kind::Mjpeg, 32, 16, 3)});
  EXPECT_EQ(Shown(0), 0);  // opening shows the first frame
  EXPECT_EQ(Play(0, 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));  // loops after the last frame
  ASSERT_EQ(plugin_.PU_RSIDoCommand(0, 1), 1);
  EXPECT_EQ(Play(0, 2), (std::vector<int>{2, 2}));  // Stop holds
  ASSERT_EQ(plugin_.PU_RSIDoCommand(0, 0), 1);
  EXPECT_EQ(Play(0, 3), (std::vector<int>{2, 3, 0}));  // Start goes on from there
  ASSERT_EQ(plugin_.PU_RSIDoCommand(0, 2), 1);
  EXPECT_EQ(Play(0, 2), (std::vector<int>{0, 0}));  // Rewind shows the first frame and holds
  ASSERT_EQ(plugin_.PU_RSIDoCommand(0, 0), 1);
  EXPECT_EQ(Play(0, 2), (std::vector<int>{0, 1}));
  // Channels play apart; GetFrame alone never steps.
  EXPECT_EQ(Shown(1), 0);
  EXPECT_EQ(Shown(1), 0);
  EXPECT_EQ(Play(1, 4), (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(FilmFrames, ReadingTheFileAgainKeepsFilmsWhoseFileStays) {
  const std::string a = Film("a.avi", Kind::Pal8, 16, 16, 4);
  const std::string b = Film("b.avi", Kind::Pal8, 16, 16, 4);
  Slots({a, b});
  ASSERT_EQ(Shown(0), 0);
  ASSERT_EQ(Shown(1), 0);
  Play(0, 2);
  Play(1, 2);
  Slots({a, a});  // slot 1 now names another film
  EXPECT_EQ(Play(0, 1), (std::vector<int>{2}));
  EXPECT_EQ(plugin_.PU_RSIAdvanceByOneFrame(1), 0);  // closed; opens afresh on the next frame
  EXPECT_EQ(Shown(1), 0);
}

TEST_F(FilmFrames, UnreadableFilmsGiveNoFrameUntilTheyAreFixed) {
  const std::string good = Film("good.avi", Kind::Bgr24TopDown, 16, 16, 2);
  const std::string cut = (root_ / "films" / "cut.avi").string();
  const std::string text = (root_ / "films" / "text.avi").string();
  const std::string missing = (root_ / "films" / "missing.avi").string();
  fs::copy_file(good, cut);
  fs::resize_file(cut, 300);
  WriteFile(text, "RIFF but not a film\n");
  Slots({missing, cut, text});
  D3DRMIMAGE image{};
  for (int channel : {0, 1, 2}) {
    EXPECT_EQ(plugin_.PU_RSIGetFrame(channel, &image), 0) << channel;
    EXPECT_EQ(plugin_.PU_RSIAdvanceByOneFrame(channel), 0) << channel;
  }
  // Each try opens the file again: once it is a film, it shows.
  for (const std::string& path : {missing, cut, text})
    fs::copy_file(good, path, fs::copy_options::overwrite_existing);
  for (int channel : {0, 1, 2}) EXPECT_EQ(Shown(channel), 0) << channel;
}

}  // namespace
}  // namespace filmtest
