// The game server's answers: the body cipher, the signed call's answer check and the sync of the
// player state from the answer (stamina, money, items, profile, progress list). Mode byte: 0 the
// input is the body as received (Base64 of IV and ciphertext); 1 the input is the decrypted
// text; 2 the input is the text, enciphered here first, which must decrypt to itself.
#include "FuzzInput.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "data/PlayerProgressData.h"
#include "data/UserData.h"
#include "net/RemoteRequest.h"
#include "net/ResultCode.h"
#include "net/URLDefines.h"
#include "platform/codec/JsonReader.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "utils/decryptResponse.h"
#include "utils/encryptPostData.h"

using fuzzing::FuzzInput;
using namespace rabbit;

namespace {

void readAnswer(const std::string& text) {
    try {
        (void)RemoteRequest::checkSignedAnswer(text, URLDefines::STAGE_FINISH(), std::string("fuzz-uuid"),
                                               std::string("1234"));
    } catch (const platform::Error&) {
    }
    // The sync runs on answers that passed; a crafted one gets here too, so that the fuzzer need
    // not forge hashes.
    nlohmann::json answer;
    try {
        answer = platform::JsonReader::parse(text);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    if (!answer.is_object()) return;
    (void)ResultCode::of(answer);
    UserData user;
    try {
        user.syncRemoteProperties(answer);
    } catch (const platform::Error&) {
    }
    platform::EventLoop::current().advance(100000);
    user.updateStamina();
    (void)user.staminaHealTime();
    (void)user.syncedUnixtime();
    (void)user.totalToken();
    PlayerProgressData progress;
    if (answer.contains("progress")) {
        try {
            progress.readProgressList(answer["progress"]);
        } catch (const platform::Error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInput::prepareProcess();
    static platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    loop.setFrameRate(0);
    // The game's front ends keep their state in a run; ended at exit, before the loop.
    static rabbit::ApplicationContext run;
    StageTree::init(testsupport::StageTreeGenerator::build("AREA1: s1 > g1:gift > l1:lock > e1:event > n1:none"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const std::string body(in.rest().text());
    const std::string key = AppInfo::API_SECRET_KEY();
    switch (in.mode() % 3) {
        case 0:
            try {
                readAnswer(decryptResponse(body, key));
            } catch (const platform::Error&) {
            }
            break;
        case 1: readAnswer(body); break;
        default: {
            const std::string text = decryptResponse(encryptPostData(body, key), key);
            if (text != body) FuzzInput::fail("the body cipher changed the text");
            readAnswer(text);
        }
    }
    return 0;
}
