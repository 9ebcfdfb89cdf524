// Disposer: an owner's clean-up tasks, run once in the order they were added.
#pragma once

#include <functional>
#include <vector>

namespace rabbit {

class Disposer {
public:
    void add(std::function<void()> func);
    // Runs the tasks in order and drops them; a second call does nothing.
    void dispose();
    bool isDispose() const { return disposed_; }

private:
    std::vector<std::function<void()>> tasks_;
    bool disposed_ = false;
};

}  // namespace rabbit
