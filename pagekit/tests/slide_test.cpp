/*
 * Exercises CPagekit through its setters, getters and comparison operators, using separate objects
 * so that no state carries over between cases. The tests check what a reset leaves, how texts at
 * and past a field's limit are stored, and how slides compare by two numbers. Member-function
 * pointers let one loop run the same checks on four text fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "pagekit/pagekit.h"

TEST(Slide, InitialiseClearsAllButTheSlideNumber) {
  CPagekit slide;
  slide.SLSetSlideNumber(7);
  slide.SLSetFrameNumber(3);
  slide.SLSetHoverText("hover");
  slide.SLSetPictureText("picture");
  slide.SLSetBitmap("a.bmp");
  slide.SLSetGoToList("1,2");
  EXPECT_TRUE(slide.SLInitialise());
  // The getters below run after this call too, so their expected values must hold after both.
  EXPECT_FALSE(slide.SLTerminate());

  int number = 0;
  char text[PK_PICTURE_SIZE] = "x";
  slide.SLGetSlideNumber(&number);
  EXPECT_EQ(number, 7);
  slide.SLGetFrameNumber(&number);
  EXPECT_EQ(number, -1);
  for (auto get : {&CPagekit::SLGetHoverText, &CPagekit::SLGetPictureText, &CPagekit::SLGetBitmap,
                   &CPagekit::SLGetgoToList}) {
    EXPECT_TRUE((slide.*get)(text));
    EXPECT_STREQ(text, "");
  }
}

TEST(Slide, TextsAreCutToTheirField) {
  struct Case {
    bool (CPagekit::*set)(const char*);
    bool (CPagekit::*get)(char*) const;
    size_t size;
  } cases[] = {{&CPagekit::SLSetHoverText, &CPagekit::SLGetHoverText, PK_HOVER_SIZE},
               {&CPagekit::SLSetPictureText, &CPagekit::SLGetPictureText, PK_PICTURE_SIZE},
               {&CPagekit::SLSetBitmap, &CPagekit::SLGetBitmap, PK_BITMAP_SIZE},
               {&CPagekit::SLSetGoToList, &CPagekit::SLGetgoToList, PK_GOTO_SIZE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CPagekit slide;
    // The 8 spare bytes let a picture text stored uncut, 4 characters too long, show as a mismatch
    // instead of overrunning the buffer.
    char out[PK_PICTURE_SIZE + 8];
    std::string exact(c.size - 1, 'e');
    EXPECT_TRUE((slide.*c.set)(exact.c_str()));
    (slide.*c.get)(out);
    EXPECT_EQ(out, exact);
    (slide.*c.set)((exact + "more").c_str());
    (slide.*c.get)(out);
    EXPECT_EQ(out, exact);
    // A two-byte character that would not fit whole is left out, not split.
    std::string accented = std::string(c.size - 2, 'a') + "\xC3\xA9";
    (slide.*c.set)(accented.c_str());
    (slide.*c.get)(out);
    // With a size of 10, eight letters and the two-byte character make 10 bytes where 9 fit, so
    // only the letters remain.
    EXPECT_EQ(out, std::string(c.size - 2, 'a'));
  }
}

TEST(Slide, ComparisonsHoldOnlyForBothNumbers) {
  auto make = [](int number, int frame) {
    CPagekit s;
    s.SLSetSlideNumber(number);
    s.SLSetFrameNumber(frame);
    return s;
  };
  struct Case {
    CPagekit a, b;
    // The ne column is separate because != is not the opposite of == here: (1, 5) against (1, 3)
    // expects both false, as != needs both numbers to differ.
    bool eq, ne, lt, le, gt, ge;
  } cases[] = {
      {make(1, 5), make(2, 3), false, true, false, false, false, false},
      {make(1, 5), make(1, 3), false, false, false, false, false, true},
      {make(1, 5), make(1, 5), true, false, false, true, false, true},
      {make(1, 3), make(2, 5), false, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.eq);
    EXPECT_EQ(c.a != c.b, c.ne);
    EXPECT_EQ(c.a < c.b, c.lt);
    EXPECT_EQ(c.a <= c.b, c.le);
    EXPECT_EQ(c.a > c.b, c.gt);
    EXPECT_EQ(c.a >= c.b, c.ge);
  }
}
