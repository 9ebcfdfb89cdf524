// Pattern: a rabbit model and the label it plays on the loading curtain; mostly the plain rabbit
// running, now and then a special one.
#pragma once

#include <string>
#include <vector>

namespace rabbit {

class Pattern {
public:
    // Below this a special rabbit is taken.
    static constexpr double SPECIAL_RATE = 0.05;

    Pattern(std::string model, std::string action) : modelName(std::move(model)), actionName(std::move(action)) {}

    static const Pattern NORMAL;
    static const std::vector<Pattern> SPECIAL;
    // One pattern for a curtain.
    static const Pattern& getPattern();

    std::string modelName;
    std::string actionName;
};

}  // namespace rabbit
