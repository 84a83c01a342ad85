#pragma once
// The result files of the self test and the manual test have fixed names in
// the current directory, so two runs on different phones would write, read
// and delete the same file. Whoever handles such a file holds this one
// module-wide lock from the write to the delete.
#include <mutex>

namespace rvx {

using ResultFileGuard = std::unique_lock<std::mutex>;

// Blocks until no other operation handles a fixed-name result file.
ResultFileGuard LockResultFiles();

}  // namespace rvx
