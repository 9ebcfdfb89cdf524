/*
 * Exercises a key-value store that lives encrypted in one file: round trips, damaged files, failed
 * writes, and the folder and key that open() picks. Several instances share a path within a test,
 * and each sees what another wrote, so the file is the shared state and not the object. The damage
 * tests save the good bytes, write altered ones through Files, and then look at the error. A
 * missing file reads as an empty store, whereas an existing file that can't be verified is an
 * error until reset() removes it.
 */
#include "platform/files/EncryptedLocalStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/codec/Base64.h"
#include "platform/crypto/SecureRandom.h"
#include "support/EnvGuard.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;

// Passes only if an Error with this name is thrown and its message contains the given part. Other
// exception types are not caught here and fail the test through the framework.
template <typename F>
void expectError(F&& f, const std::string& name, const std::string& part) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.name(), name) << e.message();
        EXPECT_NE(e.message().find(part), std::string::npos) << e.message();
    }
}

// Searches raw bytes, so zero bytes in the file don't end the search as they would with C string
// functions.
bool contains(const Bytes& hay, std::string_view needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

class EncryptedLocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.unset("RABBIT_LOCAL_STORE_KEY");
        env.unset("RABBIT_STORAGE_DIR");
        env.set("RABBIT_CONFIG", (dir / "config.json").string());
        // A config file named by RABBIT_CONFIG has to exist, so an empty object stands there to
        // supply no settings.
        testsupport::writeFile(dir / "config.json", "{}");
        Settings::reset();
        // Must follow the reset, which drops overrides.
        Settings::set("STORAGE_DIR", (dir / "storage").string());
    }
    // Each call builds a new instance on the same path and key, which stands for reopening the
    // store after a restart.
    EncryptedLocalStore store() { return EncryptedLocalStore(dir / "store.bin", key); }

    testsupport::TempDir dir;
    testsupport::EnvGuard env;
    // Drawn once per test, so the instances inside one test can read each other's data.
    Bytes key = SecureRandom::bytes(32);
};

