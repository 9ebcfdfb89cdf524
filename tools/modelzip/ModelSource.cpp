/*
 * Reads a model description from JSON into plain structs and checks the type of each member it
 * reads on the way. fromJson walks the lists of the model one after another and fetches members
 * through small typed getters, which rely on member to treat missing and null alike. A path such
 * as "meshes[body].boxes" travels along as `where`, so that fail can name the faulty spot. Names
 * that point to other entries, such as a joint's parent or a mesh's material, are copied as text
 * and not looked up here.
 */
#include "tools/modelzip/ModelSource.h"

#include <stdexcept>

#include "platform/files/Files.h"

namespace tools {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("model source: " + where + ": " + what);
}

// Returns nullptr for a missing key and for an explicit null, so callers apply their fallback to
// both. `where` is the path of the object j itself, not of the key. The pointer leads into j and
// is valid only while j lives unchanged.
const json* member(const json& j, const char* key, const std::string& where) {
    if (!j.is_object()) fail(where, "must be an object");
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

// With the default fallback a missing text and an empty one look the same to the caller.
std::string text(const json& j, const char* key, const std::string& where, std::string fallback = {}) {
    const json* m = member(j, key, where);
    if (!m) return fallback;
    if (!m->is_string()) fail(where + "." + key, "must be a text");
    return m->get<std::string>();
}

// Callers that want an int cast the result, which cuts the fraction: 2.9 becomes 2.
double number(const json& j, const char* key, const std::string& where, double fallback) {
    const json* m = member(j, key, where);
    if (!m) return fallback;
    if (!m->is_number()) fail(where + "." + key, "must be a number");
    return m->get<double>();
}

// Accepts a list of any length, even an empty one; callers that need a fixed count check it
// themselves.
std::vector<float> numbers(const json& j, const std::string& where) {
    if (!j.is_array()) fail(where, "must be a list of numbers");
    std::vector<float> out;
    for (const json& v : j) {
        if (!v.is_number()) fail(where, "must be a list of numbers");
        out.push_back(v.get<float>());
    }
    return out;
}

glm::vec3 vec3(const json& j, const char* key, const std::string& where, glm::vec3 fallback) {
    const json* m = member(j, key, where);
    if (!m) return fallback;
    auto v = numbers(*m, where + "." + key);
    if (v.size() != 3) fail(where + "." + key, "must hold 3 numbers");
    return {v[0], v[1], v[2]};
}

// Three numbers are Euler angles in degrees, turned about x, then y, then z; four a quaternion.
glm::quat rotation(const std::vector<float>& v, const std::string& where) {
    // The list is ordered x, y, z, w, but glm's constructor takes w first. Normalizing allows for
    // rounded numbers in the description, which would otherwise scale as well as rotate.
    if (v.size() == 4) return glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
    if (v.size() != 3) fail(where, "a rotation holds 3 Euler angles or a 4-number quaternion");
    glm::quat qx = glm::angleAxis(glm::radians(v[0]), glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(glm::radians(v[1]), glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(glm::radians(v[2]), glm::vec3(0, 0, 1));
    // The rightmost factor acts first, so this order is what turns about x before y and z.
    // Swapping factors changes every pose that uses more than one angle.
    return qz * qy * qx;
}

const json& list(const json& j, const char* key, const std::string& where) {
    // Static because the function returns a reference: a local empty list would be gone before the
    // caller's loop begins.
    static const json empty = json::array();
    const json* m = member(j, key, where);
    if (!m) return empty;
    if (!m->is_array()) fail(where + "." + key, "must be a list");
    return *m;
}


}  // namespace

ModelSource ModelSource::fromJson(const json& j, const std::filesystem::path& baseDir) {
    ModelSource s;
    s.frameRate = static_cast<int>(number(j, "frameRate", "model", 60));
    s.timeline = text(j, "timeline", "model");
    for (const json& jj : list(j, "joints", "model")) {
        // w is the entry's path in error messages, for example "joints[arm]". The bare word
        // "joint" is the path used while the name itself is read; an entry without a name appears
        // as "joints[]" and keeps an empty name.
        std::string w = "joints[" + text(jj, "name", "joint") + "]";
        JointSource joint{text(jj, "name", w), text(jj, "parent", w), vec3(jj, "translation", w, glm::vec3(0))};
        // Without a rotation the joint keeps the identity from its struct.
        if (const json* r = member(jj, "rotation", w)) joint.rotation = rotation(numbers(*r, w + ".rotation"), w + ".rotation");
        s.joints.push_back(joint);
    }
    for (const json& jm : list(j, "meshes", "model")) {
        std::string w = "meshes[" + text(jm, "name", "mesh") + "]";
        MeshSource mesh{text(jm, "name", w), text(jm, "material", w), {}, vec3(jm, "translation", w, glm::vec3(0))};
        for (const json& jb : list(jm, "boxes", w)) {
            BoxSource box;
            // A corner that is left out is the origin, so a box may give only its max.
            box.min = vec3(jb, "min", w + ".boxes", glm::vec3(0));
            box.max = vec3(jb, "max", w + ".boxes", glm::vec3(0));
            box.subdivisions = static_cast<int>(number(jb, "subdivisions", w + ".boxes", 1));
            if (const json* ws = member(jb, "weights", w + ".boxes")) {
                if (!ws->is_object()) fail(w + ".boxes.weights", "must map joint names to weights");
                // nlohmann::json keeps object keys sorted, so the weights arrive in the order of
                // the joint names, not in the order written in the file.
                for (auto& [name, value] : ws->items()) {
                    if (!value.is_number()) fail(w + ".boxes.weights." + name, "must be a number");
                    box.weights.emplace_back(name, value.get<float>());
                }
            }
            if (const json* g = member(jb, "gradient", w + ".boxes")) {
                // Type and size are tested before the elements, because [] on a const list does
                // not check its index.
                if (!g->is_array() || g->size() != 2 || !(*g)[0].is_string() || !(*g)[1].is_string())
                    fail(w + ".boxes.gradient", "must name two joints");
                box.gradientFrom = (*g)[0].get<std::string>();
                box.gradientTo = (*g)[1].get<std::string>();
            }
            mesh.boxes.push_back(box);
        }
        s.meshes.push_back(mesh);
    }
    for (const json& jt : list(j, "textures", "model")) {
        std::string w = "textures[" + text(jt, "name", "texture") + "]";
        std::string file = text(jt, "file", w);
        // Catches both a missing and an empty name, before an empty one could make the path below
        // refer to baseDir itself.
        if (file.empty()) fail(w + ".file", "is missing");
        // The file is read at once and its bytes are kept undecoded, so later users of the
        // ModelSource do not need baseDir.
        TextureSource t{text(jt, "name", w), platform::Files::read(baseDir / file)};
        if (const json* sm = member(jt, "smoothing", w)) {
            if (!sm->is_boolean()) fail(w + ".smoothing", "must be true or false");
            t.smoothing = sm->get<bool>();
        }
        s.textures.push_back(std::move(t));
    }
    for (const json& jm : list(j, "materials", "model")) {
        std::string w = "materials[" + text(jm, "name", "material") + "]";
        // White and fully opaque unless a color is given.
        MaterialSource m{text(jm, "name", w), glm::vec4(1), text(jm, "texture", w)};
        if (const json* c = member(jm, "color", w)) {
            auto v = numbers(*c, w + ".color");
            if (v.size() != 4) fail(w + ".color", "must hold r, g, b, a");
            m.color = {v[0], v[1], v[2], v[3]};
        }
        s.materials.push_back(m);
    }
    for (const json& ja : list(j, "animations", "model")) {
        std::string w = "animations[" + text(ja, "name", "animation") + "]";
        AnimationSource anim{text(ja, "name", w), {}};
        for (const json& jc : list(ja, "channels", w)) {
            ChannelSource ch;
            ch.node = text(jc, "node", w + ".channels");
            // The path must be known before the values are read, since it decides how many numbers
            // a value may hold and how they are converted.
            std::string path = text(jc, "path", w + ".channels", "rotation");
            if (path == "translation") ch.path = ChannelSource::Path::Translation;
            else if (path == "scale") ch.path = ChannelSource::Path::Scale;
            else if (path == "rotation") ch.path = ChannelSource::Path::Rotation;
            else fail(w + ".channels.path", "must be translation, rotation or scale");
            std::string interp = text(jc, "interpolation", w + ".channels", "LINEAR");
            if (interp != "LINEAR" && interp != "STEP") fail(w + ".channels.interpolation", "must be LINEAR or STEP");
            ch.step = interp == "STEP";
            const json* times = member(jc, "times", w + ".channels");
            // times has no default, unlike path and interpolation: a channel without it is
            // refused.
            if (!times) fail(w + ".channels.times", "is missing");
            ch.times = numbers(*times, w + ".channels.times");
            for (const json& jv : list(jc, "values", w + ".channels")) {
                auto v = numbers(jv, w + ".channels.values");
                if (ch.path == ChannelSource::Path::Rotation) {
                    // A key may be written as Euler angles or as a quaternion; both are stored as
                    // x, y, z, w. [0, 0, 90] becomes about (0, 0, 0.707, 0.707).
                    glm::quat q = rotation(v, w + ".channels.values");
                    ch.values.emplace_back(q.x, q.y, q.z, q.w);
                } else {
                    if (v.size() != 3) fail(w + ".channels.values", "must hold 3 numbers each");
                    // Translations and scales share the vec4 list with rotations; the fourth
                    // number is only filler.
                    ch.values.emplace_back(v[0], v[1], v[2], 0);
                }
            }
            anim.channels.push_back(ch);
        }
        s.animations.push_back(anim);
    }
    for (const json& jl : list(j, "labels", "model")) {
        std::string w = "labels[" + text(jl, "name", "label") + "]";
        // Frame numbers are cut to whole ones, and a missing first or last is frame 0.
        s.labels.push_back({text(jl, "name", w), static_cast<int>(number(jl, "first", w, 0)),
                            static_cast<int>(number(jl, "last", w, 0))});
    }
    return s;
}

}  // namespace tools
