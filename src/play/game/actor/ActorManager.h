// ActorManager: the owner of every actor of one play: four pools run in a fixed order each fixed
// step, five layers drawn in a fixed order each frame, the main layer depth-sorted and split in
// two halves around the 3D rabbit (drawn between the background and the foreground roots).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/actor/ActorPool.h"
#include "game/actor/IActorManager.h"
#include "platform/display/Sprite.h"

namespace rabbit {

class Actor;
class ActorGraphic;
class IRabbitGameBody;

class ActorManager : public IActorManager {
public:
    // Pools, run in this order.
    static constexpr const char* PRIO_GROUND = "PRIO_GROUND";
    static constexpr const char* PRIO_PLAYER = "PRIO_PLAYER";
    static constexpr const char* PRIO_EFFECT = "PRIO_EFFECT";
    static constexpr const char* PRIO_SYSTEM = "PRIO_SYSTEM";
    // Layers.
    static constexpr const char* LAYER_BG = "LAYER_BG";
    static constexpr const char* LAYER_MAIN = "LAYER_MAIN";
    static constexpr const char* LAYER_COVER = "LAYER_COVER";
    static constexpr const char* LAYER_SCREEN = "LAYER_SCREEN";
    static constexpr const char* LAYER_WATER = "LAYER_WATER";

    // The roots are the play's two 2D roots; the body (may be null in tests) is the game body,
    // whose rabbit the main layer is split around.
    ActorManager(std::shared_ptr<platform::DisplayObjectContainer> background,
                 std::shared_ptr<platform::DisplayObjectContainer> foreground, IRabbitGameBody* body);
    // Disposes every pooled actor and frees every actor it holds.
    ~ActorManager() override;
    ActorManager(const ActorManager&) = delete;
    ActorManager& operator=(const ActorManager&) = delete;

    IRabbitGameBody* scene() const { return scene_; }
    const std::shared_ptr<platform::DisplayObjectContainer>& background() const { return background_; }
    const std::shared_ptr<platform::DisplayObjectContainer>& foreground() const { return foreground_; }

    // Takes the actor (which must be an Actor), sets its manager and runs its initialize(). An
    // actor that registers in no pool is kept alive with the manager but never run, drawn,
    // scrolled or disposed by it.
    IActor& addObject(std::unique_ptr<IActor> actor) override;
    // Appends the actor (one the manager holds) to the named pool; another name throws.
    void registerActor(Actor& actor, const std::string& pool);
    // Adds the graphic on top of the named layer ("LAYER_MAIN": the back half); another name throws.
    void registerGraphic(const std::shared_ptr<ActorGraphic>& graphic, const std::string& layer);

    // One fixed step: the pools' main() in order, then the removal of vanished actors.
    void run();
    void update();
    void scroll(double dx, double dy);
    // One drawn frame: every actor draws, both main halves are depth-sorted and split around the
    // rabbit's graphic.
    void draw();
    void dispose();

    // Depth comparison of two graphics of the main layer: positive puts a in front of b.
    static int yzSort(platform::DisplayObject& a, platform::DisplayObject& b);

    ActorPool& groundPool() { return groundPool_; }
    ActorPool& playerPool() { return playerPool_; }
    ActorPool& effectPool() { return effectPool_; }
    ActorPool& systemPool() { return systemPool_; }
    const std::shared_ptr<platform::Sprite>& bgLayer() const { return bgLayer_; }
    const std::shared_ptr<platform::Sprite>& shadowLayer() const { return shadowLayer_; }
    const std::shared_ptr<platform::Sprite>& mainLayerBackground() const { return mainLayerBackground_; }
    const std::shared_ptr<platform::Sprite>& mainLayerForeground() const { return mainLayerForeground_; }
    const std::shared_ptr<platform::Sprite>& screenLayer() const { return screenLayer_; }
    // Drawn by the water surface into its reflection, on no root.
    const std::shared_ptr<platform::Sprite>& waterLayer() const { return waterLayer_; }

private:
    ActorPool* poolNamed(const std::string& name);
    platform::Sprite* layerNamed(const std::string& name);
    // Moves graphics between the halves so the rabbit's model lies between them.
    void splitAroundRabbit();

    std::shared_ptr<platform::DisplayObjectContainer> background_;
    std::shared_ptr<platform::DisplayObjectContainer> foreground_;
    IRabbitGameBody* scene_;
    ActorPool groundPool_{this}, playerPool_{this}, effectPool_{this}, systemPool_{this};
    std::shared_ptr<platform::Sprite> bgLayer_, shadowLayer_, mainLayerBackground_, mainLayerForeground_,
        screenLayer_, waterLayer_;
    // Added actors in no pool: kept alive, never stepped.
    std::vector<std::shared_ptr<Actor>> unpooled_;
};

}  // namespace rabbit
