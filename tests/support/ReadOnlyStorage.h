// ReadOnlyStorage: the storage folder turned read-only from now until the object goes away, as
// the game sees it: every write of a file into the folder fails with EROFS at the point a real
// read-only mount would fail it (the temporary file is dropped, the old file stays). A double in
// the files layer rather than chmod: tests may run as root, whom no mode stops. Files of other
// folders (the cache) are written as before.
#pragma once

#include <filesystem>
#include <memory>

namespace testsupport {

class ReadOnlyStorage {
public:
    ReadOnlyStorage();
    ~ReadOnlyStorage();
    ReadOnlyStorage(const ReadOnlyStorage&) = delete;
    ReadOnlyStorage& operator=(const ReadOnlyStorage&) = delete;

    // How many writes were refused so far.
    int refused() const { return *refused_; }

private:
    std::shared_ptr<int> refused_ = std::make_shared<int>(0);
};

}  // namespace testsupport
