/*
 * Draws a stage's button from its name, the user's record and an optional friend's record. The
 * constructor stores the friend's record and calls refresh(), which settles selectability and the
 * number pictures, then adds tile, stars, number and friend bubble in that order. Each refresh
 * reads the user data anew, while the friend's record stays as given at construction.
 */
#include "scene/stagemap/GameNodeDisplay.h"

#include <cctype>

#include "assets/AssetProvider.h"
#include "assets/ProfileImageLoader.h"
#include "assets/SystemAssets.h"
#include "data/GameNodeRecordData.h"
#include "data/UserData.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "utils/textOverflowEllipsisWidth.h"

namespace rabbit {

namespace {

constexpr double STAR_LEFT_X = -34, STAR_SIDE_Y = 18, STAR_MIDDLE_Y = 28, STAR_RIGHT_X = 34;
constexpr double NUMBER_Y = -40;
constexpr double BUBBLE_Y = -80;
constexpr double FRIEND_NAME_Y = -133, FRIEND_NAME_SIZE = 20;
constexpr unsigned FRIEND_NAME_COLOR = 0x5F4F3D;
constexpr double FRIEND_ICON_Y = -161, FRIEND_ICON_SHIFTED_X = -20;
constexpr double FRIEND_MARK_X = 33, FRIEND_MARK_Y = -149;

// Gives an empty string for a missing key and for a value that is not a string, such as null, so
// callers need to test only for emptiness.
std::string text(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

GameNodeDisplay::GameNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata,
                                 nlohmann::json friendRecord)
    : NodeDisplay(std::move(node)), friend_(std::move(friendRecord)) {
    GameNodeDisplay::refresh(tree, userdata);
}

std::vector<std::string> GameNodeDisplay::numberPictures(const std::string& nodeName, bool selectable) {
    std::string name = nodeName;
    // The inner cast keeps bytes above 127 within the range that toupper() accepts.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> pictures;
    if (name.rfind("EX", 0) == 0) {
        pictures.emplace_back(STAGE_SELECT_EX);
        name.erase(0, 2);
    }
    // Only the first remaining character is checked: "EX" and "A1" throw, while "ex12" is left as
    // "12" and gives the EX picture followed by those for 1 and 2.
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) throw platform::Error(BAD_NAME + name);
    for (char c : name) pictures.push_back(NUMBER_PREFIX + std::string(1, c));
    if (!selectable)
        for (auto& picture : pictures) picture += DISABLED_SUFFIX;
    return pictures;
}

void GameNodeDisplay::refresh(const StageTree& tree, UserData& userdata) {
    const auto* stage = dynamic_cast<const GameNode*>(node().get());
    if (!stage) throw platform::Error("[GameNodeDisplay] " + node()->nodeId + " is no stage");
    // Checked before anything is drawn: a name without a number builds no button.
    const bool selectable = tree.isSelectableNode(stage->nodeId, userdata);
    const std::vector<std::string> pictures = numberPictures(stage->nodeName, selectable);

    resetWithTile(tree, userdata);
    setAlwaysDisabled(!selectable);

    auto record = userdata.getRecordAs<GameNodeRecordData>(stage->nodeId);
    // Without a record the three stars are unfilled; from the left they show clear, target time
    // and no miss.
    const bool won[3] = {record && record->clear, record && record->targetTime, record && record->noMiss};
    const double places[3][2] = {{STAR_LEFT_X, STAR_SIDE_Y}, {0, STAR_MIDDLE_Y}, {STAR_RIGHT_X, STAR_SIDE_Y}};
    for (int i = 0; i < 3; ++i) {
        stars_[i] = addPicture(won[i] ? STAGE_SELECT_STAR : STAGE_SELECT_STAR_UNFILLED, places[i][0], places[i][1]);
        // On a stage that can't be selected the stars are built but hidden, so stars_ is filled
        // either way.
        stars_[i]->setVisible(selectable);
    }

    nodeNameDisplay_ = std::make_shared<platform::Sprite>();
    double x = 0;
    for (const auto& name : pictures) {
        auto image = SystemAssets::assets->getImage(name);
        image->setPivot(0, 0);
        image->setScale(NUMBER_SCALE);
        image->setX(x);
        // Widths of 20, 18 and 18 put the pictures at 0, 20 and 38.
        x += image->width();
        nodeNameDisplay_->addChild(image);
    }
    // Done after the last picture is added, because the pivot depends on the extent of the whole
    // row.
    nodeNameDisplay_->alignPivot();
    nodeNameDisplay_->setPosition(0, NUMBER_Y);
    addChild(nodeNameDisplay_);

    friendPicture_ = nullptr;
    // A null or other non-object record means no friend, and friendPicture_ stays empty.
    if (friend_.is_object()) addFriendBubble(userdata);
}

void GameNodeDisplay::addFriendBubble(UserData& userdata) {
    // Added first so that the name, icon and mark lie over the bubble.
    addPicture(STAGE_SELECT_FUKIDASHI, 0, BUBBLE_Y);

    platform::TextFormat format(SystemAssets::FONT_ROCKNROLL, FRIEND_NAME_SIZE, FRIEND_NAME_COLOR);
    auto name = std::make_shared<platform::TextField>(1, 1, "", format);
    // Fills in the text, so it has to come before the pivot is aligned.
    textOverflowEllipsisWidth(*name, text(friend_, "name"), FRIEND_NAME_WIDTH);
    name->alignPivot("center", "top");
    name->setPosition(0, FRIEND_NAME_Y);
    name->setTouchable(false);
    addChild(name);

    friendPicture_ = std::make_shared<ProfileImageLoader>(ProfileImageLoader::DEFAULT_ICON_SIZE);
    const std::string address = text(friend_, "profile_image_url");
    // An empty or absent address is handed over as no value, not as an empty string.
    friendPicture_->load(address.empty() ? std::optional<std::string>() : std::optional<std::string>(address), userdata);
    friendPicture_->setScale(FRIEND_ICON_SCALE);
    friendPicture_->setPosition(0, FRIEND_ICON_Y);
    addChild(friendPicture_);

    const std::string mark = text(friend_, "asset_id");
    if (!mark.empty()) {
        auto image = SystemAssets::assets->getImage(mark);
        image->alignPivot();
        image->setPosition(FRIEND_MARK_X, FRIEND_MARK_Y);
        addChild(image);
        // A mark ending in 0 leaves the icon at x 0; with another ending the icon moves to -20,
        // away from the mark at 33.
        if (mark.back() != '0') friendPicture_->setX(FRIEND_ICON_SHIFTED_X);
    }
}

}  // namespace rabbit
