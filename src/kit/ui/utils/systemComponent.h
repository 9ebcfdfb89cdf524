// systemComponent: a component of the system group's design document "DESIGN_UI" built with the
// system group's pictures; a group or document that is not loaded is an error naming it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace rabbit {

class DesignedSprite;

std::shared_ptr<DesignedSprite> systemComponent(const std::string& name, const std::optional<std::string>& defaultFontName);

}  // namespace rabbit
