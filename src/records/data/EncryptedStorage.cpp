/*
 * Forgets the stored identity by setting all three of its fields to null.
 */
#include "data/EncryptedStorage.h"

namespace rabbit {

void EncryptedStorage::clear() {
    userID.reset();
    uuid.reset();
    certNum.reset();
}

}  // namespace rabbit
