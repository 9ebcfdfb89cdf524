#include "platform/scene3d/ModelLoader3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstring>
#include <map>
#include <optional>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "platform/codec/JsonReader.h"
#include "platform/gpu/BitmapData.h"
#include "platform/runtime/Error.h"
#include "platform/scene3d/Animator.h"
#include "platform/zip/ZipArchive.h"

namespace platform {

namespace {

using nlohmann::json;

// glTF sampler enums.
constexpr int GLTF_CLAMP_TO_EDGE = 33071;
constexpr int GLTF_NEAREST = 9728;
constexpr int GLTF_TRIANGLES = 4;
// Frame numbers (labels, and clip ends at the frame rate) stay below this: about 77 hours at 60
// frames a second, and far from where the animator's frame arithmetic would overflow an int.
constexpr double MAX_FRAME = 1 << 24;
// No model is drawn faster than this; a larger rate is a broken manifest.
constexpr double MAX_FRAME_RATE = 1000;

struct Context {
    std::string asset;
    const ZipArchive* zip = nullptr;

    [[noreturn]] void fail(const std::string& what) const {
        throw Error::named("Model3DError", "[Model3D] '" + asset + "': " + what);
    }
};

// A number of the glTF JSON as a float: one that is not finite or does not fit a float is a broken
// file (converting it would be undefined).
float toFloat(const Context& ctx, double v, const char* what) {
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        ctx.fail(std::string(what) + ": " + std::to_string(v) + " is not a usable number");
    return static_cast<float>(v);
}

// Exactly n floats of a JSON list (the caller checked its length).
template <std::size_t N> std::array<float, N> toFloats(const Context& ctx, const std::vector<double>& v, const char* what) {
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = toFloat(ctx, v[i], what);
    return out;
}

// The mirror from glTF's right-handed space to ours: x is negated.
glm::vec3 mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }
glm::quat mirror(glm::quat q) { return {q.w, q.x, -q.y, -q.z}; }
glm::mat4 mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    return s * m * s;
}

// tinygltf reads image files through these: they come out of the zip, never off the disk.
bool zipFileExists(const std::string& path, void* user) { return static_cast<const ZipArchive*>(user)->contains(path); }
std::string zipExpandPath(const std::string& path, void*) { return path; }
bool zipReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto* zip = static_cast<const ZipArchive*>(user);
    try {
        Bytes b = zip->read(path);
        out->assign(b.begin(), b.end());
        return true;
    } catch (const Error& e) {
        if (err) *err += e.message();
        return false;
    }
}
bool zipWriteFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are read-only";
    return false;
}

// Images: PNG through the GPU layer's decoder, always as 8-bit RGBA.
bool decodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    const auto* ctx = static_cast<const Context*>(user);
    std::string_view data(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    if (!BitmapData::looksLikePng(data)) {
        if (err) *err += "image " + std::to_string(index) + " ('" + image->uri + "') is not a PNG file";
        return false;
    }
    try {
        BitmapData picture = BitmapData::decodePng(data, ctx->asset + ":" + image->uri);
        if (picture.premultiplied()) picture.unpremultiply();
        image->width = picture.width();
        image->height = picture.height();
        image->component = 4;
        image->bits = 8;
        image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        image->image = std::move(picture.pixels());
        return true;
    } catch (const Error& e) {
        if (err) *err += e.message();
        return false;
    }
}

// Where an accessor's elements lie, every index checked against the buffer it reads. `data` is
// null for an accessor without a buffer view (all zeros, as glTF says).
struct AccessorView {
    const unsigned char* data = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;
    int components = 0;
    int componentSize = 0;
    int componentType = 0;
    bool normalized = false;
};

