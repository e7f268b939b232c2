/*
 * Turns a vertex and fragment source pair into a linked GL program and remembers its uniform
 * locations by name. Define only stores the sources; Ready hands them to Build on first use and
 * records a failure. A zero _program means nothing is built, and Destroy restores that state
 * before each Build or Define. Calls that reach GL need the context current.
 */
#include "platform/render/GlProgram.h"

#include <vector>

#include "platform/log/Log.h"

namespace Platform {
namespace {
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Logs the shader's compile error; false when it compiled.
bool ReportCompileError(const std::string& name, GLenum type, GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return false;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating null. A length of 0 still gives one zero byte,
    // so log.data() stays a valid empty string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    Log::Error("shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " +
               log.data());
    return true;
}
}  // namespace

GlProgram::~GlProgram() { Destroy(); }

void GlProgram::Destroy() {
    if (_program) glDeleteProgram(_program);
    _program = 0;
    // Locations belong to one linked program; kept ones could address the wrong uniforms after a
    // rebuild.
    _uniforms.clear();
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    Destroy();
    // Each status asked of the driver waits for its work (in a browser, a round trip to the GPU
    // process), so the shaders' own status is asked only when the link fails, to say which one.
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const bool vertexFailed = ReportCompileError(name, GL_VERTEX_SHADER, vs);
        const bool fragmentFailed = ReportCompileError(name, GL_FRAGMENT_SHADER, fs);
        if (!vertexFailed && !fragmentFailed) {
            char log[1024] = {};
            glGetProgramInfoLog(_program, sizeof log, nullptr, log);
            Log::Error("shader " + name + " (link): " + log);
        }
    }
    // Attached shaders are only marked here and go when the program does. This must follow the
    // error reports, which still query them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) {
        Destroy();
        return false;
    }
    return true;
}

void GlProgram::Define(std::string name, const char* vertexSource, const char* fragmentSource) {
    Destroy();
    _name = std::move(name);
    _vertexSource = vertexSource;
    _fragmentSource = fragmentSource;
    _failed = false;
}

bool GlProgram::Ready() {
    if (_program) return true;
    if (_failed || !_vertexSource || !_fragmentSource) return false;
    // Destroy keeps the sources and _failed, so a destroyed program that had built is built again
    // here.
    _failed = !Build(_name, _vertexSource, _fragmentSource);
    return !_failed;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = _uniforms.find(name);
    if (it != _uniforms.end()) return it->second;
    const GLint location = _program ? glGetUniformLocation(_program, name) : -1;
    // A -1 is cached too; one stored before the build is cleared when Build calls Destroy.
    _uniforms.emplace(name, location);
    return location;
}

}  // namespace Platform
