// Event: a typed notice with an optional payload, dispatched by an EventDispatcher.
#pragma once

#include <any>
#include <string>
#include <utility>

namespace platform {

class EventDispatcher;

class Event {
public:
    explicit Event(std::string type, std::any data = {}) : type_(std::move(type)), data_(std::move(data)) {}
    virtual ~Event() = default;

    const std::string& type() const { return type_; }
    const std::any& data() const { return data_; }
    template <class T> const T* dataAs() const { return std::any_cast<T>(&data_); }

    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }

    // Stops delivery to further dispatchers (bubbling); listeners of the current one still run.
    void stopPropagation() { stopped_ = true; }
    // Stops delivery to any further listener, on this dispatcher too.
    void stopImmediatePropagation() { stopped_ = stoppedImmediately_ = true; }
    bool isPropagationStopped() const { return stopped_; }
    bool isImmediatePropagationStopped() const { return stoppedImmediately_; }

    // Default handling that a listener may cancel (the runtime's error dialog, for instance).
    void preventDefault() { defaultPrevented_ = true; }
    bool isDefaultPrevented() const { return defaultPrevented_; }

    bool bubbles() const { return bubbles_; }
    void setBubbles(bool b) { bubbles_ = b; }

private:
    friend class EventDispatcher;
    std::string type_;
    std::any data_;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    bool stopped_ = false;
    bool stoppedImmediately_ = false;
    bool defaultPrevented_ = false;
    bool bubbles_ = false;
};

}  // namespace platform
