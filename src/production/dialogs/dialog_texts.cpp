/*
 * Looks up dialog captions with a built-in text to fall back on, and routes a dialog's F1 key and
 * title bar help button to the environment's help callback through one event filter.
 */
#include "production/dialogs/dialog_texts.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWhatsThis>

QString DialogText(const TDialogEnv& env, const char* key, const char* fallback) {
  if (env.Text) {
    const QString t = env.Text(key);
    // A table that echoes the key back counts as having no caption.
    if (!t.isEmpty() && t != QLatin1String(key)) return t;
  }
  return QString::fromUtf8(fallback);
}

namespace {

// Entering what's-this mode is announced to the application, not the dialog,
// so the filter watches both and acts for the dialog that is active.
class TContextHelpFilter : public QObject {
 public:
  TContextHelpFilter(QDialog* dialog, std::function<void(int)> help, int topic)
      : QObject(dialog), dialog_(dialog), help_(std::move(help)), topic_(topic) {
    dialog->installEventFilter(this);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool f1 = watched == dialog_ && event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1;
    const bool button = watched == qApp && event->type() == QEvent::EnterWhatsThisMode &&
                        dialog_->isActiveWindow();
    if (!f1 && !button) return false;
    if (button) QWhatsThis::leaveWhatsThisMode();
    if (help_) help_(topic_);
    // The application-wide filter sees the dialog's F1 first; returning true ends the event there,
    // so the filter on the dialog itself does not open the help a second time.
    return f1;
  }

 private:
  QDialog* dialog_;
  std::function<void(int)> help_;
  int topic_;
};

}  // namespace

void InstallContextHelp(QDialog* dialog, const TDialogEnv& env, int topic) {
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  // The dialog owns the filter as its parent, so no pointer is kept.
  new TContextHelpFilter(dialog, env.Help, topic);
}
