#include "windowplace.h"

#include <algorithm>

QRect LVWindowPlace(const RMUProject& project, const QRect& screen) {
  if (project.fullScreen) return screen;
  // Corners in either order; an empty rectangle takes the screen's size.
  const int left = std::min(project.left, project.right), right = std::max(project.left, project.right);
  const int top = std::min(project.top, project.bottom), bottom = std::max(project.top, project.bottom);
  // In 64 bits: corners at the ends of the int range must not overflow.
  const long long wide = static_cast<long long>(right) - left, high = static_cast<long long>(bottom) - top;
  if (wide <= 0 || high <= 0) return screen;
  const int width = static_cast<int>(std::min<long long>(wide, screen.width()));
  const int height = static_cast<int>(std::min<long long>(high, screen.height()));
  const int x = std::clamp(left, screen.left(), screen.left() + screen.width() - width);
  const int y = std::clamp(top, screen.top(), screen.top() + screen.height() - height);
  return QRect(x, y, width, height);
}
