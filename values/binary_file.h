#pragma once
// Whole files into and out of an IBinary. Neither reports success: a null
// binary or a file that cannot be opened leaves everything as it was.
#include <string>

#include "rvx/values.h"

namespace rvx {

// Reads the file's bytes as stored (binary mode) into `target` with one
// SetData call; a zero-byte file leaves `target` empty.
void ReadFileToBinary(IBinary* target, const std::wstring& path);

// Creates or truncates the file and writes the bytes in text mode: each line
// feed reaches the disk as carriage return plus line feed.
void WriteBinaryToFile(IBinary* source, const std::wstring& path);

}  // namespace rvx
