// MovieClip: an image that shows a sequence of textures at a frame rate. It moves on when its
// owner calls advanceTime, or by itself on its tree's frames while play() is on. Reaching the
// last frame dispatches "complete" (each time round when looping).
#pragma once

#include <memory>
#include <vector>

#include "platform/display/Image.h"

namespace platform {

class MovieClip : public Image {
public:
    // At least one texture; every frame lasts 1 / fps seconds unless given otherwise.
    MovieClip(std::vector<std::shared_ptr<Texture>> textures, double fps = 12);

    int numFrames() const { return static_cast<int>(frames_.size()); }
    int currentFrame() const { return currentFrame_; }
    void setCurrentFrame(int frame);
    double fps() const { return fps_; }
    // Changes the duration of every frame to 1 / fps.
    void setFps(double fps);
    bool loop() const { return loop_; }
    void setLoop(bool v) { loop_ = v; }
    const std::shared_ptr<Texture>& getFrameTexture(int frame) const;
    void setFrameTexture(int frame, std::shared_ptr<Texture> texture);
    double getFrameDuration(int frame) const;
    void setFrameDuration(int frame, double seconds);
    // Appends a frame (duration -1: 1 / fps).
    void addFrame(std::shared_ptr<Texture> texture, double duration = -1);
    void addFrameAt(int frame, std::shared_ptr<Texture> texture, double duration = -1);
    void removeFrameAt(int frame);
    double totalTime() const;
    double currentTime() const { return currentTime_; }

    // Starts moving on by itself with the tree's frames.
    void play();
    void pause();
    // Pauses and goes back to frame 0.
    void stop();
    bool isPlaying() const { return playing_; }
    // Whether a clip that does not loop stands on its last frame.
    bool isComplete() const;
    // Moves the clip on by that many seconds.
    void advanceTime(double seconds);

private:
    struct Frame {
        std::shared_ptr<Texture> texture;
        double duration;
    };
    void show(int frame);
    std::vector<Frame> frames_;
    double fps_;
    double currentTime_ = 0;
    int currentFrame_ = 0;
    bool loop_ = true;
    bool playing_ = false;
};

}  // namespace platform
