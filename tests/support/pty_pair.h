// Two linked pseudo-terminals made by socat, like the two ends of a serial
// cable: the simulator opens one end, the surface the other.
#pragma once
#include <string>
#include <sys/types.h>

class pty_pair {
public:
    pty_pair();
    ~pty_pair();
    pty_pair(const pty_pair&) = delete;
    pty_pair& operator=(const pty_pair&) = delete;

    bool ok() const { return !a_.empty() && !b_.empty(); }
    // Device paths (/dev/pts/N) of the two ends.
    const std::string& a() const { return a_; }
    const std::string& b() const { return b_; }

private:
    pid_t pid_ = -1;
    std::string dir_, a_, b_;
};
