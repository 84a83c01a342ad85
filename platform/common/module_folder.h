#pragma once
#include <string>

namespace rvx::platform {
// Backend hook: the folder of the binary this code is linked into.
std::wstring FolderOfThisBinary();
}
