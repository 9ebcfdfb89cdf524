/*
 * Sells store products to the player. openShop shows the shop window and turns a tap on a product
 * into run, which passes one Record through a row of phases: age check, start at the server,
 * purchase at the store, report, consume, then reload of player and menu. A phase ends the row by
 * rejecting with CHAIN_ENDED, which run turns into false. running_ holds the lock of the one chain
 * in progress and shop_ the one open shop. The public steps at the end make a single attempt
 * without a message, so that the start-up handshake can settle purchases through them.
 */
#include "payment/PurchaseChain.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/BackKeyListener.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "utils/ValueConversion.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "payment/PaymentService.h"
#include "payment/Product.h"
#include "payment/ProductStatus.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/display/DisplayEvents.h"
#include "ui/controll/ImageButton.h"
#include "ui/utils/playSystemSound.h"
#include "platform/display/TextInputField.h"
#include "ui/window/BirthdayCheckWindow.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/SceneHost.h"
#include "ui/window/UIWindow.h"
#include "ui/window/WindowEvent.h"
#include "utils/ErrorCode.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;
using Record = PurchaseChain::Record;

// The rejection that ends a chain after its phase has said why (or the player declined).
constexpr const char* CHAIN_ENDED = "PurchaseChainEnded";

// The request failures of each step, shown as the argument of "connect_failure".
constexpr int PLAYER_LOAD_ERROR_ID = -4;
// The numeric code of payment_finish's rejection when the request failed. It has to stay equal to
// ApplicationInitializer::REPORT_FAILED_CODE, since the handshake's reports go through
// payment_finish.
constexpr int FINISH_ERROR_ID = -2;

int codeOf(const Json& answer) { return ValueConversion::toInt32(ValueConversion::member(answer, "result_code")); }

// Refusals of a finish that a later report may overcome: the server could not reach the store's
// check, or failed itself. Every other refusal is the server's last word on this purchase.
bool isPassingRefusal(int code) {
    // Decides between the two ways out of a refused report in phase_payment_finish: a code listed
    // here shows the refusal and reports again, any other ends the chain. A code added here makes
    // the player wait in that loop until the server's answer changes.
    return code == ResultCode::PURCHASE_NETWORK_ERROR || code == ResultCode::PURCHASE_NETWORK_TIMEOUT ||
           code == ResultCode::NETWORK_ERROR || code == ResultCode::SERVER_ERROR || code == ResultCode::DATABASE_ERROR;
}

std::string connectFailure(int code) { return Locales::text("connect_failure", code); }

// Built from the server's own message and code, for an answer that arrived but was not accepted;
// connectFailure is for requests that brought no answer.
std::string refusal(const Json& answer) { return Locales::text("payment_network_error", ResultCode::messageOf(answer), codeOf(answer)); }

}  // namespace

// What a running chain has put on the screen.
struct PurchaseChain::Running {
    // Stays null when run found no host to put it on, so release checks it.
    std::shared_ptr<Dimmer> dimmer;
    // A listener with an empty handler: while it is attached, the back key does nothing to the
    // screen behind the chain.
    BackKeyListenerRef swallowBackKey;
};

// What an open shop holds: its window, its back button and key, its listener on the player.
struct PurchaseChain::OpenShop {
    Shop shop;
    std::shared_ptr<UserData> userdata;
    // 0 means not registered. The back button's handler sets it to 0 after removing the listener,
    // so closeShop does not remove it a second time.
    platform::EventDispatcher::ListenerId menuListener = 0;
    // Null once the button was tapped. The turn that attaches the back key reads this to see that
    // the shop is already closing.
    std::shared_ptr<ImageButton> back;
    BackKeyListenerRef backKey;
    // Settled by the back button's handler with ButtonType::CLOSE; while it is pending, a tap on
    // the button still counts.
    platform::Deferred<std::string> closed;
    // Called at the end of closeShop, thus after the window is gone, whereas closed resolves as
    // soon as the button is tapped.
    std::function<void()> onGone;
};

PurchaseChain::PurchaseChain(SceneHost& scene) : scene_(scene) {}

// The lifetime ends first, so that listeners and posted turns guarded by its token no longer reach
// this object while release and closeShop take its parts off the screen. The window is removed
// here directly, because the turn that follows its CLOSE event would not run any more.
PurchaseChain::~PurchaseChain() {
    lifetime_.end();
    release();
    closeShop(true);
}

