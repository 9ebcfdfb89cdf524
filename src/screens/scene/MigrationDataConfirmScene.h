// MigrationDataConfirmScene: one candidate account in detail (its latest stage with the whole
// area id, rubies, stars and the five item counts) and the question: quit returns to the same
// list without a request, OK starts the takeover of that account and commits it. The back key
// does nothing here.
#pragma once

#include <memory>
#include <vector>

#include "mig/MigrationCandidate.h"
#include "scene/MigrationScreen.h"

namespace rabbit {

class MigrationDataConfirmScene : public MigrationScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_H_2";

    MigrationDataConfirmScene(std::shared_ptr<UserData> userdata, int service, MigrationCandidate selectedData,
                              std::vector<MigrationCandidate> candidates);

    // OK: the takeover, as one user action under the lock.
    void takeOver();

private:
    int service_;
    MigrationCandidate selected_;
    std::vector<MigrationCandidate> candidates_;
};

}  // namespace rabbit
