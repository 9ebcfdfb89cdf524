// encodeURIComponent: the standard URI component encoding: every byte of the UTF-8 text other
// than ASCII letters, digits and - _ . ! ~ * ' ( ) becomes a "%XX" escape (upper-case hex).
// Post links and the purchase fields of the payment finish are encoded this way.
#pragma once

#include <string>

namespace rabbit {

std::string encodeURIComponent(const std::string& text);

}  // namespace rabbit