AccessorView viewAccessor(const Context& ctx, const tinygltf::Model& m, int index, int wantComponents, const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) ctx.fail(std::string(what) + ": no accessor");
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.sparse.isSparse) ctx.fail(std::string(what) + ": sparse accessors are not supported");
    AccessorView view;
    view.components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    view.componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    view.componentType = a.componentType;
    view.normalized = a.normalized;
    view.count = a.count;
    if (view.components <= 0 || view.componentSize <= 0 || (wantComponents > 0 && view.components != wantComponents))
        ctx.fail(std::string(what) + ": unexpected accessor type");
    if (a.bufferView < 0) {
        if (a.count > (std::size_t{1} << 24)) ctx.fail(std::string(what) + ": too many elements");
        return view;
    }
    if (static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size()) ctx.fail(std::string(what) + ": no buffer view");
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size()) ctx.fail(std::string(what) + ": no buffer");
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    // Every element takes at least a byte, so a count beyond the buffer's size is a lie (and would
    // overflow the checks below); so are offsets and lengths beyond it.
    if (a.count > data.size() || v.byteOffset > data.size() || a.byteOffset > data.size() || v.byteLength > data.size())
        ctx.fail(std::string(what) + ": accessor reads past its buffer");
    std::size_t elem = static_cast<std::size_t>(view.components * view.componentSize);
    view.stride = v.byteStride ? v.byteStride : elem;
    if (view.stride > data.size()) ctx.fail(std::string(what) + ": accessor reads past its buffer");
    std::size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && (start + view.stride * (a.count - 1) + elem > data.size() ||
                        start + view.stride * (a.count - 1) + elem > v.byteOffset + v.byteLength))
        ctx.fail(std::string(what) + ": accessor reads past its buffer");
    view.data = data.data() + start;
    return view;
}

// Reads an accessor as floats (count × components), converting normalised integers. A float that
// is not finite is refused: nothing downstream (bounds, sorting, interpolation) copes with one.
std::vector<float> readAccessor(const Context& ctx, const tinygltf::Model& m, int index, int wantComponents,
                                const char* what) {
    const AccessorView a = viewAccessor(ctx, m, index, wantComponents, what);
    const std::size_t comps = static_cast<std::size_t>(a.components);
    std::vector<float> out(a.count * comps, 0.0f);
    if (!a.data) return out;
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = a.data + i * a.stride;
        for (std::size_t c = 0; c < comps; ++c) {
            const unsigned char* q = p + c * static_cast<std::size_t>(a.componentSize);
            float f = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&f, q, 4);
                    if (!std::isfinite(f)) ctx.fail(std::string(what) + ": a value is not a finite number");
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = a.normalized ? *q / 255.0f : *q; break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    auto s = static_cast<std::int8_t>(*q);
                    f = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, q, 2);
                    f = a.normalized ? s / 65535.0f : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    std::int16_t s;
                    std::memcpy(&s, q, 2);
                    f = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t s;
                    std::memcpy(&s, q, 4);
                    f = static_cast<float>(s);
                    break;
                }
                default: ctx.fail(std::string(what) + ": unsupported component type");
            }
            out[i * comps + c] = f;
        }
    }
    return out;
}

