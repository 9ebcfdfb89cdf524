/*
 * Turns a model's name into a controller in two lookups: a fixed table gives the class name, and
 * the current run's makers, keyed by class name, give the function that builds it. Registering,
 * querying and making a controller first ensure that the built-in classes are present. A new
 * built-in class needs both a table row and a call in registerBuiltIns.
 */
#include "animation/controller/MotionControllerFactory.h"

#include "animation/controller/IsobeBalloonController.h"
#include "animation/controller/IsobeController.h"
#include "animation/controller/KashiwaController.h"
#include "animation/controller/KinakoController.h"
#include "animation/controller/NormalController.h"
#include "animation/controller/TsukimiController.h"
#include "core/ApplicationContext.h"
#include "platform/runtime/Error.h"

namespace rabbit {

std::optional<std::string> MotionControllerFactory::controllerClassOf(const std::string& modelName) {
    static const std::map<std::string, std::string> table{
        {"USAGI_0001", "NormalController"},  {"USAGI_0011", "IsobeController"},
        {"USAGI_0012", "IsobeBalloonController"}, {"USAGI_0021", "KashiwaController"},
        {"USAGI_0031", "TsukimiController"}, {"USAGI_0041", "NormalController"},
        {"USAGI_0051", "KinakoController"},
    };
    auto it = table.find(modelName);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

namespace {

// The makers of one run, and whether the game's own are among them yet.
struct RunMakers {
    std::map<std::string, MotionControllerFactory::Maker> byClass;
    bool builtIns = false;
};

// Map and flag live in one state object, so a run that starts with no makers also starts with the
// flag down and registers the built-ins afresh.
RunMakers& runMakers() { return ApplicationContext::current().state<RunMakers>(); }

}  // namespace

std::map<std::string, MotionControllerFactory::Maker>& MotionControllerFactory::makers() { return runMakers().byClass; }

void MotionControllerFactory::registerBuiltIns() {
    // Each class registers itself; asking them here (rather than from static objects of their own
    // files) keeps the registration when the game is linked as a static library.
    RunMakers& run = runMakers();
    if (run.builtIns) return;
    // Raised before the calls below, because registerClass comes back here through registerMaker;
    // raised after them, the recursion would not end.
    run.builtIns = true;
    NormalController::registerClass();
    IsobeController::registerClass();
    IsobeBalloonController::registerClass();
    KashiwaController::registerClass();
    TsukimiController::registerClass();
    KinakoController::registerClass();
}

void MotionControllerFactory::registerMaker(const std::string& className, Maker maker) {
    // Built-ins go in first so that the caller has the last word: registered later, they would
    // overwrite a replacement maker or bring back an erased one.
    registerBuiltIns();
    if (maker)
        makers()[className] = std::move(maker);
    else
        makers().erase(className);
}

bool MotionControllerFactory::hasMaker(const std::string& className) {
    registerBuiltIns();
    return makers().count(className) != 0;
}

std::shared_ptr<MotionController> MotionControllerFactory::make(const std::string& modelName,
                                                                std::shared_ptr<platform::Model3D> model) {
    auto className = controllerClassOf(modelName);
    if (!className) throw platform::Error::named("Model3DError", "Unexpected Model3D name = " + modelName);
    registerBuiltIns();
    auto it = makers().find(*className);
    // Reached when a class in the table has had its maker removed, for example USAGI_0051 after an
    // empty maker for "KinakoController".
    if (it == makers().end())
        throw platform::Error::named("Model3DError", "[MotionControllerFactory] no " + *className + " for " + modelName);
    return it->second(std::move(model));
}

}  // namespace rabbit
