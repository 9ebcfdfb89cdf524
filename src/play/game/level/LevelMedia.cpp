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

// The run's media, kept by the application context; null stands for the do-nothing twin.
struct Media {
    std::shared_ptr<ILevelMedia> media;
};

// The current run's media, the do-nothing twin while none is installed.
std::shared_ptr<ILevelMedia>& slot() {
    auto& media = ApplicationContext::current().state<Media>().media;
    if (!media) media = std::make_shared<NullLevelMedia>();
    return media;
}

}  // namespace

ILevelMedia& LevelMedia::get() { return *slot(); }

void LevelMedia::setUp(ApplicationContext& run) { run.setUp<Media>(); }

std::shared_ptr<ILevelMedia> LevelMedia::set(std::shared_ptr<ILevelMedia> media) {
    auto previous = slot();
    slot() = media ? std::move(media) : std::make_shared<NullLevelMedia>();
    return previous;
}

}  // namespace rabbit
