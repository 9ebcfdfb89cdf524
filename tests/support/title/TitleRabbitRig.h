// TitleRabbitRig: the title rabbit on a fixture timeline with everything it stands on made by
// hand: a background layer whose touch notices the tests send, a step layer whose x they slide,
// an area menu that only raises its drag notices, and a scripted game service that records the
// achievements. Frames are the tests' own: frame() is one scene update.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/DisplayEvents.h"
#include "platform/display/Sprite.h"
#include "platform/native/ScriptedGameServiceExtension.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "scene/title/rabbit/IStepLayerPosition.h"
#include "scene/title/rabbit/TitleAnimationLogic.h"
#include "support/title/TitleRabbitTimeline.h"

namespace testsupport {

class TitleRabbitRig {
public:
    struct StepLayer : rabbit::IStepLayerPosition {
        double x = 0;
        double getStepLayerX() const override { return x; }
    };
    struct Finger {
        int id;
        platform::TouchPhase phase;
        double x, y;  // rabbit space
    };

    explicit TitleRabbitRig(const TitleRabbitTimeline& timeline = {});
    ~TitleRabbitRig();

    rabbit::TitleAnimationLogic& logic() { return *logic_; }
    template <class T> T* state() const { return dynamic_cast<T*>(logic_->state().get()); }

    // Scene updates with the scene in `kind`.
    void frames(int n, const std::string& kind = "selectArea");
    // One notice of the background layer's touches; points are given in rabbit space and sent
    // in the layer's coordinates, shifted by the step layer's x.
    void touches(const std::vector<Finger>& fingers) { send(layer, stepLayer.x, fingers); }
    // The same notice on any layer, its step layer at `stepLayerX`.
    static void send(const std::shared_ptr<platform::DisplayObject>& layer, double stepLayerX,
                     const std::vector<Finger>& fingers);
    void press(double x, double y, int id = 0) { touches({{id, platform::TouchPhase::Began, x, y}}); }
    void move(double x, double y, int id = 0) { touches({{id, platform::TouchPhase::Moved, x, y}}); }
    void release(double x, double y, int id = 0) { touches({{id, platform::TouchPhase::Ended, x, y}}); }
    // A point inside a hit part of the rabbit standing at (px, py).
    static platform::Point inside(const std::string& part, double px = 1640, double py = 1150);

    // The achievements reported so far, by name, each answered at once so that the next can go.
    std::vector<std::string> achievements();
    void areaMenu(const char* notice) { areaMenu_->dispatchEventWith(notice); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    StepLayer stepLayer;
    std::shared_ptr<platform::Sprite> layer = std::make_shared<platform::Sprite>();

private:
    std::shared_ptr<platform::EventDispatcher> areaMenu_ = std::make_shared<platform::EventDispatcher>();
    platform::ScriptedGameServiceExtension* service_ = nullptr;
    std::unique_ptr<rabbit::TitleAnimationLogic> logic_;
    std::size_t seenCalls_ = 0;
};

}  // namespace testsupport
