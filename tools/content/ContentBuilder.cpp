/*
 * Builds a complete asset tree from a folder of text descriptions. blocksOf nests the lines of a
 * file by indentation, and build goes through the files in name order, collecting list lines and
 * passing each entry line to the builder for its type, which fills the entry's content. Checks
 * that span several files, such as a family naming an unknown id, run once everything is read.
 * writeTree then replaces the output folder with the result. Faults in a description surface as
 * std::invalid_argument starting with "[content]" and naming the file and line.
 */
#include "tools/content/ContentBuilder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "assets/AssetProvider.h"
#include "platform/codec/JsonReader.h"
#include "platform/files/Files.h"
#include "platform/gpu/BitmapData.h"
#include "tools/content/Painter.h"
#include "tools/content/SoundEncoder.h"
#include "tools/content/SoundSynth.h"
#include "tools/modelzip/ModelSource.h"
#include "tools/modelzip/ModelZipBuilder.h"
#include "tools/timelinebundle/TimelineBundleBuilder.h"
#include "tools/timelinebundle/TimelineSource.h"

namespace tools {

namespace {

// Transparent pixels around every picture of a sheet, so that filtering never bleeds a
// neighbour in.
constexpr int SHEET_PADDING = 2;
constexpr int SHEET_MAX_WIDTH = 2048;

// build recognises the "[content]" prefix and does not add a place a second time, so the prefix
// must stay the same in both spots.
std::invalid_argument failure(const ContentBuilder::Block& b, const std::string& what) {
    return std::invalid_argument("[content] " + b.where + ": " + what);
}

// The first of several equal keys wins. The fallback applies only when the key is absent: "tempo="
// yields an empty text, not the default.
std::string key(const AssetTree::EntryLine& line, const std::string& name, const std::string& fallback = "") {
    for (const auto& [k, v] : line.keys)
        if (k == name) return v;
    return fallback;
}

// Tells a bare word such as "loop", which has an empty value, from a key that is not there; key()
// returns an empty text for both.
bool hasKey(const AssetTree::EntryLine& line, const std::string& name) {
    for (const auto& [k, v] : line.keys)
        if (k == name) return true;
    return false;
}

// Turns a misspelt key into an error instead of ignoring it. Keys shared by all types, such as
// name= and rev=, never show up here because parseEntryLine has already taken them.
void onlyKeys(const AssetTree::EntryLine& line, const ContentBuilder::Block& b, std::initializer_list<const char*> allowed) {
    for (const auto& [k, v] : line.keys)
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }) == allowed.end())
            throw failure(b, "unknown key " + k + " for " + line.entry.type);
}

// The largest side of a picture: the game's textures are 2048 at most, and a side beyond this
// would ask for gigabytes before anything is drawn.
constexpr int MAX_PICTURE_SIDE = 8192;

std::pair<int, int> sizeOf(const std::string& text, const ContentBuilder::Block& b) {
    auto side = [&](std::string_view digits) {
        int v = 0;
        const char* last = digits.data() + digits.size();
        // std::from_chars stops at the first character that is no digit, so comparing end with
        // last refuses leftovers: "64x32x8" splits into "64" and "32x8", and the second part
        // fails.
        auto [end, ec] = std::from_chars(digits.data(), last, v);
        if (digits.empty() || digits[0] == '-' || ec == std::errc::invalid_argument || end != last)
            throw failure(b, "a size is WxH, not \"" + text + "\"");
        // On overflow std::from_chars leaves v at 0 but still consumes the digits, so the error
        // code has to be tested before the v <= 0 check to report a side that is too large.
        if (ec == std::errc::result_out_of_range || v > MAX_PICTURE_SIDE)
            throw failure(b, "a side of " + std::string(digits) + " pixels is more than " + std::to_string(MAX_PICTURE_SIDE));
        if (v <= 0) throw failure(b, "a size is WxH, not \"" + text + "\"");
        return v;
    };
    const auto x = text.find('x');
    if (x == std::string::npos) throw failure(b, "a size is WxH, not \"" + text + "\"");
    const std::string_view all(text);
    return {side(all.substr(0, x)), side(all.substr(x + 1))};
}

