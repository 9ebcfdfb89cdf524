// centering: makes a text field size itself to its text in both directions, anchors it at its
// top centre and puts it at the horizontal centre of the current view.
#pragma once

namespace platform {
class TextField;
}

namespace rabbit {

void centering(platform::TextField& textField);

}  // namespace rabbit
