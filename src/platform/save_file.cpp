#include "platform/save_file.h"

#include <QSaveFile>

bool SaveFileAtomically(std::string_view data, const QString& fileName, QString& error) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString();
    return false;
  }
  if (file.write(data.data(), qint64(data.size())) != qint64(data.size())) {
    error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}
