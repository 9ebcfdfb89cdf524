/*
 * Pins down the program's constants and checks the form of its configurable values. Each
 * configurable value is read through a function that looks it up in platform::Settings, so a value
 * set there shows at the next call, and one of the wrong form makes the call throw. The settings
 * belong to the whole process, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/AppInfo.h"
#include "platform/files/Settings.h"

using rabbit::AppInfo;

namespace {

struct AppInfoTest : ::testing::Test {
    void TearDown() override { platform::Settings::reset(); }
};

TEST_F(AppInfoTest, ConstantsAreTheBuildValues) {
    EXPECT_STREQ(AppInfo::API_NAME, "zembrola");
    EXPECT_STREQ(AppInfo::RESOURCE_VERSION, "00000000");
    EXPECT_STREQ(AppInfo::API_CIPHER, "simple-aes-256-cbc");
    EXPECT_EQ(AppInfo::ASSET_SIGNATURE_LENGTH, 4);
    EXPECT_STREQ(AppInfo::SIGNATURE, "DAT_ZM");
    EXPECT_EQ(AppInfo::STAGE_MIN_WIDTH, 714);
    EXPECT_EQ(AppInfo::STAGE_MAX_WIDTH, 960);
    EXPECT_EQ(AppInfo::STAGE_HEIGHT, 1280);
    EXPECT_EQ(AppInfo::FPS, 60);
    EXPECT_FALSE(AppInfo::isStub);
    EXPECT_TRUE(std::regex_match(AppInfo::VERSION(), std::regex(R"(\d+\.\d+\.\d+)")));
}

TEST_F(AppInfoTest, SettingsHaveTheirFormByDefault) {
    struct Case {
        // The form has to match the whole value. In bytes, 43 base64 characters and one = make 32,
        // 64 hex digits make 32 and 32 hex digits make 16.
        std::string value;
        const char* form;
    };
    for (const auto& c : {Case{AppInfo::API_SECRET_KEY(), "[A-Za-z0-9+/]{43}="},
                          Case{AppInfo::API_SHARED_KEY(), "[A-Za-z0-9]{40}"},
                          Case{AppInfo::ASSET_KEY(), "[0-9a-fA-F]{64}"}, Case{AppInfo::ASSET_IV(), "[0-9a-fA-F]{32}"},
                          Case{AppInfo::ELS_KEY(), "[A-Za-z0-9]{32}"}, Case{AppInfo::GPSD_NAME(), "[A-Za-z0-9]{32}"},
                          Case{AppInfo::DS_NAME(), "[A-Za-z0-9]{32}"}, Case{AppInfo::GAME_SERVER_ORIGIN(), "https://.*/"}})
        EXPECT_TRUE(std::regex_match(c.value, std::regex(c.form))) << c.form;
    // The record names are three different names.
    EXPECT_NE(AppInfo::GPSD_NAME(), AppInfo::DS_NAME());
}

TEST_F(AppInfoTest, SettingsComeFromTheSettingsSource) {
    platform::Settings::set("ASSET_IV", "00112233445566778899aabbccddeeff");
    platform::Settings::set("GAME_SERVER_ORIGIN", "https://127.0.0.1:9443/");
    platform::Settings::set("DS_NAME", "abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_EQ(AppInfo::ASSET_IV(), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(AppInfo::GAME_SERVER_ORIGIN(), "https://127.0.0.1:9443/");
    EXPECT_EQ(AppInfo::DS_NAME(), "abcdefghijklmnopqrstuvwxyz012345");
}

TEST_F(AppInfoTest, ASettingOfTheWrongFormIsRefusedWithoutShowingItsValue) {
    struct Case {
        // Each value breaks the form of its setting, for example by its length, by a character
        // outside the set or, for the origin, by the missing slash at the end.
        const char* name;
        const char* bad;
        std::string (*read)();
    };
    for (auto c : {Case{"API_SECRET_KEY", "c2SxzlP1AKHndt0ztZ3oeI==", &AppInfo::API_SECRET_KEY},
                   Case{"API_SHARED_KEY", "secret-with-dashes-aaaaaaaaaaaaaaaaaaaaa", &AppInfo::API_SHARED_KEY},
                   Case{"ASSET_KEY", "secretzz", &AppInfo::ASSET_KEY},
                   Case{"ASSET_IV", "secretzzsecretzzsecretzzsecretzz", &AppInfo::ASSET_IV},
                   Case{"ELS_KEY", "secret", &AppInfo::ELS_KEY},
                   Case{"GAME_SERVER_ORIGIN", "https://secret.example", &AppInfo::GAME_SERVER_ORIGIN}}) {
        platform::Settings::set(c.name, c.bad);
        try {
            c.read();
            ADD_FAILURE() << c.name << " accepted";
        } catch (const std::invalid_argument& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(c.name), std::string::npos) << m;
            // The search is case-sensitive, so the setting's own name, API_SECRET_KEY, may stand
            // in the message without counting as a leak.
            EXPECT_EQ(m.find("secret"), std::string::npos) << m;
        }
    }
}

TEST_F(AppInfoTest, ViewEdges) {
    // The right edge is x plus width, -3 + 720 = 717, so a view that starts left of the origin
    // keeps its full width.
    AppInfo::View v{-3, 0, 720, 1280};
    EXPECT_EQ(v.right(), 717);
    EXPECT_EQ(v.bottom(), 1280);
}

}  // namespace
