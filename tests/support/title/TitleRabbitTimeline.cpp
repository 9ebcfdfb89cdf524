/*
 * Generates a complete timeline from two tables, one of labels and one of hit rectangles, without
 * any art file. The labels are laid end to end as frame ranges, and their sum gives the length of
 * the layers, so the ranges must be worked out first. The source is then packed into a bundle and
 * parsed back, which gives the tests a timeline that came through the platform's own reader.
 */
#include "support/title/TitleRabbitTimeline.h"

#include <utility>
#include <vector>

#include "platform/timeline/TimelineBundle.h"
#include "tools/timelinebundle/TimelineBundleBuilder.h"
#include "tools/timelinebundle/TimelineSource.h"

namespace testsupport {

namespace {

// The order sets the frame numbers. With the default lengths title takes frames 1 to 10, titleTap
// 11 to 20 and observation 161 to 360; leaving a label out or changing its length moves all that
// follow.
const char* const LABELS[] = {
    "title",          "titleTap",      "titleBack",      "titleDrowsy",  "titleSleep",   "titleSleepLoop", "titleSleepEnd",
    "appearance",     "neutral",       "grooming",       "lookBack",     "drowsy",       "sleep",          "sleepLoop",
    "sleepEnd",       "observationStart", "observation", "observationEnd", "joy",        "configBack",     "faceTap",
    "bellyTap",       "earTap",        "footTap",        "rightSwipe",   "leftSwipe",    "upSwipe",        "downSwipe",
    "pinchIn",        "pinchOut",      "petting",        "pettingLoop",  "pettingEnd",   "tailDragStart",  "tailDragCancel",
    "tailDrag",       "tailDragEnd",   "clamp",          "clampLoop",    "clampDrop",    "clampEnd",       "clampEndEdge",
    "clampEndEdge2",  "droplet",       "return"};

// Each rectangle is x, y, width, height from the foot point, with negative y above it. The hit
// pictures and the points of the tests' touches both come from this table, so they move together.
const std::pair<const char*, platform::Rectangle> PARTS[] = {
    {"hit_ear", {-20, -200, 40, 50}},  {"hit_head", {-30, -150, 60, 50}}, {"hit_body", {-40, -100, 80, 70}},
    {"hit_foot", {-50, -30, 100, 30}}, {"hit_tail", {40, -70, 30, 30}},   {"hit_base", {-60, -200, 130, 200}}};

}  // namespace

// An unknown name gives a default rectangle instead of an error, so a misspelt part goes unnoticed
// here.
platform::Rectangle TitleRabbitTimeline::part(const std::string& name) {
    for (const auto& [n, r] : PARTS)
        if (name == n) return r;
    return {};
}

std::shared_ptr<const platform::Timeline> TitleRabbitTimeline::build(const std::string& assetName) const {
    tools::TimelineSource s;
    s.frameRate = 60;
    s.main = "root";
    s.pictures.push_back({"body", platform::BitmapData(40, 40, 0xFFFFFFFF), 20, 40});
    nlohmann::json sequences = nlohmann::json::array();
    int frame = 1;
    for (const char* label : LABELS) {
        if (withoutLabels.count(label)) continue;
        auto it = lengths.find(label);
        int length = it == lengths.end() ? frames : it->second;
        // Both ends are inclusive: a sequence of 10 frames from frame 11 ends at 20, and the next
        // begins at 21.
        sequences.push_back({{"name", label}, {"first", frame}, {"last", frame + length - 1}});
        frame += length;
    }
    // After the loop, frame stands one past the last frame used; with the defaults it is 741 and
    // the total 740.
    int total = frame - 1;
    nlohmann::json layers = nlohmann::json::array();
    layers.push_back({{"keyframes", {{{"frame", 1}, {"duration", total}, {"instance", "body"}, {"picture", "body"}}}}});
    for (const auto& [name, r] : PARTS) {
        if (withoutParts.count(name)) continue;
        std::string picture = std::string(name) + "_area";
        // The picture has the size of the part, so its drawn area is the hit area. The layer
        // carries the plain part name as its instance, while the picture gets the suffix "_area".
        s.pictures.push_back({picture,
                              platform::BitmapData(static_cast<int>(r.width), static_cast<int>(r.height), 0x400000FF), 0, 0});
        layers.push_back({{"keyframes",
                           {{{"frame", 1}, {"duration", total}, {"instance", name}, {"picture", picture}, {"x", r.x}, {"y", r.y}}}}});
    }
    s.clips = {{"root", {{"frames", total}, {"sequences", sequences}, {"layers", layers}}}};
    return platform::TimelineBundle::parse(tools::TimelineBundleBuilder::buildZip(s), assetName);
}

}  // namespace testsupport
