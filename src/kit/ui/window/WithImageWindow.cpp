/*
 * Shows titled pictures one page at a time and holds back the OK button until the last page has
 * been drawn. The constructor reads the pages, builds the row of dots and draws the first page, at
 * once or when the family load has ended. After that turn changes the index and drawPage renews
 * title, mark and picture, then locks the buttons until a timer calls applyButtonStates. The two
 * shared filters give the buttons their look and also serve isEnabled as its test.
 */
#include "ui/window/WithImageWindow.h"

#include <algorithm>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "data/UserData.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Log.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"

namespace rabbit {

namespace {

// A missing key, a number or a null all read as an empty string; without the type check, get would
// throw on the last two.
std::string textOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Never returns an empty list, which the constructor relies on when it reads contents_[0]. A
// malformed entry still counts as a page, with empty texts.
std::vector<WithImageWindow::Page> pagesOf(const nlohmann::json& tutorial) {
    std::vector<WithImageWindow::Page> pages;
    if (tutorial.is_object())
        if (auto it = tutorial.find("contents"); it != tutorial.end() && it->is_array())
            for (const auto& page : *it) pages.push_back({textOf(page, "title"), textOf(page, "image")});
    // A tutorial without pages still opens, as one empty page that can be closed.
    if (pages.empty()) {
        platform::Log::warning("[WithImageWindow] the tutorial has no pages in \"contents\"");
        pages.push_back({});
    }
    return pages;
}

// The disabled tone: darkened and slightly warm, alpha unchanged (offsets on the 0-255 scale).
std::shared_ptr<platform::ColorMatrixFilter> disabledFilter() {
    // White comes out near 114 in each colour (red: 255 * 0.32 + 32 = 113.6), while black becomes
    // 32, 14, 0, so the warmth shows mainly in the dark parts.
    auto filter = std::make_shared<platform::ColorMatrixFilter>();
    filter->matrix().setValues({0.32, 0, 0, 0, 32,  //
                                0, 0.39, 0, 0, 14,  //
                                0, 0, 0.45, 0, 0,   //
                                0, 0, 0, 1, 0});
    return filter;
}

}  // namespace

WithImageWindow::WithImageWindow(UserData& userdata, const nlohmann::json& tutorial, bool imagesReady)
    : UIWindow(ComponentID::DG_WITH_IMAGE),
      userdata_(userdata),
      contents_(pagesOf(tutorial)),
      family_(textOf(tutorial, "family")),
      f1_(std::make_shared<platform::ColorMatrixFilter>()),
      f2_(disabledFilter()) {
    titleText_ = getTextField("textTitle");
    titleText_->setAlign("center", "center");

    pager_ = std::make_shared<platform::Sprite>();
    for (int i = 0; i < pageCount(); ++i) {
        auto dot = SystemAssets::assets->getImage(PAGE_DOT);
        dot->setX(PAGE_SPACING * i);
        pager_->addChild(dot);
    }
    // Measured before the mark is added, so the pivot is the middle of the dots alone. The mark
    // shares their coordinates: on the third page it stands at 30 * 2 = 60, the x of the third
    // dot.
    const platform::Rectangle row = pager_->getBounds(pager_.get());
    pager_->setPivot(row.x + row.width / 2, row.y + row.height / 2);
    pageMark_ = pager_->addChild(SystemAssets::assets->getImage(PAGE_MARK));
    if (const platform::Point* guide = layout->getGuidePointByName("guidePage")) pager_->setPosition(guide->x, guide->y);
    layout->addChild(pager_);

    buttonPrev = layout->button("buttonPrev");
    buttonNext = layout->button("buttonNext");
    const bool several = pageCount() > 1;
    if (const platform::Rectangle* area = layout->getGuideAreaByName(several ? "area$imageSmall" : "area$imageLarge"))
        imageBounds_ = *area;
    pager_->setVisible(several);
    buttonPrev->setVisible(several);
    buttonNext->setVisible(several);

    buttonOK = registerButton("buttonOK", std::string(ButtonType::OK));
    addButtonEvent("buttonNext", [this](platform::Event&) { turn(1); });
    addButtonEvent("buttonPrev", [this](platform::Event&) { turn(-1); });
    titleText_->setText(contents_[0].title);

    if (imagesReady) {
        drawPage();
        return;
    }
    std::shared_ptr<AssetProvider> game = GameAssets::assets;
    // A missing asset group or an empty family becomes a rejected promise, so the one error
    // handler below covers these cases as well as a failed load.
    auto load = game && !family_.empty()
                    ? game->loadFamily(family_, userdata_)
                    : platform::Promise<void>::rejected(platform::Error("[WithImageWindow] no game asset group to load \"" + family_ + "\" into"));
    load.bind(lifetime_.token())
        .then([this] { drawPage(); },
              [this](const platform::Error& e) {
                  // A cancelled load must not draw or unlock anything.
                  if (platform::CancelToken::isCancellation(e)) return;
                  // The placeholders stand in, and the player may close the window at once.
                  platform::Log::warning("[WithImageWindow] the tutorial pictures did not load: " + e.message());
                  // Set before drawPage, which hands it on to the OK button's state.
                  lastPageShown_ = true;
                  drawPage();
              })
        .done();
}

WithImageWindow::~WithImageWindow() { lifetime_.end(); }

void WithImageWindow::turn(int by) {
    // On the first of three pages a step of -1 clamps back to 0 and returns, so nothing is redrawn
    // and no new lock starts.
    const int page = std::clamp(currentPage_ + by, 0, pageCount() - 1);
    if (page == currentPage_) return;
    currentPage_ = page;
    // Before the pictures are there, the page is drawn when they arrive.
    if (drawn_) drawPage();
}

void WithImageWindow::drawPage() {
    drawn_ = true;
    const Page& page = contents_[static_cast<std::size_t>(currentPage_)];
    titleText_->setText(page.title);
    pageMark_->setX(PAGE_SPACING * currentPage_);
    // Nothing sets this back, so OK stays enabled when the player pages back. A single page counts
    // as the last on its first drawing.
    if (currentPage_ == pageCount() - 1) lastPageShown_ = true;

    // The old picture goes even if the new page names none; picture_ then stays null and nothing
    // is added at the end.
    if (picture_) picture_->removeFromParent(true);
    picture_.reset();
    if (!page.image.empty()) {
        std::shared_ptr<AssetProvider> game = GameAssets::assets;
        picture_ = std::make_shared<platform::Image>(game ? game->getTexture(page.image) : AssetProvider::placeholder());
        const double w = picture_->width(), h = picture_->height();
        // The smaller ratio fits the whole picture: 800 x 400 in an area of 600 x 400 gives
        // min(0.75, 1) = 0.75, so it is drawn 600 x 300 with 50 left above and below. Small
        // pictures are enlarged the same way.
        const double scale = std::min(imageBounds_.width / w, imageBounds_.height / h);
        picture_->setScale(scale);
        picture_->setPosition(imageBounds_.x + (imageBounds_.width - w * scale) / 2,
                              imageBounds_.y + (imageBounds_.height - h * scale) / 2);
        // The picture is added to the layout last and so lies over its other children; it must not
        // take their touches.
        picture_->setTouchable(false);
    }

    applyButtonStates(false);
    auto& loop = platform::EventLoop::current();
    // A timer left from the page before would end the new lock too early.
    if (unlockTimer_) loop.clearTimer(unlockTimer_);
    unlockTimer_ = loop.setTimeout(
        BUTTON_LOCK_MS,
        [this] {
            unlockTimer_ = 0;
            applyButtonStates(true);
        },
        lifetime_.token());

    if (picture_) layout->addChild(picture_);
}

// The tone follows the page at once, while touch also needs the lock to be over. On the first of
// three pages next looks enabled, previous does not, and OK depends on lastPageShown_.
void WithImageWindow::applyButtonStates(bool touchable) {
    const bool several = pageCount() > 1;
    const int last = pageCount() - 1;
    struct State {
        SpriteButton& button;
        bool enabled;
    };
    for (const State& s : {State{*buttonPrev, several && currentPage_ > 0}, State{*buttonNext, several && currentPage_ < last},
                           State{*buttonOK, lastPageShown_}}) {
        s.button.setFilter(s.enabled ? f1_ : f2_);
        s.button.setTouchable(touchable && s.enabled);
    }
}

// Compares the filter by identity. During the lock it is false even for a button drawn as enabled.
bool WithImageWindow::isEnabled(const SpriteButton& button) const { return button.filter() == f1_ && button.touchable(); }

// Ending the lifetime first stops the unlock timer and a running load from reaching a disposed
// window. The filters go last because the buttons use them.
void WithImageWindow::dispose() {
    lifetime_.end();
    UIWindow::dispose();
    if (f1_) f1_->dispose();
    if (f2_) f2_->dispose();
    f1_.reset();
    f2_.reset();
}

}  // namespace rabbit
