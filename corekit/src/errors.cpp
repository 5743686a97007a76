#include "corekit/errors.h"

#include "corekit/errorslot.h"
#include "corekit/limits.h"

namespace {

constinit corekit::ErrorSlot g_slot("Talvo core library", RU_MAX_PATH);

constexpr int32_t kEFail = static_cast<int32_t>(0x80004005);
constexpr int32_t kEInvalidArg = static_cast<int32_t>(0x80070057);
constexpr int32_t kEOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kENotImpl = static_cast<int32_t>(0x80004001);

constexpr int32_t Dd(int c) { return static_cast<int32_t>(0x88760000u + static_cast<uint32_t>(c)); }

// Result codes for the ids 801 to 929, in order.
constexpr int32_t kCodes[129] = {
    Dd(5),   Dd(574), Dd(10),  Dd(20),  Dd(585), Dd(583), Dd(567), Dd(400), Dd(40),  Dd(562),
    Dd(55),  Dd(581), kEFail,  Dd(90),  Dd(571), Dd(570), Dd(588), Dd(95),  Dd(100), Dd(110),
    Dd(561), Dd(120), Dd(130), kEInvalidArg, Dd(145), Dd(579), Dd(150), Dd(160), Dd(170), Dd(180),
    Dd(575), Dd(205), Dd(568), Dd(210), Dd(215), Dd(220), Dd(212), Dd(586), Dd(576), Dd(563),
    Dd(565), Dd(225), Dd(230), Dd(240), Dd(569), Dd(250), Dd(578), Dd(260), Dd(572), Dd(573),
    Dd(280), Dd(290), Dd(310), Dd(316), Dd(317), Dd(320), Dd(580), Dd(330), Dd(582), Dd(255),
    Dd(584), Dd(589), Dd(335), Dd(340), Dd(350), Dd(360), kEOutOfMemory, Dd(380), Dd(382), Dd(384),
    Dd(577), Dd(387), Dd(564), Dd(566), Dd(410), Dd(420), Dd(430), Dd(440), Dd(450), Dd(460),
    Dd(470), Dd(480), Dd(490), kENotImpl, Dd(510), Dd(520), Dd(537), Dd(540), Dd(587), Dd(560),
    Dd(700), Dd(701), Dd(714), Dd(715), Dd(710), Dd(711), Dd(712), Dd(713), Dd(716), Dd(717),
    Dd(720), Dd(728), Dd(727), Dd(721), Dd(722), Dd(723), Dd(724), Dd(725), Dd(730), Dd(731),
    Dd(732), Dd(734), Dd(740), Dd(741), Dd(742), Dd(750), Dd(781), Dd(782), Dd(783), Dd(784),
    Dd(785), Dd(786), Dd(787), Dd(788), Dd(789), Dd(790), Dd(791), Dd(792), Dd(793)};

}  // namespace

int RUSetError(int id) {
  g_slot.SetError(id);
  return 1;
}

int RUGetError(int* id) { return g_slot.GetError(id); }

int RUSetComment(const char* text) {
  g_slot.SetComment(text);
  return 1;
}

int RUGetComment(char* out) { return g_slot.GetComment(out); }

int RUdxrval2rwinfo(int32_t result) {
  if (result == 0) return corekit::kErrRendererNone;
  for (int i = 0; i < 129; ++i)
    if (kCodes[i] == result) return corekit::kErrRendererFirst + i;
  return corekit::kErrRendererUnknown;
}

int RUwinerr2rwinfo(int flag) { return flag == 0 ? corekit::kErrRendererNone : corekit::kErrSystemCall; }
