// Whole-file writes through a temporary: what a killed writer leaves beside
// the target is removed by the next write of that target and at start, and
// nothing else in the folder is ever taken for such a leftover.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace {

namespace fs = std::filesystem;

struct AtomicFile : ::testing::Test {
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("kt40_atomic_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.insert(e.path().filename().string());
        return out;
    }
    void put(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
    std::string get(const std::string& name) const
    {
        std::ifstream f(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
};

TEST_F(AtomicFile, TemporariesHaveANameNoUserFileCanCarry)
{
    struct row {
        const char* name;
        bool temporary;
    };
    const row rows[] = {
        {".show.scn.kt40tmp-a1B2c3", true},
        {"show.scn.backup", false},
        {"show.scn.a1B2c3", false},           // the old form: could be anyone's file
        {".show.scn.kt40tmp-a1B2c", false},   // one character short
        {".show.scn.kt40tmp-a1B2c3d", false},
        {".show.scn.kt40tmp-a1B2c.", false},
        {".other.scn.kt40tmp-a1B2c3", false},
        {".show.scn.kt40tmp-a1B2c3.bak", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(atomic_temp_of("show.scn", r.name), r.temporary) << r.name;
}

TEST_F(AtomicFile, StaleTemporariesGoBeforeEachWriteAndLiveOnesStay)
{
    const std::string target = (dir / "show.scn").string();
    put("show.scn", "old");
    put(".show.scn.kt40tmp-Q7w2Zx", "half a scene");   // a killed writer's
    put("show.scn.backup", "the user's own");
    put("show.scn.a1B2c3", "the user's own too");
    ::chmod((dir / ".show.scn.kt40tmp-Q7w2Zx").c_str(), 0600);
    // A writer in another process holds its temporary locked until its rename.
    put(".show.scn.kt40tmp-LiVe01", "being written");
    const int live = ::open((dir / ".show.scn.kt40tmp-LiVe01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    // A folder with a temporary's name is not a file of ours.
    fs::create_directory(dir / ".show.scn.kt40tmp-Dir001");

    std::string error;
    ASSERT_TRUE(atomic_write_file(target, "new", 3, &error)) << error;
    EXPECT_EQ(get("show.scn"), "new");
    EXPECT_EQ(names(), (std::set<std::string>{"show.scn", "show.scn.backup", "show.scn.a1B2c3",
                                              ".show.scn.kt40tmp-LiVe01", ".show.scn.kt40tmp-Dir001"}));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    // Its writer gone, the lock is free and the next start clears it.
    ::close(live);
    EXPECT_EQ(atomic_remove_stale(target), 1);
    EXPECT_EQ(names(), (std::set<std::string>{"show.scn", "show.scn.backup", "show.scn.a1B2c3",
                                              ".show.scn.kt40tmp-Dir001"}));
    EXPECT_EQ(atomic_remove_stale(target), 0);
}

TEST_F(AtomicFile, ALongNameStillGetsATemporary)
{
    const std::string name(240, 'n');
    const std::string target = (dir / name).string();
    std::string error;
    ASSERT_TRUE(atomic_write_file(target, "x", 1, &error)) << error;
    EXPECT_EQ(get(name), "x");
    EXPECT_EQ(names(), std::set<std::string>{name});
}

}  // namespace
