#include "common/desktopicons.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <filesystem>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/folders.h"
#include "platform/sys/paths.h"

namespace common {

namespace {

constexpr char kDefaultTheme[] = "Adwaita";  // the desktop's default when Qt names no theme
constexpr char kFallbackTheme[] = "hicolor";

// Where themes lie, by the desktop's base folders (the platform may name none).
QStringList ThemeFolders() {
  QStringList folders{QString::fromStdString(platform::sys::UserDataFolder() + "/icons"),
                      QString::fromStdString(platform::sys::InUserHome(".icons"))};
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = "/usr/local/share:/usr/share";
  for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) folders << dir + "/icons";
  return folders;
}

// The names a type's icon goes by: its own, then the generic names themes carry
// ("text-plain": "text-x-generic"; a folder "folder", a mount point "drive-harddisk").
QStringList NamesFor(const QString& name) {
  QStringList names{name};
  if (name == "inode-directory") names << "folder";
  else if (name == "inode-mount-point") names << "drive-harddisk";
  else if (const qsizetype dash = name.indexOf('-'); dash > 0) names << name.left(dash) + "-x-generic";
  return names;
}

// A one-image icon file: its directory names a PNG that follows it.
QByteArray WrapPng(const QByteArray& png, int side) {
  QByteArray ico(6 + 16, '\0');
  auto put16 = [&ico](int at, quint16 v) { qToLittleEndian(v, ico.data() + at); };
  auto put32 = [&ico](int at, quint32 v) { qToLittleEndian(v, ico.data() + at); };
  put16(2, 1);  // an icon
  put16(4, 1);  // one image
  ico[6] = static_cast<char>(side >= 256 ? 0 : side);
  ico[7] = static_cast<char>(side >= 256 ? 0 : side);
  put16(10, 1);   // planes
  put16(12, 32);  // bits per pixel
  put32(14, static_cast<quint32>(png.size()));
  put32(18, 6 + 16);
  return ico + png;
}

// The picture of a location at the icon size: a file, or a name of the theme (the current one,
// its parents, hicolor).
QImage PictureOf(const std::string& location) {
  const QString where = QString::fromStdString(location);
  if (location.front() == '/') return QIcon(where).pixmap(kThemeIconSize, kThemeIconSize).toImage();
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(kDefaultTheme);
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& folder : ThemeFolders())
    if (!paths.contains(folder)) paths << folder;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(kFallbackTheme);
  for (const QString& name : NamesFor(where))
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name).pixmap(kThemeIconSize, kThemeIconSize).toImage();
  return {};
}

// A name fit for a file of the icon folder.
QString FileNameFor(const std::string& location) {
  QString name = QString::fromStdString(location);
  if (location.front() == '/') name = "file" + name;
  name.replace('/', '_');
  return name + ".ico";
}

}  // namespace

std::string ThemeIconFolder() {
  return platform::sys::UserDataFolder() + "/talvo3d/icons";
}

std::string IconFileFor(const std::string& location) {
  if (location.empty()) return {};
  if (location.front() == '/') {
    for (const char* ending : {".ico", ".bmp", ".exe", ".dll"})
      if (RUFileHasEnding(location.c_str(), ending)) return location;
  }
  const QString folder = QString::fromStdString(ThemeIconFolder());
  const QString file = folder + "/" + FileNameFor(location);
  if (QFile::exists(file)) return file.toStdString();
  const QImage picture = PictureOf(location);
  if (picture.isNull()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.scaled(kThemeIconSize, kThemeIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
           .save(&buffer, "PNG"))
    return {};
  if (!QDir().mkpath(folder)) return {};
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(WrapPng(png, kThemeIconSize)) < 0 || !out.commit()) return {};
  return file.toStdString();
}

std::string KindIconFile(const std::string& path) {
  std::error_code ignored;
  std::string location;
  if (std::filesystem::is_directory(path, ignored)) {
    const char* type = platform::sys::IsMountPoint(path) ? "inode/mount-point" : "inode/directory";
    if (!platform::sys::IconForContentType(type, location)) return {};
    return IconFileFor(location);
  }
  const std::string ending = std::filesystem::path(path).extension().string();
  if (ending.empty()) return {};
  if (platform::sys::IconForEnding(ending, location))
    if (std::string file = IconFileFor(location); !file.empty()) return file;
  // The desktop knows the type but its theme has no picture for it: the application's own icon.
  platform::sys::Association app;
  if (!platform::sys::AssociationForEnding(ending, app) || app.icon.empty()) return {};
  return IconFileFor(app.icon);
}

std::string OwnIconFile(const std::string& name) {
  char media[RU_MAX_PATH + 1] = "";
  if (!RSGetMediaDir(media)) return {};
  const std::string path = (std::filesystem::path(media) / "icons" / name).string();
  return RUIsFileReadable(path.c_str()) ? path : std::string();
}

}  // namespace common
