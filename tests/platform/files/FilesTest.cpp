/*
 * Checks reading, writing, listing and removing files, with most weight on a write being all or
 * nothing. Files::write puts the new content into a temporary file beside the target and only then
 * replaces the target. The test hook runs between those two steps and can throw to simulate a
 * failure there. Tests then list the folder to show that the old file is intact and the temporary
 * one is gone. Errors are checked by name, message and errno value.
 */
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

#include "platform/runtime/Error.h"
#include "support/TestSupport.h"

namespace {

using platform::Bytes;
using platform::Error;
using platform::Files;

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st;
    // Throwing stops the test here, so no mode is read from a struct that stat did not fill.
    if (::stat(p.c_str(), &st) != 0) throw std::runtime_error("stat failed");
    return st.st_mode & 07777;
}

// Besides the name and part of the message, this compares the errno value, so callers can rely on
// the code to tell failures apart.
template <typename F>
void expectIoError(F&& f, const std::string& part, int code) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.name(), "IOError");
        EXPECT_NE(e.message().find(part), std::string::npos) << e.message();
        EXPECT_EQ(e.code(), code) << e.message();
    }
}

// Removes the write fault however the test ends.
struct FaultGuard {
    ~FaultGuard() { Files::setWriteFaultForTests(nullptr); }
};

class FilesTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(FilesTest, WriteReplacesTheWholeFileAndLeavesNothingElse) {
    const auto file = dir / "sub" / "folder" / "record.bin";
    EXPECT_FALSE(Files::exists(file));
    const Bytes first = {'a', 0, 'b', 0xff, '\n', 'c'};
    Files::write(file, first);  // parents are created
    EXPECT_TRUE(Files::exists(file));
    EXPECT_EQ(Files::read(file), first);
    EXPECT_EQ(modeOf(file), Files::kDefaultMode);

    Files::write(file, platform::bytesOf("xy"), 0600);  // shorter: nothing of the old content stays
    EXPECT_EQ(Files::readText(file), "xy");
    // The mode comes from the latest write, not from the file being replaced.
    EXPECT_EQ(modeOf(file), 0600u);

    Files::write(file, {});
    EXPECT_TRUE(Files::read(file).empty());
    // Three writes have gone through this folder, and none left its temporary file behind.
    EXPECT_EQ(Files::list(dir / "sub" / "folder"), std::vector<std::string>{"record.bin"});
}

TEST_F(FilesTest, FailureAfterTheTemporaryFileKeepsThePreviousFileAndCleansUp) {
    // A failing ASSERT returns from the test at once and would skip the explicit removal at the
    // end. The leftover hook would then break writes in later tests.
    FaultGuard guard;
    const auto file = dir / "settings.dat";
    Files::write(file, platform::bytesOf("previous content"));

    std::filesystem::path seenTemp;
    Files::setWriteFaultForTests([&](const std::filesystem::path& temp) {
        seenTemp = temp;
        // The new content is complete in the temporary file, beside the target.
        EXPECT_EQ(temp.parent_path(), file.parent_path());
        EXPECT_EQ(testsupport::readFile(temp), "new content");
        // Throwing here makes write() fail after the data is complete but before the target
        // changes.
        throw Error::named("IOError", "simulated power cut", EIO);
    });
    expectIoError([&] { Files::write(file, platform::bytesOf("new content")); }, "simulated power cut", EIO);
    // Shows that the hook ran; with an empty path the next check would prove nothing about the
    // cleanup.
    ASSERT_FALSE(seenTemp.empty());
    EXPECT_FALSE(Files::exists(seenTemp));
    EXPECT_EQ(Files::readText(file), "previous content");
    EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"settings.dat"});

    // The same for a file that did not exist before: nothing appears.
    expectIoError([&] { Files::write(dir / "fresh.dat", platform::bytesOf("new content")); }, "simulated", EIO);
    EXPECT_FALSE(Files::exists(dir / "fresh.dat"));
    EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"settings.dat"});

    Files::setWriteFaultForTests(nullptr);
    Files::write(file, platform::bytesOf("new content"));
    EXPECT_EQ(Files::readText(file), "new content");
}

TEST_F(FilesTest, ClearErrorsNameThePathAndReason) {
    const auto missing = dir / "missing.bin";
    expectIoError([&] { Files::read(missing); }, missing.string() + ": No such file or directory", ENOENT);
    expectIoError([&] { Files::read(dir.path()); }, "Is a directory", EISDIR);
    expectIoError([&] { Files::list(missing); }, missing.string(), ENOENT);

    testsupport::writeFile(dir / "plain", "x");
    expectIoError([&] { Files::write(dir / "plain" / "below", platform::bytesOf("y")); }, "plain", ENOTDIR);
    EXPECT_FALSE(Files::exists(dir / "plain" / "below"));  // ENOTDIR is "not there", not an error

    std::filesystem::create_directory(dir / "folder");
    // The folder is empty, so it is refused for being a folder and not for its content.
    expectIoError([&] { Files::remove(dir / "folder"); }, "folder", EISDIR);
    expectIoError([&] { Files::write(dir / "folder", platform::bytesOf("y")); }, "folder", EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Files::list(dir.path()), (std::vector<std::string>{"folder", "plain"}));  // no temp file left
}

TEST_F(FilesTest, RemoveAndList) {
    // Removing a file that isn't there returns false and does not throw, so callers need not check
    // first.
    EXPECT_FALSE(Files::remove(dir / "none"));
    for (const char* name : {"b.txt", ".hidden", "a.txt"}) testsupport::writeFile(dir / name, name);
    // Names come back sorted whatever the order of creation; the dot sorts before the letters, so
    // hidden files lead.
    EXPECT_EQ(Files::list(dir.path()), (std::vector<std::string>{".hidden", "a.txt", "b.txt"}));
    EXPECT_TRUE(Files::remove(dir / "a.txt"));
    EXPECT_FALSE(Files::exists(dir / "a.txt"));
    EXPECT_FALSE(Files::remove(dir / "a.txt"));
    EXPECT_EQ(Files::list(dir.path()), (std::vector<std::string>{".hidden", "b.txt"}));
}

}  // namespace
