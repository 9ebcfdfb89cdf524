// Model fixtures made with the modelzip tool: a two-bone skinned bar with a four-colour texture.
//
// In glTF space (what the tool takes): joint "root" at the origin, joint "upper" 50 above it;
// box "lower" x -10..10, y 0..50, z -10..10 on "root", box "upper" y 50..100 on "upper". The mesh
// is "mesh" with the material "usagi-material", whose nearest-sampled 2 × 2 texture is red, green
// (top row) and blue, yellow (bottom row) on every face. The animation "timeline" (60 frames a
// second) turns "upper" about z from 0 at frame 0 to 90 degrees at frame 60 and back at 120,
// which bends the top half towards the viewer's right (+x in the scene). Labels: "bend" 0..60,
// "unbend" 60..120, "still" 0..0 and "tip" 30..31.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/codec/Bytes.h"
#include "tools/modelzip/ModelSource.h"

namespace platform {
class Model3D;
}

namespace testsupport {

inline constexpr std::uint32_t TEXTURE_TOP_LEFT = 0xFFFF0000;
inline constexpr std::uint32_t TEXTURE_TOP_RIGHT = 0xFF00FF00;
inline constexpr std::uint32_t TEXTURE_BOTTOM_LEFT = 0xFF0000FF;
inline constexpr std::uint32_t TEXTURE_BOTTOM_RIGHT = 0xFFFFFF00;

tools::ModelSource twoBoneModelSource();
platform::Bytes twoBoneModelZip();

// A model the size of the game's rabbit, for benchmarks and model-controller tests: 32 joints (a spine of 8, four legs,
// two ears and a tail of 3 each, a head and two eyes), a mesh "mesh" of boxes cut into
// `subdivisions` squares per face side (8 gives about 5,000 vertices), one material
// "usagi-material" with a 64 × 64 texture, and a timeline of 3,231 frames at 60 frames a second
// with a rotation key on every joint every 10 frames.
tools::ModelSource rabbitSizedModelSource(int subdivisions = 8);

// The two-bone fixture loaded as a rabbit model of that asset name, with a timeline as long as a
// rabbit's (frames 0..3230) so that every label of the model controllers lies on it; `mutate`
// may break the source first.
std::shared_ptr<platform::Model3D> labelledRabbitModel(const std::string& asset = "USAGI_0001",
                                                       const std::function<void(tools::ModelSource&)>& mutate = {});

}  // namespace testsupport
