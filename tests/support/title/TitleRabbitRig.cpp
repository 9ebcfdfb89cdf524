/*
 * Puts the title animation logic on a built timeline and drives it by hand: update calls stand for
 * frames, and touch events made from rabbit coordinates are dispatched on the background layer.
 * The game service is a process-wide slot, so the rig fills it before the logic is made and
 * empties it after the logic is gone. Unlock calls recorded by that service are what the tests
 * read back as achievements.
 */
#include "support/title/TitleRabbitRig.h"

#include "core/GameService.h"
#include "platform/timeline/TimelineClip.h"

namespace testsupport {

TitleRabbitRig::TitleRabbitRig(const TitleRabbitTimeline& timeline) {
    auto service = std::make_unique<platform::ScriptedGameServiceExtension>(true);
    service->signedIn = true;
    // Taken before the move below; the process-wide slot then owns the object, so this pointer is
    // good until the shutdown in the destructor.
    service_ = service.get();
    // A service left by a rig whose timeline was refused would be kept by initialize.
    rabbit::GameService::shutdown();
    rabbit::GameService::initialize(std::move(service));
    rabbit::GameService::service()->create();
    logic_ = std::make_unique<rabbit::TitleAnimationLogic>(timeline.build(), layer, stepLayer, areaMenu_);
    layer->addChild(logic_->getReelClip());
}

TitleRabbitRig::~TitleRabbitRig() {
    // The logic goes first, while the service is still in place.
    logic_->disposeWithTextures();
    logic_.reset();
    rabbit::GameService::shutdown();
}

void TitleRabbitRig::frames(int n, const std::string& kind) {
    for (int i = 0; i < n; ++i) logic_->update(kind);
}

void TitleRabbitRig::send(const std::shared_ptr<platform::DisplayObject>& layer, double stepLayerX,
                          const std::vector<Finger>& fingers) {
    std::vector<platform::Touch> list;
    for (const auto& f : fingers) {
        platform::Touch t;
        t.id = f.id;
        t.phase = f.phase;
        // Only x is shifted: rabbit x 1640 with the step layer at -200 is sent as 1440.
        t.globalX = f.x + stepLayerX;
        t.globalY = f.y;
        t.target = layer;
        list.push_back(t);
    }
    platform::TouchEvent event(std::move(list));
    layer->dispatchEvent(event);
}

// Gives the centre of the part: hit_head is (-30, -150) 60 × 50, so at the default (1640, 1150)
// the point is (1640, 1025).
platform::Point TitleRabbitRig::inside(const std::string& part, double px, double py) {
    auto r = TitleRabbitTimeline::part(part);
    return {px + r.x + r.width / 2, py + r.y + r.height / 2};
}

std::vector<std::string> TitleRabbitRig::achievements() {
    std::vector<std::string> names;
    const std::string prefix = "unlock:";
    // The position survives between calls, so an achievement is returned once, by the first call
    // after it was recorded. The size is read anew on each turn, which also catches calls recorded
    // while one is being answered.
    for (; seenCalls_ < service_->calls.size(); ++seenCalls_) {
        const auto& call = service_->calls[seenCalls_];
        if (call.rfind(prefix, 0) != 0) continue;
        // The name is copied before the answer: if answering adds to the list, the reference to
        // this entry may no longer hold.
        names.push_back(call.substr(prefix.size()));
        service_->answerUnlock();
    }
    return names;
}

}  // namespace testsupport
