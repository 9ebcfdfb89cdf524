// Step and item views: the water dips under a step (still, moving, sinking, hidden, ghost), the
// step's item floating, hiding and coming back, and the views' effect bursts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/AppInfo.h"
#include "game/actor/ItemView.h"
#include "game/actor/StepReflex.h"
#include "game/actor/StepView.h"
#include "game/actor/effect/CrossLight.h"
#include "game/actor/effect/FlashLight.h"
#include "game/actor/effect/PollenParticle.h"
#include "game/actor/effect/PurpleSmoke.h"
#include "game/actor/effect/Shadow.h"
#include "game/actor/effect/SwitchLight.h"
#include "ViewFixture.h"

using namespace rabbit;

namespace {

class StepViewTest : public testsupport::ViewFixture {
protected:
    // The manager takes ownership of the view, and the returned reference borrows it. Once the
    // step is unbound and the manager has run, the view is released and the reference must no
    // longer be used.
    StepView& show(StepData& s) { return dynamic_cast<StepView&>(manager.addObject(std::make_unique<StepView>(s))); }
    // The steps (1 = the first) in which the step's view made a dip, over n steps; `move` changes
    // the step before each of them.
    std::vector<int> dipSteps(StepData& s, int n, const std::function<void(StepData&)>& move = {}) {
        // The dip count is read afresh before each step, so clearing body.dips between calls does
        // no harm. Run and draw both fall inside the measured span, and several dips made in one
        // step enter its number once.
        std::vector<int> out;
        for (int i = 1; i <= n; ++i) {
            if (move) move(s);
            const std::size_t before = body.dips.size();
            manager.run();
            manager.draw();
            if (body.dips.size() > before) out.push_back(i);
        }
        return out;
    }
};

TEST_F(StepViewTest, AStillStepDipsEveryHundredStepsFromARandomStart) {
    AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
    struct Case {
        double random;
        int first;
    };
    // The expected first dip follows 101 - floor(100 * random): 0.0 gives 101, 0.999 gives 101 -
    // 99 = 2, and 0.5 gives 51.
    for (Case c : {Case{0.0, 101}, Case{0.999, 2}, Case{0.5, 51}}) {
        // The source is installed before the step and its view are built, because the random start
        // has to be drawn from it.
        MathEx::setRandomSource([c] { return c.random; });
        StepData& s = step("normal", 0, 600);
        show(s);
        body.dips.clear();
        // With the latest start the dips fall at 101, 201 and 301, so 320 steps are enough for the
        // three that the checks need.
        auto dips = dipSteps(s, 320);
        ASSERT_GE(dips.size(), 3u) << c.random;
        EXPECT_EQ(dips[0], c.first) << c.random;
        EXPECT_EQ(dips[1] - dips[0], 100);
        EXPECT_EQ(dips[2] - dips[1], 100);
        // Unbinding takes effect in the next run, which drops the view. Without both, the old view
        // would go on dipping and be counted in the next case.
        s.unbind();
        manager.run();
    }
    ASSERT_FALSE(body.dips.empty());
    EXPECT_DOUBLE_EQ(body.dips.back().width, 225 * 1.5);
    EXPECT_DOUBLE_EQ(body.dips.back().height, 225 * 1.5 / 1.5);
    EXPECT_FALSE(body.dips.back().prior);
}

TEST_F(StepViewTest, AMovingStepDipsEveryTenStepsAndASinkingOneEveryTwentyWithTheWobbleWidth) {
    AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
    MathEx::setRandomSource([] { return 0.0; });
    StepData& moving = step("normal", 0, 600);
    show(moving);
    // Storing the old position before adding 3 gives the step a displacement of 3 each time. The
    // random 0.0 starts the count at its beginning, so the first dip comes at 11 and not earlier.
    auto dips = dipSteps(moving, 45, [](StepData& s) {
        s.preX = s.x;
        s.preY = s.y;
        s.x += 3;
    });
    EXPECT_EQ(dips, (std::vector<int>{11, 21, 31, 41}));
    moving.unbind();
    manager.run();

    StepData& sinking = step("normal", 0, 600);
    show(sinking);
    body.dips.clear();
    // x and y are stored unchanged, so the faster rhythm comes from the height alone. A z of 0 or
    // less is first put at 1 and then grows by 0.2 a step, which keeps it positive, that is, under
    // the water line.
    dips = dipSteps(sinking, 45, [](StepData& s) {
        s.preX = s.x;
        s.preY = s.y;
        s.z = s.z <= 0 ? 1 : s.z + 0.2;
    });
    EXPECT_EQ(dips, (std::vector<int>{21, 41}));
    ASSERT_FALSE(body.dips.empty());
    // The wobble widens the dip from the still step's 225 * 1.5 = 337.5 to 225 * 1.95 = 438.75.
    EXPECT_DOUBLE_EQ(body.dips[0].width, 225 * 1.95);
    sinking.unbind();
    manager.run();

    // Above the water line a fast change of height makes no wobble dip.
    StepData& bobbing = step("normal", 0, 600);
    show(bobbing);
    body.dips.clear();
    int k = 0;
    // z jumps by 9 between -10 and -1, far more than the 0.2 of the sinking step, yet stays
    // negative. The 45 steps also end well before 101, where a still step with random 0.0 would
    // first dip.
    dips = dipSteps(bobbing, 45, [&k](StepData& s) {
        s.preX = s.x;
        s.preY = s.y;
        s.z = (++k % 2) ? -10 : -1;
    });
    EXPECT_TRUE(dips.empty());
}

TEST_F(StepViewTest, AHiddenOrGhostStepMakesNoDipsAndItsCountStandsWhileItsHeightIsStillFollowed) {
    AppInfo::currentView = AppInfo::View{0, 0, 714, 1280};
    // With 0.999 a visible still step would dip in its second step, so an empty list cannot come
    // from a long first wait.
    MathEx::setRandomSource([] { return 0.999; });
    StepData& far = step("normal", 5000, 600);
    StepView& view = show(far);
    manager.draw();
    EXPECT_FALSE(view.graphic().visible());
    const int interval = view.waveInterval();
    // The height changes by 150 * 0.5 = 75 while the view is hidden. The interval must stay
    // frozen, but prevZ must end at the current z.
    EXPECT_TRUE(dipSteps(far, 150, [](StepData& s) { s.z += 0.5; }).empty());
    EXPECT_EQ(view.waveInterval(), interval);
    EXPECT_DOUBLE_EQ(view.prevZ(), far.z);

    // This type is drawn, unlike the far step, so visibility alone does not decide whether a view
    // dips.
    StepData& ghost = step("shark", 0, 600);
    StepView& ghostView = show(ghost);
    body.dips.clear();
    manager.draw();
    EXPECT_TRUE(ghostView.graphic().visible());
    EXPECT_TRUE(dipSteps(ghost, 150).empty());
}

TEST_F(StepViewTest, TheViewFollowsItsStepTiltsLessTheWiderItIsAndTakesItsReflectionAlong) {
    StepData& s = step("normal", 40, 600);
    StepView& view = show(s);
    ASSERT_NE(view.reflex(), nullptr);
    EXPECT_EQ(view.getItemView(), nullptr);
    s.rotation = 1.5;
    manager.run();
    EXPECT_DOUBLE_EQ(view.x(), 40);
    // The tilt is divided by a fifth of the radius: 225 / 5 = 45, so 1.5 becomes about 0.033.
    EXPECT_DOUBLE_EQ(view.graphic().rotation(), 1.5 / (225.0 / 5));
    // The cast reads the live object, so it comes before the unbind. Afterwards the pointer serves
    // only to look up the address in the pools.
    auto* reflex = dynamic_cast<Actor*>(view.reflex());
    s.unbind();
    manager.run();
    EXPECT_FALSE(pooled(view));
    EXPECT_FALSE(pooled(*reflex)) << "the reflection goes in the same step";
}

TEST_F(StepViewTest, TheBurstsAddTheirEffectsAtTheView) {
    MathEx::setRandomSource([] { return 0.5; });
    StepData& s = step("normal", 10, 600, {{"radius", 60}});
    StepView& view = show(s);
    manager.run();
    view.crash();
    // No step runs between the bursts, so nothing expires and the counts add up: 15 puffs after
    // the crash, 30 after the spawn, 40 after pulverizing.
    EXPECT_EQ(effects<PurpleSmoke>().size(), 15u);
    ASSERT_EQ(effects<FlashLight>().size(), 1u);
    EXPECT_DOUBLE_EQ(effects<FlashLight>()[0]->graphic().scaleX(), 50);
    view.on();
    ASSERT_EQ(effects<FlashLight>().size(), 2u);
    EXPECT_DOUBLE_EQ(effects<FlashLight>()[1]->graphic().scaleX(), 10) << "radius / 6";
    EXPECT_EQ(effects<SwitchLight>().size(), 1u);
    EXPECT_EQ(effects<PollenParticle>().size(), 20u);
    view.spawn();
    EXPECT_EQ(effects<CrossLight>().size(), 1u);
    EXPECT_EQ(effects<PurpleSmoke>().size(), 30u);
    view.pulverize();
    auto puffs = effects<PurpleSmoke>();
    ASSERT_EQ(puffs.size(), 40u);
    // Pulverizing stacks ten puffs a tenth of the height apart. The last, at index 39, is nine
    // tenths up, and up is negative z.
    EXPECT_DOUBLE_EQ(puffs[39]->z() - view.z(), -(view.height() / 10) * 9);
}

TEST_F(StepViewTest, AnItemFloatsHidesWhileTakenAndComesBackWithSmokeAfterNinetySteps) {
    MathEx::setRandomSource([] { return 0.0; });
    StepData& s = step("normal", 0, 600, {{"item", "skim"}});
    s.itemIsAvailable = true;
    StepView& view = show(s);
    auto* item = dynamic_cast<ItemView*>(view.getItemView());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemState(), ItemView::STATE_FLOAT);
    EXPECT_NE(std::find(media.images.begin(), media.images.end(), "I_KASHIWA#0"), media.images.end());
    manager.run();
    EXPECT_DOUBLE_EQ(item->z(), -170) << "sin(0)";
    EXPECT_EQ(effects<Actor>().size() > 0, true);
    // The first run used count 0, so after 46 more the sine is taken at 46 / 30, close to its
    // peak, and z is about -150.
    for (int i = 0; i < 46; ++i) manager.run();
    EXPECT_NEAR(item->z(), -170 + std::sin(46 / 30.0) * 20, 1e-9);
    item->changeItemState(ItemView::STATE_WAIT_RESPAWN);
    const std::size_t smokes = effects<PurpleSmoke>().size();
    // The item stays hidden through 91 runs and still waits after them; the 92nd makes it float
    // again and adds ten puffs.
    for (int i = 0; i < 91; ++i) {
        manager.run();
        ASSERT_FALSE(item->graphic().visible()) << i;
    }
    EXPECT_EQ(item->itemState(), ItemView::STATE_WAIT_RESPAWN);
    manager.run();
    EXPECT_EQ(item->itemState(), ItemView::STATE_FLOAT);
    EXPECT_TRUE(item->graphic().visible());
    EXPECT_EQ(effects<PurpleSmoke>().size(), smokes + 10);
    item->changeItemState(ItemView::STATE_APPLYING);
    EXPECT_FALSE(item->light()->visible());
    item->changeItemState(ItemView::STATE_FLOAT);
    manager.run();
    EXPECT_FALSE(item->light()->visible()) << "the halo stays off once the item was taken";
}

TEST_F(StepViewTest, AnItemOnTheStepTheRabbitStandsOnStartsHiddenAndAnUnknownIdAsksForItsOwnName) {
    StepData& s = step("normal", 0, 600, {{"item", "skate"}});
    // The rabbit must be on the step before the view is built, since the item's state is checked
    // without any run in between.
    rabbit.landedOn.push_back(&s);
    StepView& view = show(s);
    auto* item = dynamic_cast<ItemView*>(view.getItemView());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemState(), ItemView::STATE_HIDDEN);
    EXPECT_EQ(ItemView::iconOf("skate"), "I_ICE");
    EXPECT_EQ(ItemView::iconOf("nothing"), "");
    auto& odd = add(std::make_unique<ItemView>("nothing"));
    (void)odd;
    // An id without an icon is requested from the media under the id itself, with the same #0
    // ending as a known icon.
    EXPECT_NE(std::find(media.images.begin(), media.images.end(), "nothing#0"), media.images.end());
}

}  // namespace
