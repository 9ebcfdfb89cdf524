#include "utils/typeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace rabbit {

std::string typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    const std::string name = status == 0 && full ? full.get() : type.name();
    // Template arguments may hold "::" of their own; the class's own name ends before them.
    const auto open = name.find('<');
    const auto colon = name.rfind("::", open == std::string::npos ? std::string::npos : open);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace rabbit