std::vector<Painter::Line> drawingOf(const ContentBuilder::Block& b) {
    std::vector<Painter::Line> lines;
    for (const auto& c : b.children) {
        if (!c.children.empty()) throw failure(c, "a drawing line has no lines below it");
        // The place travels with each line, so that a drawing error can point to the line itself
        // and not just to the picture.
        lines.push_back({c.text, c.where});
    }
    return lines;
}

// A picture line: "picture NAME WxH [pivot=X,Y|center|bottom]" with its drawing below.
struct DrawnPicture {
    std::string name;
    Painter::Picture picture;
    // Measured in the picture's own pixels from its top left corner. Both stay 0 when no pivot is
    // given, and hasPivot records the difference.
    double pivotX = 0, pivotY = 0;
    bool hasPivot = false;
};

// The word depends on the owner: sheets and timelines call their lines "picture", models call
// theirs "texture".
DrawnPicture drawPicture(const ContentBuilder::Block& b, const char* word) {
    auto w = AssetTree::words(b.text);
    if (w.size() < 3 || w[0] != word) throw failure(b, std::string("expected \"") + word + " NAME WxH [pivot=...]\"");
    DrawnPicture out;
    out.name = w[1];
    auto [width, height] = sizeOf(w[2], b);
    for (std::size_t i = 3; i < w.size(); ++i) {
        if (w[i].rfind("pivot=", 0) != 0) throw failure(b, "unknown key " + w[i]);
        std::string v = w[i].substr(6);
        out.hasPivot = true;
        // For a 64x32 picture center gives 32,16 and bottom gives 32,32, as y grows downwards.
        // Dividing by 2.0 keeps the half pixel of an odd side.
        if (v == "center") out.pivotX = width / 2.0, out.pivotY = height / 2.0;
        else if (v == "bottom") out.pivotX = width / 2.0, out.pivotY = height;
        else if (std::sscanf(v.c_str(), "%lf,%lf", &out.pivotX, &out.pivotY) != 2)
            throw failure(b, "a pivot is X,Y, center or bottom");
    }
    out.picture = Painter::paint(width, height, drawingOf(b));
    return out;
}

platform::BitmapData bitmapOf(const Painter::Picture& p) { return platform::BitmapData(p.width, p.height, p.rgba); }

platform::Bytes pngOf(const Painter::Picture& p) { return AssetTree::png(p.width, p.height, p.rgba); }

// Shelf packing: pictures in rows, tallest first, rows no wider than SHEET_MAX_WIDTH.
Painter::Picture packSheet(std::vector<DrawnPicture>& pictures, std::vector<AssetTree::Picture>& placed) {
    // The indices are sorted, not the pictures, so placed[i] always belongs to pictures[i] and the
    // atlas lists the pictures in the order of the description.
    std::vector<std::size_t> order(pictures.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A stable sort keeps pictures of equal height in their described order, so the same
    // description gives the same sheet.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pictures[a].picture.height > pictures[b].picture.height; });
    // Pictures of 100x50 and 30x80 show the arithmetic: the taller goes to 2,2, x moves to 34, the
    // other goes to 34,2 and x ends at 136. The sheet becomes 136 wide and 2 + 80 + 2 = 84 high.
    int x = SHEET_PADDING, y = SHEET_PADDING, rowHeight = 0, width = 1;
    placed.assign(pictures.size(), {});
    for (std::size_t i : order) {
        const auto& p = pictures[i].picture;
        // The second condition stops an empty row from being broken again. A picture too wide for
        // the limit therefore gets a row to itself and makes the sheet wider: 4000 pixels give a
        // sheet of 4004.
        if (x + p.width + SHEET_PADDING > SHEET_MAX_WIDTH && x > SHEET_PADDING) {
            x = SHEET_PADDING;
            y += rowHeight + SHEET_PADDING;
            rowHeight = 0;
        }
        placed[i] = {pictures[i].name, x, y, p.width, p.height, pictures[i].pivotX, pictures[i].pivotY, pictures[i].hasPivot};
        // x already includes the padding to the right, so the widest x is the sheet's full width.
        x += p.width + SHEET_PADDING;
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, p.height);
    }
    int height = y + rowHeight + SHEET_PADDING;
    // Zero bytes are fully transparent pixels, so the padding needs no drawing.
    Painter::Picture sheet{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& p = pictures[i].picture;
        // Rows are copied one by one because a sheet row is longer than a picture row. The offset
        // is counted in pixels and multiplied by 4 for RGBA.
        for (int row = 0; row < p.height; ++row)
            std::copy_n(p.rgba.begin() + static_cast<std::ptrdiff_t>(row) * p.width * 4, p.width * 4,
                        sheet.rgba.begin() + (static_cast<std::ptrdiff_t>(placed[i].y + row) * width + placed[i].x) * 4);
    }
    return sheet;
}

