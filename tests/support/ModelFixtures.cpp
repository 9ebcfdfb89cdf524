#include "support/ModelFixtures.h"

#include "platform/gpu/BitmapData.h"
#include "tools/modelzip/ModelZipBuilder.h"

namespace testsupport {

tools::ModelSource twoBoneModelSource() {
    tools::ModelSource s;
    s.frameRate = 60;
    s.timeline = "timeline";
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
    for (const glm::quat& q : {straight, bent, straight}) ch.values.emplace_back(q.x, q.y, q.z, q.w);
    s.animations = {{"timeline", {ch}}};
    s.labels = {{"bend", 0, 60}, {"unbend", 60, 120}, {"still", 0, 0}, {"tip", 30, 31}};
    return s;
}

platform::Bytes twoBoneModelZip() { return tools::ModelZipBuilder::buildZip(twoBoneModelSource()); }

}  // namespace testsupport
