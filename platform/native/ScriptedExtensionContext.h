// ScriptedExtensionContext: an extension context that tests drive: it records every call, answers
// from a table of results by function name, and sends the status notices the test chooses.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/native/ExtensionContext.h"

namespace platform {

class ScriptedExtensionContext : public ExtensionContext {
public:
    struct Call {
        std::string name;
        std::vector<nlohmann::json> arguments;
    };

    nlohmann::json call(const std::string& functionName, const std::vector<nlohmann::json>& arguments) override {
        calls.push_back({functionName, arguments});
        auto it = results.find(functionName);
        return it == results.end() ? nlohmann::json() : it->second;
    }
    // A status notice, dispatched at once.
    void sendStatus(std::string code, std::string level) {
        dispatchEventWith(STATUS, Status{std::move(code), std::move(level)});
    }
    // The calls of one function, in order.
    std::vector<Call> callsOf(const std::string& name) const {
        std::vector<Call> out;
        for (auto& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }

    std::vector<Call> calls;
    std::map<std::string, nlohmann::json> results;
};

}  // namespace platform
