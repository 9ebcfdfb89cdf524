// ViewFixture: a real actor manager on two display roots, owned by the recording game body, with
// the tween clock on a manual loop, recorded media and steps made by type: what the view and
// effect tests of a play run on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/CustomBlendMode.h"
#include "game/actor/Actor.h"
#include "game/actor/ActorManager.h"
#include "game/level/LevelConfigData.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/level/PlayDoubles.h"
#include "utils/MathEx.h"

namespace testsupport {

// Pictures of n frames, so that clips play for a known time.
class FramedMedia : public FakeLevelMedia {
public:
    class Framed : public FakePicture {
    public:
        Framed(std::string name, int frames) : FakePicture(std::move(name)), frames_(frames) {}
        int numFrames() const override { return frames_; }
        void gotoFrame(int frame) override {
            shown.push_back(frame);
            FakePicture::gotoFrame(frame);
        }
        std::vector<int> shown;

    private:
        int frames_;
    };
    std::shared_ptr<rabbit::IPicture> getClip(const std::string& name) override {
        clips.push_back(name);
        return std::make_shared<Framed>(name, frames);
    }
    int frames = 1;
};

class ViewFixture : public ::testing::Test {
protected:
    using Json = nlohmann::json;

    ViewFixture()
        : clock(loop), media_(std::make_shared<FramedMedia>()), previous_(rabbit::LevelMedia::set(media_)),
          manager(background, foreground, &body) {
        body.playerPtr = &rabbit;
        rabbit::CustomBlendMode::registerAll();
    }
    ~ViewFixture() override {
        manager.dispose();
        rabbit::LevelMedia::set(previous_);
    }

    template <class T>
    T& add(std::unique_ptr<T> actor, double x = 0, double y = 0, double z = 0) {
        actor->setX(x);
        actor->setY(y);
        actor->setZ(z);
        return dynamic_cast<T&>(manager.addObject(std::move(actor)));
    }
    // Whether the actor is still held by one of the manager's pools.
    bool pooled(const rabbit::Actor& a) {
        for (auto* pool : {&manager.groundPool(), &manager.playerPool(), &manager.effectPool(), &manager.systemPool()})
            for (const auto& held : pool->container())
                if (held.get() == &a) return true;
        return false;
    }
    // Steps run until the actor is gone (at most `limit`).
    int lifetime(const rabbit::Actor& a, int limit = 1000) {
        int n = 0;
        while (pooled(a) && n < limit) {
            manager.run();
            ++n;
        }
        return n;
    }
    // Every effect-pool actor of that class.
    template <class T>
    std::vector<T*> effects() {
        std::vector<T*> out;
        for (const auto& held : manager.effectPool().container())
            if (auto* t = dynamic_cast<T*>(held.get())) out.push_back(t);
        return out;
    }
    // A step of the type, built and configured as the level builds it, moved to (x, y).
    rabbit::StepData& step(const std::string& type, double x, double y, Json data = Json::object()) {
        if (!data.contains("radius")) data["radius"] = 225;
        steps.push_back(std::make_unique<rabbit::StepData>(type, data));
        rabbit::StepData& s = *steps.back();
        s.gameBody = &body;
        s.behavior().setConfigs({});
        s.update(0);
        s.scroll(-x, -y);
        s.update(0);
        return s;
    }
    void seconds(double s) { loop.advance(s * 1000); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock;
    std::shared_ptr<FramedMedia> media_;
    std::shared_ptr<rabbit::ILevelMedia> previous_;
    FramedMedia& media = *media_;
    FakeGameBody body;
    FakePlayer rabbit{&body};
    std::shared_ptr<platform::Sprite> background = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::Sprite> foreground = std::make_shared<platform::Sprite>();
    std::vector<std::unique_ptr<rabbit::StepData>> steps;
    rabbit::ActorManager manager;
};

}  // namespace testsupport
