/*
 * Writes the parts in order into one QSaveFile, whose commit puts them in place together; every
 * failure leaves through one helper that records the error text and the stage.
 */
#include "platform/save_file.h"

#include <QSaveFile>

bool SaveFileAtomically(std::span<const std::string_view> parts, const QString& fileName,
                        QString& error, TSaveStage* failedAt) {
  auto fail = [&](TSaveStage stage, const QSaveFile& file) {
    error = file.errorString();
    if (failedAt) *failedAt = stage;
    return false;
  };
  if (failedAt) *failedAt = TSaveStage::None;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return fail(TSaveStage::Create, file);
  for (std::string_view part : parts) {
    // A short count is a failure too, not only -1.
    if (file.write(part.data(), qint64(part.size())) != qint64(part.size())) {
      file.cancelWriting();
      return fail(TSaveStage::Write, file);
    }
  }
  // Buffered data may fail only here, so this counts as Write.
  if (!file.commit()) return fail(TSaveStage::Write, file);
  return true;
}

bool SaveFileAtomically(std::string_view data, const QString& fileName, QString& error) {
  return SaveFileAtomically(std::span(&data, 1), fileName, error);
}
