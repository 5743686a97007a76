// The accelerator table: keys that send commands although the window has no menu bar. Each
// command is a QAction of the main window named by its id; the command runs only while its update
// rule enables it, as from a menu.
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>

#include "commands.h"
#include "mainframe.h"

namespace {

struct Accelerator {
  int id;
  QList<QKeySequence> keys;
};

QList<Accelerator> AcceleratorTable() {
  return {
      {57634, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
      {57635, {QKeySequence(Qt::CTRL | Qt::Key_X)}},
      {57637, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
      {57643, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
      {32795, {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
      {57667, {QKeySequence(Qt::Key_F1)}},
      {57670, {QKeySequence(Qt::SHIFT | Qt::Key_F1)}},
      {DK_CMD_CONTEXT_AT_CURSOR, {QKeySequence(Qt::ALT | Qt::Key_F)}},
  };
}

}  // namespace

void DKInstallAccelerators(CMainFrame* frame) {
  for (const Accelerator& accelerator : AcceleratorTable()) {
    auto* action = new QAction(frame);
    action->setObjectName(QString::number(accelerator.id));
    action->setShortcuts(accelerator.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    const int id = accelerator.id;
    QObject::connect(action, &QAction::triggered, frame, [frame, id] { frame->OnCommand(id); });
    frame->addAction(action);
  }
}

bool DKIsCommandKey(const QKeyEvent& event) {
  constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier;
  if (!(event.modifiers() & kCommandModifiers)) return false;
  const Qt::KeyboardModifiers typedWith =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QKeySequence typed(QKeyCombination(typedWith, static_cast<Qt::Key>(event.key())));
  for (const Accelerator& accelerator : AcceleratorTable())
    if (accelerator.keys.contains(typed)) return true;
  return false;
}