// Reads an accessor of whole numbers exactly (indices, joints: glTF stores them as unsigned
// integers, never through a float), each checked to be below `limit`.
std::vector<std::uint32_t> readWholeNumbers(const Context& ctx, const tinygltf::Model& m, int index, int wantComponents,
                                            std::size_t limit, const char* what, const std::string& outOfRange) {
    const AccessorView a = viewAccessor(ctx, m, index, wantComponents, what);
    if (a.normalized ||
        (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        ctx.fail(std::string(what) + ": must be unsigned whole numbers");
    const std::size_t comps = static_cast<std::size_t>(a.components);
    std::vector<std::uint32_t> out(a.count * comps, 0);
    if (!a.data) {
        if (!out.empty() && limit == 0) ctx.fail(outOfRange);
        return out;
    }
    for (std::size_t i = 0; i < a.count; ++i) {
        for (std::size_t c = 0; c < comps; ++c) {
            const unsigned char* q = a.data + i * a.stride + c * static_cast<std::size_t>(a.componentSize);
            std::uint32_t v = 0;
            if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                v = *q;
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                std::uint16_t s;
                std::memcpy(&s, q, 2);
                v = s;
            } else {
                std::memcpy(&v, q, 4);
            }
            if (v >= limit) ctx.fail(outOfRange);
            out[i * comps + c] = v;
        }
    }
    return out;
}

std::vector<std::uint32_t> readIndices(const Context& ctx, const tinygltf::Model& m, int index, std::size_t vertices) {
    return readWholeNumbers(ctx, m, index, 1, vertices, "indices", "an index points past the mesh's vertices");
}

struct Manifest {
    std::string model;
    double frameRate = 0;
    std::string timeline;
    struct Label {
        std::string name;
        int first, last;
    };
    std::vector<Label> labels;
};

Manifest readManifest(const Context& ctx) {
    Manifest mf;
    if (!ctx.zip->contains(ModelLoader3D::MANIFEST_ENTRY)) return mf;
    json j;
    try {
        j = JsonReader::parse(toString(ctx.zip->read(ModelLoader3D::MANIFEST_ENTRY)));
    } catch (const json::exception& e) {
        ctx.fail(std::string("manifest.json does not parse: ") + e.what());
    }
    if (!j.is_object()) ctx.fail("manifest.json must hold an object");
    auto text = [&](const char* key) -> std::string {
        if (!j.contains(key) || j[key].is_null()) return {};
        if (!j[key].is_string()) ctx.fail(std::string("manifest member '") + key + "' must be a text");
        return j[key].get<std::string>();
    };
    std::string format = text("format");
    if (!format.empty() && format != "rabbit-model") ctx.fail("manifest format '" + format + "' is not a model");
    if (j.contains("version") && (!j["version"].is_number_integer() || j["version"] != json(1)))
        ctx.fail("manifest version must be 1");
    mf.model = text("model");
    mf.timeline = text("timeline");
    if (j.contains("frameRate")) {
        if (!j["frameRate"].is_number() || !(j["frameRate"].get<double>() > 0) || j["frameRate"].get<double>() > MAX_FRAME_RATE)
            ctx.fail("manifest member 'frameRate' must be a positive number up to " + std::to_string(int(MAX_FRAME_RATE)));
        mf.frameRate = j["frameRate"].get<double>();
    }
    if (j.contains("labels")) {
        if (!j["labels"].is_array()) ctx.fail("manifest member 'labels' must be a list");
        for (const json& l : j["labels"]) {
            if (!l.is_object() || !l.contains("name") || !l["name"].is_string() || !l.contains("first") ||
                !l["first"].is_number_integer() || !l.contains("last") || !l["last"].is_number_integer())
                ctx.fail("manifest 'labels' entries need a text 'name' and whole 'first' and 'last'");
            auto frame = [&](const char* key) {
                // Compared as JSON numbers, so that no huge or negative value is cut to an int first.
                if (l[key] < json(0) || l[key] > json(static_cast<std::int64_t>(MAX_FRAME)))
                    ctx.fail("label '" + l["name"].get<std::string>() + "': '" + key + "' is not a frame from 0 to " +
                             std::to_string(static_cast<std::int64_t>(MAX_FRAME)));
                return l[key].get<int>();
            };
            Manifest::Label label{l["name"].get<std::string>(), frame("first"), frame("last")};
            if (label.last < label.first) ctx.fail("label '" + label.name + "' ends before it starts");
            mf.labels.push_back(label);
        }
    }
    return mf;
}

std::shared_ptr<Texture3D> makeTexture(const Context& ctx, const tinygltf::Model& m, int textureIndex,
                                       std::map<int, std::shared_ptr<Texture3D>>& cache) {
    if (auto it = cache.find(textureIndex); it != cache.end()) return it->second;
    if (textureIndex < 0 || static_cast<std::size_t>(textureIndex) >= m.textures.size()) ctx.fail("a material names a missing texture");
    const tinygltf::Texture& t = m.textures[static_cast<std::size_t>(textureIndex)];
    if (t.source < 0 || static_cast<std::size_t>(t.source) >= m.images.size()) ctx.fail("a texture names a missing image");
    const tinygltf::Image& img = m.images[static_cast<std::size_t>(t.source)];
    if (img.image.empty() && !img.uri.empty() && img.uri.rfind("data:", 0) != 0 && !ctx.zip->contains(img.uri))
        ctx.fail("the picture '" + img.uri + "' is missing from the archive");
    if (img.image.empty() || img.component != 4) ctx.fail("image '" + img.uri + "' did not decode");
    bool repeat = true, smoothing = true;
    if (t.sampler >= 0 && static_cast<std::size_t>(t.sampler) < m.samplers.size()) {
        const tinygltf::Sampler& s = m.samplers[static_cast<std::size_t>(t.sampler)];
        repeat = s.wrapS != GLTF_CLAMP_TO_EDGE;
        smoothing = s.magFilter != GLTF_NEAREST;
    }
    auto tex = std::make_shared<Texture3D>(img.name.empty() ? img.uri : img.name,
                                           BitmapData(img.width, img.height, img.image), repeat, smoothing);
    cache[textureIndex] = tex;
    return tex;
}

// The glTF entry of the archive: the one the manifest names, or else the only .glb entry.
std::string modelEntry(const Context& ctx, const Manifest& mf) {
    std::string glbName = mf.model;
    if (glbName.empty()) {
        for (const std::string& e : ctx.zip->entries()) {
            if (e.size() > 4 && e.compare(e.size() - 4, 4, ".glb") == 0) {
                if (!glbName.empty()) ctx.fail("the archive holds more than one .glb file and no manifest names one");
                glbName = e;
            }
        }
    }
    if (glbName.empty() || !ctx.zip->contains(glbName)) ctx.fail("the archive holds no model file" + (glbName.empty() ? "" : " '" + glbName + "'"));
    return glbName;
}

// The binary glTF document of that entry, its pictures decoded out of the archive.
tinygltf::Model readDocument(const Context& ctx, const std::string& glbName) {
    Bytes glb = ctx.zip->read(glbName);
    tinygltf::TinyGLTF reader;
    reader.SetFsCallbacks({zipFileExists, zipExpandPath, zipReadFile, zipWriteFile, const_cast<ZipArchive*>(ctx.zip)});
    reader.SetImageLoader(decodeImage, const_cast<Context*>(&ctx));
    tinygltf::Model gm;
    std::string err, warn;
    if (glb.size() > std::numeric_limits<unsigned int>::max()) ctx.fail("model file too large");
    if (!reader.LoadBinaryFromMemory(&gm, &err, &warn, glb.data(), static_cast<unsigned int>(glb.size()), "")) {
        ctx.fail("'" + glbName + "' is not a readable binary glTF file: " + (err.empty() ? warn : err));
    }
    return gm;
}

// Materials, shared by every mesh that uses them.
std::vector<std::shared_ptr<Material3D>> readMaterials(const Context& ctx, const tinygltf::Model& gm) {
    std::map<int, std::shared_ptr<Texture3D>> textures;
    std::vector<std::shared_ptr<Material3D>> materials;
    for (const tinygltf::Material& gmat : gm.materials) {
        const auto& pbr = gmat.pbrMetallicRoughness;
        glm::vec4 base(1.0f);
        if (pbr.baseColorFactor.size() == 4) {
            auto f = toFloats<4>(ctx, pbr.baseColorFactor, "a material's colour");
            base = glm::vec4(f[0], f[1], f[2], f[3]);
        }
        std::shared_ptr<Texture3D> tex;
        if (pbr.baseColorTexture.index >= 0) tex = makeTexture(ctx, gm, pbr.baseColorTexture.index, textures);
        materials.push_back(std::make_shared<Material3D>(gmat.name, base, tex));
    }
    return materials;
}

// The joints and weights of a skinned primitive's `n` vertices, weights normalised.
void readSkinWeights(const Context& ctx, const tinygltf::Model& gm, const tinygltf::Mesh& mesh, int joints, int weights,
                     std::size_t n, MeshGeometry& geometry) {
    if (joints < 0 || weights < 0) ctx.fail("mesh '" + mesh.name + "' is skinned but has no joints or weights");
    // Joints are kept as 16-bit numbers; whether each names a joint of the skin is
    // checked once the skins are read.
    std::vector<std::uint32_t> js =
        readWholeNumbers(ctx, gm, joints, 4, std::size_t{1} << 16, "joints",
                         "mesh '" + mesh.name + "': a vertex names a missing joint");
    std::vector<float> ws = readAccessor(ctx, gm, weights, 4, "weights");
    if (js.size() != n * 4 || ws.size() != n * 4) ctx.fail("mesh '" + mesh.name + "': skin counts differ");
    for (std::size_t v = 0; v < n; ++v) {
        geometry.joints.emplace_back(static_cast<std::uint16_t>(js[v * 4]), static_cast<std::uint16_t>(js[v * 4 + 1]),
                                     static_cast<std::uint16_t>(js[v * 4 + 2]), static_cast<std::uint16_t>(js[v * 4 + 3]));
        glm::vec4 w(ws[v * 4], ws[v * 4 + 1], ws[v * 4 + 2], ws[v * 4 + 3]);
        float sum = w.x + w.y + w.z + w.w;
        geometry.weights.push_back(sum > 0 ? w / sum : glm::vec4(1, 0, 0, 0));
    }
}

// One primitive of a mesh: its vertices appended to the geometry, its triangles as a part of its
// own, and its material as that part's.
void readPrimitive(const Context& ctx, const tinygltf::Model& gm, const tinygltf::Mesh& mesh, const tinygltf::Primitive& prim,
                   bool skinned, const std::vector<std::shared_ptr<Material3D>>& materials, MeshGeometry& geometry,
                   std::vector<std::shared_ptr<Material3D>>& parts) {
    if (prim.mode != GLTF_TRIANGLES && prim.mode != -1)
        ctx.fail("mesh '" + mesh.name + "': only triangle lists are supported");
    auto attr = [&](const char* key) {
        auto it = prim.attributes.find(key);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    if (attr("POSITION") < 0) ctx.fail("mesh '" + mesh.name + "' has no positions");
    std::vector<float> pos = readAccessor(ctx, gm, attr("POSITION"), 3, "positions");
    std::size_t n = pos.size() / 3;
    std::size_t base = geometry.positions.size();
    std::vector<float> nor = attr("NORMAL") >= 0 ? readAccessor(ctx, gm, attr("NORMAL"), 3, "normals") : std::vector<float>(n * 3, 0.0f);
    std::vector<float> uv = attr("TEXCOORD_0") >= 0 ? readAccessor(ctx, gm, attr("TEXCOORD_0"), 2, "texture coordinates") : std::vector<float>(n * 2, 0.0f);
    if (nor.size() != n * 3 || uv.size() != n * 2) ctx.fail("mesh '" + mesh.name + "': attribute counts differ");
    for (std::size_t v = 0; v < n; ++v) {
        geometry.positions.push_back(mirror(glm::vec3(pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2])));
        geometry.normals.push_back(mirror(glm::vec3(nor[v * 3], nor[v * 3 + 1], nor[v * 3 + 2])));
        geometry.uvs.emplace_back(uv[v * 2], uv[v * 2 + 1]);
    }
    if (skinned) readSkinWeights(ctx, gm, mesh, attr("JOINTS_0"), attr("WEIGHTS_0"), n, geometry);
    MeshGeometry::Part part;
    if (prim.indices >= 0) {
        part.indices = readIndices(ctx, gm, prim.indices, n);
    } else {
        part.indices.resize(n);
        for (std::size_t v = 0; v < n; ++v) part.indices[v] = static_cast<std::uint32_t>(v);
    }
    if (part.indices.size() % 3) ctx.fail("mesh '" + mesh.name + "': a triangle list of " + std::to_string(part.indices.size()) + " indices");
    for (auto& idx : part.indices) idx += static_cast<std::uint32_t>(base);
    if (prim.material >= 0) {
        if (static_cast<std::size_t>(prim.material) >= materials.size()) ctx.fail("mesh '" + mesh.name + "' names a missing material");
        parts.push_back(materials[static_cast<std::size_t>(prim.material)]);
    } else {
        parts.push_back(nullptr);
    }
    part.material = static_cast<int>(parts.size()) - 1;
    geometry.parts.push_back(std::move(part));
}

// The mesh node of a node with a mesh: every primitive of the mesh, one part each.
std::shared_ptr<Mesh3D> readMesh(const Context& ctx, const tinygltf::Model& gm, const tinygltf::Node& gn, const std::string& name,
                                 const std::vector<std::shared_ptr<Material3D>>& materials) {
    if (static_cast<std::size_t>(gn.mesh) >= gm.meshes.size()) ctx.fail("node '" + name + "' names a missing mesh");
    const tinygltf::Mesh& mesh = gm.meshes[static_cast<std::size_t>(gn.mesh)];
    auto geometry = std::make_shared<MeshGeometry>();
    std::vector<std::shared_ptr<Material3D>> parts;
    for (const tinygltf::Primitive& prim : mesh.primitives) readPrimitive(ctx, gm, mesh, prim, gn.skin >= 0, materials, *geometry, parts);
    return std::make_shared<Mesh3D>(name, geometry, parts, nullptr, ctx.asset);
}

// A node's transform: its matrix, or its translation, rotation and scale, mirrored into our space.
void readTransform(const Context& ctx, const tinygltf::Node& gn, Object3D& node) {
    glm::vec3 t(0.0f), s(1.0f);
    glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
    if (gn.matrix.size() == 16) {
        glm::mat4 m = glm::make_mat4(toFloats<16>(ctx, gn.matrix, "a node's matrix").data());
        glm::vec3 skew;
        glm::vec4 persp;
        glm::decompose(m, s, r, t, skew, persp);
    } else {
        if (gn.translation.size() == 3) {
            auto f = toFloats<3>(ctx, gn.translation, "a node's translation");
            t = glm::vec3(f[0], f[1], f[2]);
        }
        if (gn.rotation.size() == 4) {
            auto f = toFloats<4>(ctx, gn.rotation, "a node's rotation");
            r = glm::normalize(glm::quat(f[3], f[0], f[1], f[2]));
        }
        if (gn.scale.size() == 3) {
            auto f = toFloats<3>(ctx, gn.scale, "a node's scale");
            s = glm::vec3(f[0], f[1], f[2]);
        }
    }
    node.setPosition(mirror(t));
    node.setOrientation(mirror(r));
    node.setScale3(s);
}

// The scene nodes, one per glTF node and in its order: a mesh node for a node with a mesh, a
// plain object otherwise, each with its transform.
std::vector<std::shared_ptr<Object3D>> readNodes(const Context& ctx, const tinygltf::Model& gm,
                                                 const std::vector<std::shared_ptr<Material3D>>& materials) {
    const std::size_t nodeCount = gm.nodes.size();
    std::vector<std::shared_ptr<Object3D>> nodes(nodeCount);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        const tinygltf::Node& gn = gm.nodes[i];
        std::string name = gn.name;
        if (name.empty() && gn.mesh >= 0 && static_cast<std::size_t>(gn.mesh) < gm.meshes.size())
            name = gm.meshes[static_cast<std::size_t>(gn.mesh)].name;
        if (gn.mesh >= 0)
            nodes[i] = readMesh(ctx, gm, gn, name, materials);
        else
            nodes[i] = std::make_shared<Object3D>(name);
        readTransform(ctx, gn, *nodes[i]);
    }
    return nodes;
}

