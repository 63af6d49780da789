// kill -9 while the surface writes one of its files: afterwards the file is
// whole, the old version or the new one, never a mixture or a cut. Each kind
// of file is written in a loop by the surface's own code (kt40_write_victim)
// and killed at random moments many times; the default scene file also by
// the real program ("kt40 -mkdef").
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int KILLS = 120;
// A slow machine (a sanitizer build under load) spends most of a writer's
// time preparing the text: kills go on, up to this many, until one has
// landed inside a write.
constexpr int KILLS_MAX = 1200;

std::string slurp(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Runs args[0]; `env` pairs are set for the child only. With `out`, the
// child's standard output is a pipe whose read end `out` receives.
pid_t spawn(const std::vector<std::string>& args,
            const std::vector<std::pair<const char*, std::string>>& env = {}, int* out = nullptr)
{
    int p[2] = {-1, -1};
    if (out && ::pipe(p) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (out) {
            ::dup2(p[1], 1);
            ::close(p[0]);
            ::close(p[1]);
        }
        for (const auto& [k, v] : env)
            setenv(k, v.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (out) {
        ::close(p[1]);
        *out = p[0];
    }
    return pid;
}

// Waits until the writer says it is writing.
bool writing(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    return ::poll(&p, 1, 30000) == 1 && ::read(fd, &c, 1) == 1;
}

int run(const std::vector<std::string>& args, const std::vector<std::pair<const char*, std::string>>& env = {})
{
    int status = 0;
    waitpid(spawn(args, env), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Files beside the target that carry its name: the temporaries a killed
// writer left (each one shows a kill that landed inside a write).
std::set<std::string> temporaries(const fs::path& dir, const std::string& target)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != target && name.find(target) != std::string::npos)
            out.insert(name);
    }
    return out;
}

// Counts the temporaries not seen before into `seen`.
int new_temporaries(const fs::path& dir, const std::string& target, std::set<std::string>& seen)
{
    int n = 0;
    for (const std::string& t : temporaries(dir, target))
        n += seen.insert(t).second ? 1 : 0;
    return n;
}

struct CrashSafety : ::testing::TestWithParam<const char*> {
    fs::path dir;
    std::mt19937 rng{std::random_device{}()};
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kt40_crash_" + std::to_string(::getpid()) + "_" + GetParam());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Kills the writer at random moments up to `span` after it starts
    // writing; after each kill the file must equal one of the two versions.
    void kill_many_times(const std::vector<std::string>& cmd, const fs::path& file, const std::string& a,
                         const std::string& b, std::chrono::microseconds span)
    {
        std::set<std::string> seen;
        int inside_write = 0;
        int kills = 0;
        for (int i = 0; i < KILLS || (inside_write == 0 && i < KILLS_MAX); ++i, ++kills) {
            int out = -1;
            const pid_t pid = spawn(cmd, {}, &out);
            ASSERT_GT(pid, 0);
            const bool started = writing(out);
            ::close(out);
            ASSERT_TRUE(started);
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count())(rng)));
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            const std::string now = slurp(file);
            ASSERT_TRUE(now == a || now == b)
                << "kill " << i << ": " << now.size() << " bytes, neither version (" << a.size() << " or "
                << b.size() << ")";
            inside_write += new_temporaries(file.parent_path(), file.filename().string(), seen);
        }
        // Otherwise the test proved nothing: every kill fell between writes.
        EXPECT_GT(inside_write, 0);
        std::printf("%s: %d kills, %d inside a write\n", GetParam(), kills, inside_write);
        // The next run of the program clears what the killed ones left.
        std::vector<std::string> once = cmd;
        once.back() = "a";
        ASSERT_EQ(run(once), 0);
        EXPECT_EQ(temporaries(file.parent_path(), file.filename().string()), std::set<std::string>{});
        EXPECT_EQ(slurp(file), a);
    }
};

TEST_P(CrashSafety, KilledWriterLeavesTheOldFileOrTheNew)
{
    const std::string kind = GetParam();
    const bool preset = kind == "preset";
    const fs::path target = preset ? dir : dir / (kind + ".file");
    const fs::path file = preset ? dir / "preset.bin" : target;
    std::string a, b;
    if (kind == "ini")
        // A real settings file with comments, to give the write some length.
        std::ofstream(file) << "; settings\n" << std::string(200 * 1024, ';') << "\n[app]\nLINK=tcp\n";
    for (auto [mode, out] : {std::pair{"b", &b}, std::pair{"a", &a}}) {
        ASSERT_EQ(run({KT40_WRITE_VICTIM, kind, target.string(), mode}), 0);
        *out = slurp(file);
    }
    ASSERT_NE(a, b);
    ASSERT_GT(a.size(), 1000u);
    kill_many_times({KT40_WRITE_VICTIM, kind, target.string(), "loop"}, file, a, b,
                    std::chrono::milliseconds(40));
}

INSTANTIATE_TEST_SUITE_P(EveryFile, CrashSafety, ::testing::Values("scene", "playlist", "ini", "preset"),
                         [](const auto& info) { return std::string(info.param); });

#ifdef KT40_SURFACE
// The program itself: "-mkdef" replaces a wrong default scene file; killed
// at any moment of its run, the file is the wrong one or the right one.
TEST(CrashSafetyMkdef, KilledDuringMkdefLeavesTheOldFileOrTheNew)
{
    const fs::path dir = fs::temp_directory_path() / ("kt40_crash_mkdef_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<std::pair<const char*, std::string>> env = {{"TMPDIR", dir.string()},
                                                                  {"QT_QPA_PLATFORM", "offscreen"}};
    const fs::path file = dir / "preset.bin";
    ASSERT_EQ(run({KT40_SURFACE, "-mkdef"}, env), 0);
    const std::string good = slurp(file);
    const std::string wrong(good.size(), '\0');
    // How long a run takes here: kills are spread over that time.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << wrong;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(run({KT40_SURFACE, "-mkdef"}, env), 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    std::mt19937 rng{std::random_device{}()};
    std::set<std::string> seen;
    int inside_write = 0;
    int kills = 0;
    for (int i = 0; i < KILLS || (inside_write == 0 && i < KILLS_MAX); ++i, ++kills) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << wrong;
        const pid_t pid = spawn({KT40_SURFACE, "-mkdef"}, env);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count())(rng)));
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string now = slurp(file);
        ASSERT_TRUE(now == good || now == wrong) << "kill " << i << ": " << now.size() << " bytes";
        inside_write += new_temporaries(dir, "preset.bin", seen);
    }
    EXPECT_GT(inside_write, 0);
    std::printf("kt40 -mkdef: %d kills over %lld us, %d inside a write\n", kills,
                static_cast<long long>(span.count()), inside_write);
    // Started again with the right file in place (nothing to write), the
    // program still clears what the killed ones left.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
    std::printf("temporaries left before the restart: %zu\n", temporaries(dir, "preset.bin").size());
    ASSERT_EQ(run({KT40_SURFACE, "-mkdef"}, env), 0);
    EXPECT_EQ(slurp(file), good);
    EXPECT_EQ(temporaries(dir, "preset.bin"), std::set<std::string>{});
    fs::remove_all(dir);
}
#endif

}  // namespace
