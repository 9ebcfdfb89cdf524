// The three local records (device settings, suspended play, identity) and the container and
// encrypted store they are kept in, read back as the game reads them at start. A damaged record is
// a platform::Error, never a crash. Mode byte: 0 the container alone, 1 the device settings file,
// 2 the suspended-play file, 3 the identity item of the encrypted store, 4 the encrypted store's
// whole file; from 8 on the same (mode - 8) with the input as the container's inner bytes (the
// version and the JSON text), packed here, so that mutations reach the JSON.
#include "FuzzInput.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "data/DeviceStorageReader.h"
#include "data/EncryptedStorageReader.h"
#include "data/GameProgressSaveDataReader.h"
#include "data/LocalRequest.h"
#include "data/RecordContainer.h"
#include "platform/files/Directories.h"
#include "platform/files/EncryptedLocalStore.h"
#include "platform/files/Files.h"
#include "platform/runtime/Error.h"
#include "utils/compressZLIB.h"

using fuzzing::FuzzInput;
using namespace rabbit;

namespace {

void readBack(int mode, platform::ByteView stored) {
    switch (mode) {
        case 0: (void)RecordContainer::read(stored); break;
        case 1:
            LocalRequest::writeStorageFile(AppInfo::DS_NAME(), stored);
            (void)DeviceStorageReader::read();
            break;
        case 2:
            LocalRequest::writeStorageFile(AppInfo::GPSD_NAME(), stored);
            (void)GameProgressSaveDataReader::read();
            break;
        case 3:
            platform::EncryptedLocalStore::open().setItem(AppInfo::ELS_KEY(), stored);
            (void)EncryptedStorageReader::read();
            break;
        default: {
            const auto file = platform::Directories::storage() / platform::EncryptedLocalStore::kFileName;
            platform::Files::write(file, stored);
            (void)platform::EncryptedLocalStore::open().getItem(AppInfo::ELS_KEY());
            break;
        }
    }
}

// The game's front ends keep their state in a run, ended at exit.
rabbit::ApplicationContext& run() {
    static rabbit::ApplicationContext context;
    return context;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInput::prepareProcess();
    (void)run();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const FuzzInput body = in.rest();
    const bool packHere = in.mode() >= 8;
    const int mode = (packHere ? in.mode() - 8 : in.mode()) % 5;
    try {
        if (packHere)
            readBack(mode, compressZLIB(body.bytes()));
        else
            readBack(mode, body.bytes());
    } catch (const platform::Error&) {
    }
    return 0;
}
