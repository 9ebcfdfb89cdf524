// StepBehaviorFactory: the table of step types and the behaviour each gets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rabbit {

class IStepBehavior;
class StepData;

class StepBehaviorFactory {
public:
    using Creator = std::function<std::unique_ptr<IStepBehavior>(StepData& step, const nlohmann::json* data)>;

    // The behaviour for the type, owned by the step. A type outside the table ("goal" included:
    // the goal line is no step) is the error "無効なtype(<type>)が指定されました".
    static std::unique_ptr<IStepBehavior> create(const std::string& type, StepData& step, const nlohmann::json* data);
    static bool isStepType(const std::string& type);
    static const std::vector<std::string>& stepTypes();

    // Puts another creator in place of a type's for as long as the returned guard lives (a
    // behaviour of a test, or one that sizes its steps differently). The type must be a step type.
    class Override {
    public:
        Override(std::string type, Creator creator);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        std::string type_;
        Creator previous_;
    };
};

}  // namespace rabbit
