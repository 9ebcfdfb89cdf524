#include "game/level/LevelMedia.h"

#include "core/ApplicationContext.h"
#include "game/level/BlankPicture.h"

namespace rabbit {

namespace {

class NullLevelMedia final : public ILevelMedia {
public:
    std::optional<nlohmann::json> getJSON(const std::string&) override { return std::nullopt; }
    std::shared_ptr<IPicture> getClip(const std::string& name) override { return std::make_shared<BlankPicture>(name); }
    std::shared_ptr<IPicture> getImage(const std::string& name, int frame) override {
        auto p = std::make_shared<BlankPicture>(name);
        p->gotoFrame(frame);
        return p;
    }
    std::shared_ptr<IActorGraphic> newContainer() override { return std::make_shared<BlankContainer>(); }
    void playSound(const std::string&) override {}
};

// The current application context's media, the do-nothing twin while none is installed.
std::shared_ptr<ILevelMedia>& slot() {
    auto& media = ApplicationContext::current().levelMedia();
    if (!media) media = std::make_shared<NullLevelMedia>();
    return media;
}

}  // namespace

ILevelMedia& LevelMedia::get() { return *slot(); }

std::shared_ptr<ILevelMedia> LevelMedia::set(std::shared_ptr<ILevelMedia> media) {
    auto previous = slot();
    slot() = media ? std::move(media) : std::make_shared<NullLevelMedia>();
    return previous;
}

}  // namespace rabbit
