/*
 * Defines the virtual destructor, which does not call dispose() for the owner.
 */
#include "assets/DecodedModel.h"

namespace rabbit {

DecodedModel::~DecodedModel() = default;

}  // namespace rabbit
