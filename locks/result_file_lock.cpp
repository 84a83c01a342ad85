#include "locks/result_file_lock.h"

namespace rvx {
namespace {

std::mutex& ResultFileMutex() {
    // Never destroyed: an operation may still run while static objects go.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

}  // namespace

ResultFileGuard LockResultFiles() { return ResultFileGuard(ResultFileMutex()); }

}  // namespace rvx
