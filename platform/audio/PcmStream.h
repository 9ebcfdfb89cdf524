// PcmStream: a sound whose samples its owner writes on request (pull mode).
//
// Whenever a channel playing the stream has used up what was written, the mixer calls the
// stream's callback with a Writer, at once and on the application thread, and the callback
// appends stereo frames (44,100 per second): sample by sample with writeFloat (left, then right),
// by frame, or a block at a time. A request answered with fewer than MIN_FRAMES frames ends the
// stream: the channel plays what it got and completes.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

class PcmStream {
public:
    static constexpr std::size_t MIN_FRAMES = 2048;

    class Writer {
    public:
        explicit Writer(std::vector<float>& out) : out_(out), start_(out.size()) {}
        // One sample of one side; samples alternate left, right.
        void writeFloat(float sample) { out_.push_back(sample); }
        void writeFrame(float left, float right) {
            out_.push_back(left);
            out_.push_back(right);
        }
        // `frames` interleaved stereo frames.
        void write(const float* interleaved, std::size_t frames) {
            out_.insert(out_.end(), interleaved, interleaved + frames * 2);
        }
        // Whole frames written in this request so far.
        std::size_t frames() const { return (out_.size() - start_) / 2; }

    private:
        std::vector<float>& out_;
        std::size_t start_;
    };

    using Callback = std::function<void(Writer&)>;

    explicit PcmStream(Callback onSampleData) : onSampleData_(std::move(onSampleData)) {}

    // Asks the owner for more frames; called by the mixer.
    void request(Writer& writer) {
        if (onSampleData_) onSampleData_(writer);
    }

private:
    Callback onSampleData_;
};

}  // namespace platform
