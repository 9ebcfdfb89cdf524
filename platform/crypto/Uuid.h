// Uuid: random (version 4, RFC 4122 variant) identifiers in their 36-character text form,
// lower-case hexadecimal in groups of 8, 4, 4, 4 and 12 joined by hyphens.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Uuid {
public:
    Uuid() = delete;

    // A new identifier from SecureRandom.
    static std::string v4();
    // Whether the text has the 8-4-4-4-12 hexadecimal form (either case, any version).
    static bool isWellFormed(std::string_view text);
};

}  // namespace platform