// The skin of a mesh node: its joints, which may be any nodes, and their bind matrices; every
// vertex must name one of its joints.
void readSkin(const Context& ctx, const tinygltf::Model& gm, const tinygltf::Skin& gs,
              const std::vector<std::shared_ptr<Object3D>>& nodes, Mesh3D& mesh) {
    auto skin = std::make_unique<Skin>();
    std::vector<float> ibm;
    if (gs.inverseBindMatrices >= 0) ibm = readAccessor(ctx, gm, gs.inverseBindMatrices, 16, "inverse bind matrices");
    if (!ibm.empty() && ibm.size() != gs.joints.size() * 16) ctx.fail("skin '" + gs.name + "': bind matrices and joints differ");
    for (std::size_t j = 0; j < gs.joints.size(); ++j) {
        int jn = gs.joints[j];
        if (jn < 0 || static_cast<std::size_t>(jn) >= nodes.size()) ctx.fail("skin '" + gs.name + "' names a missing joint");
        skin->joints.push_back(nodes[static_cast<std::size_t>(jn)]);
        skin->inverseBind.push_back(ibm.empty() ? glm::mat4(1.0f) : mirror(glm::make_mat4(ibm.data() + j * 16)));
    }
    for (const glm::u16vec4& js : mesh.geometry().joints)
        if (std::max({js.x, js.y, js.z, js.w}) >= skin->joints.size()) ctx.fail("mesh '" + mesh.name() + "': a vertex names a missing joint");
    mesh.setSkin(std::move(skin));
}

