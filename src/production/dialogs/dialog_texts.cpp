#include "production/dialogs/dialog_texts.h"

QString DialogText(const TDialogEnv& env, const char* key, const char* fallback) {
  if (env.Text) {
    const QString t = env.Text(key);
    if (!t.isEmpty() && t != QLatin1String(key)) return t;
  }
  return QString::fromUtf8(fallback);
}