std::string documentText(const AssetTree::EntryLine& line, const ContentBuilder::Block& b, const std::filesystem::path& dir) {
    std::string file = key(line, "file");
    if (!file.empty() && line.text) throw failure(b, "give either file= or text:, not both");
    if (line.text) return *line.text;
    // An empty "file=" counts as no file at all.
    if (file.empty()) throw failure(b, line.entry.type + " takes file= or text:");
    // Descriptions name files beside them, never elsewhere.
    if (file.find("..") != std::string::npos || file[0] == '/') throw failure(b, "file= names a file of the descriptions folder");
    try {
        return platform::Files::readText(dir / file);
    } catch (const std::exception& e) {
        throw failure(b, "cannot read " + file + ": " + e.what());
    }
}

// Parsing only proves the document well formed. The original text is what gets enciphered, so its
// layout reaches the asset unchanged.
void buildDocument(AssetTree::EntryLine& line, const ContentBuilder::Block& b, const std::filesystem::path& dir) {
    onlyKeys(line, b, {"file"});
    std::string text = documentText(line, b, dir);
    if (line.entry.type == "XML") {
        pugi::xml_document doc;
        auto r = doc.load_string(text.c_str());
        if (!r) throw failure(b, "not XML: " + std::string(r.description()) + " at byte " + std::to_string(r.offset));
    } else {
        try {
            auto parsed = platform::JsonReader::parse(text);
            (void)parsed;
        } catch (const nlohmann::json::exception& e) {
            throw failure(b, std::string("not JSON: ") + e.what());
        }
    }
    line.entry.content = AssetTree::enciphered(text);
}

void buildTexture(AssetTree::EntryLine& line, const ContentBuilder::Block& b) {
    onlyKeys(line, b, {"size"});
    if (!hasKey(line, "size")) throw failure(b, "a texture takes size=WxH");
    auto [w, h] = sizeOf(key(line, "size"), b);
    platform::Bytes png = pngOf(Painter::paint(w, h, drawingOf(b)));
    // A plain picture is stored as a bare PNG, and parseEntryLine has already marked it
    // "non_encrypted"; any other gets the 4-byte prefix. The two have to agree, because the
    // catalogue carries the mark.
    line.entry.content = line.plain ? png : AssetTree::signedFile(png);
}

void buildSheet(AssetTree::EntryLine& line, const ContentBuilder::Block& b) {
    onlyKeys(line, b, {});
    std::vector<DrawnPicture> pictures;
    std::set<std::string> names;
    for (const auto& c : b.children) {
        pictures.push_back(drawPicture(c, "picture"));
        // Names are the only handle the atlas gives to a picture, so they have to be unique within
        // a sheet.
        if (!names.insert(pictures.back().name).second) throw failure(c, "the sheet holds " + pictures.back().name + " twice");
    }
    if (pictures.empty()) throw failure(b, "a sprite sheet holds at least one picture");
    // Fills entry.pictures with the placed rectangles, which atlasXml needs further down.
    Painter::Picture sheet = packSheet(pictures, line.entry.pictures);
    platform::Bytes png = pngOf(sheet);
    line.entry.content = line.plain ? png : AssetTree::signedFile(png);
    const std::string& f = line.entry.file;
    // Swaps the four characters of ".png" for ".xml", so "menu/A.png" gets its atlas at
    // "menu/A.xml".
    line.entry.atlasFile = f.substr(0, f.size() - 4) + ".xml";
    // The atlas lies in the same folder as its image and names it without the folder. If there is
    // no '/', find_last_of returns npos, npos + 1 wraps to 0 and the whole name is kept.
    std::string imageName = f.substr(f.find_last_of('/') + 1);
    line.entry.atlas = AssetTree::enciphered(AssetTree::atlasXml(imageName, line.entry.pictures));
}

