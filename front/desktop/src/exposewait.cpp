#include "exposewait.h"

#include <QWindow>

namespace {

void ArmForTimeLeft(QTimer& timer, int msLeft) { timer.start(msLeft); }

DKExposeWait::Arm g_arm = &ArmForTimeLeft;

}  // namespace

DKExposeWait::DKExposeWait(int patience) : patienceMs(patience) {
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
}

bool DKExposeWait::Over(const QWindow* window) {
  if (!window || window->isExposed()) return true;
  if (!since.isValid()) since.start();
  const qint64 left = patienceMs - since.elapsed();
  if (left <= 0) return true;
  // Armed again at every look: one timer pending at a time, for what is left now.
  g_arm(wake, static_cast<int>(left));
  return false;
}

DKExposeWait::Arm DKExposeWait::SetArmForTests(Arm arm) {
  const Arm before = g_arm;
  g_arm = arm ? arm : &ArmForTimeLeft;
  return before;
}
