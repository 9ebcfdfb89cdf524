// MigrationInputIDScene: takes an account over with the takeover code published on the old
// device: a field of at most nine digits, and YES (enabled while the field holds any) signs the
// device up when it has no user id, starts the takeover with the code and commits it. A refused
// code or a failed request shows its message and then the field again with the digits typed.
#pragma once

#include <memory>

#include "platform/display/TextInputField.h"
#include "scene/MigrationScreen.h"
#include "ui/EconomyOperations.h"

namespace rabbit {

class MigrationInputIDScene : public MigrationScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_G_0";
    static constexpr double LAYOUT_OFFSET_X = -9;
    static constexpr double FIELD_WIDTH = 300;
    static constexpr int CODE_LENGTH = 9;

    explicit MigrationInputIDScene(std::shared_ptr<UserData> userdata);
    ~MigrationInputIDScene() override;

    const std::shared_ptr<platform::TextInputField>& codeField() const { return field_; }
    // YES: the takeover by the typed code, as one user action under the lock.
    void takeOver();

protected:
    void dispose() override;

private:
    EconomyOperations economy_;
    std::shared_ptr<platform::TextInputField> field_;
};

}  // namespace rabbit
