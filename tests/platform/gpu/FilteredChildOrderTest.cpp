// A child drawn through a colour filter keeps its picture when it moves among its siblings,
// changes its place, size or filter, or follows siblings drawn with other textures or blending.
#include <functional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/display/FragmentFilter.h"
#include "support/TestSupport.h"

using namespace platform;
using namespace rendertest;

namespace {

// Red and blue swap places: a filtered red face shows blue.
std::shared_ptr<ColorMatrixFilter> swapRedBlue() {
    auto f = std::make_shared<ColorMatrixFilter>();
    f->matrix().setValues({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    return f;
}

// A row of textured dots at the top, a textured face that goes through the filter, and a plain
// quad: the shapes of a window with a pager and a button. Dots and face share one texture, as
// the pieces of one atlas do.
struct Scene {
    std::shared_ptr<Sprite> parent = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> dots = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> button = std::make_shared<Sprite>();
    std::shared_ptr<Image> face;
    std::shared_ptr<Quad> plain = std::make_shared<Quad>(10, 10, 0x00FF00);
    std::shared_ptr<ColorMatrixFilter> filter = swapRedBlue();

    explicit Scene(Sprite& root) {
        auto dotTexture = RenderFixture::picture(6, 6, [](int, int) { return 0xFFFFFFFFu; });
        for (int i = 0; i < 4; ++i) {
            auto dot = std::make_shared<Image>(dotTexture);
            dot->setX(10 * i);
            dots->addChild(dot);
        }
        dots->setPosition(8, 4);
        face = std::make_shared<Image>(dotTexture);
        face->setColor(0xFF0000);
        face->setScale(20.0 / 6);
        button->addChild(face);
        button->setPivot(10, 10);
        button->setPosition(30, 40);
        button->setFilter(filter);
        plain->setPosition(70, 70);
        parent->addChild(button);
        parent->addChild(dots);
        parent->addChild(plain);
        root.addChild(parent);
    }
};

}  // namespace

TEST_F(RenderFixture, FilteredChildKeepsItsPictureWhereverItMoves) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        // Where the face's centre lands afterwards, in frame pixels.
        int x, y;
    };
    const std::vector<Case> cases{
        {"unchanged", [](Scene&) {}, 30, 40},
        {"brought to the front", [](Scene& s) { s.parent->setChildIndex(s.button.get(), s.parent->numChildren() - 1); }, 30, 40},
        {"pressed: scaled down and brought to the front",
         [](Scene& s) {
             s.button->setScale(0.9);
             s.parent->setChildIndex(s.button.get(), s.parent->numChildren() - 1);
         },
         30, 40},
        {"added again on top", [](Scene& s) { s.parent->addChild(s.button); }, 30, 40},
        {"swapped with the dots", [](Scene& s) { s.parent->swapChildren(s.button.get(), s.dots.get()); }, 30, 40},
        {"moved", [](Scene& s) { s.button->setPosition(50, 30); }, 50, 30},
        {"moved and brought to the front",
         [](Scene& s) {
             s.button->setPosition(60, 50);
             s.parent->setChildIndex(s.button.get(), 2);
         },
         60, 50},
        {"face grown", [](Scene& s) { s.face->setScale(40.0 / 6); }, 45, 55},
        {"after a sibling blended additively",
         [](Scene& s) {
             s.plain->setBlendMode(BlendMode::ADD);
             s.parent->setChildIndex(s.button.get(), 2);
         },
         30, 40},
        {"filter set after the button was added again",
         [](Scene& s) {
             s.button->setFilter(nullptr);
             s.button->removeFromParent();
             s.parent->addChild(s.button);
             s.button->setFilter(swapRedBlue());
         },
         30, 40},
        {"filter set before the button was added again",
         [](Scene& s) {
             s.button->removeFromParent();
             s.button->setFilter(swapRedBlue());
             s.parent->addChildAt(s.button, 1);
         },
         30, 40},
    };
    // The filter drawn before the change again, or a new one handed over with the change (as a
    // button gets its disabled look): the new one makes its textures in the middle of the frame.
    for (const Case& c : cases)
        for (bool newFilter : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (newFilter ? ", new filter" : ", same filter"));
        root->removeChildren(0, -1, false);
        Scene scene(*root);
        BitmapData before = frame();
        ASSERT_TRUE(near(at(before, 30, 40), {0, 0, 255})) << "the filtered face before the change";
        c.change(scene);
        if (newFilter) scene.button->setFilter(swapRedBlue());
        BitmapData shot = frame();
        if (newFilter) {
            std::string file = std::string("filtered-child-") + c.name + ".png";
            for (char& ch : file)
                if (ch == ' ' || ch == ':') ch = '-';
            gpu->screenshot(testsupport::screenshotPath(file).string());
        }
        EXPECT_TRUE(near(at(shot, c.x, c.y), {0, 0, 255})) << "the face, through the filter";
        EXPECT_TRUE(near(at(shot, 9, 5), {255, 255, 255})) << "the first dot";
        EXPECT_TRUE(near(at(shot, 75, 75), {0, 255, 0})) << "the plain quad";
        EXPECT_TRUE(near(at(shot, 90, 20), {0, 0, 0})) << "empty background";
        }
}

TEST_F(RenderFixture, OneFilterSharedByButtonsDrawsEachOfThem) {
    // Windows hand one enabled-look filter to all their buttons.
    auto filter = swapRedBlue();
    auto red = picture(12, 12, [](int, int) { return 0xFFFF0000u; });
    std::vector<std::shared_ptr<Sprite>> buttons;
    for (int i = 0; i < 3; ++i) {
        auto b = root->addChild(std::make_shared<Sprite>());
        auto face = std::make_shared<Image>(red);
        face->setScale(1 + i * 0.5);
        b->addChild(face);
        b->setPosition(5 + 30 * i, 30);
        b->setFilter(filter);
        buttons.push_back(std::static_pointer_cast<Sprite>(b));
    }
    frame();
    buttons[0]->setScale(0.9);
    root->setChildIndex(buttons[0].get(), 2);
    BitmapData shot = frame();
    gpu->screenshot(testsupport::screenshotPath("filtered-buttons-shared-filter.png").string());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(at(shot, 5 + 30 * i + 4, 34), {0, 0, 255})) << "button " << i;
}