// Skins (after all nodes exist: joints may be anywhere).
void readSkins(const Context& ctx, const tinygltf::Model& gm, const std::vector<std::shared_ptr<Object3D>>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const tinygltf::Node& gn = gm.nodes[i];
        if (gn.skin < 0) continue;
        auto* mesh = dynamic_cast<Mesh3D*>(nodes[i].get());
        if (!mesh) continue;
        if (static_cast<std::size_t>(gn.skin) >= gm.skins.size()) ctx.fail("node '" + gn.name + "' names a missing skin");
        readSkin(ctx, gm, gm.skins[static_cast<std::size_t>(gn.skin)], nodes, *mesh);
    }
}

// The node tree: each node's children put under it. Returns which nodes have a parent. A node
// that is its own ancestor is refused before anything is linked: a loop of nodes would own
// itself (never freed) and every walk down the tree would go round it for ever.
std::vector<bool> readHierarchy(const Context& ctx, const tinygltf::Model& gm, const std::vector<std::shared_ptr<Object3D>>& nodes) {
    constexpr std::size_t NO_PARENT = static_cast<std::size_t>(-1);
    const std::size_t nodeCount = nodes.size();
    std::vector<std::size_t> parent(nodeCount, NO_PARENT);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        for (int c : gm.nodes[i].children) {
            if (c < 0 || static_cast<std::size_t>(c) >= nodeCount || parent[static_cast<std::size_t>(c)] != NO_PARENT || static_cast<std::size_t>(c) == i)
                ctx.fail("the node tree is broken");
            parent[static_cast<std::size_t>(c)] = i;
        }
    }
    // Each node has one parent at most: a walk up from a node either reaches a root, or a node
    // already known to reach one, or comes back onto its own path, which is a loop. Every node is
    // walked over once.
    enum class Walk : unsigned char { Unseen, OnPath, ReachesRoot };
    std::vector<Walk> walk(nodeCount, Walk::Unseen);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        std::size_t up = i;
        while (up != NO_PARENT && walk[up] == Walk::Unseen) {
            walk[up] = Walk::OnPath;
            up = parent[up];
        }
        if (up != NO_PARENT && walk[up] == Walk::OnPath)
            ctx.fail("the node tree is broken: node " + std::to_string(up) + " ('" + gm.nodes[up].name + "') is its own ancestor");
        for (up = i; up != NO_PARENT && walk[up] == Walk::OnPath; up = parent[up]) walk[up] = Walk::ReachesRoot;
    }
    std::vector<bool> hasParent(nodeCount, false);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        for (int c : gm.nodes[i].children) {
            hasParent[static_cast<std::size_t>(c)] = true;
            nodes[i]->addChild(nodes[static_cast<std::size_t>(c)]);
        }
    }
    return hasParent;
}

