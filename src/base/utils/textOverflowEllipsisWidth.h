// textOverflowEllipsisWidth: fits a text into a width on a text field: the field grows with its
// text, which is added one character at a time; once it is wider than the width, its last two
// characters become ".." and the filling stops. (The result can still be a little wider or
// narrower than the width.)
#pragma once

#include <string>

namespace platform {
class TextField;
}

namespace rabbit {

void textOverflowEllipsisWidth(platform::TextField& textField, const std::string& text, double width);

}  // namespace rabbit
