// The simulator's end of a serial line (a pseudo-terminal in tests).
#pragma once
#include <string>

class serial_line {
public:
    bool open(const std::string& device, int baud, std::string& err);
    void close();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};
