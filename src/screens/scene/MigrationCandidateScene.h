// MigrationCandidateScene: the accounts a sign-in may take over, in a scrolling list; choosing one
// leads to its confirmation. Back returns to the choice of roads.
#pragma once

#include <memory>
#include <vector>

#include "mig/MigrationCandidate.h"
#include "scene/MigrationScreen.h"

namespace rabbit {

class MigrationListTableController;

class MigrationCandidateScene : public MigrationScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_H_1";

    // `service`: 1 the social network, 0 the platform account.
    MigrationCandidateScene(std::shared_ptr<UserData> userdata, int service, std::vector<MigrationCandidate> candidates);
    ~MigrationCandidateScene() override;

    const std::shared_ptr<MigrationListTableController>& list() const { return list_; }
    void back();

protected:
    void onUpdate() override;
    void dispose() override;

private:
    int service_;
    std::vector<MigrationCandidate> candidates_;
    std::shared_ptr<MigrationListTableController> list_;
};

}  // namespace rabbit