// One channel of an animation, its keys mirrored into our space; none for a channel that moves
// no node of the file or that animates what our models do not use.
std::optional<AnimationChannel> readChannel(const Context& ctx, const tinygltf::Model& gm, const tinygltf::Animation& ga,
                                            const tinygltf::AnimationChannel& gc,
                                            const std::vector<std::shared_ptr<Object3D>>& nodes) {
    if (gc.sampler < 0 || static_cast<std::size_t>(gc.sampler) >= ga.samplers.size()) ctx.fail("animation '" + ga.name + "' names a missing sampler");
    if (gc.target_node < 0 || static_cast<std::size_t>(gc.target_node) >= nodes.size()) return std::nullopt;
    const tinygltf::AnimationSampler& gs = ga.samplers[static_cast<std::size_t>(gc.sampler)];
    AnimationChannel ch;
    ch.target = nodes[static_cast<std::size_t>(gc.target_node)];
    if (gc.target_path == "translation") ch.path = AnimationChannel::Path::Translation;
    else if (gc.target_path == "rotation") ch.path = AnimationChannel::Path::Rotation;
    else if (gc.target_path == "scale") ch.path = AnimationChannel::Path::Scale;
    else return std::nullopt;  // morph weights: not used by our models
    ch.interpolation = gs.interpolation == "STEP" ? AnimationChannel::Interpolation::Step : AnimationChannel::Interpolation::Linear;
    ch.times = readAccessor(ctx, gm, gs.input, 1, "animation times");
    const int comps = ch.path == AnimationChannel::Path::Rotation ? 4 : 3;
    std::vector<float> out = readAccessor(ctx, gm, gs.output, comps, "animation values");
    const bool cubic = gs.interpolation == "CUBICSPLINE";
    std::size_t perKey = cubic ? 3 : 1;  // cubic keys carry in- and out-tangents around the value
    if (out.size() != ch.times.size() * perKey * static_cast<std::size_t>(comps))
        ctx.fail("animation '" + ga.name + "': times and values differ");
    // The times are finite (readAccessor refuses the rest), so this order check means what it says.
    if (!std::is_sorted(ch.times.begin(), ch.times.end())) ctx.fail("animation '" + ga.name + "': times go backwards");
    for (std::size_t k = 0; k < ch.times.size(); ++k) {
        const float* v = out.data() + (k * perKey + (cubic ? 1 : 0)) * static_cast<std::size_t>(comps);
        if (ch.path == AnimationChannel::Path::Rotation) {
            glm::quat q = mirror(glm::normalize(glm::quat(v[3], v[0], v[1], v[2])));
            ch.values.emplace_back(q.x, q.y, q.z, q.w);
        } else if (ch.path == AnimationChannel::Path::Translation) {
            ch.values.emplace_back(mirror(glm::vec3(v[0], v[1], v[2])), 0.0f);
        } else {
            ch.values.emplace_back(v[0], v[1], v[2], 0.0f);
        }
    }
    return ch;
}

