/*
 * Runs one alpha tween per view and joins their completions into a single promise. Null views are
 * skipped.
 */
#include "ui/utils/UIPromiseUtil.h"

#include "platform/display/DisplayObject.h"
#include "platform/tween/Tween.h"
#include "ui/utils/DisplayProperty.h"

namespace rabbit {

platform::Promise<void> UIPromiseUtil::fade(Views views, bool appear, double time, platform::Ease easing) {
    if (!easing) easing = platform::Easing::cubicOut;
    std::vector<platform::Promise<void>> done;
    for (const auto& view : views) {
        if (!view) continue;
        view->setTouchable(false);
        if (appear) view->setVisible(true);
        std::weak_ptr<platform::DisplayObject> weak = view;
        // Holds the view weakly, so a pending fade doesn't keep it alive. Touch returns only here,
        // after a full appearance; a hidden view stays untouchable.
        auto finish = [weak, appear] {
            auto v = weak.lock();
            if (!v) return;
            if (appear)
                v->setTouchable(true);
            else
                v->setVisible(false);
        };
        // Without a duration the end state is set before fade returns, and the view adds no
        // promise to wait for.
        if (time <= 0) {
            view->setAlpha(appear ? 1 : 0);
            finish();
            continue;
        }
        auto tween = platform::Tween::seconds(time, easing);
        tween.to(DisplayProperty::alpha(view.get()), appear ? 1 : 0).onComplete(finish).play();
        done.push_back(tween.completion());
    }
    return platform::when(done);
}

}  // namespace rabbit
