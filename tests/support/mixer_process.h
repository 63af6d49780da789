// Starts kt40-mixer as a child process for integration tests, talks to its
// control port, and stops it (politely or with SIGKILL). Never leaves a
// simulator running: the destructor kills what is still alive.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The loopback ports of one simulator: its TCP and UDP link ports and its
// control port.
struct mixer_ports {
    uint16_t tcp, udp, ctl;
};

class mixer_process {
public:
    mixer_process() = default;
    ~mixer_process();
    mixer_process(const mixer_process&) = delete;
    mixer_process& operator=(const mixer_process&) = delete;

    // Starts the simulator with a state file in a fresh temporary folder
    // (unless args name one) and waits until its control port answers.
    bool start(const std::vector<std::string>& args = {}, int ctl_port = 8088);
    // Starts from factory values (--reset) on `ports`, with `extra` arguments.
    bool start_on(const mixer_ports& ports, std::vector<std::string> extra = {});
    // SIGTERM and wait (the state is saved).
    void stop();
    // SIGKILL and wait (nothing is saved: a crash).
    void kill_hard();
    // SIGSTOP: the simulator freezes (no answer, the connection stays open);
    // SIGCONT: it goes on. stop() resumes a frozen one first.
    void freeze();
    void thaw();
    bool running() const { return pid_ > 0; }

    // One control command; the answer without "ok ", or "error: ..." text.
    std::string ctl(const std::string& command) const;
    // "get ID" as a number; -1 on error.
    long get(int id) const;

    const std::string& folder() const { return folder_; }
    std::string log() const;

private:
    pid_t pid_ = -1;
    int ctl_port_ = 8088;
    std::string folder_;
};

// Path of the kt40-mixer binary under test.
const char* mixer_binary();