// One animation as a clip: its channels with keys, from the first key of any of them to the last.
AnimationClip readClip(const Context& ctx, const tinygltf::Model& gm, const tinygltf::Animation& ga,
                       const std::vector<std::shared_ptr<Object3D>>& nodes, double frameRate) {
    AnimationClip clip;
    clip.name = ga.name;
    bool any = false;
    for (const tinygltf::AnimationChannel& gc : ga.channels) {
        std::optional<AnimationChannel> ch = readChannel(ctx, gm, ga, gc, nodes);
        if (!ch || ch->times.empty()) continue;
        if (std::fabs(ch->times.front() * frameRate) > MAX_FRAME || std::fabs(ch->times.back() * frameRate) > MAX_FRAME)
            ctx.fail("animation '" + ga.name + "': keys lie beyond frame " + std::to_string(static_cast<std::int64_t>(MAX_FRAME)));
        clip.start = any ? std::min(clip.start, ch->times.front()) : ch->times.front();
        clip.end = any ? std::max(clip.end, ch->times.back()) : ch->times.back();
        any = true;
        clip.channels.push_back(std::move(*ch));
    }
    return clip;
}

// The animations at the manifest's frame rate, with the timeline its labels refer to.
std::shared_ptr<AnimationLibrary> readAnimations(const Context& ctx, const tinygltf::Model& gm,
                                                 const std::vector<std::shared_ptr<Object3D>>& nodes, const Manifest& mf) {
    auto library = std::make_shared<AnimationLibrary>();
    library->frameRate = mf.frameRate > 0 ? mf.frameRate : 60.0;
    for (const tinygltf::Animation& ga : gm.animations) library->clips.push_back(readClip(ctx, gm, ga, nodes, library->frameRate));
    if (!mf.timeline.empty()) {
        library->timeline = library->findClip(mf.timeline);
        if (library->timeline < 0) ctx.fail("the manifest's timeline '" + mf.timeline + "' is not an animation of the model");
    }
    if (!mf.labels.empty() && library->clips.empty()) ctx.fail("the manifest labels frames of a model without animations");
    return library;
}

