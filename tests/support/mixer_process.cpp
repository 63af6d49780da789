#include "tests/support/mixer_process.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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

bool mixer_process::start(const std::vector<std::string>& args, int ctl_port)
{
    if (folder_.empty()) {
        char tmpl[] = "/tmp/kt40-mixer-test-XXXXXX";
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
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> cargs;
        for (std::string& s : argv)
            cargs.push_back(s.data());
        cargs.push_back(nullptr);
        execv(cargs[0], cargs.data());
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
        if (ctl("get 0").rfind("error", 0) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void mixer_process::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "error: socket";
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(ctl_port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "error: no simulator";
    }
    const std::string line = command + "\n";
    ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[8192];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    if (answer.rfind("ok ", 0) == 0)
        return answer.substr(3);
    return answer.empty() ? "error: no answer" : answer;
}

long mixer_process::get(int id) const
{
    const std::string a = ctl("get " + std::to_string(id));
    if (a.empty() || a.rfind("error", 0) == 0)
        return -1;
    return std::strtol(a.c_str(), nullptr, 10);
}

std::string mixer_process::log() const
{
    std::ifstream f(folder_ + "/mixer.log");
    return {std::istreambuf_iterator<char>(f), {}};
}
