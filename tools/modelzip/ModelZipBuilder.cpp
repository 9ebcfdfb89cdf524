/*
 * Turns a model description made of joints, boxes, materials and keyframes into one binary glTF
 * file, and wraps that in a zip with its textures and a manifest. Glb grows the JSON document and
 * the binary buffer side by side: numeric data goes in through accessor, which returns the index
 * that the JSON then refers to. buildGlb has to keep its order of joints, textures, materials,
 * meshes and animations, because later parts look up earlier ones by name and store their array
 * indices. The scene and the buffer length come last, once the root nodes and the binary size are
 * settled.
 */
#include "tools/modelzip/ModelZipBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "platform/zip/ZipWriter.h"

namespace tools {

namespace {

using nlohmann::json;

// glTF writes these GL enum numbers into its JSON as they stand, so they are part of the file
// format.
constexpr int GL_FLOAT = 5126;
constexpr int GL_UNSIGNED_SHORT = 5123;
constexpr int GL_UNSIGNED_INT = 5125;
constexpr int GL_ARRAY_BUFFER = 34962;
constexpr int GL_ELEMENT_ARRAY_BUFFER = 34963;
constexpr int GL_REPEAT = 10497;
constexpr int GL_LINEAR = 9729;
constexpr int GL_NEAREST = 9728;
constexpr std::uint32_t GLB_MAGIC = 0x46546C67;  // "glTF"
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534A;
constexpr std::uint32_t CHUNK_BIN = 0x004E4942;

// The binary buffer and the JSON document of a .glb being written.
struct Glb {
    json doc;
    platform::Bytes bin;

