#include "support/assets/AssetGenerator.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "assets/decryptAsset.h"
#include "support/ModelFixtures.h"
#include "support/SoundFixtures.h"
#include "support/TimelineFixtures.h"

namespace testsupport {

namespace {

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string fileNameOf(const std::string& id) {
    std::string f = id;
    for (char& c : f)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') c = '_';
    return f;
}

std::string extensionOf(const std::string& type) {
    if (type == "XML") return ".xml";
    if (type == "JSON") return ".json";
    if (type == "PNG_TEXTURE" || type == "PNG_SPRITE_SHEET") return ".png";
    if (type == "PACKED_TEXTURE" || type == "PACKED_SPRITE_SHEET") return ".packed";
    if (type == "SE" || type == "BGM") return ".mp3";
    return ".zip";
}

platform::Bytes noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    platform::Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// A document of about `size` bytes, for throughput runs.
std::string filler(const std::string& type, std::size_t size) {
    std::string out = type == "XML" ? "<root>" : "{\"rows\":[";
    for (int i = 0; out.size() < size; ++i) {
        if (type == "XML")
            out += "<row id=\"" + std::to_string(i) + "\" x=\"1.5\" y=\"-2\">text of row " + std::to_string(i) + "</row>";
        else
            out += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) + ",\"x\":1.5,\"name\":\"row " +
                   std::to_string(i) + "\"}";
    }
    return out + (type == "XML" ? "</root>" : "]}");
}

void writeBytes(const std::filesystem::path& p, const platform::Bytes& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("[AssetGenerator] cannot write " + p.string());
}

std::vector<AssetGenerator::Picture> parsePictures(const std::string& spec, const std::string& line) {
    std::vector<AssetGenerator::Picture> out;
    std::stringstream in(spec);
    int x = 0;
    for (std::string item; std::getline(in, item, ',');) {
        AssetGenerator::Picture p;
        std::string rest = item;
        if (auto at = rest.find('@'); at != std::string::npos) {
            if (std::sscanf(rest.c_str() + at + 1, "%lf;%lf", &p.pivotX, &p.pivotY) != 2)
                throw std::invalid_argument("[AssetGenerator] bad pivot (@PX;PY) in: " + line);
            p.hasPivot = true;
            rest = rest.substr(0, at);
        }
        if (auto colon = rest.find(':'); colon != std::string::npos) {
            if (std::sscanf(rest.c_str() + colon + 1, "%dx%d", &p.width, &p.height) != 2)
                throw std::invalid_argument("[AssetGenerator] bad picture size in: " + line);
            rest = rest.substr(0, colon);
        }
        p.name = rest;
        p.x = x;
        x += p.width;
        out.push_back(p);
    }
    return out;
}

}  // namespace

platform::Bytes AssetGenerator::enciphered(std::string_view text) { return rabbit::encryptAsset(platform::bytesOf(text)); }

platform::Bytes AssetGenerator::signedFile(platform::ByteView content) {
    // Built by copy, not vector insert, which GCC 12 misreads at -O3.
    static constexpr std::uint8_t kSignature[4] = {'S', 'I', 'G', '4'};
    platform::Bytes out(sizeof kSignature + content.size());
    std::copy(std::begin(kSignature), std::end(kSignature), out.begin());
    std::copy(content.begin(), content.end(), out.begin() + sizeof kSignature);
    return out;
}

platform::Bytes AssetGenerator::png(int width, int height, std::uint32_t rgba) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    platform::Bytes out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<platform::Bytes*>(ctx);
            auto* d = static_cast<std::uint8_t*>(data);
            const std::size_t at = o->size();
            o->resize(at + static_cast<std::size_t>(size));
            std::copy(d, d + size, o->begin() + static_cast<std::ptrdiff_t>(at));
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

std::string AssetGenerator::atlasXml(const std::string& imagePath, const std::vector<Picture>& pictures) {
    std::ostringstream x;
    x << "<TextureAtlas imagePath=\"" << imagePath << "\">\n";
    for (const auto& p : pictures) {
        x << "  <SubTexture name=\"" << p.name << "\" x=\"" << p.x << "\" y=\"" << p.y << "\" width=\"" << p.width
          << "\" height=\"" << p.height << "\"";
        if (p.hasPivot) x << " pivotX=\"" << p.pivotX << "\" pivotY=\"" << p.pivotY << "\"";
        x << "/>\n";
    }
    x << "</TextureAtlas>\n";
    return x.str();
}

platform::Bytes AssetGenerator::tone(double seconds, double frequency, const std::string& format) {
    SoundFormat f = format == "ogg" ? SoundFormat::Ogg : format == "wav" ? SoundFormat::Wav : SoundFormat::Mp3;
    auto samples = sineWave(frequency, seconds, 0.5);
    return encodeSound(samples, 44100, 2, f);
}

AssetGenerator::Set AssetGenerator::build(const std::string& description) {
    Set set;
    std::istringstream in(description);
    std::uint32_t seed = 1;
    for (std::string raw; std::getline(in, raw);) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto head = words(line);
        if (head[0] == "rule" || head[0] == "family") {
            auto colon = line.find(':');
            if (colon == std::string::npos) throw std::invalid_argument("[AssetGenerator] no ':' in: " + line);
            auto left = words(line.substr(0, colon));
            if (left.size() != 2) throw std::invalid_argument("[AssetGenerator] one name before ':' in: " + line);
            auto list = words(line.substr(colon + 1));
            (head[0] == "rule" ? set.rules : set.families).emplace_back(left[1], list);
            continue;
        }
        if (head[0] == "catalogue") {
            if (head.size() != 2) throw std::invalid_argument("[AssetGenerator] catalogue takes one name: " + line);
            set.catalogueName = head[1];
            continue;
        }
        if (head.size() < 2) throw std::invalid_argument("[AssetGenerator] an entry needs a type and an id: " + line);
        Entry e;
        e.type = head[0];
        e.id = head[1];
        e.name = e.id;
        std::string text;
        bool hasText = false;
        std::string keys = line;
        if (auto t = line.find(" text:"); t != std::string::npos) {
            text = trim(line.substr(t + 6));
            hasText = true;
            keys = line.substr(0, t);
        }
        bool plain = false, corrupt = false, noRemote = false;
        std::size_t bytes = 0;
        int width = 4, height = 4;
        std::uint32_t color = 0xff0000ffu;
        double seconds = 0.25, frequency = 440;
        std::string format = "mp3", pictures, local, remote;
        auto kv = words(keys);
        for (std::size_t i = 2; i < kv.size(); ++i) {
            const std::string& w = kv[i];
            auto eq = w.find('=');
            std::string k = w.substr(0, eq), v = eq == std::string::npos ? "" : w.substr(eq + 1);
            if (k == "plain") plain = true;
            else if (k == "corrupt") corrupt = true;
            else if (k == "noremote") noRemote = true;
            else if (k == "name") e.name = v;
            else if (k == "rev") e.revision = std::stoi(v);
            else if (k == "local") local = v;
            else if (k == "remote") remote = v;
            else if (k == "bytes") bytes = std::stoul(v);
            else if (k == "size") {
                if (std::sscanf(v.c_str(), "%dx%d", &width, &height) != 2)
                    throw std::invalid_argument("[AssetGenerator] bad size in: " + line);
            } else if (k == "color") color = static_cast<std::uint32_t>(std::stoul(v, nullptr, 16));
            else if (k == "seconds") seconds = std::stod(v);
            else if (k == "tone") frequency = std::stod(v);
            else if (k == "format") format = v;
            else if (k == "pictures") pictures = v;
            else if (k.rfind("opt.", 0) == 0) {
                auto parsed = nlohmann::json::parse(v, nullptr, false);
                e.option[k.substr(4)] = parsed.is_discarded() ? nlohmann::json(v) : parsed;
            } else
                throw std::invalid_argument("[AssetGenerator] unknown key " + k + " in: " + line);
        }
        e.file = fileNameOf(e.id) + extensionOf(e.type);
        e.local = local.empty() ? "cache:/" + e.file : local;
        if (!noRemote) e.remote = remote.empty() ? "netwk:/" + e.file : remote;
        if (plain) e.option["non_encrypted"] = true;

        if (e.type == "XML" || e.type == "JSON") {
            std::string doc = hasText ? text : bytes ? filler(e.type, bytes) : (e.type == "XML" ? "<root/>" : "{}");
            e.content = enciphered(doc);
            if (corrupt) e.content.back() ^= 0x5a, e.content.resize(e.content.size() - 3);
        } else if (e.type == "PNG_TEXTURE" || e.type == "PNG_SPRITE_SHEET") {
            platform::Bytes image;
            if (e.type == "PNG_SPRITE_SHEET") {
                e.pictures = parsePictures(pictures.empty() ? e.id + "0000" : pictures, line);
                int w = 0, h = 1;
                for (const auto& p : e.pictures) w += p.width, h = std::max(h, p.height);
                image = png(std::max(w, 1), h, color);
                e.atlasFile = fileNameOf(e.id) + ".xml";
                e.atlas = enciphered(atlasXml(e.file, e.pictures));
            } else {
                image = png(width, height, color);
            }
            if (corrupt) image = noise(image.size(), seed++);
            e.content = plain ? image : signedFile(image);
        } else if (e.type == "SE" || e.type == "BGM") {
            e.content = signedFile(corrupt ? noise(512, seed++) : tone(seconds, frequency, format));
        } else if (e.type == "REEL_TIMELINE" && !bytes) {
            // The rabbit test bundle, zipped by the timeline tool.
            e.content = signedFile(corrupt ? noise(256, seed++) : rabbitTimelineZip());
        } else if (e.type == "MODEL3D" && !bytes) {
            // The two-bone test model, zipped by the model tool.
            e.content = signedFile(corrupt ? noise(256, seed++) : twoBoneModelZip());
        } else {
            e.content = signedFile(noise(bytes ? bytes : 64, seed++));
        }
        set.entries.push_back(std::move(e));
    }
    return set;
}

const AssetGenerator::Entry& AssetGenerator::Set::entry(const std::string& id) const {
    for (const auto& e : entries)
        if (e.id == id) return e;
    throw std::invalid_argument("[AssetGenerator] no entry " + id);
}

nlohmann::json AssetGenerator::Entry::toJson() const {
    nlohmann::json j{{"type", type}, {"id", id}, {"name", name}, {"local", local}, {"revision", revision}};
    j["remote"] = remote ? nlohmann::json(*remote) : nlohmann::json(nullptr);
    if (!option.empty()) j["option"] = option;
    return j;
}

nlohmann::json AssetGenerator::Set::catalogue() const {
    nlohmann::json ids = nlohmann::json::array(), families = nlohmann::json::array();
    for (const auto& e : entries) ids.push_back(e.toJson());
    for (const auto& [name, list] : this->families) families.push_back({{"name", name}, {"family", list}});
    return {{"ids", ids}, {"families", families}};
}

std::string AssetGenerator::Set::catalogueText() const {
    // Every line ends in a comment, as the asset tooling writes them.
    std::ostringstream out;
    out << "{ // asset catalogue\n  \"ids\": [ // " << entries.size() << " entries\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        out << "    " << entries[i].toJson().dump() << (i + 1 < entries.size() ? "," : "") << " // " << entries[i].type
            << '\n';
    out << "  ],\n  \"families\": [\n";
    for (std::size_t i = 0; i < families.size(); ++i)
        out << "    " << nlohmann::json{{"name", families[i].first}, {"family", families[i].second}}.dump()
            << (i + 1 < families.size() ? "," : "") << " // family\n";
    out << "  ]\n}\n";
    return out.str();
}

nlohmann::json AssetGenerator::Set::ruleFile() const {
    nlohmann::json rulesJson = nlohmann::json::array();
    for (const auto& [name, models] : rules) rulesJson.push_back({{"name", name}, {"models", models}});
    return rulesJson;
}

AssetGenerator::Set AssetGenerator::write(const std::string& description, const std::filesystem::path& folder) {
    Set set = build(description);
    write(set, folder);
    return set;
}

void AssetGenerator::write(const Set& set, const std::filesystem::path& folder) {
    writeBytes(folder / "assets-rule.json", enciphered(set.ruleFile().dump()));
    writeBytes(folder / set.catalogueName, enciphered(set.catalogueText()));
    for (const auto& e : set.entries) {
        writeBytes(folder / e.file, e.content);
        if (!e.atlasFile.empty()) writeBytes(folder / e.atlasFile, e.atlas);
    }
}

}  // namespace testsupport
