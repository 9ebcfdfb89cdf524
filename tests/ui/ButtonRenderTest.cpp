// Each kind of button in each of its states, drawn with the sample content's pictures: at rest,
// held down and disabled. Pressed faces are bigger; disabled ones let the backdrop through.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/runtime/EventLoop.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"

using namespace rabbit;

namespace {

constexpr unsigned BACKDROP = 0x203040;

// Picks one 8-bit channel out of 0xRRGGBB: 16 for red, 8 for green, 0 for blue. For the backdrop,
// a shift of 8 gives 0x30, or 48.
int channel(unsigned rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// A factory and not a finished button, because each kind is needed three times, once per state, at
// the same moment.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<platform::DisplayObject>()> make;
};

enum class State { Normal, Pressed, Disabled };

TEST(ButtonRenderTest, EveryKindDrawsAtRestPressedAndDisabled) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::Snapshot snapshot({0, 0, 714, 1280}, 0.5, BACKDROP);
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;
    stage.root->addChild(std::make_shared<platform::Quad>(714, 1280, BACKDROP));
    auto& assets = *SystemAssets::assets;
    auto design = assets.getXML(SystemAssets::DESIGN_UI);
    ASSERT_NE(design, nullptr);
    const Kind kinds[] = {
        {"SpriteButton",
         [&] { return std::make_shared<SpriteButton>(UIDesigner::getComponent(ComponentID::BTN_OK, *design, assets, std::nullopt)); }},
        {"ImageButton", [&] { return std::make_shared<ImageButton>(assets.getImage("BTN_BACK")); }},
        {"ClipButton",
         [&] {
             // Two frames are given and index 1 picks the second, so this row shows a different
             // face from the first frame.
             auto clip = std::make_shared<platform::MovieClip>(
                 std::vector<std::shared_ptr<platform::Texture>>{assets.getTexture("BTN_00000"), assets.getTexture("BTN_10000")});
             clip->setPivot(110, 45);
             return std::make_shared<ClipButton>(clip, 1);
         }},
        {"SButton",
         [&] {
             auto base = assets.getImage("BTN_0");
             base->setPivot(110, 45);
             return std::make_shared<SButton>(base, assets.getImage("TEXT_OK"));
         }},
    };
    // The checks below find a button by its place in this order, so a change here must be carried
    // over to the index arithmetic.
    const State states[] = {State::Normal, State::Pressed, State::Disabled};
    struct Placed {
        std::shared_ptr<platform::DisplayObject> button;
        State state;
        double x, y;
    };
    std::vector<Placed> placed;
    int touch = 0;
    double y = 180;
    // The rows stand at 180, 480, 780 and 1080, the columns at 130, 357 and 584.
    for (const Kind& kind : kinds) {
        double x = 130;
        for (State state : states) {
            auto button = kind.make();
            ASSERT_NE(button, nullptr) << kind.name;
            // Whatever its registration point, each face stands with its middle here.
            stage.root->addChild(button);
            // Measured after adding, since the bounds are asked for in the root's space. A face
            // 220 wide with its pivot at 110 starts at -110, so the position comes out as x + 110
            // - 110, which is x itself.
            auto b = button->getBounds(stage.root.get());
            button->setPosition(x - b.x - b.width / 2, y - b.y - b.height / 2);
            placed.push_back({button, state, x, y});
            x += 227;
        }
        y += 300;
    }
    for (auto& p : placed) {
        // Each press has a touch number of its own, so four buttons can be held down together and
        // stay down while the picture is taken.
        if (p.state == State::Pressed) stage.begin(p.x, p.y, ++touch);
        if (p.state == State::Disabled) {
            // SpriteButton is switched through its own type and the rest through platform::Button.
            // That second cast is unchecked, so a new kind that doesn't derive from
            // platform::Button needs a branch of its own.
            if (auto* s = dynamic_cast<SpriteButton*>(p.button.get()))
                s->setEnabled(false);
            else
                static_cast<platform::Button&>(*p.button).setEnabled(false);
        }
    }
    auto picture = snapshot.take(*stage.root, "buttons-states.png");
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(kinds[k].name);
        // Buttons were stored row by row with three states each: the third kind, k = 2, has its
        // entries at 6, 7 and 8.
        const Placed& normal = placed[k * 3];
        const Placed& pressed = placed[k * 3 + 1];
        const Placed& disabled = placed[k * 3 + 2];
        const auto restBounds = normal.button->getBounds(stage.root.get());
        const auto pressedBounds = pressed.button->getBounds(stage.root.get());
        EXPECT_NEAR(pressedBounds.width, restBounds.width * 1.2, 1) << "held down, the face is bigger";
        // Left of the middle, on the face and clear of any label.
        const double dx = -0.3 * restBounds.width;
        const unsigned rest = snapshot.at(picture, normal.x + dx, normal.y);
        EXPECT_NE(rest, BACKDROP) << "the face covers its middle";
        EXPECT_NE(snapshot.at(picture, pressed.x, pressed.y), BACKDROP);
        // Disabled: half of the face over the backdrop.
        const unsigned faded = snapshot.at(picture, disabled.x + dx, disabled.y);
        // Half opacity gives the mean of face and backdrop. A face value of 200 over the
        // backdrop's blue of 64 should come out near 132, with 6 steps allowed for rounding and
        // scaling.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(channel(faded, shift), (channel(rest, shift) + channel(BACKDROP, shift)) / 2.0, 6) << "channel " << shift;
    }
    // The presses are ended after the picture and the bounds checks, which both need the enlarged
    // faces.
    for (int t = 1; t <= touch; ++t) stage.end(0, 0, t);
}

}  // namespace
