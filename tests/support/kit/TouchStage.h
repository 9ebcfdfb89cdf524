// TouchStage: a display tree without a GPU on the current loop, for tests of touch handling in
// the interface kit: a root sprite, touches fed in the root's (logical) coordinates, and the
// names of the sound effects asked for while it lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"

namespace testsupport {

class TouchStage {
public:
    TouchStage(double width = 714, double height = 1280);
    ~TouchStage();
    TouchStage(const TouchStage&) = delete;
    TouchStage& operator=(const TouchStage&) = delete;

    void begin(double x, double y, int id = 0);
    void move(double x, double y, int id = 0);
    void end(double x, double y, int id = 0);
    void tap(double x, double y) {
        begin(x, y);
        end(x, y);
    }
    // A tap at the centre of an object's bounds on the stage.
    void tapOn(const platform::DisplayObject& object);
    static platform::Point centreOf(const platform::DisplayObject& object);
    // A tap at the centre of an object's bounds, fed to the tree it is shown in (a program's
    // background or foreground tree).
    static void tapIn(platform::DisplayTree& tree, const platform::DisplayObject& object);

    std::shared_ptr<platform::Sprite> root = std::make_shared<platform::Sprite>();
    std::unique_ptr<platform::DisplayTree> tree;
    // Every sound effect asked for, in order.
    std::vector<std::string> sounds;

private:
    bool ownsSystemGroup_ = false;
    void feed(int phase, double x, double y, int id);
};

}  // namespace testsupport
