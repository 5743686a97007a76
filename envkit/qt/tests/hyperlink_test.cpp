/*
 * Drives the link label through its public calls and simulated clicks, and judges its drawing by
 * grabbing the widget as an image. It includes the control by its former path, so that forwarding
 * header is compiled too. The fixture gives each test a fresh label of fixed size, which the pixel
 * positions rely on.
 */
#include "platform/ui/hyperlink.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QtTest/QTest>

#include "uitest.h"

namespace {

class HyperLink : public ::testing::Test {
 protected:
  void SetUp() override {
    link.setText("www.talvo3d.org");
    link.resize(160, 24);
  }
  // The colour of the link's text: the most common colour other than the background's.
  QColor TextColour() {
    // The bottom right pixel stands for the background, so the text must not reach that corner.
    // Smoothed glyph edges give blended shades, which is why the most frequent colour is taken;
    // with nothing drawn the result is an invalid QColor.
    const QImage image = link.grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != background) ++counts[image.pixel(x, y)];
    if (counts.empty()) return {};
    return QColor(std::max_element(counts.begin(), counts.end(),
                                   [](auto& a, auto& b) { return a.second < b.second; })->first);
  }
  QApplication& app = TestApp();  // before any widget
  // Members are built in declaration order, so this must stay below app: Qt aborts when a widget
  // is made without an application.
  CRHyperLink link;
};

TEST_F(HyperLink, TypeAndTarget) {
  int type = 0;
  ASSERT_EQ(link.HPGetLinkType(&type), 1);
  EXPECT_EQ(type, CRHyperLink::HP_WEB_SITE);
  link.HPSetLinkType(-1);
  EXPECT_EQ(link.HPGetLinkType(&type), 0);
  EXPECT_EQ(link.HPSetLinkTarget("x"), 0);
  EXPECT_EQ(link.HPIsSubClassed(), 0);
  link.HPSetSubClassed();
  EXPECT_EQ(link.HPIsSubClassed(), 1);
}

TEST_F(HyperLink, TurnsVisitedOnlyWhenTheTargetOpened) {
  // kLinkColour 0xFF0000 is blue first, so it reads as red 0, green 0, blue 255.
  EXPECT_EQ(TextColour(), QColor(0, 0, 255));
  link.HPSetLinkType(CRHyperLink::HP_TARGET);
  link.HPSetLinkTarget("/no/such/document.txt");
  QTest::mouseClick(&link, Qt::LeftButton);
  EXPECT_FALSE(link.HPIsVisited());
  EXPECT_EQ(TextColour(), QColor(0, 0, 255));

  link.HPSetLinkTarget("/bin/true");  // a program that starts and ends at once
  // The target can be opened by now, so staying unvisited shows that the button was checked, not
  // that a launch failed.
  QTest::mouseClick(&link, Qt::RightButton);
  EXPECT_FALSE(link.HPIsVisited());
  QTest::mouseClick(&link, Qt::LeftButton);
  EXPECT_TRUE(link.HPIsVisited());
  EXPECT_EQ(TextColour(), QColor(128, 0, 128));
}

TEST_F(HyperLink, PicturesAreNotDrawnAsLinks) {
  QPixmap green(160, 24);
  green.fill(Qt::green);
  link.setPixmap(green);
  // The centre pixel shows the picture was left to QLabel; setPixmap drops the text, so link
  // drawing would leave plain background there.
  EXPECT_EQ(QColor(link.grab().toImage().pixel(80, 12)), QColor(Qt::green));
}

TEST_F(HyperLink, CursorIsTheCallersOrTheDialogs) {
  EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
  QCursor hand(Qt::PointingHandCursor);
  link.HPSetCursor(&hand);
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
  link.HPSetCursor(nullptr);
  EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
