// A unit built as a plug-in writer builds one, outside this project's build settings: Qt's
// keywords on ("slots", "signals", "emit" are macros) and Qt's headers first. The project's shared
// headers still come through whole.
#undef QT_NO_KEYWORDS
#include <QObject>

#include <gtest/gtest.h>

#include <cstddef>

#include "corekit/tagfields.h"
#include "linkbox/linkbox.h"

static_assert(offsetof(SMSharedBlock, requests) == 64, "the channel block's layout is fixed");

TEST(QtKeywords, SharedHeadersKeepTheirMembersAfterQt) {
  SMSharedBlock block{};
  EXPECT_EQ(sizeof block.requests / sizeof block.requests[0], size_t{SM_SLOT_COUNT});
}
