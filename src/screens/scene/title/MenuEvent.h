// MenuEvent: the names of the events the title's menus raise.
#pragma once

namespace rabbit {

struct MenuEvent {
    // The title layout's tap area was touched.
    static constexpr const char* START = "start";
    // An area board was chosen (bubbling, data {areaId}).
    static constexpr const char* SELECT_WORLD = "select_world";
    // Named by the menus, raised by none.
    static constexpr const char* PREFERENCE = "preference";
};

}  // namespace rabbit
