// AudioStreamDecoder: decodes a compressed sound (MP3, or OGG Vorbis at 44,100 Hz) a piece at a
// time out of its bytes, for long music that is not worth holding decoded whole (three minutes
// of stereo floats are 60 MB, the MP3 a few). It reads on from where it stopped and seeks only
// when asked for another place; frames come out as interleaved stereo floats at 44,100 Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioStreamDecoder {
public:
    // Opens the bytes (the decoder keeps them). Null when this data cannot be streamed (an OGG
    // stream at another rate, which is resampled whole); an Error named "AudioError" when it is
    // not audio at all.
    static std::unique_ptr<AudioStreamDecoder> open(std::vector<std::uint8_t> bytes, const std::string& name);
    virtual ~AudioStreamDecoder() = default;

    // Frames in the whole sound.
    std::size_t frames() const { return frames_; }
    // The compressed bytes held.
    std::size_t bytesHeld() const { return bytes_.size(); }
    // Copies up to `count` frames from frame `start` into out (2 floats a frame); returns how
    // many (fewer at the end, or where the data turns out damaged: that is logged once and the
    // sound ends there).
    std::size_t read(float* out, std::size_t count, std::size_t start);

protected:
    AudioStreamDecoder(std::vector<std::uint8_t> bytes, std::string name)
        : bytes_(std::move(bytes)), name_(std::move(name)) {}
    // Moves the decoder from frame `from` (where it stands) to frame `to`; false when it cannot.
    virtual bool seekTo(std::size_t from, std::size_t to) = 0;
    // Decodes up to `count` frames at the decoder's place; 0 at the end, -1 on damaged data.
    virtual long decode(float* out, std::size_t count) = 0;

    std::vector<std::uint8_t> bytes_;
    std::string name_;
    std::size_t frames_ = 0;

private:
    std::size_t position_ = 0;
    bool damaged_ = false;
};

}  // namespace platform
