/*
 * Runs the flows that spend or buy rubies, and the sign-up, as chains of promises. The stage,
 * stamina and continue flows resolve to a server answer, or to nothing once the player has
 * declined or been shown a message, so a caller given nothing simply stops. They are put together
 * from ask, say and call; a flow short of stamina or rubies detours through healStamina or
 * tokenShortage and then starts again from its own check. One purchase chain, made on first use,
 * serves both the shop and the two forwarded settlement steps.
 */
#include "ui/EconomyOperations.h"

#include "core/ApplicationInitializer.h"
#include "data/UserData.h"
#include "data/StorageFault.h"
#include "utils/ValueConversion.h"
#include "data/GameProgressSaveData.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "payment/Product.h"
#include "payment/display/ShopRubyListController.h"
#include "ui/window/ButtonType.h"
#include "ui/window/HealStaminaWindow.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/SceneHost.h"
#include "ui/window/ShopRubyWindow.h"
#include "ui/window/UIWindow.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;

int codeOf(const Json& answer) { return ValueConversion::toInt32(ValueConversion::member(answer, "result_code")); }

std::string connectFailure(const platform::Error& e) { return Locales::text("connect_failure", e.code()); }

// The game's ruby shop window, as the purchase chain drives it.
PurchaseChain::Shop rubyShopWindow(const Json&) {
    auto window = std::make_shared<ShopRubyWindow>();
    // The setup function holds the window weakly, so it does not prolong the window's life and
    // does nothing once the window is gone.
    std::weak_ptr<ShopRubyWindow> weak = window;
    PurchaseChain::Shop shop;
    shop.window = window;
    shop.setup = [weak](const Json& menu) {
        if (auto w = weak.lock()) w->setup(menu);
    };
    shop.choiceOf = [](const std::any& touch) -> std::optional<std::pair<Product, int>> {
        // The pointer form of the cast gives null for touch data of another type, which then
        // counts as no pack instead of throwing.
        const auto* choice = std::any_cast<ShopRubyListController::Choice>(&touch);
        if (!choice) return std::nullopt;
        return std::make_pair(choice->product, int(choice->age_group));
    };
    return shop;
}

}  // namespace

EconomyOperations::EconomyOperations(SceneHost& scene) : scene_(scene), tokenShopMaker_(rubyShopWindow) {}

EconomyOperations::~EconomyOperations() { dispose(); }

// Also run by the destructor. The lifetime that the frame listener is tied to ends first, before
// the chain and the window are let go.
void EconomyOperations::dispose() {
    lifetime_.end();
    shopFrame_ = 0;
    purchaseChain_.reset();
    shopRubyWindow_.reset();
}

// Creates the chain on first use; every later call gets the same one until dispose drops it.
PurchaseChain& EconomyOperations::purchaseChain() {
    if (!purchaseChain_) purchaseChain_ = std::make_unique<PurchaseChain>(scene_);
    return *purchaseChain_;
}

void EconomyOperations::stepShop() {
    if (shopRubyWindow_) shopRubyWindow_->update();
}

platform::Promise<std::string> EconomyOperations::openTokenShop(std::shared_ptr<UserData> userdata, const Json& menu) {
    PurchaseChain::Shop shop = tokenShopMaker_(menu);
    shopRubyWindow_ = shop.window;
    // The shop polls its list every frame, even while its purchase locks the screen.
    if (!shopFrame_)
        shopFrame_ = platform::EventLoop::current().addFrameListener(platform::FramePhase::Scene, lifetime_.token(),
                                                                     [this] { stepShop(); });
    // Taken before the shop is moved into the call below, and weak so that the closing callback
    // does not keep the window alive.
    std::weak_ptr<UIWindow> opened = shop.window;
    return purchaseChain().openShop(std::move(userdata), menu, std::move(shop), [this, opened] {
        // Clears the member only if it still holds the window that has gone; a shop opened since
        // then keeps being stepped.
        if (shopRubyWindow_ == opened.lock()) shopRubyWindow_.reset();
    });
}

platform::Promise<PurchaseChain::Record> EconomyOperations::payment_finish(PurchaseChain::Record data) {
    return purchaseChain().payment_finish(std::move(data));
}

platform::Promise<PurchaseChain::Record> EconomyOperations::consume_item(PurchaseChain::Record data) {
    return purchaseChain().consume_item(std::move(data));
}

