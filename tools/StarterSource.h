#pragma once

#include <QString>

// Writes a small source folder a dealer can start from: every file the builder reads, each with comments
// on its columns, three makers in the first three maker slots, two application groups, a brand with its
// logo, UTF-8 hints and every picture the files name (drawn). It builds as it is, without a warning.
// dir must not exist or be empty; throws BuildError otherwise or when a file cannot be written.
void WriteStarterSource(const QString& dir);
