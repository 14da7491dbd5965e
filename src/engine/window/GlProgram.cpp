/*
 * Compiles two shader bodies behind a shared version header, links them into one program and
 * remembers uniform locations by name. Build must succeed before Use or Uniform is of any use. On
 * failure it releases what it created and leaves the log in error.
 */
#include "engine/window/GlProgram.h"

#include <string>

namespace engine {

namespace {

#ifdef ZEPHURRA_GLES
// GLSL wants the version line first, so bodies must not carry their own. ES fragment shaders have
// no default float precision, which is why one is set here.
constexpr std::string_view kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
#else
constexpr std::string_view kShaderHeader = "#version 330 core\n";
#endif

GLuint Compile(GLenum type, std::string_view body, std::string& error) {
    const std::string source = std::string(kShaderHeader) + std::string(body);
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so data() has room even when the driver reports no log.
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = (type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_ != 0)
        glDeleteProgram(program_);
}

bool GlProgram::Build(std::string_view vertexSource, std::string_view fragmentSource,
                      std::string& error) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vertex == 0)
        return false;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program_, length, nullptr, log.data());
        error = "link: " + log;
        glDeleteProgram(program_);
        // Back to 0, so the destructor does not delete the program a second time.
        program_ = 0;
        return false;
    }
    return true;
}

GLint GlProgram::Uniform(const char* name) {
    const auto found = uniforms_.find(name);
    if (found != uniforms_.end())
        return found->second;
    const GLint location = glGetUniformLocation(program_, name);
    // A location of -1 is cached too, so a name asked for before Build would stay -1 afterwards.
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace engine
