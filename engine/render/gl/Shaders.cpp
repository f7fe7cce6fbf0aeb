/*
 * Holds the GLSL bodies of the mesh and sprite programs and turns them into linked GL programs
 * with their uniform locations looked up. BuildPrograms calls Link once per program and Link calls
 * Compile once per stage, where a header is put in front of the shared body to suit the context.
 * Failure travels back up as a zero id with a message in `*error`, and each level deletes what it
 * had made so far. The context must be current throughout.
 */
#include "engine/render/gl/Shaders.h"

#include <vector>

namespace engine::gl {

namespace {

// The normal has its own matrix because a scale that differs by axis would tilt it under the
// position's matrix. It is left unnormalised here: interpolation would change its length again, so
// the fragment stage does it.
constexpr const char* kMeshVertex = R"(
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// `uLightDir` is used as it comes, so it must already have unit length. With ambient 0.2, light
// 1.0 and a normal 60 degrees off the light, lambert is 0.5 and the base colour is scaled by 0.7.
// Emission is added after that, so darkness does not dim it, and alpha comes from the base alone.
constexpr const char* kMeshFragment = R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uLit;
uniform vec3 uLightDir;   // towards the light, world space
uniform vec3 uLightColor; // colour times intensity
uniform vec3 uAmbient;
uniform sampler2D uBaseMap;
uniform sampler2D uEmissionMap;
in vec3 vNormal;
in vec2 vUv;
out vec4 oColor;
void main() {
    vec4 base = uColor * texture(uBaseMap, vUv);
    vec3 rgb = base.rgb;
    if (uLit > 0.5) {
        float lambert = max(dot(normalize(vNormal), uLightDir), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * lambert);
    }
    rgb += uEmission * texture(uEmissionMap, vUv).rgb;
    oColor = vec4(rgb, base.a);
}
)";

constexpr const char* kSpriteVertex = R"(
uniform mat4 uMatrix;
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
in vec2 aParams;
out vec2 vUv;
out vec4 vColor;
out vec2 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// params.x: 0 for a colour texture, 1 for a distance field; params.y: how far the outline
// moves out (bold).
constexpr const char* kSpriteFragment = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in vec2 vParams;
out vec4 oColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (vParams.x > 0.5) {
        float edge = 0.5 - vParams.y;
        float w = max(fwidth(t.r) * 0.7, 0.001);
        oColor = vec4(vColor.rgb, vColor.a * smoothstep(edge - w, edge + w, t.r));
    } else {
        oColor = vColor * t;
    }
}
)";

// Returns a shader the caller owns, or 0 once the failed one is deleted. `error` may be null; the
// log is then dropped.
GLuint Compile(const GlApi& gl, GLenum type, bool isGles, const char* body, std::string* error) {
    // GLSL wants the version line before any other code, and ES fragment shaders have no default
    // float precision, hence the second line.
    const char* header = isGles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    const char* sources[] = {header, body};
    const GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 2, sources, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so the log reads as an empty string when the driver reports none.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    gl.GetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) {
        *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                 " shader does not compile: " + std::string(log.data());
        while (!error->empty() && (error->back() == '\n' || error->back() == '\0')) error->pop_back();
    }
    gl.DeleteShader(s);
    return 0;
}

// Stops at the first stage that fails, so `*error` keeps that stage's message.
GLuint Link(const GlApi& gl, bool isGles, const char* vs, const char* fs, std::string* error) {
    const GLuint v = Compile(gl, GL_VERTEX_SHADER, isGles, vs, error);
    if (!v) return 0;
    const GLuint f = Compile(gl, GL_FRAGMENT_SHADER, isGles, fs, error);
    if (!f) {
        gl.DeleteShader(v);
        return 0;
    }
    const GLuint p = gl.CreateProgram();
    gl.AttachShader(p, v);
    gl.AttachShader(p, f);
    // Bindings count only from the next link, so they must come before LinkProgram. A name the
    // program lacks is ignored, which lets one list serve both programs.
    gl.BindAttribLocation(p, kAttribPosition, "aPosition");
    gl.BindAttribLocation(p, kAttribNormal, "aNormal");
    gl.BindAttribLocation(p, kAttribUv, "aUv");
    gl.BindAttribLocation(p, kAttribColor, "aColor");
    gl.BindAttribLocation(p, kAttribParams, "aParams");
    gl.LinkProgram(p);
    // Attached shaders are only marked for deletion and go with the program, so neither path below
    // has to free them.
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) return p;
    GLint len = 0;
    gl.GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    gl.GetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) *error = "program does not link: " + std::string(log.data());
    gl.DeleteProgram(p);
    return 0;
}

}  // namespace

bool BuildPrograms(const GlApi& gl, bool isGles, MeshProgram& mesh, SpriteProgram& sprite,
                   std::string* error) {
    mesh.id = Link(gl, isGles, kMeshVertex, kMeshFragment, error);
    if (!mesh.id) return false;
    // A uniform the driver dropped as unused gets -1, and GL silently ignores writes to that
    // location.
    mesh.mvp = gl.GetUniformLocation(mesh.id, "uMvp");
    mesh.normalMatrix = gl.GetUniformLocation(mesh.id, "uNormalMatrix");
    mesh.color = gl.GetUniformLocation(mesh.id, "uColor");
    mesh.emission = gl.GetUniformLocation(mesh.id, "uEmission");
    mesh.lit = gl.GetUniformLocation(mesh.id, "uLit");
    mesh.lightDir = gl.GetUniformLocation(mesh.id, "uLightDir");
    mesh.lightColor = gl.GetUniformLocation(mesh.id, "uLightColor");
    mesh.ambient = gl.GetUniformLocation(mesh.id, "uAmbient");
    mesh.baseMap = gl.GetUniformLocation(mesh.id, "uBaseMap");
    mesh.emissionMap = gl.GetUniformLocation(mesh.id, "uEmissionMap");

    sprite.id = Link(gl, isGles, kSpriteVertex, kSpriteFragment, error);
    if (!sprite.id) {
        // On failure both ids end up 0, so the caller has nothing to free.
        gl.DeleteProgram(mesh.id);
        mesh.id = 0;
        return false;
    }
    sprite.matrix = gl.GetUniformLocation(sprite.id, "uMatrix");
    sprite.texture = gl.GetUniformLocation(sprite.id, "uTexture");
    return true;
}

}  // namespace engine::gl
