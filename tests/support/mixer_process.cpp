/*
 * Runs the kt40-mixer simulator as a child process and talks to it over its control port through
 * mixer_ctl_request. start makes a temporary folder once per object, adds a state file there
 * unless the arguments name one, then forks and execs the binary with stdout and stderr appended
 * to mixer.log. It then polls the control port until it answers. stop and kill_hard reap the child
 * and reset pid_ to -1, after which the signal helpers do nothing; the destructor kills whatever
 * still runs and removes the folder.
 */
#include "tests/support/mixer_process.h"

#include "peer/mixer_ctl.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef KT40_MIXER_PATH
#define KT40_MIXER_PATH "kt40-mixer"
#endif

const char* mixer_binary() { return KT40_MIXER_PATH; }

mixer_process::~mixer_process()
{
    kill_hard();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

bool mixer_process::start_on(const mixer_ports& ports, std::vector<std::string> extra)
{
    // The fixed arguments come first, with the caller's extra ones after them.
    extra.insert(extra.begin(), {"--reset", "--tcp-port", std::to_string(ports.tcp), "--udp-port",
                                 std::to_string(ports.udp), "--ctl-port", std::to_string(ports.ctl)});
    return start(extra, ports.ctl);
}

bool mixer_process::start(const std::vector<std::string>& args, int ctl_port)
{
    if (folder_.empty()) {
        char tmpl[] = "/tmp/kt40-mixer-test-XXXXXX";
        // The folder is kept across restarts, so the state file written by stop is there for the
        // next start.
        if (!mkdtemp(tmpl))
            return false;
        folder_ = tmpl;
    }
    ctl_port_ = ctl_port;
    std::vector<std::string> argv{mixer_binary(), "--quiet"};
    bool has_state = false;
    for (const std::string& a : args)
        has_state |= a == "--state";
    if (!has_state) {
        argv.push_back("--state");
        argv.push_back(folder_ + "/state.json");
    }
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string log_path = folder_ + "/mixer.log";
    pid_ = fork();
    if (pid_ == 0) {
        const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            // In the child, both output streams go to the log before exec.
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> cargs;
        for (std::string& s : argv)
            cargs.push_back(s.data());
        cargs.push_back(nullptr);
        execv(cargs[0], cargs.data());
        // If exec fails, exit code 127 lets the parent's wait loop see the exit and return false.
        _exit(127);
    }
    if (pid_ < 0)
        return false;
    // Wait (up to 5 s) until the control port answers.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        // Any answer not starting with "error" counts as the simulator being up.
        if (ctl("get 0").rfind("error", 0) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void mixer_process::freeze()
{
    if (pid_ > 0)
        ::kill(pid_, SIGSTOP);
}

void mixer_process::thaw()
{
    if (pid_ > 0)
        ::kill(pid_, SIGCONT);
}

void mixer_process::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::kill(pid_, SIGCONT);   // a frozen simulator takes its SIGTERM only once it runs
    int status = 0;
    // This blocks until the child has exited, so no zombie is left.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void mixer_process::kill_hard()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string mixer_process::ctl(const std::string& command) const
{
    std::string answer;
    if (!mixer_ctl_request(static_cast<uint16_t>(ctl_port_), command, answer))
        return "error: no simulator";
    if (answer.rfind("ok ", 0) == 0)
        return answer.substr(3);
    return answer.empty() ? "error: no answer" : answer;
}

long mixer_process::get(int id) const
{
    const std::string a = ctl("get " + std::to_string(id));
    if (a.empty() || a.rfind("error", 0) == 0)
        return -1;
    // strtol gives 0 for text that is not a number.
    return std::strtol(a.c_str(), nullptr, 10);
}

std::string mixer_process::log() const
{
    std::ifstream f(folder_ + "/mixer.log");
    return {std::istreambuf_iterator<char>(f), {}};
}
