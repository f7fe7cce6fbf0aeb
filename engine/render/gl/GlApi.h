/*
 * Declares the GL types, constants and function table that the renderer needs, without a system GL
 * header. One macro list produces both the pointer fields of GlApi and the lookups in its Load, so
 * an entry added to the list is declared and loaded together. The constants carry the standard
 * names, which GL headers define as macros; including such a header before this one would rewrite
 * the declarations and break the build. Load must succeed, with a context the loader can serve,
 * before a pointer in the table is called.
 */
#pragma once
// The OpenGL ES 3.0 / GL 3.3 core calls the renderer uses, loaded by name through the
// front end's loader into one table. Only the subset both APIs share is listed, so the
// same code runs on either.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::gl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLintptr = std::ptrdiff_t;
using GLsizeiptr = std::ptrdiff_t;

// GetError hands out one recorded error per call and then this value, which is how CheckErrors
// knows that it has read them all.
inline constexpr GLenum GL_NO_ERROR = 0;
// Typed as GLenum although GL takes it as a GLboolean; the values 0 and 1 survive the conversion
// to unsigned char.
inline constexpr GLenum GL_FALSE = 0;
inline constexpr GLenum GL_TRUE = 1;
inline constexpr GLenum GL_TRIANGLES = 0x0004;
// The two buffer bits are masks and may be combined in one Clear: 0x0100 | 0x4000 = 0x4100 clears
// depth and colour together.
inline constexpr GLenum GL_DEPTH_BUFFER_BIT = 0x00000100;
inline constexpr GLenum GL_COLOR_BUFFER_BIT = 0x00004000;
// Equal depth passes too, so a surface drawn again at exactly the same depth still shows.
inline constexpr GLenum GL_LEQUAL = 0x0203;
inline constexpr GLenum GL_SRC_ALPHA = 0x0302;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
// Shares its value with GL_TRUE; as a blend factor it takes the source unscaled, which the
// renderer uses for the alpha channel.
inline constexpr GLenum GL_ONE = 1;
// GL treats counter-clockwise triangles as fronts by default, so the renderer has to set this
// before it culls back faces.
inline constexpr GLenum GL_CW = 0x0900;
inline constexpr GLenum GL_BACK = 0x0405;
inline constexpr GLenum GL_CULL_FACE = 0x0B44;
// Turning this off stops depth writes as well as the test, whatever DepthMask says.
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_BLEND = 0x0BE2;
// The scissor limits Clear as well as drawing, so one left on would leave part of the next frame
// uncleared.
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
// Row starts in uploaded data are taken as multiples of this many bytes, 4 by default. A
// one-byte-per-pixel image 3 pixels wide needs 1 here, or GL reads a padding byte per row.
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
// The same rule for data read back; RGBA rows are multiples of 4 bytes already, so ReadPixels gets
// them without gaps.
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
// One byte per channel; for normalized textures such as RGBA8, 0 to 255 is read as 0 to 1 in a
// shader.
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
// Has to match the uint32_t indices that GetMesh uploads, since DrawElements reads the index
// buffer by this type.
inline constexpr GLenum GL_UNSIGNED_INT = 0x1405;
inline constexpr GLenum GL_FLOAT = 0x1406;
// The layout of one-channel pixels in memory; GL_R8 is the matching storage format on the GPU.
inline constexpr GLenum GL_RED = 0x1903;
// Describes the pixels handed over or read back, while GL_RGBA8 fixes how the texture stores them.
inline constexpr GLenum GL_RGBA = 0x1908;
inline constexpr GLenum GL_VENDOR = 0x1F00;
inline constexpr GLenum GL_RENDERER = 0x1F01;
inline constexpr GLenum GL_VERSION = 0x1F02;
inline constexpr GLenum GL_NEAREST = 0x2600;
inline constexpr GLenum GL_LINEAR = 0x2601;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
// The default minifying filter expects mipmaps, so a texture with only level 0 is incomplete until
// this is set to GL_LINEAR or GL_NEAREST.
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
// Without it, coordinates wrap and linear filtering at one edge mixes in texels from the opposite
// edge.
inline constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
inline constexpr GLenum GL_R8 = 0x8229;
inline constexpr GLenum GL_RGBA8 = 0x8058;
// Units are counted up from here for ActiveTexture (unit 1 is GL_TEXTURE0 + 1), but a sampler
// uniform takes the plain number 1.
inline constexpr GLenum GL_TEXTURE0 = 0x84C0;
inline constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
// This binding is stored in the bound vertex array object; the GL_ARRAY_BUFFER binding is not, and
// is captured by each VertexAttribPointer call instead.
inline constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr GLenum GL_STREAM_DRAW = 0x88E0;
// A usage hint for data written once and drawn often, as mesh buffers are; it does not forbid
// later writes.
inline constexpr GLenum GL_STATIC_DRAW = 0x88E4;
inline constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
// Compile and link failures are not GL errors, so they have to be asked for through the status
// values.
inline constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
inline constexpr GLenum GL_LINK_STATUS = 0x8B82;
// The length counts the terminating zero, and is 0 when there is no log.
inline constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;
// Binds for both drawing and reading; GL_READ_FRAMEBUFFER changes the reading side alone.
inline constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
inline constexpr GLenum GL_RENDERBUFFER = 0x8D41;
inline constexpr GLenum GL_READ_FRAMEBUFFER = 0x8CA8;
// A framebuffer with any other status must not be drawn into; GL then reports an error and draws
// nothing.
inline constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
inline constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
inline constexpr GLenum GL_DEPTH_ATTACHMENT = 0x8D00;
// Renderbuffer storage takes a sized format like this one, not a plain depth format.
inline constexpr GLenum GL_DEPTH_COMPONENT24 = 0x81A6;
// The limit depends on the device: ES 3.0 promises only 2048, less than the 8192 that Texture
// accepts from a file.
inline constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;

