#include "platform/render/GlProgram.h"

#include <vector>

#include "platform/log/Log.h"

namespace Platform {
namespace {
GLuint Compile(const std::string& name, GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::Error("shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " +
                   log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GlProgram::~GlProgram() { Destroy(); }

void GlProgram::Destroy() {
    if (_program) glDeleteProgram(_program);
    _program = 0;
    _uniforms.clear();
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    Destroy();
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(_program, sizeof log, nullptr, log);
        Log::Error("shader " + name + " (link): " + log);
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
    _failed = !Build(_name, _vertexSource, _fragmentSource);
    return !_failed;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = _uniforms.find(name);
    if (it != _uniforms.end()) return it->second;
    const GLint location = _program ? glGetUniformLocation(_program, name) : -1;
    _uniforms.emplace(name, location);
    return location;
}

}  // namespace Platform
