// fixedEncodeURIComponent: URI component encoding that also escapes ! ' ( ) * and writes every
// encoded blank as "+" (the form the contact link's query needs).
#pragma once

#include <string>

namespace rabbit {

std::string fixedEncodeURIComponent(const std::string& text);

}  // namespace rabbit
