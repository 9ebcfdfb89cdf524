/*
 * Maps the name of a step type to the function that builds its behaviour. One table, filled on
 * first use, serves creation, the type check and the list of types, so a name missing from it is
 * not a step type. An Override swaps a single entry for as long as it lives, and create uses the
 * swapped creator for that type in the meantime. Behaviours already built are not touched by it.
 */
#include "game/level/behavior/StepBehaviorFactory.h"

#include <map>

#include "game/level/StepData.h"
#include "game/level/behavior/BreakableBehavior.h"
#include "game/level/behavior/BreakableIceBehavior.h"
#include "game/level/behavior/CloudBehavior.h"
#include "game/level/behavior/ColorSwitchBehavior.h"
#include "game/level/behavior/DecorationLarge.h"
#include "game/level/behavior/DecorationMedium.h"
#include "game/level/behavior/DecorationSmall.h"
#include "game/level/behavior/DefaultStepBehavior.h"
#include "game/level/behavior/DirtBehavior.h"
#include "game/level/behavior/FlowerBehavior.h"
#include "game/level/behavior/IceBehavior.h"
#include "game/level/behavior/LightBehavior.h"
#include "game/level/behavior/MuscipulaBehavior.h"
#include "game/level/behavior/NormalBehavior.h"
#include "game/level/behavior/PoleBehavior.h"
#include "game/level/behavior/RotatorBehavior.h"
#include "game/level/behavior/SharkBehavior.h"
#include "game/level/behavior/StartBehavior.h"
#include "game/level/behavior/SummonFrogBehavior.h"
#include "game/level/behavior/SummonJellyfishBehavior.h"
#include "game/level/behavior/SummonSealBehavior.h"
#include "game/level/behavior/SwitchBehavior.h"
#include "game/level/behavior/TrampolineBehavior.h"
#include "game/level/behavior/UpdraftBehavior.h"
#include "game/level/behavior/WarpBehavior.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

// A type whose own behaviour class is not in the game yet keeps every default of the contract.
StepBehaviorFactory::Creator plain(const char* type) {
    // Only the pointer is captured, so it has to refer to text that lives as long as the table,
    // such as a string constant.
    return [type](StepData& step, const nlohmann::json*) { return std::make_unique<DefaultStepBehavior>(step, type); };
}

// A type with a behaviour class of its own, made with the step alone.
template <class Behavior>
StepBehaviorFactory::Creator own() {
    // Behavior needs a constructor that accepts a StepData reference and has to derive from
    // IStepBehavior. The JSON argument is ignored.
    return [](StepData& step, const nlohmann::json*) { return std::make_unique<Behavior>(step); };
}