// Resolves with ButtonType::CLOSE when the player taps the back button or presses the back key.
// The screen should use onGone, not this promise, for work that needs the window to have left the
// screen.
platform::Promise<std::string> PurchaseChain::openShop(std::shared_ptr<UserData> userdata, const Json& menu, Shop shop,
                                                       std::function<void()> onGone) {
    if (shop_) return platform::Promise<std::string>::rejected(platform::Error("[PurchaseChain] the ruby shop is already open"));
    // Taken before shop is moved into shop_; the parameter must not be read after that.
    auto window = shop.window;
    shop.setup(menu);
    shop_ = std::make_unique<OpenShop>();
    shop_->shop = std::move(shop);
    shop_->userdata = userdata;
    shop_->onGone = std::move(onGone);
    const platform::CancelToken& token = lifetime_.token();
    window->addEventListener(WindowEvent::TOUCH, token.guard([this](platform::Event& e) {
        // A tap during a running chain is dropped here, since run would reject it.
        if (!shop_ || running_) return;
        auto choice = shop_->shop.choiceOf(e.data());
        if (!choice) return;
        // The shop's window is the host, so the dimmer lies over the products and the back button.
        // The result is not used: the phases have already told the player what happened.
        run(shop_->userdata, choice->first, choice->second, shop_->shop.window).done();
    }));
    shop_->menuListener = userdata->addEventListener(UserData::PAYMENT_MENU_UPDATE, token.guard([this](platform::Event& e) {
        if (!shop_) return;
        // An update that carries no JSON leaves the products as they are.
        if (const auto* answer = e.dataAs<Json>()) shop_->shop.setup(*answer);
    }));
    // The back button stands in the window, so the chain's dimmer covers it.
    const AppInfo::View view = AppInfo::view();
    shop_->back = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
    // The handler below plays the cancel sound itself, so the button's own sound is turned off to
    // avoid two at once.
    shop_->back->setPlaySE(false);
    shop_->back->setPosition(view.x + SceneHost::BACK_BUTTON_X, SceneHost::BACK_BUTTON_Y + DIMMER_Y);
    shop_->back->addEventListener(platform::DisplayEvents::TRIGGERED, token.guard([this](platform::Event&) {
        // A second tap, or the back key after a tap, finds closed settled and stops here. The menu
        // listener goes next, so that an update arriving during the fade does not set up a closing
        // window.
        if (!shop_ || !shop_->closed.isPending()) return;
        if (shop_->menuListener) shop_->userdata->removeEventListener(shop_->menuListener);
        shop_->menuListener = 0;
        // Taken away on a later turn: the tap is still being dispatched through it.
        auto back = std::move(shop_->back);
        platform::EventLoop::current().post([back] { back->removeFromParent(true); });
        playSystemSound(SystemAssets::SE_SYS_CANCEL);
        // A copy, so that resolving it does not depend on shop_ still being there after close().
        auto closed = shop_->closed;
        shop_->shop.window->close();
        closed.resolve(std::string(ButtonType::CLOSE));
    }));
    window->addChild(shop_->back);
    // One turn later, so that the key stands in front of a lock taken in the same turn.
    platform::EventLoop::current().post(
        [this] {
            // The shop may have been closed, or its button tapped, in the turn between; then no
            // key is attached that would outlive it.
            if (!shop_ || !shop_->back) return;
            // Held weakly, so the key listener does not keep a removed button alive. The key sends
            // the button's own event, so both ways of closing run the same handler.
            std::weak_ptr<ImageButton> back = shop_->back;
            shop_->backKey = BackKeyListener::make([back] {
                if (auto b = back.lock()) b->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
            });
            Terminal::attachBackKeyListener(shop_->backKey);
        },
        token);
    window->addEventListener(WindowEvent::CLOSE, token.guard([this](platform::Event&) {
        // The window disposes itself once its fade has ended.
        platform::EventLoop::current().post([this] { closeShop(false); }, lifetime_.token());
    }));
    window->show();
    scene_.windowLayer()->addChild(window);
    return own(shop_->closed.promise());
}

// Takes shop_ away before anything else: a nested call returns at once, and onGone, which runs
// last, may already open the next shop.
void PurchaseChain::closeShop(bool disposeWindow) {
    if (!shop_) return;
    auto open = std::move(shop_);
    if (open->menuListener) open->userdata->removeEventListener(open->menuListener);
    if (open->backKey) Terminal::detachBackKeyListener(open->backKey);
    if (open->back) open->back->removeFromParent(true);
    if (disposeWindow) open->shop.window->removeFromParent(true);
    if (open->onGone) open->onGone();
}

