// For the tests: prints the MIME type Qt gives a file, by name and content and by content alone,
// and the type's comment, one a line. Qt reads the MIME database once per process, so the tests
// run this in a process of its own with the XDG_DATA_HOME they chose.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const QMimeDatabase types;
  const QString file = QString::fromLocal8Bit(argv[1]);
  const QMimeType byName = types.mimeTypeForFile(file);
  const QMimeType byContent = types.mimeTypeForFile(file, QMimeDatabase::MatchContent);
  std::printf("%s\n%s\n%s\n", qPrintable(byName.name()), qPrintable(byContent.name()), qPrintable(byName.comment()));
  return 0;
}
