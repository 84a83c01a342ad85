#include "locks/result_file_lock.h"

#include "platform/common/no_destructor.h"

namespace rvx {
namespace {

std::mutex& ResultFileMutex() {
    // Never destroyed: an operation may still run while static objects go.
    // Kept in the binary's own storage, so an unload leaves nothing on the heap.
    static platform::NoDestructor<std::mutex> lock;
    return *lock;
}

}  // namespace

ResultFileGuard LockResultFiles() { return ResultFileGuard(ResultFileMutex()); }

}  // namespace rvx
