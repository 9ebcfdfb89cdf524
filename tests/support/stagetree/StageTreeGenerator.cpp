/*
 * Turns a line-based text into the JSON of a stage tree, and can also write such a text at random.
 * Building goes line by line: the part before the first colon is read as an area header, the rest
 * is split at ">" into elements, and each element becomes either the anchor of the chain or a new
 * node whose parent is the element before it. Nodes of all lines share one object, so a later line
 * can hang a branch under a node described earlier, but not under one that is still to come.
 */
#include "support/stagetree/StageTreeGenerator.h"

#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

using Json = nlohmann::json;

// Carriage returns count as blanks, so descriptions with CRLF line ends read the same as those
// with LF.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part. Thus an
// omitted argument keeps its position, and a chain with nothing between two ">" fails later for
// want of an ID.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trim(cur));
    return out;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

struct Element {
    bool anchor = false;  // written with "^"
    std::string id;
    std::string kind = "GAME";
    bool kindGiven = false;
    std::vector<std::string> args;
    std::string timeZone = "MORNING";
};

// Cuts the text from the outside in: a leading "^", then the time zone after "@", then the kind
// after ":", then the arguments in brackets. "g1:gift(ITEM_ICE*2)@night" gives id g1, zone NIGHT,
// kind GIFT and the single argument "ITEM_ICE*2". The text must arrive trimmed, as split leaves
// it, or the "^" would not be the first character.
Element parseElement(const std::string& text, const std::string& where) {
    Element e;
    std::string s = text;
    if (!s.empty() && s[0] == '^') {
        e.anchor = true;
        s = s.substr(1);
    }
    auto at = s.find('@');
    if (at != std::string::npos) {
        e.timeZone = upper(trim(s.substr(at + 1)));
        s = s.substr(0, at);
    }
    auto colon = s.find(':');
    // Without a colon the position is npos, and substr then takes the whole text as the ID.
    e.id = trim(s.substr(0, colon));
    if (e.id.empty()) throw std::invalid_argument(where + ": an element without an ID");
    if (colon != std::string::npos) {
        std::string k = s.substr(colon + 1);
        auto open = k.find('(');
        if (open != std::string::npos) {
            auto close = k.rfind(')');
            if (close == std::string::npos || close < open) throw std::invalid_argument(where + ": unclosed \"(\"");
            std::string inner = k.substr(open + 1, close - open - 1);
            // Empty brackets leave the list empty instead of holding one empty entry, so "gift()"
            // gets the same default contents as "gift".
            if (!trim(inner).empty()) e.args = split(inner, ',');
            k = k.substr(0, open);
        }
        e.kind = upper(trim(k));
        // Kept apart from the kind itself because GAME is also the default: build must tell "s1"
        // (may refer to an existing node) from "s1:game" (describes a new one).
        e.kindGiven = true;
    }
    return e;
}

// An empty argument falls back just as a missing one does: "game(,,ex)" gives target time 60,
// retry price 5 and kind EX.
std::string arg(const Element& e, std::size_t i, const std::string& fallback) {
    return i < e.args.size() && !e.args[i].empty() ? e.args[i] : fallback;
}

