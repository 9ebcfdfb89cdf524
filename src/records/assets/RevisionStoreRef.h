// RevisionStoreRef: the revision store a load uses, given as the player state or as any other
// store; it keeps what it needs alive for the whole load. The store itself must outlive the load
// (UserData lives for the whole run).
#pragma once

#include <memory>

#include "assets/AssetRevisionStore.h"
#include "assets/UserDataRevisions.h"

namespace rabbit {

class RevisionStoreRef {
public:
    RevisionStoreRef(AssetRevisionStore& store) : store_(std::shared_ptr<AssetRevisionStore>(), &store) {}
    RevisionStoreRef(UserData& userData) : store_(std::make_shared<UserDataRevisions>(userData)) {}

    AssetRevisionStore& operator*() const { return *store_; }
    AssetRevisionStore* operator->() const { return store_.get(); }

private:
    std::shared_ptr<AssetRevisionStore> store_;
};

}  // namespace rabbit
