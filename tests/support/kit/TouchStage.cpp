/*
 * Feeds made-up touches to a display tree that has no GPU and collects the names of the sounds
 * they cause. The constructor starts the tree and sets two things shared by the whole program, the
 * sound observer and, where missing, the system assets; the destructor takes them back. begin,
 * move and end all pass through feed().
 */
#include "support/kit/TouchStage.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "media/SoundPlayer.h"

namespace testsupport {

TouchStage::TouchStage(double width, double height) {
    tree = std::make_unique<platform::DisplayTree>(nullptr, root, platform::Rectangle(0, 0, width, height));
    tree->start();
    // The observer holds this stage's address, so the destructor has to clear it before `sounds`
    // goes.
    rabbit::SoundPlayer::setPlayObserver([this](const std::string& name) { sounds.push_back(name); });
    // Sounds are asked of the system group: an empty one stands in where a test has none.
    if (!rabbit::SystemAssets::assets) {
        rabbit::SystemAssets::assets = std::make_shared<rabbit::AssetProvider>();
        ownsSystemGroup_ = true;
    }
}

// Drops the system group only if this stage made it; one that was set before stays for its owner.
TouchStage::~TouchStage() {
    rabbit::SoundPlayer::setPlayObserver(nullptr);
    if (ownsSystemGroup_) rabbit::SystemAssets::assets.reset();
    tree.reset();
    root->dispose();
}

void TouchStage::feed(int phase, double x, double y, int id) {
    tree->handleTouch({id, static_cast<platform::RuntimeEvents::TouchPhase>(phase), x, y});
}

void TouchStage::begin(double x, double y, int id) { feed(int(platform::RuntimeEvents::TouchPhase::Began), x, y, id); }
void TouchStage::move(double x, double y, int id) { feed(int(platform::RuntimeEvents::TouchPhase::Moved), x, y, id); }
void TouchStage::end(double x, double y, int id) { feed(int(platform::RuntimeEvents::TouchPhase::Ended), x, y, id); }

platform::Point TouchStage::centreOf(const platform::DisplayObject& object) {
    platform::Rectangle b = object.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// The point is worked out once, so the touch ends where it began even if the object moves or
// shrinks when pressed. Both touches carry id 0 and so count as one finger.
void TouchStage::tapIn(platform::DisplayTree& tree, const platform::DisplayObject& object) {
    const platform::Point p = centreOf(object);
    tree.handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, p.x, p.y});
    tree.handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, p.x, p.y});
}

void TouchStage::tapOn(const platform::DisplayObject& object) {
    platform::Point p = centreOf(object);
    tap(p.x, p.y);
}

}  // namespace testsupport
