// A linked GLSL ES 3.00 program and its uniform lookups. Owns the GL program object; compile and link
// failures are logged once with the shader's name.
#pragma once
#include <string>
#include <unordered_map>

#include "platform/render/Gl.h"

namespace Platform {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Destroy();
    GLuint Id() const { return _program; }
    // -1 for uniforms the compiler removed; GL ignores writes to -1.
    GLint Uniform(const char* name);

private:
    GLuint _program = 0;
    std::unordered_map<std::string, GLint> _uniforms;
};

}  // namespace Platform
