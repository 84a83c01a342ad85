#pragma once
// Whole files into and out of an IBinary. Towards the host neither reports
// anything: a null binary or a file that cannot be opened leaves everything
// as it was. The module's own callers learn whether the move succeeded.
#include <string>

#include "rvx/values.h"

namespace rvx {

// Reads the file's bytes as stored (binary mode) into `target` with one
// SetData call; a zero-byte file leaves `target` empty. False, with the
// target untouched, when the file cannot be opened or read.
bool ReadFileToBinary(IBinary* target, const std::wstring& path);

// Creates or truncates the file and writes the bytes in text mode: each line
// feed reaches the disk as carriage return plus line feed. False unless every
// byte was written and the file closed cleanly.
bool WriteBinaryToFile(IBinary* source, const std::wstring& path);

}  // namespace rvx
