#pragma once
// The renderer's two GL programs: lit or unlit meshes, and the sprite program that draws UI,
// text (signed-distance glyphs), particles and lines from one streamed vertex format. Sources
// are GLSL ES 3.00; on desktop GL the version line becomes "330 core".
#include <string>

#include "engine/render/gl/GlApi.h"

namespace engine::gl {

// Vertex attribute slots shared by the programs and the vertex layouts.
enum AttribSlot : GLuint {
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribUv = 2,
    kAttribColor = 3,
    kAttribParams = 4
};

struct MeshProgram {
    GLuint id = 0;
    GLint mvp = -1, normalMatrix = -1, color = -1, emission = -1, lit = -1, lightDir = -1, lightColor = -1,
          ambient = -1, baseMap = -1, emissionMap = -1;
};

struct SpriteProgram {
    GLuint id = 0;
    GLint matrix = -1, texture = -1;
};

// Compiles and links both programs; false with the compiler's first message in *error.
bool BuildPrograms(const GlApi& gl, bool isGles, MeshProgram& mesh, SpriteProgram& sprite,
                   std::string* error);

}  // namespace engine::gl
