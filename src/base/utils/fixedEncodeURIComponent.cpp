#include "utils/fixedEncodeURIComponent.h"

#include "utils/encodeURIComponent.h"

namespace rabbit {

std::string fixedEncodeURIComponent(const std::string& text) {
    // The standard encoding, then the five characters it leaves alone escaped in lower-case hex,
    // and every encoded blank written as "+".
    std::string out;
    for (char c : encodeURIComponent(text)) {
        switch (c) {
        case '!': out += "%21"; break;
        case '\'': out += "%27"; break;
        case '(': out += "%28"; break;
        case ')': out += "%29"; break;
        case '*': out += "%2a"; break;
        default: out += c;
        }
    }
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 3, "%20") == 0) {
            result += '+';
            i += 2;
        } else {
            result += out[i];
        }
    }
    return result;
}

}  // namespace rabbit
