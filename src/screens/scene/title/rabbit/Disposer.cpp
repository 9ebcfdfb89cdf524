#include "scene/title/rabbit/Disposer.h"

#include <utility>

namespace rabbit {

void Disposer::add(std::function<void()> func) { tasks_.push_back(std::move(func)); }

void Disposer::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // A task may add another (a state disposed by a task); taking the list first keeps the walk safe.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& task : tasks) task();
}

}  // namespace rabbit