// Both endings of run and the destructor come through here; without a running chain it does
// nothing. Clearing running_ is what lets the next run start.
void PurchaseChain::release() {
    if (!running_) return;
    if (running_->dimmer) running_->dimmer->removeFromParent(true);
    Terminal::detachBackKeyListener(running_->swallowBackKey);
    running_.reset();
}

platform::Promise<void> PurchaseChain::message(const std::string& text) {
    platform::Log::info("[PurchaseChain] says: " + text);
    return own(scene_.showConfirmSmall(text, false));
}

// Resolves with the name of the button pressed; the callers go on only for ButtonType::YES and
// take any other answer as a no.
platform::Promise<std::string> PurchaseChain::question(const std::string& title, const std::string& text) {
    platform::Log::info("[PurchaseChain] asks: " + text);
    return own(scene_.showAlert(PopupWindow::DECIDE_YES_SMALL, title, text, false, nullptr, true, true));
}

// The rejection skips the phases that follow. Its name tells untilDone not to try again, and tells
// run that this is an ordinary end which needs no error in the log.
platform::Promise<Record> PurchaseChain::endChain() {
    return platform::Promise<Record>::rejected(platform::Error::named(CHAIN_ENDED, "[PurchaseChain] the chain ended"));
}

// Rejects only after the message has settled, so the dimmer and the back key lock stay in place
// while the player reads it.
platform::Promise<Record> PurchaseChain::endChainWith(const std::string& text) {
    return message(text).then([this] { return endChain(); });
}

// --- The chain ---

platform::Promise<bool> PurchaseChain::run(std::shared_ptr<UserData> userdata, const Product& product, int ageGroup,
                                           std::shared_ptr<platform::Sprite> host) {
    if (running_) return platform::Promise<bool>::rejected(platform::Error("[PurchaseChain] a purchase is already running"));
    Record r{std::move(userdata), product.key, product.status, ageGroup, std::nullopt};
    running_ = std::make_unique<Running>();
    running_->swallowBackKey = BackKeyListener::make([] {});
    Terminal::attachBackKeyListener(running_->swallowBackKey);
    // Without a host of its own, the chain dims the whole window layer.
    if (!host) host = scene_.windowLayer();
    if (host) {
        running_->dimmer = std::make_shared<Dimmer>();
        running_->dimmer->setBrightness(DIMMER_BRIGHTNESS);
        running_->dimmer->setY(DIMMER_Y);
        host->addChild(running_->dimmer);
    }
    platform::Log::info("[PaymentService] purchase chain of " + r.product_key);
    // The order protects the player's money: the report comes before the consume, because an
    // unconsumed purchase stays listed at the store and the next start can report it again.
    // Consumed first, a purchase whose report then failed would be gone from that list.
    return own(platform::Promise<Record>::resolved(std::move(r)))
        .then([this](const Record& x) { return phase_switch_product_status(x); })
        .then([this](const Record& x) { return phase_switch_age_group(x); })
        .then([this](const Record& x) { return phase_payment_start(x); })
        .then([this](const Record& x) { return phase_purchase_item(x); })
        .then([this](const Record& x) { return phase_payment_finish(x); })
        .then([this](const Record& x) { return phase_consume_item(x); })
        .then([this](const Record& x) { return phase_player_load(x); })
        .then([this](const Record& x) { return phase_reload_payment_menu(x); })
        .then(
            [this](const Record&) {
                // Released before the promise resolves, so the caller may start another chain from
                // its handler.
                release();
                return true;
            },
            [this](const platform::Error& e) {
                if (e.name() != CHAIN_ENDED) platform::Log::error("[PurchaseChain] " + e.stackTrace());
                release();
                return false;
            });
}

// Only a product marked AGE_AUTH asks for the birthday. For the others the age group that came
// with the shop's choice stands, and phase_switch_age_group judges it.
platform::Promise<Record> PurchaseChain::phase_switch_product_status(Record r) {
    if (r.product_status == ProductStatus::AGE_AUTH) return phase_confirm_birthday(std::move(r));
    return platform::Promise<Record>::resolved(std::move(r));
}

