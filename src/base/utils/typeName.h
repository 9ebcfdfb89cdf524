// typeName: the class name of a type without its namespaces ("RabbitGameScene"), as the run's
// log and the input scripts' markers name scenes and windows.
#pragma once

#include <string>
#include <typeinfo>

namespace rabbit {

std::string typeName(const std::type_info& type);

}  // namespace rabbit
