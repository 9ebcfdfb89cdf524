// LevelMedia: the holder of the level model's media, kept in the application context. Until the game installs its
// asset group, a do-nothing twin answers: no JSON, blank placeholder pictures, silence.
#pragma once

#include <memory>

#include "game/level/ILevelMedia.h"

namespace rabbit {

class ApplicationContext;

class LevelMedia {
public:
    static ILevelMedia& get();
    // Installs the media (none puts the do-nothing twin back); returns the previous one.
    static std::shared_ptr<ILevelMedia> set(std::shared_ptr<ILevelMedia> media);
    // Sets the run's place of the media up in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);
};

}  // namespace rabbit