TEST_F(EncryptedLocalStoreTest, ItemsPersistAcrossInstancesAndStayUnreadableOnDisk) {
    EncryptedLocalStore s = store();
    EXPECT_FALSE(s.getItem("identity"));
    EXPECT_FALSE(Files::exists(s.file()));  // reading an empty store writes nothing

    // The zero in the middle and the 0xff show that values are kept by length and not handled as
    // text.
    const Bytes binary = {0, 1, 2, 0, 0xff, 'x'};
    s.setItem("identity", bytesOf("user-id-0123456789"));
    s.setItem("binary", binary);
    s.setItem("empty", {});
    s.setItem("名前", bytesOf("値"));

    EncryptedLocalStore again = store();
    EXPECT_EQ(again.getItem("identity"), toBytes("user-id-0123456789"));
    EXPECT_EQ(again.getItem("binary"), binary);
    // An item with an empty value is present, unlike "other" below, which yields no value at all.
    EXPECT_EQ(again.getItem("empty"), Bytes{});
    EXPECT_EQ(again.getItem("名前"), toBytes("値"));
    EXPECT_FALSE(again.getItem("other"));

    struct stat st;
    ASSERT_EQ(::stat(s.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const Bytes raw = Files::read(s.file());
    EXPECT_FALSE(contains(raw, "user-id-0123456789"));
    // Item names are encrypted too, not just the values.
    EXPECT_FALSE(contains(raw, "identity"));

    again.setItem("identity", bytesOf("replaced"));
    // The older instance sees the newer one's write, so a lookup can't rely on items remembered
    // from an earlier read.
    EXPECT_EQ(s.getItem("identity"), toBytes("replaced"));
    again.removeItem("identity");
    again.removeItem("identity");  // a second time: nothing happens
    EXPECT_FALSE(s.getItem("identity"));
    EXPECT_EQ(s.getItem("binary"), binary);

    s.reset();
    EXPECT_FALSE(Files::exists(s.file()));
    EXPECT_FALSE(again.getItem("binary"));
    s.reset();  // resetting an empty store is fine
}

TEST_F(EncryptedLocalStoreTest, EveryWriteUsesAFreshIv) {
    EncryptedLocalStore s = store();
    s.setItem("k", bytesOf("same value"));
    const Bytes first = Files::read(s.file());
    s.setItem("k", bytesOf("same value"));
    const Bytes second = Files::read(s.file());
    // Equal sizes rule out length as the reason the two files differ.
    ASSERT_EQ(first.size(), second.size());
    // Bytes 5 to 20 are the sixteen IV bytes, right after the version byte at offset 4. With a
    // repeated IV, the same items under the same key would encrypt to the same bytes and reveal
    // that nothing had changed.
    EXPECT_FALSE(std::equal(first.begin() + 5, first.begin() + 21, second.begin() + 5));  // the IVs
    EXPECT_NE(first, second);
}

TEST_F(EncryptedLocalStoreTest, TamperedTruncatedOrForeignFilesAreClearErrors) {
    EncryptedLocalStore s = store();
    s.setItem("identity", bytesOf("{\"userID\":\"42\"}"));
    const Bytes good = Files::read(s.file());

    // A changed byte anywhere: magic, version, IV, ciphertext, MAC.
    for (std::size_t at : {std::size_t(0), std::size_t(4), std::size_t(10), std::size_t(30), good.size() - 1}) {
        SCOPED_TRACE(at);
        Bytes bad = good;
        bad[at] ^= 0x01;
        Files::write(s.file(), bad);
        EXPECT_THROW(s.getItem("identity"), Error);
        // A change refuses too, and leaves the file as it found it.
        EXPECT_THROW(s.setItem("other", bytesOf("x")), Error);
        // Writing one item must keep the others, so the old content has to be readable first.
        // Replacing an unreadable file would silently drop everything in it.
        EXPECT_EQ(Files::read(s.file()), bad);
    }
    Bytes flipped = good;
    // Offset 30 lies past the IV, which ends at byte 20, so this damages ciphertext. The loop
    // above accepts any Error; here the message is pinned down.
    flipped[30] ^= 0x01;
    Files::write(s.file(), flipped);
    expectError([&] { s.getItem("identity"); }, "CryptoError", "integrity check");

    // Size 0 matters on its own: an empty file is damage, while an absent file is an empty store.
    for (std::size_t size : {std::size_t(0), std::size_t(3), std::size_t(56), good.size() - 20, good.size() - 1}) {
        SCOPED_TRACE(size);
        Files::write(s.file(), ByteView(good).first(size));
        EXPECT_THROW(s.getItem("identity"), Error);
    }
    Files::write(s.file(), ByteView(good).first(10));
    expectError([&] { s.getItem("identity"); }, "CryptoError", "truncated");
    Bytes longer = good;
    // One extra byte makes the file long enough for the length check, so the integrity check has
    // to catch it.
    longer.push_back(0);
    Files::write(s.file(), longer);
    expectError([&] { s.getItem("identity"); }, "CryptoError", "integrity check");

    Files::write(s.file(), good);
    // The good bytes are back in place, so the key is the only difference, and the message must
    // tell a wrong key from a damaged file.
    EncryptedLocalStore otherKey(s.file(), SecureRandom::bytes(32));
    expectError([&] { otherKey.getItem("identity"); }, "CryptoError", "another key");
    EXPECT_EQ(s.getItem("identity"), toBytes("{\"userID\":\"42\"}"));  // the right key still reads it

    s.reset();  // the way out of a damaged store
    EXPECT_FALSE(s.getItem("identity"));
}

TEST_F(EncryptedLocalStoreTest, FailedWriteKeepsThePreviousItems) {
    EncryptedLocalStore s = store();
    s.setItem("identity", bytesOf("old"));
    // The fault strikes once the new content is in a temporary file but before the target is
    // replaced.
    Files::setWriteFaultForTests([](const std::filesystem::path&) { throw Error::named("IOError", "disk full"); });
    EXPECT_THROW(s.setItem("identity", bytesOf("new")), Error);
    // The hook is shared by the whole process, so it has to be cleared before later writes.
    Files::setWriteFaultForTests(nullptr);
    EXPECT_EQ(s.getItem("identity"), toBytes("old"));
}

TEST_F(EncryptedLocalStoreTest, OpenUsesTheStorageFolderAndTheKeySetting) {
    EncryptedLocalStore dev = EncryptedLocalStore::open();  // the development key
    EXPECT_EQ(dev.file(), dir / "storage" / EncryptedLocalStore::kFileName);
    dev.setItem("identity", bytesOf("dev"));

    const std::string releaseKey = Base64::encode(SecureRandom::bytes(32));
    Settings::set("LOCAL_STORE_KEY", releaseKey);
    EncryptedLocalStore release = EncryptedLocalStore::open();
    EXPECT_THROW(release.getItem("identity"), Error);  // written under the other key
    // Reset works without being able to decrypt the file, which lets a store under a new key start
    // over.
    release.reset();
    release.setItem("identity", bytesOf("release"));
    EXPECT_EQ(EncryptedLocalStore::open().getItem("identity"), toBytes("release"));

    for (const char* bad : {"", "short-key", "not base64 !!", "AAAAAAAAAAAAAAAAAAAAAA==",
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}) {
        SCOPED_TRACE(bad);
        Settings::set("LOCAL_STORE_KEY", bad);
        try {
            EncryptedLocalStore::open();
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.name(), "SettingsError");
            EXPECT_NE(e.message().find("LOCAL_STORE_KEY"), std::string::npos);
            // Searching for an empty text succeeds at position 0, so the leak check would fail for
            // the empty value.
            if (*bad) {
                EXPECT_EQ(e.message().find(bad), std::string::npos) << "value leaked";
            }
        }
    }
    // A key of 16 bytes is refused; the tests above use 32.
    EXPECT_THROW(EncryptedLocalStore(dir / "x", Bytes(16)), Error);
    EXPECT_THROW(store().getItem(""), Error);
    EXPECT_THROW(store().setItem("", {}), Error);
}

}  // namespace

namespace {

// A broken config file is reported as the file's fault, never as a bad store key.
TEST_F(EncryptedLocalStoreTest, ABrokenConfigFileIsNotBlamedOnTheKey) {
    for (const char* text : {"{not json", "[1]", R"({"LOCAL_STORE_KEY": 1e9999})"}) {
        SCOPED_TRACE(text);
        testsupport::writeFile(dir / "config.json", text);
        Settings::reset();
        // The reset that makes the changed config file count also dropped the fixture's override,
        // so the folder is set again.
        Settings::set("STORAGE_DIR", (dir / "storage").string());
        try {
            EncryptedLocalStore::open();
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.name(), "SettingsError");
            EXPECT_NE(e.message().find((dir / "config.json").string()), std::string::npos) << e.message();
            // The third text does contain this setting's name, so the message must not quote the
            // member it failed on.
            EXPECT_EQ(e.message().find("LOCAL_STORE_KEY"), std::string::npos) << e.message();
        }
    }
}

}  // namespace