// The three input fields lie in the native container, not in the window, so closing the window
// does not remove them; the handler does that for either outcome. Resolves empty unless the window
// was closed with OK.
platform::Promise<std::optional<PurchaseChain::BirthdayEntry>> PurchaseChain::show_confirm_birthday_dialog(const UserData& user) {
    using Entry = std::optional<BirthdayEntry>;
    auto year = BirthdayCheckWindow::createField(BirthdayCheckWindow::YEAR_WIDTH, BirthdayCheckWindow::YEAR_CHARS);
    auto month = BirthdayCheckWindow::createField(BirthdayCheckWindow::MONTH_WIDTH, BirthdayCheckWindow::MONTH_CHARS);
    auto day = BirthdayCheckWindow::createField(BirthdayCheckWindow::MONTH_WIDTH, BirthdayCheckWindow::MONTH_CHARS);
    platform::Sprite& native = scene_.getNativeContainer();
    for (const auto& f : {year, month, day}) native.addChild(f);
    auto window = std::make_shared<BirthdayCheckWindow>(std::make_shared<platform::Sprite>(), true, year, month, day,
                                                        user.syncedUnixtime());
    return own(scene_.showUIWindow(window, true)).then([year, month, day](const std::any& result) {
        for (const auto& f : {year, month, day}) f->removeFromParent(true);
        // The pointer form yields null for a result of another type instead of throwing; such a
        // result counts as a closed window.
        const auto* chosen = std::any_cast<std::string>(&result);
        if (!chosen || *chosen != ButtonType::OK) return Entry();
        return Entry(BirthdayEntry{year->text(), month->text(), day->text()});
    });
}

// An invalid date calls this phase again with the same record, so the player gets a new, empty
// dialog. Closing the dialog or declining the confirmation ends the chain. birthdayPrompt_, when
// set, takes the place of the dialog.
platform::Promise<Record> PurchaseChain::phase_confirm_birthday(Record r) {
    auto asked = birthdayPrompt_ ? own(birthdayPrompt_()) : show_confirm_birthday_dialog(*r.userdata);
    return asked.then([this, r](const std::optional<BirthdayEntry>& entry) -> platform::Promise<Record> {
        // A closed window ends the chain without a word, on the next turn.
        if (!entry) return platform::delay(0).then([this] { return endChain(); });
        // A date that is none is not sent: the player types it again.
        if (!BirthdayCheckWindow::isValidBirthday(entry->year, entry->month, entry->day, r.userdata->syncedUnixtime()))
            return message(Locales::text("birthday_invalid")).then([this, r] { return phase_confirm_birthday(r); });
        const std::string ask = Locales::text("birthday_confirm_text", entry->year, entry->month, entry->day);
        return question(Locales::text("birthday_confirm_title"), ask)
            .then([this, r, entry](const std::string& answer) -> platform::Promise<Record> {
                if (answer != ButtonType::YES) return platform::delay(0).then([this] { return endChain(); });
                return send_birthday(r, *entry);
            });
    });
}

// Asks for the payment menu with the birthday attached and reads the verdict from the answer: the
// age group, and whether this product may still be bought.
platform::Promise<Record> PurchaseChain::send_birthday(Record r, const BirthdayEntry& entry) {
    return own(scene_.connect(r.userdata->payment_menu(BirthdayCheckWindow::birthdayText(entry.year, entry.month, entry.day))))
        .then(
            [this, r](const Json& answer) {
                return platform::delay(0).then([this, r, answer]() -> platform::Promise<Record> {
                    // Success has a code of its own here, BIRTHDAY_OK, not the OK that the other
                    // steps compare with.
                    if (codeOf(answer) != ResultCode::BIRTHDAY_OK) return endChainWith(ResultCode::messageOf(answer));
                    const Json* statuses = ValueConversion::member(answer, "product_status");
                    const Json* status = statuses ? ValueConversion::member(*statuses, r.product_key) : nullptr;
                    // Only an explicit CANNOT_BUY stops the purchase; a product missing from the
                    // answer's list goes on.
                    if (status && status->is_string() && status->get<std::string>() == ProductStatus::CANNOT_BUY)
                        return endChainWith(Locales::text("payment_cannot_buy"));
                    // The server's age group replaces the one from the shop, so the parent
                    // question that follows depends on the birthday just sent.
                    Record next{r.userdata, r.product_key, r.product_status,
                                ValueConversion::toInt32(ValueConversion::member(answer, "age_group")), std::nullopt};
                    return platform::Promise<Record>::resolved(std::move(next));
                });
            },
            [this](const platform::Error& e) { return endChainWith(connectFailure(e.code())); });
}

