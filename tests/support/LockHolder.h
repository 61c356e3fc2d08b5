// Another process holding a file's flock until released: what a concurrent
// copy of the program, or a writer still alive, looks like to a save.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

class LockHolder {
  public:
    // Forks a child that opens `path`, takes its lock and waits; returns
    // once the lock is held (or the child failed, see holding()).
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(release_[1]);
            const int fd = ::open(path.c_str(), O_RDONLY);
            char byte = 0;
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "x", 1) != 1 ||
                ::read(release_[0], &byte, 1) != 1)
                ::_exit(1);
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        holding_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return holding_; }

    // Lets the child drop the lock and end, and waits for it.
    void release() {
        if (child_ <= 0)
            return;
        // A byte, or the end of the pipe should the write fail, ends the
        // child's wait.
        [[maybe_unused]] const auto written = ::write(release_[1], "x", 1);
        ::close(release_[1]);
        ::close(release_[0]);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        holding_ = false;
    }

  private:
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool holding_ = false;
};