// The X-macro list of every entry point: return type, name, parameters.
#define QUILLO_GL_FUNCTIONS(X)                                                                              \
    X(const GLubyte*, GetString, (GLenum name))                                                             \
    X(GLenum, GetError, ())                                                                                 \
    X(void, GetIntegerv, (GLenum pname, GLint * data))                                                      \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h))                                             \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h))                                              \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                       \
    X(void, Clear, (GLbitfield mask))                                                                       \
    X(void, Enable, (GLenum cap))                                                                           \
    X(void, Disable, (GLenum cap))                                                                          \
    X(void, BlendFuncSeparate, (GLenum srcRgb, GLenum dstRgb, GLenum srcA, GLenum dstA))                    \
    X(void, DepthMask, (GLboolean flag))                                                                    \
    X(void, DepthFunc, (GLenum func))                                                                       \
    X(void, CullFace, (GLenum mode))                                                                        \
    X(void, FrontFace, (GLenum mode))                                                                       \
    X(GLuint, CreateShader, (GLenum type))                                                                  \
    X(void, ShaderSource, (GLuint s, GLsizei n, const GLchar* const* src, const GLint* len))                \
    X(void, CompileShader, (GLuint s))                                                                      \
    X(void, GetShaderiv, (GLuint s, GLenum pname, GLint * out))                                             \
    X(void, GetShaderInfoLog, (GLuint s, GLsizei max, GLsizei * len, GLchar * log))                         \
    X(void, DeleteShader, (GLuint s))                                                                       \
    X(GLuint, CreateProgram, ())                                                                            \
    X(void, AttachShader, (GLuint p, GLuint s))                                                             \
    X(void, BindAttribLocation, (GLuint p, GLuint index, const GLchar* name))                               \
    X(void, LinkProgram, (GLuint p))                                                                        \
    X(void, GetProgramiv, (GLuint p, GLenum pname, GLint * out))                                            \
    X(void, GetProgramInfoLog, (GLuint p, GLsizei max, GLsizei * len, GLchar * log))                        \
    X(void, DeleteProgram, (GLuint p))                                                                      \
    X(void, UseProgram, (GLuint p))                                                                         \
    X(GLint, GetUniformLocation, (GLuint p, const GLchar* name))                                            \
    X(void, Uniform1i, (GLint loc, GLint v))                                                                \
    X(void, Uniform1f, (GLint loc, GLfloat v))                                                              \
    X(void, Uniform3f, (GLint loc, GLfloat x, GLfloat y, GLfloat z))                                        \
    X(void, Uniform4f, (GLint loc, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                             \
    X(void, UniformMatrix3fv, (GLint loc, GLsizei n, GLboolean transpose, const GLfloat* v))                \
    X(void, UniformMatrix4fv, (GLint loc, GLsizei n, GLboolean transpose, const GLfloat* v))                \
    X(void, GenBuffers, (GLsizei n, GLuint * out))                                                          \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* ids))                                                  \
    X(void, BindBuffer, (GLenum target, GLuint id))                                                         \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                   \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))             \
    X(void, GenVertexArrays, (GLsizei n, GLuint * out))                                                     \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* ids))                                             \
    X(void, BindVertexArray, (GLuint id))                                                                   \
    X(void, EnableVertexAttribArray, (GLuint index))                                                        \
    X(void, VertexAttribPointer,                                                                            \
      (GLuint index, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void* offset))          \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* offset))                    \
    X(void, GenTextures, (GLsizei n, GLuint * out))                                                         \
    X(void, DeleteTextures, (GLsizei n, const GLuint* ids))                                                 \
    X(void, BindTexture, (GLenum target, GLuint id))                                                        \
    X(void, ActiveTexture, (GLenum unit))                                                                   \
    X(void, TexImage2D,                                                                                     \
      (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format, \
       GLenum type, const void* pixels))                                                                    \
    X(void, TexSubImage2D,                                                                                  \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,      \
       const void* pixels))                                                                                 \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint value))                                      \
    X(void, PixelStorei, (GLenum pname, GLint value))                                                       \
    X(void, GenFramebuffers, (GLsizei n, GLuint * out))                                                     \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* ids))                                             \
    X(void, BindFramebuffer, (GLenum target, GLuint id))                                                    \
    X(void, FramebufferTexture2D, (GLenum target, GLenum attach, GLenum texTarget, GLuint tex, GLint l))    \
    X(GLenum, CheckFramebufferStatus, (GLenum target))                                                      \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * out))                                                    \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* ids))                                            \
    X(void, BindRenderbuffer, (GLenum target, GLuint id))                                                   \
    X(void, RenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h))                      \
    X(void, FramebufferRenderbuffer, (GLenum target, GLenum attach, GLenum rbTarget, GLuint rb))            \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* out))

// Entry points as plain function pointers: gl.Clear(...) calls glClear.
struct GlApi {
// The line for Clear becomes void(*Clear)(GLbitfield mask) = nullptr. Load stops at the first name
// it cannot find, so after a failure the later pointers are still null.
#define QUILLO_GL_FIELD(ret, name, params) ret(*name) params = nullptr;
    QUILLO_GL_FUNCTIONS(QUILLO_GL_FIELD)
#undef QUILLO_GL_FIELD

    // Fills the table through `getProc` ("gl" + name); false with the first missing name in *missing.
    bool Load(void* (*getProc)(const char* name), std::string* missing);
};

}  // namespace engine::gl
