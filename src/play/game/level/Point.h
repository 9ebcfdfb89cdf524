// Point: a position of the play (x across, y down the screen).
#pragma once

namespace rabbit {

struct Point {
    double x = 0;
    double y = 0;
};

}  // namespace rabbit