void buildSound(AssetTree::EntryLine& line, const ContentBuilder::Block& b) {
    onlyKeys(line, b, {"tempo", "loop"});
    double tempo = 120;
    try {
        // The default is passed as text, so a given tempo and the default take the same path.
        tempo = AssetTree::number(key(line, "tempo", "120"));
    } catch (const std::logic_error&) {
        throw failure(b, "tempo= is a number");
    }
    if (tempo <= 0) throw failure(b, "tempo= is above 0");
    const bool loop = hasKey(line, "loop");
    if (loop && line.entry.type != "BGM") throw failure(b, "only music loops");
    std::vector<SoundSynth::Line> lines;
    for (const auto& c : b.children) lines.push_back({c.text, c.where});
    // A looping track carries two seconds of its start after its end; the player jumps back by
    // the notes' length when it passes the end.
    auto sound = SoundSynth::render(lines, tempo, loop ? 2.0 : 0.0);
    // A tune of 30 seconds gets marker 30 and span -30: at 30 seconds the player goes back by 30.
    // These values replace any opt.marker or opt.span of the line.
    if (loop) {
        line.entry.option["marker"] = sound.seconds;
        line.entry.option["span"] = -sound.seconds;
    }
    auto mp3 = SoundEncoder::encode(sound.samples, SoundSynth::RATE, SoundSynth::CHANNELS, SoundEncoder::Format::Mp3);
    line.entry.content = AssetTree::signedFile(mp3);
}

nlohmann::json sourceJson(const AssetTree::EntryLine& line, const ContentBuilder::Block& b, const std::filesystem::path& dir) {
    std::string text = documentText(line, b, dir);
    try {
        return platform::JsonReader::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw failure(b, std::string("not JSON: ") + e.what());
    }
}

void buildTimeline(AssetTree::EntryLine& line, const ContentBuilder::Block& b, const std::filesystem::path& dir) {
    onlyKeys(line, b, {"file"});
    try {
        TimelineSource source = TimelineSource::fromJson(sourceJson(line, b, dir), dir);
        for (const auto& c : b.children) {
            DrawnPicture p = drawPicture(c, "picture");
            // Pictures drawn below the line are added behind those the JSON source already holds.
            // Without a pivot= the pivot is 0,0.
            source.pictures.push_back({p.name, bitmapOf(p.picture), p.pivotX, p.pivotY});
        }
        line.entry.content = AssetTree::signedFile(TimelineBundleBuilder::buildZip(source));
    } catch (const std::invalid_argument&) {
        // Passed on untouched: build adds the place if the message has none yet. Other exceptions
        // have to be converted below, because build catches only std::invalid_argument.
        throw;
    } catch (const std::exception& e) {
        throw failure(b, e.what());
    }
}

void buildModel(AssetTree::EntryLine& line, const ContentBuilder::Block& b, const std::filesystem::path& dir) {
    onlyKeys(line, b, {"file"});
    try {
        ModelSource source = ModelSource::fromJson(sourceJson(line, b, dir), dir);
        for (const auto& c : b.children) {
            DrawnPicture p = drawPicture(c, "texture");
            // A model takes its textures as encoded PNG bytes, whereas a timeline takes bitmaps.
            source.textures.push_back({p.name, pngOf(p.picture), true});
        }
        line.entry.content = AssetTree::signedFile(ModelZipBuilder::buildZip(source));
    } catch (const std::invalid_argument&) {
        // Same split as in buildTimeline, so that a message which already names its place is not
        // wrapped again.
        throw;
    } catch (const std::exception& e) {
        throw failure(b, e.what());
    }
}

}  // namespace