// Members common to all kinds come first, then those of the kind. The kind must already be in
// upper case, as parseElement leaves it. A null parent puts the node under the root.
Json nodeObject(const Element& e, const std::string& area, const Json& parent, int x, int y,
                const std::string& where) {
    Json n = {{"area_id", area}, {"x", x}, {"y", y}, {"node_kind", e.kind}, {"parent", parent},
              {"time_zone", e.timeZone}};
    if (e.kind == "GAME") {
        n["node_name"] = e.id;
        n["target_time"] = std::stoi(arg(e, 0, "60"));
        n["retry_vmoney"] = std::stoi(arg(e, 1, "5"));
        n["game_kind"] = upper(arg(e, 2, "NORMAL"));
    } else if (e.kind == "GIFT") {
        Json contents = Json::array();
        std::vector<std::string> entries = e.args.empty() ? std::vector<std::string>{"ITEM_KASHIWA*1"} : e.args;
        for (const auto& entry : entries) {
            auto star = entry.find('*');
            std::string kind = upper(trim(entry.substr(0, star)));
            // An entry without "*" counts as one item. "ALL*2" becomes five entries of 2 items
            // each, while "ITEM_ICE*2" stays one entry.
            int count = star == std::string::npos ? 1 : std::stoi(entry.substr(star + 1));
            if (kind == "ALL") {
                for (const char* k : {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"})
                    contents.push_back({{"item_kind", k}, {"num_items", count}});
            } else {
                contents.push_back({{"item_kind", kind}, {"num_items", count}});
            }
        }
        n["contents"] = contents;
    } else if (e.kind == "LOCK") {
        // LOCK is the last kind with a member of its own; the kinds listed in the next condition
        // are accepted with the common members alone.
        n["threshold"] = std::stoi(arg(e, 0, "3"));
    } else if (e.kind != "NONE" && e.kind != "EVENT" && e.kind != "PREV" && e.kind != "NEXT" && e.kind != "SOON") {
        throw std::invalid_argument(where + ": unknown kind " + e.kind);
    }
    return n;
}

struct AreaHeader {
    std::string id;
    std::string parent;
    int index = 0;
};

// Reads words separated by blanks: the ID first, then "after" and "index" pairs in either order.
// "AREA2 after AREA1 index 3" gives id AREA2, parent AREA1, index 3. An index left at 0 means none
// was given.
AreaHeader parseHeader(const std::string& text, const std::string& where) {
    std::istringstream in(text);
    AreaHeader h;
    in >> h.id;
    std::string word;
    while (in >> word) {
        if (word == "after") {
            in >> h.parent;
        } else if (word == "index") {
            in >> h.index;
        } else {
            throw std::invalid_argument(where + ": unexpected \"" + word + "\" in the area header");
        }
    }
    if (h.id.empty()) throw std::invalid_argument(where + ": no area ID");
    return h;
}

}  // namespace

Json StageTreeGenerator::build(const std::string& description) {
    Json tree = Json::object();
    Json areas = Json::object();
    std::map<std::string, int> areaOrder;
    std::istringstream in(description);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so that messages name the line as
        // it stands in the text.
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = "stage tree description line " + std::to_string(lineNo);
        // The first colon of the line ends the header; later ones belong to the elements and
        // separate ID from kind.
        auto colon = line.find(':');
        if (colon == std::string::npos) throw std::invalid_argument(where + ": no \":\" after the area");
        AreaHeader header = parseHeader(line.substr(0, colon), where);
        // Parent, index, begin and end are settled by the area's first line. Later lines need
        // nothing but the area ID, and an "after" or "index" on them has no effect.
        bool firstLineOfArea = !areas.contains(header.id);
        if (firstLineOfArea) {
            // The default counts the areas seen before, not their indices: if the first area asks
            // for index 5, the second still gets 2.
            int index = header.index ? header.index : int(areaOrder.size()) + 1;
            areaOrder[header.id] = index;
            areas[header.id] = {{"parent", header.parent.empty() ? Json() : Json(header.parent)},
                                {"index", index},
                                {"begin", ""},
                                {"end", ""}};
        }
        Json parent;  // null: under the root
        std::string beginId;
        std::string lastId;
        int x = 0;
        for (const auto& text : split(line.substr(colon + 1), '>')) {
            Element e = parseElement(text, where);
            bool isFirst = lastId.empty() && parent.is_null();
            // A chain may start with an existing node, which then serves as parent and is not
            // added again. Giving a kind marks a new node, so "g1:gift" with g1 already in the
            // tree fails below as described twice. Once the anchor has set the parent, the next
            // element no longer counts as first.
            if (isFirst && (e.anchor || (tree.contains(e.id) && !e.kindGiven))) {
                if (!tree.contains(e.id)) throw std::invalid_argument(where + ": \"^" + e.id + "\" names no node");
                parent = e.id;
                continue;
            }
            if (tree.contains(e.id)) throw std::invalid_argument(where + ": node \"" + e.id + "\" described twice");
            tree[e.id] = nodeObject(e, header.id, parent, x * 100, lineNo * 100, where);
            ++x;
            if (beginId.empty()) beginId = e.id;
            parent = e.id;
            lastId = e.id;
        }
        if (firstLineOfArea) {
            if (beginId.empty()) throw std::invalid_argument(where + ": the first line of an area adds no node");
            areas[header.id]["begin"] = beginId;
            areas[header.id]["end"] = lastId;
        }
    }
    return {{"tree", tree}, {"area", areas}};
}

// The sequence of mt19937 is fixed by the standard and pick takes a plain remainder, so a seed
// gives the same text on any platform. trunkLength must be at least 1: branches pick a trunk node,
// and the next area hangs under the last one.
std::string StageTreeGenerator::randomDescription(std::uint32_t seed, int areaCount, int trunkLength) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % std::uint32_t(n)); };
    // Repeated entries weigh the choice: three of the eight slots are games.
    static const char* kinds[] = {"game", "game", "game", "gift(ITEM_ICE*2)", "gift(ALL*1)", "lock(4)", "event", "none"};
    static const char* zones[] = {"morning", "noon", "evening", "night"};
    std::ostringstream out;
    std::string previousEnd;
    for (int a = 1; a <= areaCount; ++a) {
        std::string area = "AREA" + std::to_string(a);
        std::vector<std::string> trunk;
        out << area;
        if (a > 1) out << " after AREA" << (a - 1);
        out << ": ";
        if (!previousEnd.empty()) out << "^" << previousEnd << " > ";
        for (int i = 0; i < trunkLength; ++i) {
            std::string id = "a" + std::to_string(a) + "n" + std::to_string(i);
            trunk.push_back(id);
            if (i) out << " > ";
            // From the second area on, the trunk starts with a "prev" node under the previous
            // area's last node, and no kind is drawn for it.
            out << id << ":" << (i == 0 && a > 1 ? "prev" : kinds[pick(8)]) << "@" << zones[pick(4)];
        }
        out << "\n";
        int branches = 1 + pick(3);
        for (int b = 0; b < branches; ++b) {
            // The trunk node is written without a kind, which makes build read it as the anchor of
            // the branch. The "b" part of the branch IDs keeps them apart from the trunk's: a1b0n0
            // beside a1n0.
            out << area << ": " << trunk[std::size_t(pick(trunkLength))];
            int length = 1 + pick(3);
            for (int i = 0; i < length; ++i)
                out << " > a" << a << "b" << b << "n" << i << ":" << kinds[pick(8)];
            out << "\n";
        }
        previousEnd = trunk.back();
    }
    return out.str();
}

}  // namespace testsupport
