#pragma once
// Every file we write goes through a temporary file that replaces the old one
// only once it is complete, so a failed save never leaves half a file.

#include <QString>
#include <span>
#include <string_view>

// Where a failed save stopped.
enum class TSaveStage { None, Create, Write };

// Writes the parts one after the other to fileName; on failure the old file
// is untouched, error says why and failedAt (when given) where.
bool SaveFileAtomically(std::span<const std::string_view> parts, const QString& fileName,
                        QString& error, TSaveStage* failedAt = nullptr);
bool SaveFileAtomically(std::string_view data, const QString& fileName, QString& error);
