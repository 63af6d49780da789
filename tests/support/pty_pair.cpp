/*
 * Starts socat in a child process to make two linked pseudo-terminals, whose symlinks live in a
 * new temporary directory, then waits for both links and resolves them to device paths. The
 * destructor stops the child and removes the directory. If mkdtemp, fork or the wait fails, a_ and
 * b_ stay empty and ok() reports false.
 */
#include "tests/support/pty_pair.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

pty_pair::pty_pair()
{
    char tmpl[] = "/tmp/kt40-pty-XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    dir_ = tmpl;
    const std::string la = dir_ + "/a", lb = dir_ + "/b";
    pid_ = fork();
    if (pid_ == 0) {
        const std::string ea = "pty,raw,echo=0,link=" + la;
        const std::string eb = "pty,raw,echo=0,link=" + lb;
        execlp("socat", "socat", ea.c_str(), eb.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails, so the child exits with 127 and never runs the parent's
        // code.
        _exit(127);
    }
    namespace fs = std::filesystem;
    // Polls up to 300 times at 10 ms, about 3 s in all. When fork failed, pid_ is -1 and the loop
    // does not run.
    for (int i = 0; i < 300 && pid_ > 0; ++i) {
        std::error_code ec;
        if (fs::exists(la, ec) && fs::exists(lb, ec)) {
            a_ = fs::canonical(la, ec).string();
            b_ = fs::canonical(lb, ec).string();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

pty_pair::~pty_pair()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}