    // Appends raw bytes to the buffer and returns the index of the new bufferView. The buffer is
    // padded before the offset is taken, since glTF wants 4-byte components to start on a multiple
    // of 4: after 50 bytes, the next view starts at 52. byteLength holds the data alone, without
    // padding. A target of 0 leaves the member out, which is what data that is neither vertices
    // nor indices needs.
    int view(const void* data, std::size_t bytes, int target) {
        while (bin.size() % 4) bin.push_back(0);
        json v{{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        if (target) v["target"] = target;
        auto* p = static_cast<const std::uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        doc["bufferViews"].push_back(v);
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }

    // Stores the data in a view of its own and describes its element type on top, returning the
    // accessor's index. Here count is in elements, not in floats or bytes: 24 positions are 72
    // floats and 288 bytes, but a count of 24. Members in extra, such as min and max, are merged
    // in last and would replace equal names.
    int accessor(const void* data, std::size_t bytes, int componentType, std::size_t count, const char* type,
                 int target, json extra = json::object()) {
        json a{{"bufferView", view(data, bytes, target)}, {"componentType", componentType}, {"count", count},
               {"type", type}};
        a.update(extra);
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    // Lays out the header, the JSON chunk and the binary chunk. Both chunks must end on a multiple
    // of 4, and the JSON is filled up with spaces so that it still parses. It works on copies, so
    // the Glb itself stays unchanged.
    platform::Bytes finish() const {
        std::string text = doc.dump();
        while (text.size() % 4) text.push_back(' ');
        platform::Bytes body = bin;
        while (body.size() % 4) body.push_back(0);
        platform::Bytes out;
        // Writes the lowest byte first whatever the host's byte order, as the format demands: 12
        // becomes the bytes 12, 0, 0, 0.
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put32(GLB_MAGIC);
        put32(2);
        // The total counts the 12-byte header and the 8 bytes in front of each chunk. JSON of 104
        // bytes and a body of 52 give 12 + 8 + 104 + 8 + 52 = 184. It has to use the padded sizes,
        // so the padding is done above.
        put32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + body.size()));
        put32(static_cast<std::uint32_t>(text.size()));
        put32(CHUNK_JSON);
        out.insert(out.end(), text.begin(), text.end());
        put32(static_cast<std::uint32_t>(body.size()));
        put32(CHUNK_BIN);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

// Parallel arrays for one whole mesh. Each vertex takes 3 floats in positions and normals, 2 in
// uvs, and 4 entries in joints and weights, so whoever adds a vertex must extend all five. indices
// holds vertex numbers, three to a triangle.
struct Vertices {
    std::vector<float> positions, normals, uvs, weights;
    std::vector<std::uint16_t> joints;
    std::vector<std::uint32_t> indices;
    std::size_t count() const { return positions.size() / 3; }
};

// One face of a box: outward normal, the viewer's up and the face's two sizes.
void addFace(Vertices& v, const BoxSource& box, glm::vec3 normal, glm::vec3 up,
             const std::function<void(const glm::vec3&)>& skin) {
    glm::vec3 centre = (box.min + box.max) * 0.5f;
    glm::vec3 half = (box.max - box.min) * 0.5f;
    glm::vec3 right = glm::cross(-normal, up);  // a viewer looking at the face from outside
    glm::vec3 down = -up;
    // The dot product with the absolute axis picks out the one half size along that axis, which
    // works only for unit vectors along x, y or z. For a box from (0,0,0) to (4,6,2) and its +Z
    // face, right is +X, sizeR is 4, sizeD is 6 and the face centre is (2,3,2).
    float sizeR = glm::dot(glm::abs(right), half) * 2.0f;
    float sizeD = glm::dot(glm::abs(down), half) * 2.0f;
    glm::vec3 faceCentre = centre + normal * glm::dot(glm::abs(normal), half);
    // A face is a grid of s by s cells with (s + 1) squared vertices, so s = 2 gives 9 vertices
    // and 24 indices. Zero or negative subdivisions count as 1, which also keeps the divisions
    // below from dividing by zero.
    int s = std::max(1, box.subdivisions);
    // Has to be read before this face adds its vertices. Faces share no vertices, because normals
    // and texture coordinates differ at the edges; with s = 1 the second face of a mesh starts at
    // 4.
    auto base = static_cast<std::uint32_t>(v.count());
    for (int j = 0; j <= s; ++j) {
        for (int i = 0; i <= s; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(s);
            float t = static_cast<float>(j) / static_cast<float>(s);
            glm::vec3 p = faceCentre + right * ((u - 0.5f) * sizeR) + down * ((t - 0.5f) * sizeD);
            v.positions.insert(v.positions.end(), {p.x, p.y, p.z});
            v.normals.insert(v.normals.end(), {normal.x, normal.y, normal.z});
            v.uvs.insert(v.uvs.end(), {u, t});
            // Called once for each vertex, so that joints and weights keep pace with positions.
            skin(p);
        }
    }
    // Counter-clockwise seen from outside, as glTF wants its front faces.
    bool flip = glm::dot(glm::cross(right, down), normal) > 0;
    auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(j * (s + 1) + i); };
    for (int j = 0; j < s; ++j) {
        for (int i = 0; i < s; ++i) {
            // Two triangles per cell: top left, bottom left, bottom right, then top left, bottom
            // right, top right. On the +Z face, right is +X and down is -Y; their cross product
            // points to -Z, the dot product is -1 and this order stays.
            std::array<std::uint32_t, 6> tri{at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)};
            if (flip) {
                std::swap(tri[1], tri[2]);
                std::swap(tri[4], tri[5]);
            }
            v.indices.insert(v.indices.end(), tri.begin(), tri.end());
        }
    }
}

// Rotates first and then moves, the way glTF combines a node's rotation and translation. It must
// agree with the node members written in buildGlb, or the inverse bind matrices would not fit the
// joints' rest pose.
glm::mat4 localMatrix(const JointSource& j) {
    return glm::translate(glm::mat4(1.0f), j.translation) * glm::mat4_cast(j.rotation);
}

json vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

}  // namespace

platform::Bytes ModelZipBuilder::buildGlb(const ModelSource& src) {
    Glb glb;
    // The members not listed here, such as images, skins or animations, appear with their first
    // push_back, which turns a null into an array. A model without textures therefore has no
    // textures member at all, as glTF does not allow empty arrays.
    glb.doc = json{{"asset", {{"version", "2.0"}, {"generator", "rabbit modelzip"}}},
                   {"scene", 0},
                   {"scenes", json::array()},
                   {"nodes", json::array()},
                   {"buffers", json::array()},
                   {"bufferViews", json::array()},
                   {"accessors", json::array()}};

    // Joints first: node i is joint i.
    std::map<std::string, int> nodeIndex;
    // Names are the only link between the parts of the source, so a second joint of the same name
    // is refused rather than replacing the first.
    for (std::size_t i = 0; i < src.joints.size(); ++i) {
        if (nodeIndex.count(src.joints[i].name)) throw std::runtime_error("joint '" + src.joints[i].name + "' twice");
        nodeIndex[src.joints[i].name] = static_cast<int>(i);
    }
    // Each joint's transform from its own space to model space at rest, kept for the inverse bind
    // matrices of the skin.
    std::vector<glm::mat4> global(src.joints.size());
    json roots = json::array();
    for (std::size_t i = 0; i < src.joints.size(); ++i) {
        const JointSource& j = src.joints[i];
        // glTF wants quaternions as x, y, z, w, so the members are spelled out instead of relying
        // on their order in memory.
        json node{{"name", j.name}, {"translation", vec(j.translation)},
                  {"rotation", {j.rotation.x, j.rotation.y, j.rotation.z, j.rotation.w}}};
        glb.doc["nodes"].push_back(node);
        if (j.parent.empty()) {
            roots.push_back(i);
            global[i] = localMatrix(j);
        } else {
            auto p = nodeIndex.find(j.parent);
            // A parent at a lower index already has its global matrix, so one pass is enough. The
            // check also refuses a joint that names itself, and with it any cycle. Joint 0 can
            // therefore have no parent.
            if (p == nodeIndex.end() || static_cast<std::size_t>(p->second) >= i)
                throw std::runtime_error("joint '" + j.name + "': parent '" + j.parent + "' must come before it");
            glb.doc["nodes"][p->second]["children"].push_back(i);
            global[i] = global[static_cast<std::size_t>(p->second)] * localMatrix(j);
        }
    }

    // Textures and materials.
    std::map<std::string, int> textureIndex;
    for (std::size_t i = 0; i < src.textures.size(); ++i) {
        const TextureSource& t = src.textures[i];
        glb.doc["images"].push_back({{"name", t.name}, {"uri", std::string(TEXTURE_FOLDER) + t.name + ".png"}});
        // Texture i uses image i and sampler i, so the three arrays must grow together, and a
        // material needs only the one index.
        glb.doc["textures"].push_back({{"source", i}, {"sampler", i}});
        int filter = t.smoothing ? GL_LINEAR : GL_NEAREST;
        glb.doc["samplers"].push_back({{"magFilter", filter}, {"minFilter", filter}, {"wrapS", GL_REPEAT}, {"wrapT", GL_REPEAT}});
        textureIndex[t.name] = static_cast<int>(i);
    }
    std::map<std::string, int> materialIndex;
    for (std::size_t i = 0; i < src.materials.size(); ++i) {
        const MaterialSource& m = src.materials[i];
        // metallicFactor is written out because glTF takes a missing one as 1, fully metallic.
        json pbr{{"baseColorFactor", {m.color.r, m.color.g, m.color.b, m.color.a}}, {"metallicFactor", 0.0}};
        if (!m.texture.empty()) {
            auto t = textureIndex.find(m.texture);
            if (t == textureIndex.end()) throw std::runtime_error("material '" + m.name + "': no texture '" + m.texture + "'");
            pbr["baseColorTexture"] = {{"index", t->second}};
        }
        glb.doc["materials"].push_back({{"name", m.name}, {"pbrMetallicRoughness", pbr}});
        materialIndex[m.name] = static_cast<int>(i);
    }

    // Meshes, each with its own node; skinned ones share the one skin of all joints.
    int skin = -1;
    for (const MeshSource& mesh : src.meshes) {
        Vertices v;
        bool skinned = false;
        for (const BoxSource& box : mesh.boxes) {
            std::vector<std::pair<int, float>> fixed;
            for (const auto& [name, w] : box.weights) {
                auto j = nodeIndex.find(name);
                if (j == nodeIndex.end()) throw std::runtime_error("mesh '" + mesh.name + "': no joint '" + name + "'");
                fixed.emplace_back(j->second, w);
            }
            // Stays -1 when the box has no gradient; skinFn chooses its branch by this.
            int from = -1, to = -1;
            if (!box.gradientFrom.empty()) {
                auto a = nodeIndex.find(box.gradientFrom), b = nodeIndex.find(box.gradientTo);
                if (a == nodeIndex.end() || b == nodeIndex.end())
                    throw std::runtime_error("mesh '" + mesh.name + "': gradient joints missing");
                from = a->second;
                to = b->second;
            }
            if (fixed.size() > 4) throw std::runtime_error("mesh '" + mesh.name + "': more than four weights");
            skinned = skinned || !fixed.empty() || from >= 0;
            // Appends four joint numbers and four weights for one vertex, with unused places left
            // at zero. It also runs for boxes without weights, so the arrays fit the vertex count
            // if another box makes the mesh skinned. A gradient takes precedence over the fixed
            // weights.
            auto skinFn = [&](const glm::vec3& p) {
                std::array<std::uint16_t, 4> js{0, 0, 0, 0};
                std::array<float, 4> ws{0, 0, 0, 0};
                if (from >= 0) {
                    // Blends by height from the bottom to the top of the box. With y from 0 to 8,
                    // a vertex at 2 has t = 0.25 and weights 0.75 and 0.25. A box without height
                    // follows the from joint alone. Only a subdivided box has vertices between the
                    // two ends.
                    float t = box.max.y > box.min.y ? (p.y - box.min.y) / (box.max.y - box.min.y) : 0.0f;
                    js = {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to), 0, 0};
                    ws = {1.0f - t, t, 0, 0};
                } else {
                    for (std::size_t k = 0; k < fixed.size(); ++k) {
                        js[k] = static_cast<std::uint16_t>(fixed[k].first);
                        ws[k] = fixed[k].second;
                    }
                }
                v.joints.insert(v.joints.end(), js.begin(), js.end());
                v.weights.insert(v.weights.end(), ws.begin(), ws.end());
            };
            // The up vector must be at right angles to the normal, so the top and bottom faces
            // take theirs from the z axis.
            const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
            addFace(v, box, -Z, Y, skinFn);
            addFace(v, box, Z, Y, skinFn);
            addFace(v, box, X, Y, skinFn);
            addFace(v, box, -X, Y, skinFn);
            addFace(v, box, Y, Z, skinFn);
            addFace(v, box, -Y, -Z, skinFn);
        }
        // glTF requires min and max on POSITION, so the bounds are taken over the finished
        // vertices.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (std::size_t i = 0; i < v.count(); ++i) {
            glm::vec3 p(v.positions[i * 3], v.positions[i * 3 + 1], v.positions[i * 3 + 2]);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        json attributes;
        attributes["POSITION"] = glb.accessor(v.positions.data(), v.positions.size() * 4, GL_FLOAT, v.count(), "VEC3",
                                              GL_ARRAY_BUFFER, {{"min", vec(lo)}, {"max", vec(hi)}});
        attributes["NORMAL"] = glb.accessor(v.normals.data(), v.normals.size() * 4, GL_FLOAT, v.count(), "VEC3", GL_ARRAY_BUFFER);
        attributes["TEXCOORD_0"] = glb.accessor(v.uvs.data(), v.uvs.size() * 4, GL_FLOAT, v.count(), "VEC2", GL_ARRAY_BUFFER);
        // One skinned box is enough to give the whole mesh joints and weights.
        if (skinned) {
            attributes["JOINTS_0"] = glb.accessor(v.joints.data(), v.joints.size() * 2, GL_UNSIGNED_SHORT, v.count(), "VEC4", GL_ARRAY_BUFFER);
            attributes["WEIGHTS_0"] = glb.accessor(v.weights.data(), v.weights.size() * 4, GL_FLOAT, v.count(), "VEC4", GL_ARRAY_BUFFER);
        }
        json primitive{{"attributes", attributes},
                       {"indices", glb.accessor(v.indices.data(), v.indices.size() * 4, GL_UNSIGNED_INT, v.indices.size(),
                                                "SCALAR", GL_ELEMENT_ARRAY_BUFFER)},
                       {"mode", 4}};
        if (!mesh.material.empty()) {
            auto m = materialIndex.find(mesh.material);
            if (m == materialIndex.end()) throw std::runtime_error("mesh '" + mesh.name + "': no material '" + mesh.material + "'");
            primitive["material"] = m->second;
        }
        glb.doc["meshes"].push_back({{"name", mesh.name}, {"primitives", json::array({primitive})}});
        json node{{"name", mesh.name}, {"mesh", glb.doc["meshes"].size() - 1}, {"translation", vec(mesh.translation)}};
        if (skinned) {
            // Built at the first skinned mesh and reused after that, so an unskinned model has no
            // skin.
            if (skin < 0) {
                std::vector<float> ibm;
                json joints = json::array();
                for (std::size_t i = 0; i < src.joints.size(); ++i) {
                    // The inverse brings a vertex from model space into the joint's space. glm and
                    // glTF both store matrices by columns, so the 16 floats are copied as they
                    // lie.
                    glm::mat4 inv = glm::inverse(global[i]);
                    const float* f = glm::value_ptr(inv);
                    ibm.insert(ibm.end(), f, f + 16);
                    // Lists every joint in source order. This keeps a joint's place in the skin
                    // equal to its node index, and so the numbers in JOINTS_0 can come straight
                    // from nodeIndex.
                    joints.push_back(i);
                }
                int acc = glb.accessor(ibm.data(), ibm.size() * 4, GL_FLOAT, src.joints.size(), "MAT4", 0);
                json s{{"joints", joints}, {"inverseBindMatrices", acc}};
                // The first root is joint 0, since joints enter roots before meshes do.
                if (!roots.empty()) s["skeleton"] = roots[0];
                glb.doc["skins"].push_back(s);
                skin = 0;
            }
            node["skin"] = skin;
        }
        glb.doc["nodes"].push_back(node);
        // Lets animation channels address a mesh node by name, just like a joint.
        nodeIndex[mesh.name] = static_cast<int>(glb.doc["nodes"].size()) - 1;
        roots.push_back(glb.doc["nodes"].size() - 1);
    }