// Returned as a mutable reference because Override replaces entries in place. The static is filled
// by the first call, and the language guarantees that this happens once.
std::map<std::string, StepBehaviorFactory::Creator>& table() {
    static std::map<std::string, StepBehaviorFactory::Creator> t = [] {
        std::map<std::string, StepBehaviorFactory::Creator> m;
        m[StepData::TYPE_BEGIN] = [](StepData& step, const nlohmann::json*) {
            return std::make_unique<StartBehavior>(step);
        };
        // This loop has to stay above the assignments that follow, since it would overwrite their
        // creators with the plain one.
        for (const char* type :
             {StepData::TYPE_NORMAL, StepData::TYPE_DIRT, StepData::TYPE_CLOUD, StepData::TYPE_SHARK,
              StepData::TYPE_SWITCH, StepData::TYPE_LIGHT, StepData::TYPE_ROTATOR, StepData::TYPE_WARP,
              StepData::TYPE_BREAKABLE, StepData::TYPE_BREAKABLE_ICE, StepData::TYPE_ICE, StepData::TYPE_TRAMPOLINE,
              StepData::TYPE_UPDRAFT, StepData::TYPE_FLOWER, StepData::TYPE_SUMMON_FROG,
              StepData::TYPE_SUMMON_JELLYFISH, StepData::TYPE_SUMMON_SEAL, StepData::TYPE_COLOR_SWITCH,
              StepData::TYPE_POLE, StepData::TYPE_MUSCIPULA, StepData::TYPE_DECORATION}) {
            m[type] = plain(type);
        }
        // Types with a behaviour of their own replace the plain one.
        m[StepData::TYPE_MUSCIPULA] = [](StepData& step, const nlohmann::json*) {
            return std::make_unique<MuscipulaBehavior>(step);
        };
        // The decoration's size picks its class; an unknown or missing size is a small one.
        m[StepData::TYPE_DECORATION] = [](StepData& step, const nlohmann::json* data) -> std::unique_ptr<IStepBehavior> {
            // mode stays null when there is no data, when the data is not an object and when
            // "decoSizeMode" is absent or not a string; each case ends at the small class. It
            // points into data and is used only during this call.
            const nlohmann::json* mode = nullptr;
            if (data && data->is_object()) {
                if (auto it = data->find("decoSizeMode"); it != data->end() && it->is_string()) mode = &*it;
            }
            // The returns have different unique_ptr types, so this lambda has to name its return
            // type where the others can have it deduced.
            if (mode && *mode == StepData::DECO_MEDIUM) return std::make_unique<DecorationMedium>(step);
            if (mode && *mode == StepData::DECO_LARGE) return std::make_unique<DecorationLarge>(step);
            return std::make_unique<DecorationSmall>(step);
        };
        m[StepData::TYPE_NORMAL] = own<NormalBehavior>();
        m[StepData::TYPE_DIRT] = own<DirtBehavior>();
        m[StepData::TYPE_CLOUD] = own<CloudBehavior>();
        m[StepData::TYPE_SHARK] = own<SharkBehavior>();
        m[StepData::TYPE_BREAKABLE] = own<BreakableBehavior>();
        m[StepData::TYPE_BREAKABLE_ICE] = own<BreakableIceBehavior>();
        m[StepData::TYPE_ICE] = own<IceBehavior>();
        m[StepData::TYPE_TRAMPOLINE] = own<TrampolineBehavior>();
        m[StepData::TYPE_UPDRAFT] = own<UpdraftBehavior>();
        m[StepData::TYPE_SWITCH] = own<SwitchBehavior>();
        m[StepData::TYPE_LIGHT] = own<LightBehavior>();
        m[StepData::TYPE_ROTATOR] = own<RotatorBehavior>();
        m[StepData::TYPE_WARP] = own<WarpBehavior>();
        m[StepData::TYPE_COLOR_SWITCH] = own<ColorSwitchBehavior>();
        m[StepData::TYPE_POLE] = own<PoleBehavior>();
        m[StepData::TYPE_FLOWER] = own<FlowerBehavior>();
        m[StepData::TYPE_SUMMON_FROG] = own<SummonFrogBehavior>();
        m[StepData::TYPE_SUMMON_JELLYFISH] = own<SummonJellyfishBehavior>();
        m[StepData::TYPE_SUMMON_SEAL] = own<SummonSealBehavior>();
        return m;
    }();
    return t;
}

}  // namespace

// data may be null; of the creators in the table only the decoration's reads it. An unknown type
// throws and gets no default behaviour.
std::unique_ptr<IStepBehavior> StepBehaviorFactory::create(const std::string& type, StepData& step,
                                                           const nlohmann::json* data) {
    auto it = table().find(type);
    if (it == table().end()) throw platform::Error("無効なtype(" + type + ")が指定されました");
    return it->second(step, data);
}

bool StepBehaviorFactory::isStepType(const std::string& type) { return table().count(type) != 0; }

const std::vector<std::string>& StepBehaviorFactory::stepTypes() {
    // Copied from the table once, in the map's sorted order. The list stays right under an
    // Override, which changes a creator but adds or removes no name.
    static const std::vector<std::string> types = [] {
        std::vector<std::string> v;
        for (const auto& [name, creator] : table()) v.push_back(name);
        return v;
    }();
    return types;
}

StepBehaviorFactory::Override::Override(std::string type, Creator creator) : type_(std::move(type)) {
    auto it = table().find(type_);
    // An unknown type throws before anything is swapped. The constructor has then not completed,
    // so the destructor does not run and the table stays as it was.
    if (it == table().end()) throw platform::Error("無効なtype(" + type_ + ")が指定されました");
    previous_ = std::exchange(it->second, std::move(creator));
}

// Overrides of the same type have to end in reverse order of creation. If A is made before B and
// ends first, the original returns, but B then puts back A's creator, which stays.
StepBehaviorFactory::Override::~Override() { table()[type_] = std::move(previous_); }

}  // namespace rabbit
