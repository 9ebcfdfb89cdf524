// Program: a GLSL ES 3.00 vertex and fragment shader pair, compiled on first use and again after
// the context was created anew (it keeps its sources).
#pragma once

#include <string>
#include <unordered_map>

#include "platform/gpu/GpuResource.h"

namespace platform {

class Program : public GpuResource {
public:
    // Sources without a "#version" line get "#version 300 es" and a default float precision.
    Program(std::string vertexSource, std::string fragmentSource, std::string name = {});
    ~Program() override;

    const std::string& name() const { return name_; }
    // glUseProgram; compiles and links first when needed. A compile or link failure throws an
    // Error named "ShaderError" with the program's name and the driver's log.
    void activate();
    unsigned id();

    // Locations, -1 when the program has no such active name.
    int uniformLocation(const std::string& name);
    int attributeLocation(const std::string& name);

    // Uniform setters for the active program; unknown names are ignored.
    void setInt(const std::string& name, int value);
    void setFloat(const std::string& name, float value);
    void setVec2(const std::string& name, float x, float y);
    void setVec4(const std::string& name, const float* v4);
    void setVec4Array(const std::string& name, const float* values, int count);
    void setMat4(const std::string& name, const float* columnMajor16);

protected:
    void onContextLost() override;

private:
    void build();
    std::string vertexSource_;
    std::string fragmentSource_;
    std::string name_;
    unsigned id_ = 0;
    std::unordered_map<std::string, int> uniforms_;
    std::unordered_map<std::string, int> attributes_;
};

}  // namespace platform
