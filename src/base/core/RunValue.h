// RunValue: a value of the current run that reads like a static member (`Terminal::width`,
// `MasterViewport::windowLayer->addChild(...)`): every use goes to the member of the run state S
// that the current application context keeps, so a new run starts from S's defaults and a run
// that has ended cannot be read.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/ApplicationContext.h"

namespace rabbit {

template <class S, class T> class RunValue {
public:
    constexpr explicit RunValue(T S::*member) : member_(member) {}
    RunValue(const RunValue&) = delete;
    RunValue& operator=(const RunValue&) = delete;

    // The current run's value.
    T& value() const { return ApplicationContext::current().state<S>().*member_; }

    // Const: the value names a place in the run; what it holds belongs to the run.
    template <class U> const RunValue& operator=(U&& v) const {
        value() = std::forward<U>(v);
        return *this;
    }
    operator const T&() const { return value(); }
    explicit operator bool() const { return static_cast<bool>(value()); }

    // What T offers, for the kinds of values kept this way (pointers, optionals, vectors).
    decltype(auto) operator*() const
        requires requires(T& t) { *t; }
    {
        return *value();
    }
    auto operator->() const
        requires std::is_pointer_v<T> || requires(T& t) { t.operator->(); }
    {
        if constexpr (std::is_pointer_v<T>)
            return value();
        else
            return value().operator->();
    }
    decltype(auto) operator[](std::size_t i) const
        requires requires(T& t) { t[i]; }
    {
        return value()[i];
    }
    auto get() const
        requires requires(T& t) { t.get(); }
    {
        return value().get();
    }
    void reset() const
        requires requires(T& t) { t.reset(); }
    {
        value().reset();
    }
    bool has_value() const
        requires requires(T& t) { t.has_value(); }
    {
        return value().has_value();
    }
    template <class U>
    auto value_or(U&& fallback) const
        requires requires(T& t) { t.value_or(std::forward<U>(fallback)); }
    {
        return value().value_or(std::forward<U>(fallback));
    }
    std::size_t size() const
        requires requires(T& t) { t.size(); }
    {
        return value().size();
    }
    bool empty() const
        requires requires(T& t) { t.empty(); }
    {
        return value().empty();
    }
    auto begin() const
        requires requires(T& t) { t.begin(); }
    {
        return value().begin();
    }
    auto end() const
        requires requires(T& t) { t.end(); }
    {
        return value().end();
    }

    template <class U> friend bool operator==(const RunValue& a, const U& b) { return a.value() == b; }

private:
    T S::*member_;
};

}  // namespace rabbit
