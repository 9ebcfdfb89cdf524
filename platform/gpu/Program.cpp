/*
 * Turns a pair of shader sources into a linked GL program the first time its id is needed, and
 * again after a context loss. activate() and the location lookups reach build() through id(), and
 * locations are cached by name until the program is dropped. The uniform setters write to
 * whichever program is in use, so activate() must come before them.
 */
#include "platform/gpu/Program.h"

#include <epoxy/gl.h>

#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

// A source that contains "#version" anywhere is left untouched and must then declare its own
// precision. GLSL ES has no default float precision in fragment shaders, so one without a
// declaration would not compile.
std::string withHeader(const std::string& source, bool fragment) {
    if (source.find("#version") != std::string::npos) return source;
    std::string head = "#version 300 es\n";
    head += fragment ? "precision mediump float;\n" : "precision highp float;\n";
    return head + source;
}

// Logs longer than the buffer are cut short.
std::string infoLog(GLuint object, bool isProgram) {
    char log[2048] = {};
    if (isProgram)
        glGetProgramInfoLog(object, sizeof log - 1, nullptr, log);
    else
        glGetShaderInfoLog(object, sizeof log - 1, nullptr, log);
    return log;
}

unsigned compile(GLenum kind, const std::string& source, const std::string& name) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log goes away with the shader, so it is copied before the delete.
        std::string log = infoLog(s, false);
        glDeleteShader(s);
        throw Error::named("ShaderError", "program '" + name + "': " +
                                              (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                              " shader does not compile: " + log);
    }
    return s;
}

}  // namespace

Program::Program(std::string vertexSource, std::string fragmentSource, std::string name)
    : vertexSource_(withHeader(vertexSource, false)), fragmentSource_(withHeader(fragmentSource, true)),
      name_(std::move(name)) {}

Program::~Program() {
    if (id_ && onGpu()) glDeleteProgram(id_);
}

void Program::onContextLost() {
    // A rebuilt program may get different locations, so the cached ones go together with the name.
    id_ = 0;
    uniforms_.clear();
    attributes_.clear();
}

void Program::build() {
    if (!context()) throw Error::named("GpuError", "program '" + name_ + "': no GPU context");
    unsigned vs = compile(GL_VERTEX_SHADER, vertexSource_, name_);
    unsigned fs = 0;
    // If the fragment shader fails, the vertex shader already made has to be deleted before the
    // error goes on.
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragmentSource_, name_);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = infoLog(p, true);
        glDeleteProgram(p);
        throw Error::named("ShaderError", "program '" + name_ + "' does not link: " + log);
    }
    // Set only after a successful link, so a failed build leaves 0 and the next id() call tries
    // again.
    id_ = p;
    generation_ = context()->generation();
}

unsigned Program::id() {
    if (!id_ || !onGpu()) {
        id_ = 0;
        uniforms_.clear();
        attributes_.clear();
        build();
    }
    return id_;
}

void Program::activate() { glUseProgram(id()); }

// A hit does not pass through id(), so this map must be emptied whenever id_ is dropped. A result
// of -1 is cached too, which spares asking the driver again for unknown names.
int Program::uniformLocation(const std::string& name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    int loc = glGetUniformLocation(id(), name.c_str());
    uniforms_[name] = loc;
    return loc;
}

int Program::attributeLocation(const std::string& name) {
    auto it = attributes_.find(name);
    if (it != attributes_.end()) return it->second;
    int loc = glGetAttribLocation(id(), name.c_str());
    attributes_[name] = loc;
    return loc;
}

void Program::setInt(const std::string& name, int value) {
    // Location 0 is valid, hence the test against 0 and not for a non-zero value.
    if (int l = uniformLocation(name); l >= 0) glUniform1i(l, value);
}
void Program::setFloat(const std::string& name, float value) {
    if (int l = uniformLocation(name); l >= 0) glUniform1f(l, value);
}
void Program::setVec2(const std::string& name, float x, float y) {
    if (int l = uniformLocation(name); l >= 0) glUniform2f(l, x, y);
}
void Program::setVec4(const std::string& name, const float* v4) {
    if (int l = uniformLocation(name); l >= 0) glUniform4fv(l, 1, v4);
}
// The count is in vectors, not floats: a count of 3 reads 12 floats.
void Program::setVec4Array(const std::string& name, const float* values, int count) {
    if (int l = uniformLocation(name); l >= 0) glUniform4fv(l, count, values);
}
// Column-major and not transposed, so a translation sits in elements 12 to 14.
void Program::setMat4(const std::string& name, const float* m) {
    if (int l = uniformLocation(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m);
}

}  // namespace platform
