// AssetGenerator: writes an asset server's folder from a compact description: the rule file and
// the catalogue (enciphered, the catalogue with "//" comments), the families and the asset files
// of each kind, in the layouts the game reads (enciphered XML/JSON, signed files with a 4-byte
// prefix, plain PNGs marked "non_encrypted").
//
// One item per line; "#" starts a comment line:
//
//     rule assets-tablet.json: SH-01 SO-02        a rule of the rule file
//     catalogue assets-tablet.json                the catalogue's file name (default assets-android.json)
//     family BOOT: LOCALE SE_TOUCH BGM_TITLE      a family, ids in load order
//     XML LOCALE text: <locale>...</locale>       an entry: TYPE ID [key=value ...] [text: rest of line]
//
// Entry keys: name=, rev=N, local=, remote= (default "cache:/F" and "netwk:/F", F the id's file
// name), noremote, opt.KEY=JSON (an option; a value that is not JSON is taken as text), plain
// (PNG kinds: option "non_encrypted" and a file without signature), corrupt (a file that does
// not decode: enciphered files lose their padding, signed files hold noise), bytes=N (JSON and XML:
// a document of about N bytes). By kind:
//   XML, JSON      text: the document (defaults "<root/>" and "{}")
//   PNG_TEXTURE    size=WxH (4x4), color=RRGGBBAA (ff0000ff)
//   PNG_SPRITE_SHEET pictures=NAME[:WxH][@PX;PY],... packed in one row (default "<ID>0000")
//   SE, BGM        seconds= (0.25), tone= Hz (440), format=mp3|ogg|wav (mp3, as the game ships
//                  them); BGM opt.marker and opt.span give its loop point
//   MODEL3D        the two-bone test model zip of ModelFixtures
//   REEL_TIMELINE  the rabbit test bundle of TimelineFixtures
// Other kinds, and those two with bytes=, get a signed file of `bytes=` random bytes (default 64).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/Bytes.h"
#include "tools/content/AssetTree.h"

namespace testsupport {

class AssetGenerator {
public:
    // The tree, its entries and pictures are the content tool's (tools/content/AssetTree).
    using Picture = tools::AssetTree::Picture;
    using Entry = tools::AssetTree::Entry;
    using Set = tools::AssetTree;

    // Throws std::invalid_argument naming the line for a malformed description.
    static Set build(const std::string& description);
    // build, then writes the rule file, the catalogue and every asset file into `folder`.
    static Set write(const std::string& description, const std::filesystem::path& folder);
    static void write(const Set& set, const std::filesystem::path& folder) { set.write(folder); }

    // Building blocks.
    static platform::Bytes enciphered(std::string_view text) { return Set::enciphered(text); }
    static platform::Bytes signedFile(platform::ByteView content) { return Set::signedFile(content); }
    // A PNG of one colour (RRGGBBAA).
    static platform::Bytes png(int width, int height, std::uint32_t rgba);
    static std::string atlasXml(const std::string& imagePath, const std::vector<Picture>& pictures) {
        return Set::atlasXml(imagePath, pictures);
    }
    static platform::Bytes tone(double seconds, double frequency, const std::string& format);
};

}  // namespace testsupport
