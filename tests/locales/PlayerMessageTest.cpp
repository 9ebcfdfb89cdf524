// What a dialog may say of a failure: the player's own texts as they are; internal text (trace
// tags, paths, cipher and file-system words, internal kinds of error) replaced by the general
// failure with its code, the whole error in the log; a storage failure with the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "data/StorageFault.h"
#include "locales/Locales.h"
#include "locales/PlayerMessage.h"
#include "platform/runtime/Error.h"
#include "support/LogRecorder.h"

using namespace rabbit;
using platform::Error;

namespace {

// In the raw string "\n" is a backslash and an n, which Locales turns into a line break. "$0"
// takes the error code in the first text and the system's reason in the second.
const char* const DOCUMENT = R"(<locale><messages>
<string name="general_failure">うまく読み込めませんでした。\nError : $0</string>
<string name="storage_failure">保存できませんでした。($0)</string>
</messages></locale>)";

struct PlayerMessageTest : ::testing::Test {
    void SetUp() override { Locales::load(DOCUMENT, "LOCALE.xml"); }
    void TearDown() override { Locales::unload(); }
    testsupport::LogRecorder log{platform::Log::Level::Error};
};

TEST_F(PlayerMessageTest, OnlyThePlayersOwnTextsReachTheDialogAndTheRestGoesToTheLog) {
    // `shown` tells whether the message itself may reach the dialog. The read-only file system
    // case is a bare IOError and gets the general text; the storage text needs the error to pass
    // through StorageFault::of() first, as at the end of the test.
    const struct {
        const char* what;
        Error error;
        bool shown;
    } cases[] = {
        {"the server's words", Error("メンテナンス中です", 812), true},
        {"a locale text", Error("通信に失敗しました。\n\nError : 12", 12), true},
        {"a trace tag", Error("[RabbitGameScene] the game group has no NODE_RELATION", 0), false},
        {"a server file path", Error("cannot open /srv/rabbit/data/player.db", 3), false},
        {"a cipher's words", Error::named("CryptoError", "AES-256-CBC ciphertext must be a positive multiple of 16 bytes", 7), false},
        {"a file system's words", Error::named("IOError", "Read-only file system", EROFS), false},
        {"a parse error", Error::named("ParseError", "LEVEL is not JSON", 0), false},
        {"a runtime error number", Error("Error #1009: null", 1009), false},
        {"nothing", Error("", 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the line counts below belong to this case alone.
        log.clear();
        const std::string said = PlayerMessage::of(c.error, "Here");
        EXPECT_EQ(PlayerMessage::isForThePlayer(c.error), c.shown);
        if (c.shown) {
            EXPECT_EQ(said, c.error.message());
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(said, Locales::text(PlayerMessage::GENERAL_FAILURE_LABEL, c.error.code()));
            // An unknown label gives an empty text, which would make both sides of the comparison
            // above equal. Looking for the number, such as "Error : 1009", shows that the general
            // text was really found and filled.
            EXPECT_NE(said.find("Error : " + std::to_string(c.error.code())), std::string::npos) << said;
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].text.find("[Here]"), std::string::npos);
            // An empty message would be found in any line, so the search would prove nothing.
            if (!c.error.message().empty()) {
                EXPECT_NE(log.lines()[0].text.find(c.error.message()), std::string::npos);
            }
        }
    }
    // The path in the message must stay out of the dialog but reach the log.
    const Error storage = StorageFault::of(Error::named("IOError", "cannot write /home/p/.local/share/rabbit/ds: No space left", ENOSPC));
    const std::string said = PlayerMessage::of(storage, "Here");
    // The expected reason comes from strerror() as well, so the check does not depend on the
    // system's wording.
    EXPECT_EQ(said, std::string("保存できませんでした。(") + std::strerror(ENOSPC) + ")");
    EXPECT_EQ(said.find("/home"), std::string::npos);
    EXPECT_TRUE(log.contains("/home/p/.local/share/rabbit/ds"));
}

}  // namespace