platform::Promise<Record> PurchaseChain::phase_switch_age_group(Record r) {
    // Anything other than ADULT_AGE_GROUP leads to the parent question, an unknown group included.
    if (r.age_group == ADULT_AGE_GROUP) return platform::Promise<Record>::resolved(std::move(r));
    return phase_confirm_parent(std::move(r));
}

platform::Promise<Record> PurchaseChain::phase_confirm_parent(Record r) {
    return question(Locales::text("confirm_parent_title"), Locales::text("confirm_parent"))
        .then([this, r](const std::string& answer) -> platform::Promise<Record> {
            if (answer != ButtonType::YES) return endChainWith(Locales::text("dissuade"));
            return platform::Promise<Record>::resolved(r);
        });
}

// Announces the purchase to the server before the store is asked. A failure ends the chain without
// another try, since nothing has been paid yet and the player can simply tap again.
platform::Promise<Record> PurchaseChain::phase_payment_start(Record r) {
    return own(platform::delay(0)).then([this, r] {
        return own(scene_.connect(r.userdata->payment_start(r.product_key)))
            .then(
                [this, r](const Json& answer) -> platform::Promise<Record> {
                    if (codeOf(answer) != ResultCode::OK) return endChainWith(ResultCode::messageOf(answer));
                    // Status and age group have done their work and are dropped; from here on the
                    // record needs just the player and the product.
                    return platform::Promise<Record>::resolved(Record{r.userdata, r.product_key, "", 0, std::nullopt});
                },
                [this](const platform::Error&) { return endChainWith(connectFailure(ErrorCode::PAYMENT_START_NETWORK_ERROR)); });
    });
}

platform::Promise<Record> PurchaseChain::phase_purchase_item(Record r) {
    return own(platform::delay(0)).then([this, r]() -> platform::Promise<Record> {
        // No store, no purchase: nothing is ever made up in its place.
        PaymentService* service = PaymentService::service();
        if (!service || !service->isRunning()) return endChainWith(Locales::text("payment_iab_not_run"));
        // Whatever the store's reason, the player reads "payment_cancelled"; the reason itself
        // goes to the log.
        return own(purchase_item(r)).otherwise([this](const platform::Error& e) -> platform::Promise<Record> {
            platform::Log::info("[PaymentService] purchase failed: " + e.message());
            return endChainWith(Locales::text("payment_cancelled"));
        });
    });
}

// Runs the step, shows the text of its failure, and runs it again, with no limit on the tries: two
// failures and then a success mean two messages and one result. The step is called anew each time,
// so it must hold copies of what it needs and send a new request on each call.
platform::Promise<Record> PurchaseChain::untilDone(std::function<platform::Promise<Record>()> step) {
    return own(step()).otherwise([this, step](const platform::Error& e) -> platform::Promise<Record> {
        if (e.name() == CHAIN_ENDED) return platform::Promise<Record>::rejected(e);
        return message(e.message()).then([this, step] { return untilDone(step); });
    });
}

// Uses reportPurchase and not payment_finish, because it needs the answer's code to tell a passing
// refusal from a final one. For example, SERVER_ERROR shows the refusal and reports again, while a
// code outside isPassingRefusal ends the chain before the consume.
platform::Promise<Record> PurchaseChain::phase_payment_finish(Record r) {
    return own(reportPurchase(r)).then(
        [this, r](const Json& answer) -> platform::Promise<Record> {
            if (PaymentService::isCredited(answer)) {
                playSystemSound(SystemAssets::SE_SYS_BUY);
                return platform::Promise<Record>::resolved(r);
            }
            // The server has refused this purchase for good: it stays owned at the store, and the
            // next start reports it again, instead of a screen that asks for ever.
            if (!isPassingRefusal(codeOf(answer))) {
                platform::Log::warning("[PaymentService] the server refused the purchase of " + r.product_key +
                                       " with " + std::to_string(codeOf(answer)));
                return endChainWith(refusal(answer));
            }
            return message(refusal(answer)).then([this, r] { return phase_payment_finish(r); });
        },
        [this, r](const platform::Error&) {
            return message(connectFailure(ErrorCode::PAYMENT_FINISH_NETWORK_ERROR)).then([this, r] {
                return phase_payment_finish(r);
            });
        });
}