// Resolves true for the yes button only; every other answer the dialog gives counts as no.
platform::Promise<bool> EconomyOperations::ask(const std::string& text) {
    platform::Log::info("[EconomyOperations] asks: " + text);
    return own(scene_.showAlert(PopupWindow::DECIDE_YES_SMALL, std::nullopt, text, false)).then([](const std::string& answer) {
        return answer == ButtonType::YES;
    });
}

// Resolves to an empty value once the message is acknowledged. The type parameter lets a flow of
// any result type end with it directly.
template <class T> platform::Promise<std::optional<T>> EconomyOperations::say(const std::string& text) {
    platform::Log::info("[EconomyOperations] says: " + text);
    return own(scene_.showConfirmSmall(text, false)).then([] { return std::optional<T>(); });
}

// Sends a request and narrows its outcome: code OK passes the answer on, another code shows the
// server's message, and a failed request shows the connection text with the error's code. The last
// two resolve to nothing.
EconomyOperations::Answer EconomyOperations::call(platform::Promise<Json> request) {
    return own(scene_.connect(std::move(request)))
        .then(
            [this](const Json& answer) -> Answer {
                if (codeOf(answer) == ResultCode::OK) return Answer::resolved(answer);
                return say<Json>(ResultCode::messageOf(answer));
            },
            [this](const platform::Error& e) { return say<Json>(connectFailure(e)); });
}

// Offers the heal after a stamina shortage; the result holds a value only if stamina was really
// bought.
EconomyOperations::Answer EconomyOperations::staminaAlert(std::shared_ptr<UserData> userdata) {
    return ask(Locales::text("no_stamina", userdata->totalToken())).then([this, userdata](bool yes) -> Answer {
        if (!yes) return Answer::resolved(std::nullopt);
        return healStamina(userdata);
    });
}

// Does not go through call, because a stamina shortage needs its own branch before other codes are
// shown as messages. After a heal the whole start is sent again, so a second shortage asks again.
EconomyOperations::Answer EconomyOperations::stageStart(std::shared_ptr<UserData> userdata, const std::string& stageId) {
    return own(scene_.connect(userdata->stage_start(stageId)))
        .then(
            [this, userdata, stageId](const Json& answer) -> Answer {
                const int code = codeOf(answer);
                if (code == ResultCode::STAMINA_SHORTAGE)
                    return staminaAlert(userdata).then([this, userdata, stageId](const std::optional<Json>& healed) -> Answer {
                        if (!healed) return Answer::resolved(std::nullopt);
                        return stageStart(userdata, stageId);
                    });
                if (code != ResultCode::OK) return say<Json>(ResultCode::messageOf(answer));
                // The play is recorded on the device before it begins, so that an interruption
                // finds it.
                GameProgressSaveData record;
                record.init(stageId, userdata->playId());
                userdata->setGameProgress(std::move(record));
                try {
                    userdata->writeGameProgressSaveData();
                } catch (const platform::Error& e) {
                    // A play that cannot be recorded does not begin: it is cancelled at once, which
                    // gives the stamina back, and the player is told why.
                    platform::Log::error("[EconomyOperations] the play of " + stageId + " cannot be recorded, cancelling it: " +
                                         e.message());
                    // The record was set in memory before the write failed, so it is removed again
                    // to match a play that does not begin.
                    userdata->setGameProgress(std::nullopt);
                    // The text is made now, because the caught error is gone by the time the
                    // cancel is answered.
                    const std::string text = StorageFault::dialogText(e);
                    // Success and failure of the cancel lead to the same next step, so the player
                    // learns the storage reason either way; a failed cancel is only logged.
                    return own(scene_.connect(userdata->stage_cancel(stageId)))
                        .then([](const Json&) {}, [](const platform::Error& cancel) {
                            platform::Log::warning("[EconomyOperations] the cancel of a play that could not begin failed: " +
                                                   cancel.message());
                        })
                        .then([this, text] { return say<Json>(text); });
                }
                return Answer::resolved(answer);
            },
            [this](const platform::Error& e) { return say<Json>(connectFailure(e)); });
}

