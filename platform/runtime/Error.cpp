/*
 * Builds the report text of an Error and turns an exception of whatever type into one, by
 * rethrowing it and letting the catch clauses sort it.
 */
#include "platform/runtime/Error.h"

namespace platform {

std::string Error::stackTrace() const {
    // Code 5 with message "x" gives "Error #5: x"; code 0 leaves the number out.
    if (code_ != 0) return name_ + " #" + std::to_string(code_) + ": " + message_;
    return name_ + ": " + message_;
}

Error Error::fromCurrentException() { return fromException(std::current_exception()); }

Error Error::fromException(const std::exception_ptr& e) {
    try {
        // Rethrowing a null pointer is undefined, hence the test.
        if (e) std::rethrow_exception(e);
        return Error("unknown error");
    } catch (const Error& err) {
        // Caught ahead of its base std::exception, so name, code and kind survive.
        return err;
    } catch (const std::exception& ex) {
        return Error(ex.what());
    } catch (const std::string& s) {
        return Error::value(s);
    } catch (const char* s) {
        return Error::value(s ? s : "");
    } catch (int v) {
        return Error::value(std::to_string(v));
    } catch (double v) {
        return Error::value(std::to_string(v));
    } catch (...) {
        return Error::value("unknown value");
    }
}

}  // namespace platform