// The purchase is credited by now, so the step repeats until the store has consumed it. The
// store's own text goes to the log, and the player sees "connect_failure" with the code for this
// step.
platform::Promise<Record> PurchaseChain::phase_consume_item(Record r) {
    return untilDone([this, r] {
        return own(consume_item(r)).otherwise([](const platform::Error& e) -> Record {
            platform::Log::warning("[PaymentService] consume failed: " + e.message());
            throw platform::Error(connectFailure(ErrorCode::PAYMENT_CONSUME_NETWORK_ERROR));
        });
    });
}

// One server request repeated through untilDone. request is a function so that every try sends a
// fresh one, and next is the record handed on once the answer is OK. failure is the code shown to
// the player; failureId is only the numeric code of the error.
platform::Promise<Record> PurchaseChain::reloadStep(const std::function<platform::Promise<Json>()>& request, Record next,
                                                     int failure, int failureId) {
    return untilDone([this, request, next, failure, failureId] {
        return own(scene_.connect(request()))
            .then(
                [next](const Json& answer) {
                    if (codeOf(answer) != ResultCode::OK) throw platform::Error(refusal(answer), codeOf(answer));
                    return next;
                },
                [failure, failureId](const platform::Error&) -> Record {
                    throw platform::Error(connectFailure(failure), failureId);
                });
    });
}

// Hands on a record with the player alone: the purchase is settled, and nothing after this may
// report or consume it again.
platform::Promise<Record> PurchaseChain::phase_player_load(Record r) {
    return reloadStep([r] { return r.userdata->player_load(); }, Record{r.userdata, "", "", 0, std::nullopt},
                      ErrorCode::PAYMENT_PLAYER_LOAD_NETWORK_ERROR, PLAYER_LOAD_ERROR_ID);
}

// The closing message belongs to the chain, so the screen stays locked until it has settled. It
// stands outside reloadStep, so that repeated tries do not repeat it.
platform::Promise<Record> PurchaseChain::phase_reload_payment_menu(Record r) {
    return reloadStep([r] { return r.userdata->payment_menu(); }, r, ErrorCode::PAYMENT_RELOAD_PAYMENT_MENU_NETWORK_ERROR, 0)
        .then([this](const Record& done) { return message(Locales::text("payment_chain_end")).then([done] { return done; }); });
}

// --- The public steps ---

platform::Promise<Json> PurchaseChain::reportPurchase(const Record& r) {
    if (!r.userdata || !r.purchase)
        return platform::Promise<Json>::rejected(platform::Error("[PurchaseChain] a finish needs the player and its purchase"));
    const Purchase& p = *r.purchase;
    return scene_.connect(r.userdata->payment_finish(p.product_key, p.payment_key, p.reciept));
}

// One attempt, no message. A refusal rejects with numeric code 0, and a failed request with
// FINISH_ERROR_ID, which is -2; a record without player or purchase also comes out as the latter.
// The handshake's record does not own its player, so the copy held here does not keep the player
// alive.
platform::Promise<Record> PurchaseChain::payment_finish(Record data) {
    return own(reportPurchase(data)).then(
        [data](const Json& answer) {
            if (!PaymentService::isCredited(answer)) throw platform::Error(refusal(answer), 0);
            playSystemSound(SystemAssets::SE_SYS_BUY);
            return data;
        },
        [](const platform::Error&) -> Record {
            throw platform::Error(connectFailure(ErrorCode::PAYMENT_FINISH_NETWORK_ERROR), FINISH_ERROR_ID);
        });
}

// Consumes by the product key of the purchase, not that of the record. The store's error is passed
// on unchanged; phase_consume_item puts its own text in its place.
platform::Promise<Record> PurchaseChain::consume_item(Record data) {
    PaymentService* service = PaymentService::service();
    if (!service || !data.purchase)
        return platform::Promise<Record>::rejected(platform::Error("[PurchaseChain] no store purchase to consume"));
    return own(service->consume(data.purchase->product_key)).then([data] { return data; });
}

// Checks only that a store exists; phase_purchase_item has already checked that it is running. The
// record it resolves with is the first to carry the purchase, which the report and the consume
// both require.
platform::Promise<Record> PurchaseChain::purchase_item(Record data) {
    PaymentService* service = PaymentService::service();
    if (!service) return platform::Promise<Record>::rejected(platform::Error("[PurchaseChain] no store"));
    return own(service->purchase(data.product_key)).then([data](const Purchase& p) {
        Record bought{data.userdata, data.product_key, "", 0, p};
        return bought;
    });
}

}  // namespace rabbit
