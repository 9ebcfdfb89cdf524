/*
 * Checks where the application, cache and storage folders are found, which of them get created,
 * and how a path from outside is kept below a base folder. The fixture clears the variables that
 * would override a folder and resets Settings, so a test starts from the defaults. Tests then add
 * overrides through Settings::set, or XDG and HOME variables, and ask Directories again. No reset
 * is needed between those steps, because a changed override or variable shows in the next call.
 */
#include "platform/files/Directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/EnvGuard.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "support/TestSupport.h"

namespace {

using platform::Directories;
using platform::Settings;

// The mask drops the file type but keeps the set-id and sticky bits, so comparing with 0700 also
// catches a stray special bit.
mode_t modeOf(const std::filesystem::path& p) {
    struct stat st;
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class DirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"RABBIT_APP_DIR", "RABBIT_CACHE_DIR", "RABBIT_STORAGE_DIR", "RABBIT_CONFIG"}) env.unset(v);
        // With RABBIT_CONFIG unset, the config path derives from this variable. Pointing it into
        // the temporary folder keeps the real user's config file out of the tests.
        env.set("XDG_CONFIG_HOME", (dir / "no-config").string());
        Settings::reset();
    }
    testsupport::TempDir dir;
    testsupport::EnvGuard env;
};

TEST_F(DirectoriesTest, SettingsPointTheFoldersAnywhere) {
    Settings::set("APP_DIR", (dir / "app").string());
    Settings::set("CACHE_DIR", (dir / "deep" / "cache").string());
    Settings::set("STORAGE_DIR", (dir / "storage").string());

    EXPECT_EQ(Directories::application(), dir / "app");
    EXPECT_FALSE(std::filesystem::exists(dir / "app"));  // read-only: never created

    // Two levels are missing here, so this also covers the creation of parent folders.
    EXPECT_EQ(Directories::cache(), dir / "deep" / "cache");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "deep" / "cache"));
    EXPECT_EQ(modeOf(dir / "deep" / "cache"), 0700u);

    EXPECT_EQ(Directories::storage(), dir / "storage");
    EXPECT_EQ(modeOf(dir / "storage"), 0700u);
    EXPECT_EQ(Directories::storage(), dir / "storage");  // an existing folder is fine

    // An override set to an empty text still counts as set: it is refused and does not fall back
    // to the default folder.
    Settings::set("STORAGE_DIR", "");
    EXPECT_THROW(Directories::storage(), platform::Error);
    testsupport::writeFile(dir / "a-file", "x");
    Settings::set("CACHE_DIR", (dir / "a-file").string());
    EXPECT_THROW(Directories::cache(), platform::Error);
}

TEST_F(DirectoriesTest, DefaultsFollowXdgAndTheExecutable) {
    env.set("XDG_CACHE_HOME", (dir / "xdg-cache").string());
    env.set("XDG_DATA_HOME", (dir / "xdg-data").string());
    EXPECT_EQ(Directories::cache(), dir / "xdg-cache" / "rabbit");
    EXPECT_EQ(Directories::storage(), dir / "xdg-data" / "rabbit");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg-data" / "rabbit"));

    // Unset or relative XDG variables fall back to the home folder.
    env.set("HOME", (dir / "home").string());
    env.unset("XDG_CACHE_HOME");
    env.set("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(Directories::cache(), dir / "home" / ".cache" / "rabbit");
    EXPECT_EQ(Directories::storage(), dir / "home" / ".local" / "share" / "rabbit");

    char exe[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Directories::application(), std::filesystem::path(std::string(exe, n)).parent_path());
}

TEST_F(DirectoriesTest, ResolveKeepsOutsidePathsBelowTheirBase) {
    const std::filesystem::path base = "/base";
    const std::pair<const char*, const char*> good[] = {
        {"a", "/base/a"}, {"a/b.png", "/base/a/b.png"}, {"./a//b", "/base/a/b"}, {"a/./b/", "/base/a/b"},
        {"..a/b..", "/base/..a/b.."},
    };
    // Only a component that is exactly two dots climbs, so "..a" and "b.." are plain names.
    for (auto [in, out] : good) EXPECT_EQ(Directories::resolve(base, in), std::filesystem::path(out)) << in;
    // "a/../../x" ends above the base, while "a/.." and "." end on the base itself, which is
    // refused as well.
    for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../../x", "a/..", ".", "./", "//x"}) {
        SCOPED_TRACE(bad);
        try {
            Directories::resolve(base, bad);
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.name(), "IOError");
        }
    }
    // The explicit length carries the zero byte along; a plain C string would end at "a" and be
    // accepted.
    EXPECT_THROW(Directories::resolve(base, std::string_view("a\0b", 3)), platform::Error);
}

}  // namespace