// Compares the balance with the cost before asking. With a cost of 5, a balance of 3 leads to the
// shop, while a balance of 5 goes straight to the confirmation.
EconomyOperations::Answer EconomyOperations::useContinue(std::shared_ptr<UserData> userdata, const std::string& stageId,
                                                         std::int32_t useTokenNum, const GameLog& log) {
    if (userdata->totalToken() < useTokenNum) {
        // The log is copied because the caller's reference may no longer be valid when the player
        // finally answers.
        auto kept = std::make_shared<GameLog>(log);
        return tokenShortage(userdata).then(
            [this, userdata, stageId, useTokenNum, kept](const std::optional<std::string>& closed) -> Answer {
                if (!closed) return Answer::resolved(std::nullopt);
                // A closed shop does not prove a purchase, so the flow starts over and checks the
                // balance anew; a player still short is asked again until declining.
                return useContinue(userdata, stageId, useTokenNum, *kept);
            });
    }
    auto kept = std::make_shared<GameLog>(log);
    return ask(Locales::text("confirm_continue", useTokenNum, userdata->totalToken()))
        .then([this, userdata, stageId, useTokenNum, kept](bool yes) -> Answer {
            if (!yes) return Answer::resolved(std::nullopt);
            return call(userdata->stage_play_continue(stageId, useTokenNum, *kept));
        });
}

// Uses the same detour as useContinue: too few rubies lead to the shop, and the price is checked
// again once it closes.
EconomyOperations::Answer EconomyOperations::healStamina(std::shared_ptr<UserData> userdata) {
    if (userdata->totalToken() < userdata->staminaShopPrice()) {
        return tokenShortage(userdata).then([this, userdata](const std::optional<std::string>& closed) -> Answer {
            if (!closed) return Answer::resolved(std::nullopt);
            return healStamina(userdata);
        });
    }
    return own(scene_.showUIWindow(std::make_shared<HealStaminaWindow>(*userdata), true))
        .then([this, userdata](const std::any& result) -> Answer {
            // A result that is not a string gives null here and is treated like a refusal, so
            // nothing is bought.
            const auto* chosen = std::any_cast<std::string>(&result);
            if (!chosen || *chosen != ButtonType::YES) return Answer::resolved(std::nullopt);
            return call(userdata->shop_stamina_buy()).then([this](const std::optional<Json>& bought) -> Answer {
                if (!bought) return Answer::resolved(std::nullopt);
                // Passes on the purchase answer in place of the empty value of say; stageStart
                // would otherwise take the heal as refused and not start again.
                return say<Json>(Locales::text("stamina_buy_finish")).then([bought](const std::optional<Json>&) { return bought; });
            });
        });
}

// Resolves to the shop's closing result, or to nothing if the player declined or the menu could
// not be fetched. It does not tell whether rubies were bought, so callers must read the balance
// again.
platform::Promise<std::optional<std::string>> EconomyOperations::tokenShortage(std::shared_ptr<UserData> userdata) {
    using Closed = platform::Promise<std::optional<std::string>>;
    return ask(Locales::text("no_token")).then([this, userdata](bool yes) -> Closed {
        if (!yes) return Closed::resolved(std::nullopt);
        return paymentMenu(userdata).then([this, userdata](const std::optional<Json>& menu) -> Closed {
            if (!menu) return Closed::resolved(std::nullopt);
            return own(openTokenShop(userdata, *menu)).then([](const std::string& closed) {
                return std::optional<std::string>(closed);
            });
        });
    });
}

EconomyOperations::Answer EconomyOperations::paymentMenu(std::shared_ptr<UserData> userdata) {
    platform::Log::info("[PaymentService] payment/menu ...");
    return call(userdata->payment_menu());
}

platform::Promise<std::optional<std::string>> EconomyOperations::game_signup(std::shared_ptr<UserData> userdata) {
    using Id = platform::Promise<std::optional<std::string>>;
    // A player who already has an id gets it back without any request.
    if (userdata->userID()) return Id::resolved(userdata->userID());
    auto initializer = std::make_shared<ApplicationInitializer>(&purchaseChain(), *userdata);
    return own(scene_.connect(initializer->game_signup()))
        .then(
            [this, initializer](const Json& answer) -> Id {
                // Held until the answer: the sign-up stops once its initializer is gone.
                initializer->chainEnded();
                if (codeOf(answer) != ResultCode::OK) return say<std::string>(ResultCode::messageOf(answer));
                // The id is accepted as text or as a whole number, so 42 becomes "42". Any other
                // form, or none, resolves to nothing without a message.
                const Json* id = ValueConversion::member(answer, "user_id");
                if (id && id->is_string()) return Id::resolved(id->get<std::string>());
                if (id && id->is_number_integer()) return Id::resolved(id->dump());
                return Id::resolved(std::nullopt);
            },
            [this, initializer](const platform::Error& e) -> Id {
                initializer->chainEnded();
                // A refusal carries the server's own message, which says more than a code.
                if (e.name() == ApplicationInitializer::REFUSED && !e.message().empty()) return say<std::string>(e.message());
                return say<std::string>(connectFailure(e));
            });
}

}  // namespace rabbit
