/*
 * Draws a number on a stretching bubble. The text field is the only store of the number: setNum
 * writes it and refits the bubble, and num parses it back. The constructor adds the image before
 * the text so the digits lie on top, and calls setNum last because that needs both children.
 */
#include "ui/window/Badge.h"

#include <algorithm>
#include <string>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/ui/SlicedImage.h"

namespace rabbit {

Badge::Badge() {
    setTouchable(false);
    std::shared_ptr<AssetProvider> system = SystemAssets::assets;
    auto texture = system ? system->getTexture(TEXTURE) : AssetProvider::placeholder();
    // A 26-unit left cap, one stretching column, the rest the right cap.
    image_ = std::make_shared<platform::Scale3Image>(texture, LEFT_CAP, 1);
    addChild(image_);
    platform::TextFormat format(SystemAssets::FONT_ROCKNROLL, TEXT_SIZE, 0xFFFFFF);
    text_ = std::make_shared<platform::TextField>(MIN_WIDTH, MIN_WIDTH, "0", format);
    text_->setAutoSize(platform::TextField::AUTO_SIZE_HORIZONTAL);
    addChild(text_);
    setNum(0);
}

// Text that std::stoi cannot read, or a number beyond int, counts as 0.
int Badge::num() const {
    try {
        return std::stoi(text_->text());
    } catch (const std::exception&) {
        return 0;
    }
}

void Badge::setNum(int value) {
    text_->setText(std::to_string(value));
    // A text 20 wide gives 46, raised to 52; one 40 wide gives 66.
    const double width = std::max(MIN_WIDTH, text_->fieldWidth() + TEXT_MARGIN);
    image_->setSize(width, image_->texture()->height());
    // The pivots are set again after each change because the sizes they are centred on have just
    // changed.
    image_->alignPivot();
    text_->alignPivot();
}

}  // namespace rabbit