// The result is a forest: each block owns the lines indented below it. Indentation is counted in
// characters, so a tab weighs as much as one blank.
std::vector<ContentBuilder::Block> ContentBuilder::blocksOf(const std::string& text, const std::string& fileName) {
    struct Open {
        // The stack holds the chain of open lines from the outermost to the latest, with strictly
        // growing indents.
        std::size_t indent;
        Block* block;
    };
    std::vector<Block> top;
    std::vector<Open> stack;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Counted before blank lines and "#" comments are skipped, so that a place such as
        // "menu.txt:12" matches the line in an editor.
        ++number;
        std::string line = AssetTree::trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::size_t indent = raw.find_first_not_of(" \t");
        Block b{line, fileName + ":" + std::to_string(number), {}};
        while (!stack.empty() && stack.back().indent >= indent) stack.pop_back();
        // After the pops the top of the stack is the nearest earlier line with a smaller indent,
        // which becomes the parent. With indents 0, 2, 4, 2 the fourth line pops the third and
        // second and joins the first.
        std::vector<Block>& into = stack.empty() ? top : stack.back().block->children;
        into.push_back(std::move(b));
        // The pointer is taken after the insertion, which may move the vector's elements. Older
        // pointers stay valid because a line's earlier siblings have been popped before their
        // vector grows.
        stack.push_back({indent, &into.back()});
    }
    return top;
}

