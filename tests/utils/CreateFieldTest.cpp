/*
 * Checks the text field that createField builds, first its look and defaults, then its behaviour
 * under typing. The second test needs a running display tree, a manual event loop and a recording
 * text input, because typed text reaches the field as loop events once it has focus.
 */
#include <gtest/gtest.h>

#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/input/RecordingTextInput.h"
#include "platform/runtime/EventLoop.h"
#include "utils/createField.h"

using namespace rabbit;

namespace {

TEST(CreateFieldTest, TheGamesFieldIsOneWhiteCentredLineOfTheEmbeddedFont) {
    auto f = createField("うさぎ", 400, 25);
    EXPECT_EQ(f->text(), "うさぎ");
    EXPECT_EQ(f->fieldWidth(), 400);
    EXPECT_EQ(f->fieldHeight(), 60);
    EXPECT_EQ(f->maxChars(), 25u);
    EXPECT_EQ(f->format().font, "RocknRollStd");
    EXPECT_EQ(f->format().size, 40);
    EXPECT_EQ(f->format().color, 0xFFFFFFu);
    EXPECT_EQ(f->format().horizontalAlign, "center");
    EXPECT_FALSE(f->background());
    EXPECT_TRUE(f->visible());
    EXPECT_EQ(createField("")->fieldWidth(), 200) << "the default width";
    EXPECT_EQ(createField("")->maxChars(), 0u) << "no limit by default";
}

TEST(CreateFieldTest, TheTakeoverCodeFieldTakesNineDigitsAndReportsEveryChange) {
    platform::EventLoop loop(platform::EventLoop::ClockMode::Manual);
    auto root = std::make_shared<platform::Sprite>();
    platform::DisplayTree tree(nullptr, root, platform::Rectangle(0, 0, 720, 1280));
    tree.start();
    // The text input is global, so the previous one is kept and put back at the end.
    auto previous = platform::TextInput::install(std::make_unique<platform::RecordingTextInput>());
    auto code = createField("", 300, 9);
    code->setRestrict("0-9");
    root->addChild(code);
    std::vector<std::string> seen;
    code->addEventListener(platform::TextInputField::CHANGE, [&](platform::Event&) { seen.push_back(code->text()); });
    code->setFocus();
    // The hyphen, the space and the full-width ９ are outside 0-9 and drop out, leaving 1234567890,
    // which the limit cuts to nine digits. Filtering comes first: cutting first would leave
    // 1234567. The whole input reports one change.
    loop.dispatchEventWith(platform::RuntimeEvents::TEXT_INPUT, platform::RuntimeEvents::TextInputData{"12-34 5678９90"});
    loop.dispatchEventWith(platform::RuntimeEvents::TEXT_EDIT_KEY, platform::RuntimeEvents::TextEditKey::Backspace);
    EXPECT_EQ(seen, (std::vector<std::string>{"123456789", "12345678"}));
    code->dispose();
    platform::TextInput::install(std::move(previous));
}

}  // namespace
