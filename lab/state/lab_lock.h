#pragma once
// The one lock of the lab state and the change signal every waiting call
// looks at. A call holds the lock through a Guard from its start to its
// answer; the Guard's waits and Unlocked are the only places the lock is let
// go, so they are the only points at which another call can change the state
// under a call that is going on.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rvx::lab {

class LabLock {
public:
    class Guard {
    public:
        explicit Guard(LabLock& lab) : lab_(&lab), lock_(lab.mutex_) {}

        // Until `done()` holds.
        template <class Done>
        void Wait(Done done) {
            lab_->changed_.wait(lock_, done);
        }
        // Until `stop()` holds or `ms` lab milliseconds have passed.
        template <class Stop>
        void WaitFor(int ms, Stop stop) {
            lab_->changed_.wait_until(lock_, RealDeadline(ms), stop);
        }
        // `ms` lab milliseconds; other calls go on meanwhile.
        void Sleep(int ms) {
            WaitFor(ms, [] { return false; });
        }
        // `work` with the lock let go (a listener's callback), then the lock again.
        template <class Work>
        void Unlocked(Work work) {
            lock_.unlock();
            struct Relock {
                std::unique_lock<std::mutex>& lock;
                ~Relock() { lock.lock(); }
            } relock{lock_};
            work();
        }

    private:
        LabLock* lab_;
        std::unique_lock<std::mutex> lock_;
    };

    // Any change a waiting call or a cycle looks at.
    void Changed() { changed_.notify_all(); }

private:
    // Lab time runs at the lab clock's factor.
    static std::chrono::steady_clock::time_point RealDeadline(int labMs);

    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace rvx::lab
