// The desktop's side: the menu entry validates, and the MIME type names ".rsf" files by name and
// by content, as Qt and GIO see it.
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "editorfixture.h"

namespace outlinepad::testing {
namespace {

constexpr const char* kType = "application/x-outlinepad-document";

struct Ran {
  int code = -1;
  std::string output;  // standard output
  std::string errors;
};

Ran RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  if (!process.waitForFinished(60000)) return {};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST(DesktopEntryTest, TheMenuEntryValidatesAndOpensFiles) {
  const Ran ran = RunProgram("desktop-file-validate", {OUTLINEPAD_DATA "/outlinepad.desktop"});
  EXPECT_EQ(ran.code, 0) << ran.output << ran.errors;
  EXPECT_NE(testsupport::ReadAll(OUTLINEPAD_DATA "/outlinepad.desktop").find("Exec=outlinepad %f\n"), std::string::npos);
}

TEST(MimeTypeTest, QtAndGioNameTheTypeOfAShapeFile) {
  testsupport::TempFolder data;
  std::filesystem::create_directories(data / "mime/packages");
  std::filesystem::copy_file(OUTLINEPAD_DATA "/outlinepad-mime.xml", data / "mime/packages/outlinepad.xml");
  const Ran update = RunProgram("update-mime-database", {QString::fromStdString(data / "mime")});
  ASSERT_EQ(update.code, 0) << update.errors;
  const std::string shape = data / "x.rsf";
  testsupport::WriteAll(shape, "[VGEN]\r\n[NRM][2]-1\r\n[NEGV]\r\n");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", QString::fromStdString(data.Path()));
  const Ran gio = RunProgram("gio", {"info", "-a", "standard::content-type", QString::fromStdString(shape)}, env);
  EXPECT_NE(gio.output.find(std::string("standard::content-type: ") + kType), std::string::npos) << gio.output << gio.errors;

  // Qt reads the database once per process: a process of its own sees this XDG_DATA_HOME.
  const Ran qt = RunProgram(OUTLINEPAD_MIMEPROBE, {QString::fromStdString(shape)}, env);
  EXPECT_EQ(qt.code, 0) << qt.errors;
  EXPECT_EQ(qt.output, std::string(kType) + "\n" + kType + "\nTalvo 2D Stencil\n");
}

}  // namespace
}  // namespace outlinepad::testing
