// EconomyOperations: the scene base's economy and account operations that several screens share:
// starting a stage (with the stamina offer when stamina is short), buying a continue, refilling
// stamina with rubies, the ruby shortage that offers the ruby shop, the ruby menu, and the
// sign-up on demand.
//
// Each shows its own dialogs and resolves with what the player got (the server's answer, the
// shop's close, the user id) or with none when the player declined or a message already said why
// not; none of them rejects for a server or network failure. Callers run them inside the scene's
// exclusiveCommand and stop their flow on none. They end with the scene: no callback runs after.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/GameLog.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class AbstractScene;
class UserData;

class EconomyOperations {
public:
    using Json = nlohmann::json;
    using Answer = platform::Promise<std::optional<Json>>;

    explicit EconomyOperations(AbstractScene& scene) : scene_(scene) {}
    EconomyOperations(const EconomyOperations&) = delete;
    EconomyOperations& operator=(const EconomyOperations&) = delete;

    // "no_stamina" with the player's rubies; yes refills (healStamina's value), anything else none.
    Answer staminaAlert(std::shared_ptr<UserData> userdata);
    // Starts the stage: on 0 the fresh suspended-play record is written and the answer given; on 50
    // the stamina offer, and after a refill the start again; any other code shows its message.
    Answer stageStart(std::shared_ptr<UserData> userdata, const std::string& stageId);
    // Buys a continue at `useTokenNum` rubies, first offering the ruby shop while they are short.
    Answer useContinue(std::shared_ptr<UserData> userdata, const std::string& stageId, std::int32_t useTokenNum,
                       const GameLog& log);
    // The refill offer (HealStaminaWindow) and its purchase, first offering the ruby shop while the
    // rubies are short; the answer once "stamina_buy_finish" was closed.
    Answer healStamina(std::shared_ptr<UserData> userdata);
    // "no_token"; yes opens the ruby shop and gives "BUTTON_CLOSE" once it closed.
    platform::Promise<std::optional<std::string>> tokenShortage(std::shared_ptr<UserData> userdata);
    // The player's user id, signing up first when there is none; none when that failed (the
    // server's message, or "connect_failure" with the failure's code, was shown).
    platform::Promise<std::optional<std::string>> game_signup(std::shared_ptr<UserData> userdata);
    // The ruby menu (code 0).
    Answer paymentMenu(std::shared_ptr<UserData> userdata);

private:
    template <class T> platform::Promise<T> own(const platform::Promise<T>& p) const { return p.bind(lifetime_.token()); }
    // The question of a small yes/no dialog: whether the player said yes.
    platform::Promise<bool> ask(const std::string& text);
    // The message in a small OK dialog; then none.
    template <class T> platform::Promise<std::optional<T>> say(const std::string& text);
    // A server call through connect: the answer for 0; any other code's message, a failure's
    // "connect_failure", and then none.
    Answer call(platform::Promise<Json> request);

    AbstractScene& scene_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
