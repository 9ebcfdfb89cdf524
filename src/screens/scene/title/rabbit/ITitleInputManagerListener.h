// ITitleInputManagerListener: what the title rabbit's gesture input tells the installed state.
#pragma once

#include <string>

namespace rabbit {

class TitleInputHolder;

class ITitleInputManagerListener {
public:
    virtual ~ITitleInputManagerListener() = default;
    // A tap on a hit part.
    virtual void normalTapHandler(const std::string& area) = 0;
    virtual void downHandler(TitleInputHolder& inputHolder) = 0;
    virtual void upHandler() = 0;
    // `angle` in radians: 0 rightward, pi/2 downward.
    virtual void swipeHandler(TitleInputHolder& inputHolder, double angle) = 0;
    virtual void pinchInHandler() = 0;
    virtual void pinchOutHandler() = 0;
};

}  // namespace rabbit