    for (const AnimationSource& anim : src.animations) {
        json channels = json::array(), samplers = json::array();
        for (const ChannelSource& ch : anim.channels) {
            auto n = nodeIndex.find(ch.node);
            if (n == nodeIndex.end()) throw std::runtime_error("animation '" + anim.name + "': no node '" + ch.node + "'");
            // Every key needs both a time and a value. The empty case must be refused too, as
            // min_element below is dereferenced.
            if (ch.times.empty() || ch.times.size() != ch.values.size())
                throw std::runtime_error("animation '" + anim.name + "': times and values of '" + ch.node + "' differ");
            bool rot = ch.path == ChannelSource::Path::Rotation;
            // Rotations keep four floats per key, the others drop w. Three rotation keys give 12
            // floats, yet the accessor counts 3.
            std::vector<float> out;
            for (const glm::vec4& val : ch.values) {
                out.insert(out.end(), {val.x, val.y, val.z});
                if (rot) out.push_back(val.w);
            }
            float tmin = *std::min_element(ch.times.begin(), ch.times.end());
            float tmax = *std::max_element(ch.times.begin(), ch.times.end());
            int in = glb.accessor(ch.times.data(), ch.times.size() * 4, GL_FLOAT, ch.times.size(), "SCALAR", 0,
                                  {{"min", {tmin}}, {"max", {tmax}}});
            int outAcc = glb.accessor(out.data(), out.size() * 4, GL_FLOAT, ch.values.size(), rot ? "VEC4" : "VEC3", 0);
            samplers.push_back({{"input", in}, {"output", outAcc}, {"interpolation", ch.step ? "STEP" : "LINEAR"}});
            const char* path = rot ? "rotation" : ch.path == ChannelSource::Path::Scale ? "scale" : "translation";
            // Sampler numbers are local to the animation, and the sampler for this channel was
            // pushed just above, so it is the last one.
            channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", n->second}, {"path", path}}}});
        }
        glb.doc["animations"].push_back({{"name", anim.name}, {"channels", channels}, {"samplers", samplers}});
    }

