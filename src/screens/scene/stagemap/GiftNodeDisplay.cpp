/*
 * Draws a present's button from the user's record and swaps the full box for the empty one when it
 * is opened. refresh() rebuilds the tile and icon_, and receive() hands that icon to the base's
 * playOpening(), whose end callback replaces it. receive() changes no record, so a later refresh()
 * draws the empty box only if the record's receive flag is set by then.
 */
#include "scene/stagemap/GiftNodeDisplay.h"

#include "data/GiftNodeRecordData.h"
#include "data/UserData.h"
#include "platform/display/Image.h"
#include "platform/tween/Tween.h"
#include "stage/StageTree.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/utils/playSystemSound.h"
#include "assets/SystemAssets.h"

namespace rabbit {

namespace {
constexpr double LAST_STEP_TIME = 0.1, LAST_SCALE_X = 0.8, LAST_SCALE_Y = 1.5, LAST_DY = -15;
}  // namespace

GiftNodeDisplay::GiftNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata)
    : NodeDisplay(std::move(node)) {
    GiftNodeDisplay::refresh(tree, userdata);
}

void GiftNodeDisplay::refresh(const StageTree& tree, UserData& userdata) {
    const bool selectable = resetWithTile(tree, userdata);
    auto record = userdata.getRecordAs<GiftNodeRecordData>(node()->nodeId);
    const bool received = record && record->receive;
    setAlwaysDisabled(!selectable || received);
    const std::string name = received     ? STAGE_SELECT_GIFT_NONE
                             : selectable ? STAGE_SELECT_GIFT
                                          : std::string(STAGE_SELECT_GIFT) + "_D";
    icon_ = addPicture(name, 0, ICON_Y);
}

platform::Promise<nlohmann::json> GiftNodeDisplay::receive(nlohmann::json result) {
    platform::DisplayObject* icon = icon_.get();
    return playOpening(
        ICON_Y,
        [icon] {
            // The box narrows, stretches and rises to y = -47 - 15 = -62 just before it is
            // swapped.
            auto step = platform::Tween::seconds(LAST_STEP_TIME, platform::Easing::quadOut);
            step.to(DisplayProperty::scaleX(icon), LAST_SCALE_X)
                .to(DisplayProperty::scaleY(icon), LAST_SCALE_Y)
                .to(DisplayProperty::y(icon), ICON_Y + LAST_DY);
            return step;
        },
        [this] {
            // The index is read before the removal, so the empty box takes the full one's place in
            // the drawing order.
            const int index = getChildIndex(icon_.get());
            icon_->removeFromParent(true);
            icon_ = addPicture(STAGE_SELECT_GIFT_NONE, 0, ICON_Y);
            setChildIndex(icon_.get(), index);
            playSystemSound(SystemAssets::SE_SYS_GET_PRESENT);
        },
        std::move(result));
}

}  // namespace rabbit