AssetTree ContentBuilder::build(const std::filesystem::path& descriptions) {
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(descriptions))
        if (f.is_regular_file() && f.path().extension() == ".txt") files.push_back(f.path());
    // Directory order is unspecified. Sorting fixes the order of the catalogue and of family
    // members, and decides which assets a same= can refer to.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::invalid_argument("[content] no *.txt descriptions in " + descriptions.string());

    AssetTree tree;
    // Maps each id to the place that gives it, over all files, for the duplicate check and for
    // messages after the loop.
    std::map<std::string, std::string> givenAt;
    std::map<std::string, std::string> familyAt;
    bool catalogueNamed = false;
    for (const auto& file : files) {
        // The file name without its extension becomes the folder of its assets: entries of
        // "menu.txt" land in "menu/".
        const std::string group = file.stem().string();
        for (const Block& b : blocksOf(platform::Files::readText(file), file.filename().string())) {
            try {
                if (auto list = AssetTree::parseListLine(b.text)) {
                    if (!b.children.empty()) throw failure(b.children.front(), "nothing is indented below a list line");
                    if (list->kind == "catalogue") {
                        if (catalogueNamed) throw failure(b, "the catalogue is named twice");
                        tree.catalogueName = list->name;
                        catalogueNamed = true;
                    } else if (list->kind == "rule") {
                        tree.rules.emplace_back(list->name, list->items);
                    } else {
                        // A family may be listed by several descriptions: their ids follow one
                        // another in file order.
                        auto it = std::find_if(tree.families.begin(), tree.families.end(),
                                               [&](const auto& f) { return f.first == list->name; });
                        if (it == tree.families.end()) {
                            tree.families.emplace_back(list->name, list->items);
                        } else {
                            it->second.insert(it->second.end(), list->items.begin(), list->items.end());
                        }
                        // emplace keeps the first place that lists an id, and that is the place
                        // reported if no description gives it.
                        for (const auto& id : list->items) familyAt.emplace(id, b.where);
                    }
                    continue;
                }
                AssetTree::EntryLine line = AssetTree::parseEntryLine(b.text, group);
                const std::string& type = line.entry.type;
                // Recorded before the content is built, so an id used twice is refused before its
                // content is built again.
                if (auto [it, fresh] = givenAt.emplace(line.entry.id, b.where); !fresh)
                    throw failure(b, line.entry.id + " is given already at " + it->second);
                if (hasKey(line, "same")) {
                    // The content of an asset given before, under another id and name.
                    onlyKeys(line, b, {"same"});
                    const std::string other = key(line, "same");
                    // tree.entries holds only finished entries, so an asset cannot refer to itself
                    // or to one described later.
                    auto it = std::find_if(tree.entries.begin(), tree.entries.end(), [&](const auto& e) { return e.id == other; });
                    if (it == tree.entries.end()) throw failure(b, "same= names an asset given before it, not " + other);
                    if (it->type != type) throw failure(b, other + " is a " + it->type + ", not a " + type);
                    if (!b.children.empty()) throw failure(b.children.front(), "an asset made the same as another has no lines below it");
                    line.entry.content = it->content;
                    line.entry.pictures = it->pictures;
                    // The atlas is written anew, not copied, because it names its image file and
                    // that differs for the new id.
                    if (!it->atlasFile.empty()) {
                        const std::string& f = line.entry.file;
                        line.entry.atlasFile = f.substr(0, f.size() - 4) + ".xml";
                        line.entry.atlas = AssetTree::enciphered(AssetTree::atlasXml(f.substr(f.find_last_of('/') + 1), it->pictures));
                    }
                } else if (type == "XML" || type == "JSON") {
                    if (!b.children.empty()) throw failure(b.children.front(), "a document has no lines below it");
                    buildDocument(line, b, descriptions);
                } else if (type == "PNG_TEXTURE") {
                    buildTexture(line, b);
                } else if (type == "PNG_SPRITE_SHEET") {
                    buildSheet(line, b);
                } else if (type == "SE" || type == "BGM") {
                    buildSound(line, b);
                } else if (type == "REEL_TIMELINE") {
                    buildTimeline(line, b, descriptions);
                } else if (type == "MODEL3D") {
                    buildModel(line, b, descriptions);
                } else {
                    throw failure(b, "the content tool makes no " + type);
                }
                // Moves the entry away, so the type reference above must not be used after this
                // point.
                tree.entries.push_back(std::move(line.entry));
            } catch (const std::invalid_argument& e) {
                std::string what = e.what();
                // Messages from AssetTree and other helpers lack the prefix and get this block's
                // place; those made by failure() already name a line, often a more precise one.
                if (what.rfind("[content]", 0) == 0) throw;
                throw failure(b, what);
            }
        }
    }
    // Runs after all files are read, since a family may list ids that a later file gives.
    for (const auto& [id, where] : familyAt)
        if (!givenAt.count(id)) throw std::invalid_argument("[content] " + where + ": no description gives " + id);
    // The game asks a family's images by name, so two sheets of one family holding one name would
    // draw whichever the lookup meets first.
    for (const auto& [family, ids] : tree.families) {
        // Maps a picture name to the first sheet of this family that holds it. It starts empty for
        // each family, so different families may reuse names.
        std::map<std::string, std::string> sheetOf;
        for (const auto& id : ids) {
            auto e = std::find_if(tree.entries.begin(), tree.entries.end(), [&](const auto& x) { return x.id == id; });
            if (e == tree.entries.end() || e->type != "PNG_SPRITE_SHEET") continue;
            // The comparison with id lets a sheet that the family lists twice pass; only two
            // different sheets sharing a name are a clash.
            for (const auto& picture : e->pictures)
                if (auto [it, fresh] = sheetOf.emplace(picture.name, id); !fresh && it->second != id)
                    throw std::invalid_argument("[content] " + givenAt[id] + ": " + id + " and " + it->second +
                                                " of the family " + family + " both hold " + picture.name);
        }
    }
    // Required in every set of descriptions, whether or not a family lists it.
    if (!givenAt.count("STAGE_TREE")) throw std::invalid_argument("[content] no description gives STAGE_TREE");
    return tree;
}

AssetTree ContentBuilder::writeTree(const std::filesystem::path& descriptions, const std::filesystem::path& out) {
    // Building comes before the deletion, so a faulty description throws while the previous output
    // is still in place.
    AssetTree tree = build(descriptions);
    std::filesystem::path folder = out / rabbit::AssetProvider::ASSETS_PATH;
    // Clears out files of assets that are no longer described. Everything in this folder is lost,
    // so nothing made by hand should be kept there.
    std::filesystem::remove_all(folder);
    tree.write(folder);
    return tree;
}

}  // namespace tools
