/*
 * Writes archives in memory, reads them back, and checks that every failure provoked here is a
 * ZipError whose message names the asset given to open(). Some inputs must fail on opening, others
 * only when an entry is read.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Error.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipWriter.h"

using namespace platform;

namespace {

// Runs fn and returns the message of the Error it throws, checking the error's name on the way. A
// call that throws nothing is recorded as a test failure; an exception of another type passes
// through to the test.
std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Error& e) {
        EXPECT_EQ(e.name(), "ZipError");
        return e.message();
    }
    ADD_FAILURE() << "no error";
    return {};
}

TEST(ZipArchiveTest, WhatTheWriterStoresTheReaderGivesBack) {
    ZipWriter w;
    Bytes big(100000);
    // The remainder stays within 0-250, so the cast loses nothing, and the pattern repeats every
    // 251 bytes.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 % 251);
    w.add("model.glb", big);
    w.add("textures/eyes.png", bytesOf("png bytes"), true);
    w.add("model.glb", big);  // replaced, not doubled
    auto archive = ZipArchive::open(w.finish(), "USAGI_TEST");
    // Adding model.glb again moves it behind the texture, so the order follows the latest add.
    EXPECT_EQ(archive.entries(), (std::vector<std::string>{"textures/eyes.png", "model.glb"}));
    EXPECT_TRUE(archive.contains("model.glb"));
    EXPECT_FALSE(archive.contains("textures/"));
    EXPECT_EQ(archive.read("model.glb"), big);
    EXPECT_EQ(toString(archive.read("textures/eyes.png")), "png bytes");
}

TEST(ZipArchiveTest, BadArchivesAndMissingEntriesFailNamingTheAsset) {
    ZipWriter w;
    Bytes payload(5000, 'a');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>('a' + i % 26);
    w.add("data.json", payload);
    Bytes good = w.finish();

    EXPECT_NE(errorOf([] { ZipArchive::open({}, "REEL_EMPTY"); }).find("REEL_EMPTY"), std::string::npos);
    EXPECT_NE(errorOf([] { ZipArchive::open(bytesOf("definitely not a zip archive"), "REEL_TEXT"); }).find("REEL_TEXT"),
              std::string::npos);
    // A zip keeps its directory at the end, so the first half alone has none and open() itself
    // must fail.
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    EXPECT_NE(errorOf([&] { ZipArchive::open(truncated, "REEL_CUT"); }).find("REEL_CUT"), std::string::npos);

    auto archive = ZipArchive::open(good, "REEL_OK");
    std::string missing = errorOf([&] { archive.read("atlas.png"); });
    EXPECT_NE(missing.find("REEL_OK"), std::string::npos);
    EXPECT_NE(missing.find("atlas.png"), std::string::npos);

    // Damage the compressed data (it starts after the 30-byte local header and the name): the
    // directory still reads, the entry does not.
    Bytes damaged = good;
    // The name data.json is 9 bytes long, so the data starts at 39 and this flips bits in its
    // eleventh byte, at offset 49.
    damaged[30 + 9 + 10] ^= 0x5A;
    // Opening happens outside errorOf, so an error thrown already here would fail the test; only
    // the read may report the damage.
    auto hurt = ZipArchive::open(damaged, "REEL_HURT");
    std::string corrupt = errorOf([&] { hurt.read("data.json"); });
    EXPECT_NE(corrupt.find("REEL_HURT"), std::string::npos);
}

}  // namespace
