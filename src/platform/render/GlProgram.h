// A linked GLSL ES 3.00 program and its uniform lookups. Owns the GL program object; compile and link
// failures are logged once with the shader's name. A program may be defined first and built when it
// is first needed, so a frame that does not draw with it never pays for compiling it.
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
    // Keeps the sources (which must outlive the program) for Ready() to build from.
    void Define(std::string name, const char* vertexSource, const char* fragmentSource);
    // Built, building the defined program now if it is not yet; a program that failed to build is
    // not tried again.
    bool Ready();
    void Destroy();
    GLuint Id() const { return _program; }
    // -1 for uniforms the compiler removed; GL ignores writes to -1.
    GLint Uniform(const char* name);

private:
    GLuint _program = 0;
    std::unordered_map<std::string, GLint> _uniforms;
    std::string _name;
    const char* _vertexSource = nullptr;
    const char* _fragmentSource = nullptr;
    bool _failed = false;
};

}  // namespace Platform
