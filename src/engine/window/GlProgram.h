#pragma once
// GlProgram: a linked vertex + fragment shader pair with its uniform locations looked up once.
// Shader sources are written in the subset OpenGL 3.3 core and OpenGL ES 3.0 share; the
// version line is put in front here, so a phone build only changes kShaderHeader.

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with the compiler's or linker's log in error.
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error);

    void Use() const { glUseProgram(program_); }
    // -1 for a uniform the shader does not have (GL ignores writes to -1).
    GLint Uniform(const char* name);
    GLuint id() const { return program_; }

  private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine
