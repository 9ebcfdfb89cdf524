/*
 * Turns a line-based text description into a set of asset entries whose file contents are made in
 * memory. `build` reads each line as a list (rule, family or catalogue name) or as an entry,
 * collects the entry's keys over per-line defaults, then makes content to suit its type. Line
 * parsing, enciphering, signing and the atlas XML come from the content tool's tree, while sounds,
 * the timeline and the model come from the other fixtures. `write` builds the whole set before it
 * stores anything.
 */
#include "support/assets/AssetGenerator.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/ModelFixtures.h"
#include "support/SoundFixtures.h"
#include "support/TimelineFixtures.h"

namespace testsupport {

namespace {

// The generator is seeded explicitly, so the same seed and length give the same bytes on each run.
// Each byte is the low 8 bits of one draw.
platform::Bytes noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    platform::Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// A document of about `size` bytes, for throughput runs.
std::string filler(const std::string& type, std::size_t size) {
    std::string out = type == "XML" ? "<root>" : "{\"rows\":[";
    // The size is tested before each row is added, so the document passes `size` by up to one row
    // plus the closing part. A size smaller than the opening gives a document without rows.
    for (int i = 0; out.size() < size; ++i) {
        if (type == "XML")
            out += "<row id=\"" + std::to_string(i) + "\" x=\"1.5\" y=\"-2\">text of row " + std::to_string(i) + "</row>";
        else
            out += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) + ",\"x\":1.5,\"name\":\"row " +
                   std::to_string(i) + "\"}";
    }
    return out + (type == "XML" ? "</root>" : "]}");
}

// Places the pictures side by side from x 0. For example "a:10x20@5;6,b:8x8" gives a at x 0, 10 by
// 20 with pivot (5, 6), and b at x 10 without a pivot. A picture without a size keeps the defaults
// of Picture.
std::vector<AssetGenerator::Picture> parsePictures(const std::string& spec, const std::string& line) {
    std::vector<AssetGenerator::Picture> out;
    std::stringstream in(spec);
    int x = 0;
    for (std::string item; std::getline(in, item, ',');) {
        AssetGenerator::Picture p;
        std::string rest = item;
        // The pivot is cut off before the size, because cutting at the colon drops everything
        // after it and would take the pivot along.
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

platform::Bytes AssetGenerator::png(int width, int height, std::uint32_t rgba) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // The highest byte goes first, so 0xff0000ff becomes ff, 00, 00, ff: opaque red.
        pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    return Set::png(width, height, pixels);
}

platform::Bytes AssetGenerator::tone(double seconds, double frequency, const std::string& format) {
    // A format other than "ogg" or "wav" falls back to MP3.
    SoundFormat f = format == "ogg" ? SoundFormat::Ogg : format == "wav" ? SoundFormat::Wav : SoundFormat::Mp3;
    // sineWave's defaults, 44100 frames a second and two channels, must agree with the values
    // given to encodeSound below.
    auto samples = sineWave(frequency, seconds, 0.5);
    return encodeSound(samples, 44100, 2, f);
}

AssetGenerator::Set AssetGenerator::build(const std::string& description) {
    Set set;
    std::istringstream in(description);
    // The seed goes up with each noise file, so noise differs between entries of one set but
    // repeats when the same description is built again.
    std::uint32_t seed = 1;
    for (std::string raw; std::getline(in, raw);) {
        std::string line = Set::trim(raw);
        // "#" counts only as the first character of the trimmed line; later in a line it is
        // ordinary text.
        if (line.empty() || line[0] == '#') continue;
        if (auto list = Set::parseListLine(line)) {
            // A later catalogue line replaces the name of an earlier one, while rules and families
            // add up in the order written.
            if (list->kind == "catalogue") set.catalogueName = list->name;
            else (list->kind == "rule" ? set.rules : set.families).emplace_back(list->name, list->items);
            continue;
        }
        auto parsed = Set::parseEntryLine(line);
        Entry& e = parsed.entry;
        bool corrupt = false;
        std::size_t bytes = 0;
        int width = 4, height = 4;
        std::uint32_t color = 0xff0000ffu;
        double seconds = 0.25, frequency = 440;
        std::string format = "mp3", pictures;
        // Keys are read before the type is looked at, so a known key that the type has no use for
        // is accepted and ignored. An unknown key throws.
        for (const auto& [k, v] : parsed.keys) {
            try {
                if (k == "corrupt") corrupt = true;
                else if (k == "bytes") bytes = std::stoul(v);
                else if (k == "size") {
                    if (std::sscanf(v.c_str(), "%dx%d", &width, &height) != 2)
                        throw std::invalid_argument("[AssetGenerator] bad size in: " + line);
                } else if (k == "color") color = static_cast<std::uint32_t>(std::stoul(v, nullptr, 16));
                else if (k == "seconds") seconds = std::stod(v);
                else if (k == "tone") frequency = std::stod(v);
                else if (k == "format") format = v;
                else if (k == "pictures") pictures = v;
                else
                    throw std::invalid_argument("[AssetGenerator] unknown key " + k + " in: " + line);
            } catch (const std::invalid_argument&) {
                throw;
            } catch (const std::logic_error&) {
                // A number too large for its type raises std::out_of_range, which is a logic_error
                // and is turned into invalid_argument here. The handler above must stay first,
                // because invalid_argument is a logic_error as well.
                throw std::invalid_argument("[AssetGenerator] bad value of " + k + " in: " + line);
            }
        }

        if (e.type == "XML" || e.type == "JSON") {
            // Given text wins over `bytes`, and the smallest empty document is used when neither
            // is present.
            std::string doc = parsed.text ? *parsed.text : bytes ? filler(e.type, bytes) : (e.type == "XML" ? "<root/>" : "{}");
            e.content = enciphered(doc);
            if (corrupt) e.content.back() ^= 0x5a, e.content.resize(e.content.size() - 3);
        } else if (e.type == "PNG_TEXTURE" || e.type == "PNG_SPRITE_SHEET") {
            platform::Bytes image;
            if (e.type == "PNG_SPRITE_SHEET") {
                e.pictures = parsePictures(pictures.empty() ? e.id + "0000" : pictures, line);
                int w = 0, h = 1;
                // The sheet is as wide as all its pictures together and as high as the tallest:
                // 10x20 and 8x8 need 18x20. The lower bounds keep the image at least one pixel
                // each way.
                for (const auto& p : e.pictures) w += p.width, h = std::max(h, p.height);
                image = png(std::max(w, 1), h, color);
                e.atlasFile = Set::fileNameOf(e.id) + ".xml";
                // The atlas uses the x positions set by parsePictures, so both must assume the
                // same gapless row. `corrupt` spoils only the image; the atlas stays readable.
                e.atlas = enciphered(atlasXml(e.file, e.pictures));
            } else {
                image = png(width, height, color);
            }
            // The noise is as long as the PNG it replaces, so only the contents differ, not the
            // size.
            if (corrupt) image = noise(image.size(), seed++);
            e.content = parsed.plain ? image : signedFile(image);
        } else if (e.type == "SE" || e.type == "BGM") {
            e.content = signedFile(corrupt ? noise(512, seed++) : tone(seconds, frequency, format));
        } else if (e.type == "REEL_TIMELINE" && !bytes) {
            // The rabbit test bundle, zipped by the timeline tool.
            e.content = signedFile(corrupt ? noise(256, seed++) : rabbitTimelineZip());
        } else if (e.type == "MODEL3D" && !bytes) {
            // The two-bone test model, zipped by the model tool.
            e.content = signedFile(corrupt ? noise(256, seed++) : twoBoneModelZip());
        } else {
            // Models and timelines with `bytes` also end up here, since the branches above take
            // them only without it.
            e.content = signedFile(noise(bytes ? bytes : 64, seed++));
        }
        // `e` refers into `parsed`, which ends with this pass of the loop, so the entry can be
        // moved out.
        set.entries.push_back(std::move(e));
    }
    return set;
}

AssetGenerator::Set AssetGenerator::write(const std::string& description, const std::filesystem::path& folder) {
    // A malformed description throws here, before the folder is touched.
    Set set = build(description);
    set.write(folder);
    return set;
}

}  // namespace testsupport
