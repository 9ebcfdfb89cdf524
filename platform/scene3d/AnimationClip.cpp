#include "platform/scene3d/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace platform {

glm::vec4 AnimationChannel::sample(float t) const {
    // Keys beyond the shorter of the two lists do not exist.
    const std::size_t n = std::min(times.size(), values.size());
    if (n == 0) return glm::vec4(0);
    // Written so that a time that is not a number lands on the first key, never between keys.
    if (!(t > times.front()) || n == 1) return values.front();
    if (t >= times[n - 1]) return values[n - 1];
    auto hi = static_cast<std::size_t>(std::upper_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(n), t) -
                                       times.begin());
    // Keys out of order (only code can make them; the loader refuses them) must still not read
    // outside the lists.
    hi = std::clamp<std::size_t>(hi, 1, n - 1);
    std::size_t lo = hi - 1;
    if (interpolation == Interpolation::Step) return values[lo];
    float span = times[hi] - times[lo];
    float k = span > 0 ? std::clamp((t - times[lo]) / span, 0.0f, 1.0f) : 0.0f;
    if (path == Path::Rotation) {
        glm::quat a(values[lo].w, values[lo].x, values[lo].y, values[lo].z);
        glm::quat b(values[hi].w, values[hi].x, values[hi].y, values[hi].z);
        glm::quat q = glm::slerp(a, b, k);
        return {q.x, q.y, q.z, q.w};
    }
    return values[lo] + (values[hi] - values[lo]) * k;
}

int AnimationLibrary::firstFrame(const AnimationClip& c) const {
    return static_cast<int>(std::lround(c.start * frameRate));
}

int AnimationLibrary::lastFrame(const AnimationClip& c) const {
    return static_cast<int>(std::lround(c.end * frameRate));
}

int AnimationLibrary::findClip(const std::string& name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace platform
