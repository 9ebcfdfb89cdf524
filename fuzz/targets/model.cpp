// Model zips (a binary glTF, its PNG textures and the manifest) as the model loader reads them. A
// model that loads plays every label of every animator, looped and once, blended, frame by frame,
// and is skinned on the CPU, as the model controllers and the renderer would. Mode byte: even, the
// input is the whole zip; odd, the input is the binary glTF file, put in the zip of the test model
// in place of its own (keeping its texture and manifest), so that mutations reach the glTF.
#include "FixtureZip.h"
#include "FuzzInput.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "support/ModelFixtures.h"

using fuzzing::FuzzInput;
using namespace platform;

namespace {

const fuzzing::FixtureZip& fixture() {
    static const fuzzing::FixtureZip zip(testsupport::twoBoneModelZip(), "model.glb");
    return zip;
}

// Frames each label is stepped: enough to loop the short ones.
constexpr int FRAMES_PER_LABEL = 8;

void exercise(Object3D& node) {
    if (auto* mesh = dynamic_cast<Mesh3D*>(&node)) {
        std::vector<glm::vec3> positions, normals;
        if (Animator* animator = mesh->animator()) {
            for (const std::string& label : animator->labelNames()) {
                for (Animator::Mode mode : {Animator::Mode::Loop, Animator::Mode::Once}) {
                    animator->play(label, mode, 3);
                    for (int f = 0; f < FRAMES_PER_LABEL; ++f) animator->advance();
                }
            }
            for (int frame : {-1, 0, 1, 1 << 30}) animator->gotoAndStop(frame);
        }
        mesh->computeWorldVertices(positions, &normals);
    }
    for (const auto& child : node.children()) exercise(*child);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static EventLoop loop{EventLoop::ClockMode::Manual};
    (void)fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const FuzzInput body = in.rest();
    Bytes zip;
    if (in.mode() % 2) {
        zip = fixture().with(body.bytes());
    } else {
        zip.assign(body.bytes().begin(), body.bytes().end());
    }
    std::shared_ptr<Model3D> model;
    try {
        model = ModelLoader3D::parse(zip, "FUZZ_MODEL");
    } catch (const Error&) {
        return 0;
    }
    exercise(*model);
    // Completion notices of the animators, and nothing of the model after it is gone.
    EventLoop::current().drain();
    model.reset();
    EventLoop::current().drain();
    return 0;
}
