// ApplicationContext: what lives for one run of the application, kept as run states by type. Each
// layer defines the states of its own front ends (the asset groups, the HTTP clients, Terminal's
// device values, the layer tree, the payment service, ...) and reaches them through state<T>();
// the context knows none of them. The order in which a run sets its parts up is written once, in
// RunContext (the `run` layer), with setUp<T>(); a state asked for before it is set up is made
// then, from its defaults. The context ends its states newest first (a state may refer to older
// ones) when it ends or is destroyed; a state asked for after that is an error, never a new one.
//
// Contexts nest like event loops: the newest one alive is current() until it is destroyed. There
// is no context for code that runs without one: asking for it then is a programming error (a tool
// or a bench that uses the game's front ends makes its own; every test gets a fresh one).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rabbit {

class ApplicationContext {
public:
    ApplicationContext();
    // Ends the run if end() has not.
    ~ApplicationContext();
    ApplicationContext(const ApplicationContext&) = delete;
    ApplicationContext& operator=(const ApplicationContext&) = delete;

    // The newest context alive; throws std::logic_error when none exists.
    static ApplicationContext& current();
    static bool exists();

    // Makes the run state T now, from `args`: the run's parts are set up in a fixed order and end
    // in the reverse one. Throws when T is already there or the run has ended.
    template <class T, class... Args> T& setUp(Args&&... args) {
        if (find<T>()) throw std::logic_error("[ApplicationContext] a run state is set up twice: " + std::string(typeid(T).name()));
        return add(std::make_shared<T>(std::forward<Args>(args)...));
    }

    // The run state of type T (made from its defaults on first use). T need only be complete
    // where it is asked for. Throws once the run has ended.
    template <class T> T& state() {
        if (T* s = find<T>()) return *s;
        return add(std::make_shared<T>());
    }

    // The run state of type T, or null when it has not been made.
    template <class T> T* find() {
        const std::type_index type(typeid(T));
        for (auto& s : states_)
            if (s.first == type) return static_cast<T*>(s.second.get());
        return nullptr;
    }

    // Ends every state, newest first; a state that an ending one asks for is made and ended in
    // turn. Afterwards the context holds nothing and asking it for a state throws. Call it while
    // the loop still exists; a second call finds nothing to end.
    void end();
    bool ended() const { return ended_; }

private:
    template <class T> T& add(std::shared_ptr<T> state) {
        checkOpen(typeid(T));
        T& s = *state;
        states_.emplace_back(std::type_index(typeid(T)), std::move(state));
        return s;
    }
    void checkOpen(const std::type_info& type) const;

    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
    ApplicationContext* previous_ = nullptr;
    bool ended_ = false;
};

}  // namespace rabbit