    glb.doc["scenes"].push_back({{"nodes", roots}});
    // Must come after the last accessor call and round up as finish pads the body: 50 bytes are
    // declared as 52.
    glb.doc["buffers"].push_back({{"byteLength", ((glb.bin.size() + 3) / 4) * 4}});
    return glb.finish();
}

// Texture entries use the same folder, name and ending as the image URIs in buildGlb, which are
// relative to the .glb; change both together. An empty timeline or label list is left out of the
// manifest.
platform::Bytes ModelZipBuilder::buildZip(const ModelSource& source) {
    platform::ZipWriter zip;
    zip.add(GLB_ENTRY, buildGlb(source));
    for (const TextureSource& t : source.textures) zip.add(std::string(TEXTURE_FOLDER) + t.name + ".png", t.png, true);
    json manifest{{"format", "rabbit-model"}, {"version", 1}, {"model", GLB_ENTRY}, {"frameRate", source.frameRate}};
    if (!source.timeline.empty()) manifest["timeline"] = source.timeline;
    json labels = json::array();
    for (const LabelSource& l : source.labels) labels.push_back({{"name", l.name}, {"first", l.first}, {"last", l.last}});
    if (!labels.empty()) manifest["labels"] = labels;
    zip.add(MANIFEST_ENTRY, platform::bytesOf(manifest.dump(2)));
    return zip.finish();
}

}  // namespace tools
