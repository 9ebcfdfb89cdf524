#include "platform/audio/SdlAudioDevice.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// SDL's period: frames per callback.
constexpr Uint16 DEVICE_PERIOD_FRAMES = 1024;
// Frames kept mixed ahead of SDL: about 93 ms, enough to ride over a slow frame, short enough
// that a volume change is heard promptly.
constexpr std::size_t BUFFER_AHEAD_FRAMES = 4096;
// Mixing granularity when topping up.
constexpr std::size_t MIX_BLOCK_FRAMES = 1024;

// The sound library SDL opens on Linux; its name as SDL asks for it.
constexpr const char* ALSA_LIBRARY = "libasound.so.2";

// Takes what the sound library would print and drops it.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card libasound prints a dozen lines to stderr while SDL probes for
// an output; the failure that matters is SDL's own, reported by the caller. The library is opened
// here with SDL's name for it, so SDL gets this same copy, and stays loaded for the process.
void silenceAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* library = dlopen(ALSA_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;  // no ALSA, no chatter
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&dropAlsaMessage);
}
}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(EventLoop& loop, std::string* error) {
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(loop));
    SDL_AudioSpec want{};
    want.freq = SoundClip::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = SoundClip::CHANNELS;
    want.samples = DEVICE_PERIOD_FRAMES;
    want.callback = &SdlAudioDevice::onAudio;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to whatever the hardware takes.
    device->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id_ == 0) {
        if (error) *error = SDL_GetError();
        return nullptr;  // the destructor quits the subsystem
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    device->driver_ = driver ? driver : "sdl";
    device->loop_.addSource(device.get());
    device->poll();  // start with a full buffer rather than silence
    SDL_PauseAudioDevice(device->id_, 0);
    return device;
}

SdlAudioDevice::SdlAudioDevice(EventLoop& loop) : loop_(loop) {}

SdlAudioDevice::~SdlAudioDevice() {
    if (id_ != 0) {
        loop_.removeSource(this);
        SDL_CloseAudioDevice(id_);  // waits for a running callback to return
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::size_t SdlAudioDevice::bufferedFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return (ring_.size() - ringRead_) / 2;
}

void SdlAudioDevice::poll() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if ((ring_.size() - ringRead_) / 2 >= BUFFER_AHEAD_FRAMES) return;
        }
        // Mix outside the lock: stream callbacks may take their time.
        block_.resize(MIX_BLOCK_FRAMES * 2);
        mixer_.mix(block_.data(), MIX_BLOCK_FRAMES);
        std::lock_guard<std::mutex> lock(mutex_);
        if (ringRead_ > 0) {
            ring_.erase(ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(ringRead_));
            ringRead_ = 0;
        }
        ring_.insert(ring_.end(), block_.begin(), block_.end());
    }
}

// SDL's audio thread: copy what the application thread mixed, silence for the rest.
void SdlAudioDevice::onAudio(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    std::size_t want = static_cast<std::size_t>(len) / sizeof(float);
    std::lock_guard<std::mutex> lock(self->mutex_);
    std::size_t have = std::min(want, self->ring_.size() - self->ringRead_);
    std::memcpy(out, self->ring_.data() + self->ringRead_, have * sizeof(float));
    self->ringRead_ += have;
    if (have < want) std::memset(out + have, 0, (want - have) * sizeof(float));
}

}  // namespace platform
