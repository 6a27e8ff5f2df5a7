#pragma once
// Every file we write goes through a temporary file that replaces the old one
// only once it is complete, so a failed save never leaves half a file.

#include <QString>
#include <string_view>

// Writes data to fileName; on failure the old file is untouched, error says why.
bool SaveFileAtomically(std::string_view data, const QString& fileName, QString& error);
