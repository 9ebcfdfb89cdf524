// MotionControllerFactory: which controller class drives which rabbit model, and the makers of
// those classes. The model decoder asks it for the controller of every model it loads.
//
// The table of model names is fixed here; the controller classes register their makers by class
// name ("NormalController", "IsobeController", ...), the game's own on first use of the factory
// in a run. The makers are the run's (ApplicationContext): what one run registers ends with it.
// A model whose class has no maker registered cannot be loaded (an error naming both), never a
// silent stand-in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "animation/controller/MotionController.h"

namespace rabbit {

class MotionControllerFactory {
public:
    using Maker = std::function<std::shared_ptr<MotionController>(std::shared_ptr<platform::Model3D> model)>;

    MotionControllerFactory() = delete;

    // The controller class of a model name: "USAGI_0001" and "USAGI_0041" NormalController,
    // "USAGI_0011" IsobeController, "USAGI_0012" IsobeBalloonController, "USAGI_0021"
    // KashiwaController, "USAGI_0031" TsukimiController, "USAGI_0051" KinakoController; nothing
    // for any other name.
    static std::optional<std::string> controllerClassOf(const std::string& modelName);

    // Registers (or replaces) the maker of a controller class; an empty maker removes it.
    static void registerMaker(const std::string& className, Maker maker);
    static bool hasMaker(const std::string& className);
    // Registers T, built from the model alone, as the maker of className.
    template <class T> static void registerClass(const std::string& className) {
        registerMaker(className, [](std::shared_ptr<platform::Model3D> model) {
            return std::make_shared<T>(std::move(model));
        });
    }

    // The controller for a loaded model: "Unexpected Model3D name = " and the name for a name
    // outside the table; an error naming the class when its maker is not registered.
    static std::shared_ptr<MotionController> make(const std::string& modelName, std::shared_ptr<platform::Model3D> model);

    // Registers the game's own controller classes once in the run (every other call does it first).
    static void registerBuiltIns();

private:
    static std::map<std::string, Maker>& makers();
};

}  // namespace rabbit