// The model root holds the scene's root nodes.
void addRoots(const Context& ctx, const tinygltf::Model& gm, const std::vector<std::shared_ptr<Object3D>>& nodes,
              const std::vector<bool>& hasParent, Model3D& model) {
    const std::size_t nodeCount = nodes.size();
    std::vector<int> roots;
    if (!gm.scenes.empty()) {
        int sceneIndex = gm.defaultScene >= 0 && static_cast<std::size_t>(gm.defaultScene) < gm.scenes.size() ? gm.defaultScene : 0;
        roots = gm.scenes[static_cast<std::size_t>(sceneIndex)].nodes;
    } else {
        for (std::size_t i = 0; i < nodeCount; ++i)
            if (!hasParent[i]) roots.push_back(static_cast<int>(i));
    }
    for (int r : roots) {
        if (r < 0 || static_cast<std::size_t>(r) >= nodeCount || hasParent[static_cast<std::size_t>(r)]) ctx.fail("the scene names a node that is not a root");
        model.addChild(nodes[static_cast<std::size_t>(r)]);
    }
}

// Every mesh plays the model's labels.
void addAnimators(const std::vector<std::shared_ptr<Object3D>>& nodes, const std::shared_ptr<AnimationLibrary>& library,
                  const Manifest& mf) {
    if (library->clips.empty()) return;
    for (auto& node : nodes) {
        if (auto* mesh = dynamic_cast<Mesh3D*>(node.get())) {
            auto animator = std::make_unique<Animator>(*mesh, library);
            for (const auto& l : mf.labels) animator->addLabel(l.name, l.first, l.last);
            mesh->setAnimator(std::move(animator));
        }
    }
}

}  // namespace

std::shared_ptr<Model3D> ModelLoader3D::parse(ByteView zipBytes, const std::string& assetName) {
    ZipArchive zip = ZipArchive::open(zipBytes, assetName);
    Context ctx{assetName, &zip};
    const Manifest mf = readManifest(ctx);
    const tinygltf::Model gm = readDocument(ctx, modelEntry(ctx, mf));
    const std::vector<std::shared_ptr<Material3D>> materials = readMaterials(ctx, gm);
    const std::vector<std::shared_ptr<Object3D>> nodes = readNodes(ctx, gm, materials);
    readSkins(ctx, gm, nodes);
    const std::vector<bool> hasParent = readHierarchy(ctx, gm, nodes);
    auto library = readAnimations(ctx, gm, nodes, mf);
    auto model = std::make_shared<Model3D>(assetName, library, mf.frameRate);
    addRoots(ctx, gm, nodes, hasParent, *model);
    addAnimators(nodes, library, mf);
    return model;
}

Promise<std::shared_ptr<Model3D>> ModelLoader3D::load(Bytes zipBytes, std::string assetName) {
    // A handler runs on a later turn, and what it throws rejects the promise.
    auto bytes = std::make_shared<Bytes>(std::move(zipBytes));
    return Promise<void>::resolved().then([bytes, assetName] { return parse(*bytes, assetName); });
}

}  // namespace platform
