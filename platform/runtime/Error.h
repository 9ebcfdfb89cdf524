// Error: what a rejected promise or an uncaught-error notice carries.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace platform {

class Error : public std::exception {
public:
    // What was thrown or raised: an error object, a runtime error event, or a bare value
    // (a text, a number) that was thrown without being an error.
    enum class Kind { Object, Event, Value };

    Error() = default;
    explicit Error(std::string message, int code = 0, Kind kind = Kind::Object)
        : message_(std::move(message)), code_(code), kind_(kind) {}

    static Error event(std::string text, int id = 0) { return Error(std::move(text), id, Kind::Event); }
    static Error value(std::string text) { return Error(std::move(text), 0, Kind::Value); }
    // An error of a named class ("IOError", "SecurityError", "ParseError", ...), so callers can
    // tell failures apart without string-matching the message.
    static Error named(std::string name, std::string message, int code = 0) {
        Error e(std::move(message), code);
        e.name_ = std::move(name);
        return e;
    }

    const std::string& message() const { return message_; }
    int code() const { return code_; }
    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // The text reported as a stack trace: the message, prefixed by the code when there is one.
    std::string stackTrace() const;

    const char* what() const noexcept override { return message_.c_str(); }

    // Turns whatever is in flight (inside a catch block) into an Error.
    static Error fromCurrentException();
    static Error fromException(const std::exception_ptr& e);

private:
    std::string message_;
    int code_ = 0;
    Kind kind_ = Kind::Object;
    std::string name_ = "Error";
};

}  // namespace platform
