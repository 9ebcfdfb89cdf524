// encodeURIComponent: the standard URI component encoding: every byte of the UTF-8 text other
// than ASCII letters, digits and - _ . ! ~ * ' ( ) becomes a "%XX" escape (upper-case hex).
// Post links and the purchase fields of the payment finish are encoded this way.
#pragma once

#include <string>
#include <string_view>

namespace rabbit {

std::string encodeURIComponent(const std::string& text);

// The same escaping with another set of kept punctuation: ASCII letters and digits and the
// characters of `kept` stay, every other byte becomes "%XX" (upper-case hex).
std::string percentEncode(const std::string& text, std::string_view kept);

}  // namespace rabbit
