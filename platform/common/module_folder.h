#pragma once
#include <string>

namespace rvx::platform {
// Backend hook: the folder of the binary this code is linked into.
std::wstring FolderOfThisBinary();
// Backend hook: the system's common application data folder, without a trailing separator.
std::wstring SystemCommonAppDataFolder();
// Backend hook: the folder of the running executable, ending with a separator.
std::wstring SystemHostExecutableFolder();
// Backend hook: the system's temporary folder, ending with a separator.
std::wstring SystemTemporaryFolder();
}  // namespace rvx::platform
