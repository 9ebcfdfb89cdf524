/*
 * Builds model sources in memory, from joints and skinned boxes to textures and rotation keys.
 * twoBoneModelSource is the base: twoBoneModelZip packs it unchanged, while labelledRabbitModel
 * alters its own copy, packs that and parses the bytes back into a loaded model.
 * rabbitSizedModelSource assembles a separate, larger skeleton and returns only the source, so
 * packing is left to the caller.
 */
#include "support/ModelFixtures.h"

#include <cmath>

#include "platform/codec/Bytes.h"
#include "platform/gpu/BitmapData.h"
#include "platform/scene3d/Model3D.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "tools/modelzip/ModelZipBuilder.h"

namespace testsupport {

tools::ModelSource twoBoneModelSource() {
    tools::ModelSource s;
    s.frameRate = 60;
    s.timeline = "timeline";
    // Joint positions are relative to the parent. glm::quat takes w first, so (1, 0, 0, 0) is no
    // rotation.
    s.joints = {{"root", "", glm::vec3(0), glm::quat(1, 0, 0, 0)}, {"upper", "root", glm::vec3(0, 50, 0), glm::quat(1, 0, 0, 0)}};
    tools::BoxSource lower{glm::vec3(-10, 0, -10), glm::vec3(10, 50, 10), 1, {{"root", 1.0f}}, "", ""};
    tools::BoxSource upper{glm::vec3(-10, 50, -10), glm::vec3(10, 100, 10), 1, {{"upper", 1.0f}}, "", ""};
    s.meshes = {{"mesh", "usagi-material", {lower, upper}, glm::vec3(0)}};
    platform::BitmapData tex(2, 2);
    tex.setPixel32(0, 0, TEXTURE_TOP_LEFT);
    tex.setPixel32(1, 0, TEXTURE_TOP_RIGHT);
    tex.setPixel32(0, 1, TEXTURE_BOTTOM_LEFT);
    tex.setPixel32(1, 1, TEXTURE_BOTTOM_RIGHT);
    std::string png = tex.encodePng();
    s.textures = {{"quadrants", platform::Bytes(png.begin(), png.end()), false}};
    s.materials = {{"usagi-material", glm::vec4(1), "quadrants"}};
    glm::quat straight(1, 0, 0, 0);
    glm::quat bent = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    tools::ChannelSource ch;
    ch.node = "upper";
    ch.path = tools::ChannelSource::Path::Rotation;
    ch.times = {0.0f, 1.0f, 2.0f};
    // Keys are stored as x, y, z, w, unlike the constructor's order: the 90 degree turn about z
    // becomes about (0, 0, 0.707, 0.707).
    for (const glm::quat& q : {straight, bent, straight}) ch.values.emplace_back(q.x, q.y, q.z, q.w);
    s.animations = {{"timeline", {ch}}};
    s.labels = {{"bend", 0, 60}, {"unbend", 60, 120}, {"still", 0, 0}, {"tip", 30, 31}};
    return s;
}

platform::Bytes twoBoneModelZip() { return tools::ModelZipBuilder::buildZip(twoBoneModelSource()); }

std::shared_ptr<platform::Model3D> labelledRabbitModel(const std::string& asset,
                                                       const std::function<void(tools::ModelSource&)>& mutate) {
    tools::ModelSource s = twoBoneModelSource();
    s.labels.clear();
    auto& ch = s.animations[0].channels[0];
    // Only the times are stretched; the three rotations stay, so there must still be three times.
    // The bend now peaks at frame 1615, about 26.9 seconds in.
    ch.times = {0.0f, 1615.0f / 60.0f, 3230.0f / 60.0f};
    // Runs last, so the callback sees the stretched times and the emptied label list.
    if (mutate) mutate(s);
    auto zip = tools::ModelZipBuilder::buildZip(s);
    return platform::ModelLoader3D::parse(platform::ByteView(zip.data(), zip.size()), asset);
}

tools::ModelSource rabbitSizedModelSource(int subdivisions) {
    tools::ModelSource s;
    s.frameRate = 60;
    s.timeline = "timeline";
    const glm::quat none(1, 0, 0, 0);
    auto joint = [&](const std::string& name, const std::string& parent, glm::vec3 t) { s.joints.push_back({name, parent, t, none}); };
    std::vector<tools::BoxSource> boxes;
    // a is the joint nearer the box's low end and b the one nearer its high end. The fixed weight
    // list stays empty, since these two names take its place.
    auto box = [&](glm::vec3 lo, glm::vec3 hi, const std::string& a, const std::string& b) {
        boxes.push_back({lo, hi, subdivisions, {}, a, b});
    };
    joint("spine0", "", glm::vec3(0, 40, 0));
    // Each joint sits 8 further along z than its parent, so spine7 ends up at (0, 40, 56).
    for (int i = 1; i < 8; ++i) joint("spine" + std::to_string(i), "spine" + std::to_string(i - 1), glm::vec3(0, 0, 8));
    for (int i = 1; i < 8; ++i) box(glm::vec3(-15, 30, 8 * (i - 1)), glm::vec3(15, 55, 8 * i), "spine" + std::to_string(i - 1), "spine" + std::to_string(i));
    const char* legs[] = {"legFL", "legFR", "legBL", "legBR"};
    for (int l = 0; l < 4; ++l) {
        // Odd legs go to x = 10 and even ones to -10; the first two stand at the front. Leg 1
        // gives x = 10, z = 50.
        float x = l % 2 ? 10.0f : -10.0f, z = l < 2 ? 50.0f : 5.0f;
        std::string base = legs[l];
        joint(base + "0", l < 2 ? "spine6" : "spine1", glm::vec3(x, -5, 0));
        joint(base + "1", base + "0", glm::vec3(0, -15, 0));
        joint(base + "2", base + "1", glm::vec3(0, -15, 0));
        // The leg's joints lie at heights 35, 20 and 5, so the foot joint, base + "2", is the low
        // end and is named first.
        box(glm::vec3(x - 4, 5, z - 4), glm::vec3(x + 4, 35, z + 4), base + "2", base + "0");
    }
    joint("head", "spine7", glm::vec3(0, 15, 10));
    box(glm::vec3(-14, 50, 56), glm::vec3(14, 80, 84), "spine7", "head");
    for (const char* side : {"earL", "earR"}) {
        std::string base = side;
        float x = base == "earL" ? -6.0f : 6.0f;
        joint(base + "0", "head", glm::vec3(x, 15, 0));
        joint(base + "1", base + "0", glm::vec3(0, 15, 0));
        joint(base + "2", base + "1", glm::vec3(0, 15, 0));
        box(glm::vec3(x - 3, 80, 66), glm::vec3(x + 3, 125, 72), base + "0", base + "2");
    }
    joint("tail0", "spine0", glm::vec3(0, 5, -5));
    joint("tail1", "tail0", glm::vec3(0, 0, -5));
    joint("tail2", "tail1", glm::vec3(0, 0, -5));
    // The tail runs towards negative z, which makes its tip, tail2 at z = -15, the low end.
    box(glm::vec3(-5, 40, -15), glm::vec3(5, 50, 0), "tail2", "tail0");
    joint("eyeL", "head", glm::vec3(-6, 5, 14));
    joint("eyeR", "head", glm::vec3(6, 5, 14));
    s.meshes = {{"mesh", "usagi-material", boxes, glm::vec3(0)}};
    platform::BitmapData tex(64, 64, 0xFFFFFFFF);
    tex.fillRect(0, 0, 32, 32, 0xFF202020);
    std::string png = tex.encodePng();
    s.textures = {{"skin", platform::Bytes(png.begin(), png.end()), true}};
    s.materials = {{"usagi-material", glm::vec4(1), "skin"}};
    tools::AnimationSource timeline{"timeline", {}};
    // Must follow the last joint() call, or later joints would get no channel.
    for (std::size_t j = 0; j < s.joints.size(); ++j) {
        tools::ChannelSource ch;
        ch.node = s.joints[j].name;
        for (int f = 0; f <= 3230; f += 10) {
            ch.times.push_back(static_cast<float>(f) / 60.0f);
            // Swings within 20 degrees either way; adding the joint's index shifts the phase so
            // that the joints do not move in step.
            float a = 20.0f * std::sin(static_cast<float>(f) * 0.05f + static_cast<float>(j));
            glm::quat q = glm::angleAxis(glm::radians(a), glm::normalize(glm::vec3(1, 0.5f, 0.25f)));
            ch.values.emplace_back(q.x, q.y, q.z, q.w);
        }
        timeline.channels.push_back(ch);
    }
    s.animations = {timeline};
    s.labels = {{"run_quadruped_l", 1716, 1746}, {"wait_l", 0, 120}};
    return s;
}

}  // namespace testsupport
