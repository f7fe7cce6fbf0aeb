/*
 * Draws a World with OpenGL: cameras that target a texture first, then cameras that draw into the
 * window, then the screen-space canvases on top. Render gathers the active drawables once per
 * frame in Collect, and RenderCamera filters those lists by layer for each camera. Meshes are
 * drawn one call at a time, while lines, particles and UI put vertices into one shared batch,
 * which is flushed before the matrix, scissor or other GL state under it changes. The gathered
 * items hold plain pointers into the world and its materials, so they are good for the frame they
 * were collected in. Init has to succeed first; until then the drawing and reading calls return
 * without touching GL.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "engine/math/Matrix4x4.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/SpriteBatch.h"
#include "engine/render/gl/TextureCache.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// Debian's libstb carries the implementation; only the declarations are compiled here.
#include <stb/stb_image_write.h>

namespace engine::gl {

namespace {

// Light that reaches every face when a directional light is present, and the flat light of a
// scene without one (materials then show their own colours).
constexpr float kAmbient = 0.4f;
constexpr float kStatsEm = 16;  // pixels

// Object to world of `t`, scales and rotations of the whole chain.
Matrix4x4 LocalToWorld(const Transform& t) {
    Matrix4x4 m = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    // Each ancestor is multiplied on the left, so a point passes through the object's own
    // transform first and the topmost parent's last. A child at x = 1 under a parent at x = 10
    // with scale 2 ends up at 10 + 2 * 1 = 12.
    for (const Transform* p = t.parent(); p; p = p->parent())
        m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

// What a material asks of the mesh program, read without the warnings of the property getters
// (a material may lack any of these).
struct MaterialView {
    Color color{1, 1, 1, 1};
    // DrawMesh passes on the red, green and blue of this colour; its alpha is not used.
    Color emission{0, 0, 0, 0};
    // Points at the reference inside the material's own texture list, so it dangles if that list
    // is changed before the frame is drawn. Null means the white texture is bound instead.
    const AssetRef<Texture>* baseMap = nullptr;
    const AssetRef<Texture>* emissionMap = nullptr;
    bool lit = true;
};

// Turns a material into plain values by scanning its lists by name. A null material gives the
// defaults: white, lit, no emission and no maps.
MaterialView ReadMaterial(const Material* m) {
    MaterialView v;
    if (!m) return v;
    bool base = false;
    for (const MaterialColor& c : m->colors()) {
        if (c.m_Name == "_BaseColor") {
            v.color = c.m_Value;
            // Remembering the match makes "_BaseColor" win over "_Color" whichever comes first in
            // the list: a later "_Color" is skipped, and an earlier one is overwritten.
            base = true;
        } else if (c.m_Name == "_Color" && !base) {
            v.color = c.m_Value;
        } else if (c.m_Name == "_EmissionColor") {
            v.emission = c.m_Value;
        }
    }
    bool baseMap = false;
    for (const MaterialTexture& t : m->textures()) {
        // Empty references are passed over before the names are compared, so an empty "_BaseMap"
        // does not keep a filled "_MainTex" from being used.
        if (!t.m_Texture) continue;
        if (t.m_Name == "_BaseMap") {
            v.baseMap = &t.m_Texture;
            baseMap = true;
        } else if (t.m_Name == "_MainTex" && !baseMap) {
            v.baseMap = &t.m_Texture;
        } else if (t.m_Name == "_EmissionMap") {
            v.emissionMap = &t.m_Texture;
        }
    }
    // Any shader name other than "Unlit" counts as lit, unknown names included.
    v.lit = m->shader() != "Unlit";
    return v;
}

Color32 ToColor32(const Color& c) { return c.ToColor32(); }

// Stable insertion sort: the lists are short and sorting must not allocate.
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
    // Elements move only past those that `less` puts strictly after them, so equal ones keep their
    // order: sort orders 1, 0a, 0b become 0a, 0b, 1. The cost grows with the square of the length
    // for badly ordered lists.
    for (size_t i = 1; i < v.size(); ++i) {
        T x = v[i];
        size_t j = i;
        for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

// A UI rectangle and the map from its space to the root canvas units: the layout's own.
using Frame = UiLayout;

// A scissor box in whole pixels, origin lower-left, [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Also true for the inside-out box that Intersect returns for two boxes that do not meet.
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// `v` pixels as an int in [0, limit]; NaN counts as 0 (a float to int conversion out of range
// would be undefined).
int ClampToPixels(float v, int limit) {
    if (!(v > 0)) return 0;
    // The limit is tested before the cast, so huge values and infinity give `limit` and the
    // conversion below stays in range.
    if (v >= static_cast<float>(limit)) return limit;
    return static_cast<int>(v);
}

// The pixels `r` touches, rounded outward and kept on the screen; a flipped rectangle (negative
// scale) covers the same pixels as its upright twin.
PixelBox ToPixelBox(const Rect& r, const Vector2& screen) {
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    // Width and height may be negative, so both edges are worked out and sorted by min and max
    // below. For example x = 10.2 with width 5.5 has edges 10.2 and 15.7 and covers pixels [10,
    // 16).
    const float xa = r.x, xb = r.x + r.width, ya = r.y, yb = r.y + r.height;
    return {ClampToPixels(std::floor(std::min(xa, xb)), w), ClampToPixels(std::floor(std::min(ya, yb)), h),
            ClampToPixels(std::ceil(std::max(xa, xb)), w), ClampToPixels(std::ceil(std::max(ya, yb)), h)};
}

PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
    // Boxes that do not overlap give x1 < x0 or y1 < y0. Callers have to test Empty() before using
    // the size, because glScissor rejects a negative width or height.
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace

// Everything that lives as long as the GL context, together with the lists rebuilt for each frame.
// It sits on the heap, so the pointers Init hands to the batch, the texture cache and the painter
// stay valid until it is reset.
struct GlRenderer::Impl {
    GlApi gl;
    bool isGles = true;
    // Set as the last step of Init; the public calls check it before they use any GL object.
    bool ready = false;
    MeshProgram meshProgram;
    SpriteProgram spriteProgram;
    FontAtlas atlas;
    SpriteBatch batch;
    TextureCache textures;
    UiPainter painter;
    GLuint particleTexture = 0;
    // Borrowed from the owning GlRenderer and set at the start of Render. The drawing methods use
    // it without a null check, so they must not run before that.
    RenderStats* stats = nullptr;

    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    std::unordered_map<const Mesh*, GpuMesh> meshes;

    // This frame's drawables, gathered once and culled per camera.
    struct MeshItem {
        const MeshRenderer* renderer;
        int layer;
        Matrix4x4 model;
        MaterialView material;
        // Overwritten for each camera, and only for meshes with alpha below 1; it means nothing
        // for the others.
        float distance;  // along the current camera's view, for sorting blended meshes
    };
    struct LineItem {
        const LineRenderer* renderer;
        int layer;
        Matrix4x4 model;
        Color tint;
    };
    struct ParticleItem {
        const ParticleSystem* system;
        int layer;
    };
    std::vector<MeshItem> meshItems;
    // Indices into meshItems, refilled per camera. Sorting these moves four bytes at a time
    // instead of whole items with their matrices.
    std::vector<uint32_t> blended;
    std::vector<LineItem> lineItems;
    std::vector<ParticleItem> particleItems;
    std::vector<Canvas*> screenCanvases;
    std::vector<Canvas*> worldCanvases;
    std::vector<Camera*> cameras;
    // The first active directional light found in the world this frame, or null, which switches
    // RenderCamera to flat lighting.
    const Light* light = nullptr;
    Vector2 screen{1, 1};
    TextRun overlayRun;
    // Scissor boxes of the RectMask2Ds the UI pass is inside, innermost last; each already
    // intersected with the ones around it. Only screen-space canvases clip.
    std::vector<PixelBox> masks;
    // Set by DrawCanvas for the canvas being walked and read by DrawTree when it meets a mask.
    bool clipToMasks = false;

    void Collect(World& world);
    void RenderCamera(Camera& camera, int width, int height);
    void DrawMesh(const MeshItem& item, const Matrix4x4& viewProjection);
    void DrawLines(const LineItem& item, const Vector3& eye, const Vector3& forward, bool orthographic);
    void DrawParticles(const ParticleSystem& system, const Vector3& right, const Vector3& up);
    void BeginScreenPass(int width, int height);
    void DrawCanvas(Canvas& canvas, float unitScale);
    void DrawTree(const Transform& t, const Frame& frame, float alpha, bool root, float unitScale);
    // Flushes what was drawn under the enclosing box and clips what follows to `box`.
    void PushMask(const PixelBox& box);
    // Flushes what was drawn under the innermost box and goes back to the enclosing one (or to
    // no clipping).
    void PopMask();
    const GpuMesh& GetMesh(const Mesh& mesh);
    void MakeParticleTexture();
    void FreeAll();
    // Reports the first GL error of the run (a driver that refuses something keeps refusing it).
    void CheckErrors();
    bool warnedError = false;
};

void GlRenderer::Impl::CheckErrors() {
    // GetError returns one recorded error and clears it, so the loop drains what has piled up. The
    // bound of 8 keeps it finite should GetError not come back to GL_NO_ERROR.
    for (int i = 0; i < 8; ++i) {
        const GLenum e = gl.GetError();
        if (e == GL_NO_ERROR) return;
        if (!warnedError) {
            warnedError = true;
            // Sixteen characters are enough for any 32-bit code: "0x", up to eight digits and the
            // terminator make 11. 0x500 is printed as "0x0500".
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", e);
            Log::Warning(std::string("GlRenderer: OpenGL error ") + code + " while drawing a frame");
        }
    }
}

void GlRenderer::Impl::MakeParticleTexture() {
    // A soft white disc: particles read as round puffs whatever their colour.
    constexpr int kSize = 32;
    std::vector<Color32> pixels(static_cast<size_t>(kSize * kSize));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Maps texel centres to -1..1 with the disc's centre at 0: column 0 gives -0.96875 and
            // column 31 gives 0.96875.
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Full alpha out to two thirds of the radius, then a straight fall to 0 at the rim: d
            // = 0.8 gives (1 - 0.8) * 3 = 0.6. The corners have d above 1, and the clamp brings
            // their negative result to 0.
            const float a = std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f);
            pixels[static_cast<size_t>(y * kSize + x)] = {255, 255, 255, static_cast<uint8_t>(a * 255.0f)};
        }
    }
    gl.GenTextures(1, &particleTexture);
    gl.BindTexture(GL_TEXTURE_2D, particleTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this
    // line the texture would be incomplete and sample as black.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

const GlRenderer::Impl::GpuMesh& GlRenderer::Impl::GetMesh(const Mesh& mesh) {
    // Primitive meshes live for the whole run, so their address is a safe key.
    if (auto it = meshes.find(&mesh); it != meshes.end()) return it->second;
    // First use of this mesh: its vertices are interleaved, uploaded once and kept until FreeAll.
    // Changes made to the Mesh afterwards do not reach the GPU.
    GpuMesh g;
    std::vector<float> data;
    data.reserve(mesh.vertices.size() * 8);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        // Lists shorter than the vertices are filled up with a normal along -Z and uv (0, 0), so
        // an incomplete mesh is not read past its end.
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3{0, 0, -1};
        const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{0, 0};
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    gl.GenVertexArrays(1, &g.vao);
    gl.GenBuffers(1, &g.vbo);
    gl.GenBuffers(1, &g.ibo);
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                  GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to be made while g.vao is bound. DrawMesh
    // then only binds the vertex array to get its indices.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                  mesh.indices.data(), GL_STATIC_DRAW);
    // Eight floats, 32 bytes per vertex: position at byte 0, normal at 12, uv at 24. The offsets
    // below have to follow the order in which `data` was filled.
    constexpr GLsizei stride = 8 * sizeof(float);
    gl.EnableVertexAttribArray(kAttribPosition);
    gl.VertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(kAttribNormal);
    gl.VertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(kAttribUv);
    gl.VertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(6 * sizeof(float)));
    gl.BindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    // An unordered_map does not move its elements when it grows, so the returned reference
    // survives later insertions.
    return meshes.emplace(&mesh, g).first->second;
}

void GlRenderer::Impl::Collect(World& world) {
    // clear() keeps the capacity, so once the lists have grown to fit the scene, gathering a frame
    // does not allocate for them.
    meshItems.clear();
    lineItems.clear();
    particleItems.clear();
    screenCanvases.clear();
    worldCanvases.clear();
    // Reset each frame so a light that was destroyed or switched off since the last one is not
    // used again.
    light = nullptr;
    world.ForEachObject([&](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        for (Component* c : go.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* mr = ComponentCast<MeshRenderer>(c)) {
                // Materials are read after the frame's game code has set them, and only the first
                // one is looked at, so a renderer's further materials do not affect the drawing.
                meshItems.push_back(
                    {mr, go.layer(), LocalToWorld(go.transform()), ReadMaterial(mr->sharedMaterial()), 0});
            } else if (auto* lr = ComponentCast<LineRenderer>(c)) {
                // DrawLines divides by the number of points minus one, which a single open point
                // would make 0.
                if (lr->positionCount() < 2) continue;
                lineItems.push_back(
                    {lr, go.layer(), LocalToWorld(go.transform()), ReadMaterial(lr->sharedMaterial()).color});
            } else if (auto* ps = ComponentCast<ParticleSystem>(c)) {
                if (ps->particleCount() > 0) particleItems.push_back({ps, go.layer()});
            } else if (auto* l = ComponentCast<Light>(c)) {
                if (!light && l->type() == LightType::Directional) light = l;
            } else if (auto* cv = ComponentCast<Canvas>(c)) {
                // Nested canvases are reached by DrawTree while it walks their root; listing them
                // here as well would draw them twice.
                if (!cv->isRootCanvas()) continue;
                (cv->isScreenSpace() ? screenCanvases : worldCanvases).push_back(cv);
            }
        }
    });
    // Canvases draw by sort order, ties in creation order (the order gathered).
    const auto bySort = [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    };
    InsertionSort(screenCanvases, bySort);
    InsertionSort(worldCanvases, bySort);
}

void GlRenderer::Impl::DrawMesh(const MeshItem& item, const Matrix4x4& viewProjection) {
    const GpuMesh& g = GetMesh(item.renderer->mesh());
    if (g.indexCount == 0) return;
    const MaterialView& m = item.material;
    // The model matrix is applied first, then the camera's. Swapping the factors would move the
    // view instead of the object.
    const Matrix4x4 mvp = viewProjection * item.model;
    // Normals go through the inverse transpose, so scaled objects still light correctly.
    const Matrix4x4 inv = item.model.inverse();
    float normal[9];
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) normal[col * 3 + row] = inv(col, row);
    gl.UniformMatrix4fv(meshProgram.mvp, 1, GL_FALSE, mvp.m);
    gl.UniformMatrix3fv(meshProgram.normalMatrix, 1, GL_FALSE, normal);
    gl.Uniform4f(meshProgram.color, m.color.r, m.color.g, m.color.b, m.color.a);
    gl.Uniform3f(meshProgram.emission, m.emission.r, m.emission.g, m.emission.b);
    gl.Uniform1f(meshProgram.lit, m.lit ? 1.0f : 0.0f);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m.baseMap ? textures.Get(m.baseMap->shared()) : textures.white());
    gl.ActiveTexture(GL_TEXTURE0 + 1);
    gl.BindTexture(GL_TEXTURE_2D, m.emissionMap ? textures.Get(m.emissionMap->shared()) : textures.white());
    // BindTexture acts on the active unit. Leaving unit 1 active would send texture binds made
    // elsewhere, such as an upload, to the emission map's unit.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(g.vao);
    gl.DrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    gl.BindVertexArray(0);
    ++stats->drawCalls;
    stats->triangles += g.indexCount / 3;
}

void GlRenderer::Impl::DrawLines(const LineItem& item, const Vector3& eye, const Vector3& forward,
                                 bool ortho) {
    const LineRenderer& lr = *item.renderer;
    const auto points = lr.positions();
    const auto n = static_cast<uint32_t>(points.size());
    // A loop repeats its first point at the end, and point() wraps the index to find it: 3 points
    // give 4 pairs of vertices and 3 segments, the last one back to points[0].
    const uint32_t count = lr.loop() ? n + 1 : n;
    const auto point = [&](uint32_t i) {
        const Vector3& p = points[i % n];
        return lr.useWorldSpace() ? p : item.model.MultiplyPoint3x4(p);
    };
    // Index of the line's first vertex in the batch. Point i puts its two vertices at first + 2 *
    // i and the index after it, which the triangles below rely on.
    const uint32_t first = batch.Use(textures.white());
    for (uint32_t i = 0; i < count; ++i) {
        // Runs from 0 to 1 by point number, not by length: the middle one of three points gets 0.5
        // wherever it lies. Width, colour and the v coordinate all follow it.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        const Vector3 p = point(i);
        // An end point stands in for its missing neighbour, so the direction there is that of its
        // one segment. Points between use the line from the previous to the next, which makes
        // adjoining segments share one edge.
        const Vector3 prev = i > 0 ? point(i - 1) : p;
        const Vector3 next = i + 1 < count ? point(i + 1) : p;
        // The band turns to face the eye along its whole length.
        const Vector3 view = ortho ? forward : (p - eye);
        Vector3 side = Vector3::Cross(next - prev, view).normalized();
        const float half = Mathf::LerpUnclamped(lr.startWidth(), lr.endWidth(), t) * 0.5f;
        side = side * half;
        const Color32 c = ToColor32(Color::LerpUnclamped(lr.startColor(), lr.endColor(), t) * item.tint);
        const Vector3 a = p - side, b = p + side;
        batch.Vertex({a.x, a.y, a.z, 0, t, c, 0, 0, {0, 0}});
        batch.Vertex({b.x, b.y, b.z, 1, t, c, 0, 0, {0, 0}});
        // The last pair starts no segment. Elsewhere the quad joins pair i to pair i + 1: for i =
        // 1 the triangles are 2, 3, 5 and 2, 5, 4, counted from `first`.
        if (i + 1 < count) {
            const uint32_t k = first + 2 * i;
            batch.Triangle(k, k + 1, k + 3);
            batch.Triangle(k, k + 3, k + 2);
        }
    }
}

// Builds a square facing the camera for each particle from the camera's own right and up axes, in
// world space. The batch must therefore have been begun with the plain view-projection matrix.
void GlRenderer::Impl::DrawParticles(const ParticleSystem& system, const Vector3& right, const Vector3& up) {
    for (const Particle& p : system.particles()) {
        const Color32 c = ToColor32(p.color);
        // Tested after the conversion to 8 bits, so colours too faint to show are dropped along
        // with fully clear ones.
        if (c.a == 0) continue;
        const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        const Vector3 q0 = p.position - r - u, q1 = p.position + r - u, q2 = p.position + r + u,
                      q3 = p.position - r + u;
        const uint32_t first = batch.Use(particleTexture);
        batch.Vertex({q0.x, q0.y, q0.z, 0, 0, c, 0, 0, {0, 0}});
        batch.Vertex({q1.x, q1.y, q1.z, 1, 0, c, 0, 0, {0, 0}});
        batch.Vertex({q2.x, q2.y, q2.z, 1, 1, c, 0, 0, {0, 0}});
        batch.Vertex({q3.x, q3.y, q3.z, 0, 1, c, 0, 0, {0, 0}});
        batch.Quad(first);
    }
}

void GlRenderer::Impl::RenderCamera(Camera& camera, int width, int height) {
    if (const auto& target = camera.targetTexture()) {
        const TextureCache::Target* t = textures.GetTarget(target.shared());
        // Without a usable target the camera is skipped and not counted in the statistics.
        if (!t) return;
        gl.BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        gl.Viewport(0, 0, t->width, t->height);
    } else {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, width, height);
        // Has to come before projectionMatrix() is read below. The division is sound because
        // Render turns away a height of 0.
        camera.SetScreenAspect(static_cast<float>(width) / static_cast<float>(height));
    }
    ++stats->cameras;

    // Clearing the depth buffer obeys the depth mask, so writing has to be on before the clears
    // below.
    gl.DepthMask(GL_TRUE);
    if (camera.clearFlags() == CameraClearFlags::SolidColor) {
        const Color& bg = camera.backgroundColor();
        // The window is opaque; a preview keeps its alpha so the button shows through.
        gl.ClearColor(bg.r, bg.g, bg.b, camera.targetTexture() ? bg.a : 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags() == CameraClearFlags::Depth) {
        // Keeps the colours that cameras with a lower depth have drawn and lets this one draw over
        // them. Flags other than these two clear nothing.
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    }

    const Matrix4x4 view = camera.worldToCameraMatrix();
    const Matrix4x4 viewProjection = camera.projectionMatrix() * view;
    const Transform& eye = camera.transform();
    const Vector3 eyePos = eye.position(), forward = eye.forward(), right = eye.right(), up = eye.up();

    // Opaque meshes, depth-tested and culled (fronts are clockwise in our convention).
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CW);
    gl.Disable(GL_BLEND);
    gl.UseProgram(meshProgram.id);
    if (light) {
        // The light shines along its forward axis, and the shader is given the opposite direction,
        // from the surface to the light.
        const Vector3 towards = -light->transform().forward();
        const Color lc = light->GetColor() * light->intensity();
        gl.Uniform3f(meshProgram.lightDir, towards.x, towards.y, towards.z);
        gl.Uniform3f(meshProgram.lightColor, lc.r, lc.g, lc.b);
        gl.Uniform3f(meshProgram.ambient, kAmbient, kAmbient, kAmbient);
    } else {
        // With a black light colour the direction has no effect; it is only kept at unit length.
        gl.Uniform3f(meshProgram.lightDir, 0, 1, 0);
        gl.Uniform3f(meshProgram.lightColor, 0, 0, 0);
        gl.Uniform3f(meshProgram.ambient, 1, 1, 1);
    }
    // Samplers take texture unit numbers, and these have to match the units DrawMesh binds the two
    // maps to.
    gl.Uniform1i(meshProgram.baseMap, 0);
    gl.Uniform1i(meshProgram.emissionMap, 1);
    blended.clear();
    for (uint32_t i = 0; i < meshItems.size(); ++i) {
        MeshItem& item = meshItems[i];
        if (!camera.SeesLayer(item.layer)) continue;
        if (item.material.color.a < 1) {
            // Elements 12 to 14 hold the translation, so meshes are sorted by their object's
            // origin, not by the nearest point of their surface.
            const Vector3 centre{item.model.m[12], item.model.m[13], item.model.m[14]};
            item.distance = Vector3::Dot(centre - eyePos, forward);
            blended.push_back(i);
            continue;
        }
        DrawMesh(item, viewProjection);
    }

    // See-through meshes far to near, then bands, particles and world-space canvases, blended
    // over what is there without writing depth.
    gl.Enable(GL_BLEND);
    // Alpha has its own factors so coverage adds up properly in a preview's texture: alpha 0.5
    // over a clear pixel stores 0.5, where the colour factors would store 0.5 * 0.5 = 0.25.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A see-through surface that wrote depth would hide others drawn after it behind it. The depth
    // test stays on, so opaque meshes still cover what lies behind them.
    gl.DepthMask(GL_FALSE);
    std::sort(blended.begin(), blended.end(),
              [&](uint32_t a, uint32_t b) { return meshItems[a].distance > meshItems[b].distance; });
    for (uint32_t i : blended) DrawMesh(meshItems[i], viewProjection);

    // Bands and canvases may show either winding depending on where the eye is, so none of what
    // follows may be culled. The next camera turns culling on again.
    gl.Disable(GL_CULL_FACE);
    batch.Begin(viewProjection, stats);
    for (const LineItem& item : lineItems) {
        if (camera.SeesLayer(item.layer)) DrawLines(item, eyePos, forward, camera.orthographic());
    }
    for (const ParticleItem& item : particleItems) {
        if (camera.SeesLayer(item.layer)) DrawParticles(*item.system, right, up);
    }
    // The vertices so far are in world space and have to be drawn before a canvas begins the batch
    // with its own matrix.
    batch.Flush();
    for (Canvas* canvas : worldCanvases) {
        if (!camera.Sees(canvas->gameObject())) continue;
        // Here the canvas's units are placed in the world by the matrix, which is why DrawCanvas
        // gets a unit scale of 1.
        batch.Begin(viewProjection * LocalToWorld(canvas->transform()), stats);
        DrawCanvas(*canvas, 1);
        batch.Flush();
    }
    // Left on for the depth clears of the next camera and the next frame.
    gl.DepthMask(GL_TRUE);
}

void GlRenderer::Impl::BeginScreenPass(int width, int height) {
    // Flat, blended drawing straight into the window (the UI and the statistics overlay).
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, width, height);
    // Turning the test off also stops depth writes, so UI elements cover each other purely in the
    // order they are drawn.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::Impl::DrawCanvas(Canvas& canvas, float unitScale) {
    const Frame f = CanvasUiFrame(canvas, screen);
    // A world-space canvas has no pixel rectangle a scissor could hold; its masks do nothing.
    clipToMasks = canvas.isScreenSpace();
    DrawTree(canvas.transform(), f, 1, true, unitScale);
}

void GlRenderer::Impl::PushMask(const PixelBox& box) {
    batch.Flush();
    // The test is switched on for the outermost mask only; inner masks just change the box.
    if (masks.empty()) gl.Enable(GL_SCISSOR_TEST);
    masks.push_back(box);
    gl.Scissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

// Needs a matching PushMask before it, since taking from an empty stack is undefined. DrawTree
// keeps the two paired.
void GlRenderer::Impl::PopMask() {
    batch.Flush();
    masks.pop_back();
    if (masks.empty()) {
        gl.Disable(GL_SCISSOR_TEST);
        return;
    }
    // Stored boxes were already cut to the ones around them, so the enclosing box can be set again
    // as it is.
    const PixelBox& box = masks.back();
    gl.Scissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
}

// Draws one object and then, recursively, its children, handing down the layout frame and the
// accumulated alpha. An object's own graphics come first, so its children lie on top, and later
// siblings cover earlier ones.
void GlRenderer::Impl::DrawTree(const Transform& t, const Frame& parent, float parentAlpha, bool root,
                                float unitScale) {
    const GameObject& go = t.gameObject();
    // Checking the object's own flag is enough: the root was gathered as active in the hierarchy,
    // and the walk does not go below an inactive object.
    if (!go.activeSelf()) return;
    Frame f = parent;
    float groupAlpha = 1;
    bool ignoreParents = false;
    bool mask = false;
    // Layout, groups and masks are settled in a pass of their own, because any of them may stand
    // after a graphic in the component list and still apply to it.
    for (Component* c : go.components()) {
        // The root keeps the frame DrawCanvas worked out for the whole canvas.
        if (auto* rt = ComponentCast<RectTransform>(c); rt && !root) {
            f = ChildUiFrame(parent, *rt, t);
        } else if (auto* cv = ComponentCast<Canvas>(c); cv && !cv->isActiveAndEnabled()) {
            return;  // a disabled canvas hides its subtree
        } else if (auto* g = ComponentCast<CanvasGroup>(c); g && g->isActiveAndEnabled()) {
            groupAlpha *= g->alpha();
            ignoreParents = ignoreParents || g->ignoreParentGroups();
        } else if (auto* m = ComponentCast<RectMask2D>(c); m && m->isActiveAndEnabled()) {
            mask = clipToMasks;
        }
    }
    // A group that ignores its parents drops their alpha but keeps its own: under a parent alpha
    // of 0.5, a group of 0.8 gives 0.4 normally and 0.8 when ignoring.
    const float alpha = (ignoreParents ? 1.0f : parentAlpha) * groupAlpha;
    if (alpha <= 0) return;  // nothing below can show

    // From the element's space to the canvas and then to drawing units. With offset 100, scale 2,
    // local x -25 and unit scale 1.5, the left edge is (100 - 50) * 1.5 = 75. A negative scale
    // gives a negative size.
    const Rect out((f.offset.x + f.scale.x * f.local.x) * unitScale,
                   (f.offset.y + f.scale.y * f.local.y) * unitScale, f.scale.x * f.local.width * unitScale,
                   f.scale.y * f.local.height * unitScale);
    // The mask clips its own graphics too: they lie inside its rectangle anyway, save overflowing text.
    if (mask) {
        PixelBox box = ToPixelBox(out, screen);
        // Cutting the box to the enclosing one keeps an inner mask from showing what an outer one
        // hides.
        if (!masks.empty()) box = Intersect(box, masks.back());
        // Leaves before PushMask, so nothing is left on the stack to be popped.
        if (box.Empty()) return;  // nothing below can show
        PushMask(box);
    }
    for (Component* c : go.components()) {
        auto* g = ComponentCast<Graphic>(c);
        if (!g || !g->isActiveAndEnabled()) continue;
        Color mul = g->tint();
        // Fades the tint by the groups' alpha; the graphic's own colour is left as it was.
        mul.a *= alpha;
        if (auto* image = ComponentCast<Image>(g)) {
            const RectTransform* rt = image->rectTransform();
            painter.DrawImage(*image, out, rt ? rt->pivot() : Vector2{0.5f, 0.5f}, image->color() * mul);
        } else if (auto* raw = ComponentCast<RawImage>(g)) {
            painter.DrawRawImage(*raw, out, raw->color() * mul);
        } else if (auto* text = ComponentCast<Text>(g)) {
            // The absolute value keeps the size positive for flipped elements: font size 20 at
            // vertical scale -1.5 and unit scale 2 gives 60.
            painter.DrawText(*text, out, text->fontSize() * std::fabs(f.scale.y) * unitScale, mul);
        } else {
            // Graphics of other kinds draw nothing here and are left out of the element count.
            continue;
        }
        ++stats->uiElements;
    }
    for (const Transform* child : t.children()) DrawTree(*child, f, alpha, false, unitScale);
    // No return may be added between PushMask and this line, or the clip would stay on for the
    // siblings that follow.
    if (mask) PopMask();
}

// Deletes the GL objects, so the context they were made in has to be current.
void GlRenderer::Impl::FreeAll() {
    batch.Shutdown();
    textures.Shutdown();
    for (auto& [key, g] : meshes) {
        gl.DeleteBuffers(1, &g.vbo);
        gl.DeleteBuffers(1, &g.ibo);
        gl.DeleteVertexArrays(1, &g.vao);
    }
    meshes.clear();
    if (particleTexture) gl.DeleteTextures(1, &particleTexture);
    particleTexture = 0;
    if (meshProgram.id) gl.DeleteProgram(meshProgram.id);
    if (spriteProgram.id) gl.DeleteProgram(spriteProgram.id);
    meshProgram = {};
    spriteProgram = {};
}

GlRenderer::GlRenderer() = default;

// Without Shutdown the GL objects go with the context; the context may already be gone here.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(GetProcFn getProc, bool isGles, std::string* error) {
    // A repeated Init first deletes the objects of the earlier one, which needs their context to
    // be current still.
    if (m_Impl && m_Impl->ready) Shutdown();
    m_Impl = std::make_unique<Impl>();
    Impl& r = *m_Impl;
    r.isGles = isGles;
    std::string missing;
    if (!getProc || !r.gl.Load(getProc, &missing)) {
        // `missing` stays empty when there was no getProc to ask, and the message then names the
        // loader instead of a function.
        if (error)
            *error =
                "OpenGL function " + (missing.empty() ? std::string("loader") : missing) + " not available";
        // Dropping the half-made state leaves the renderer as it was before Init, so later calls
        // see a null m_Impl and return.
        m_Impl.reset();
        return false;
    }
    if (!BuildPrograms(r.gl, isGles, r.meshProgram, r.spriteProgram, error)) {
        m_Impl.reset();
        return false;
    }
    std::string fontWarning;
    const bool fonts = r.atlas.LoadFaces(DefaultFontFiles(), &fontWarning);
    // Missing fonts do not fail Init. LoadFaces can also succeed with a warning, which the second
    // branch reports.
    if (!fonts) {
        Log::Warning("Text: " + fontWarning + "; every character shows as a box");
    } else if (!fontWarning.empty()) {
        Log::Warning("Text: " + fontWarning);
    }
    // The painter is given the batch and the texture cache, so these are set up before it.
    r.textures.Init(&r.gl);
    r.batch.Init(&r.gl, &r.spriteProgram, &r.atlas);
    r.painter.Init(&r.batch, &r.atlas, &r.textures);
    r.MakeParticleTexture();
    r.cameras.reserve(16);
    r.masks.reserve(16);
    r.meshItems.reserve(256);
    r.ready = true;
    return true;
}

void GlRenderer::Render(World& world, int widthPx, int heightPx) {
    // Cleared before the checks, so a frame that is not drawn reports zeros and not the figures of
    // the last one.
    m_Stats = {};
    if (!m_Impl || !m_Impl->ready || widthPx <= 0 || heightPx <= 0) return;
    Impl& r = *m_Impl;
    r.stats = &m_Stats;
    r.screen = {static_cast<float>(widthPx), static_cast<float>(heightPx)};
    // The UI lays out (and takes presses) for the window being drawn.
    if (!(Canvas::ScreenSize() == r.screen)) Canvas::SetScreenSize(r.screen);
    r.Collect(world);

    const auto& enabled = Camera::allCameras();
    // Works on a copy so that sorting leaves the engine's own camera list alone; assign reuses the
    // storage from frame to frame.
    r.cameras.assign(enabled.begin(), enabled.end());
    // Lower depths draw first. Cameras of equal depth keep their order in the list, so which one
    // ends on top does not flicker between frames.
    InsertionSort(r.cameras, [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });

    // Whatever no camera covers stays black. Clears obey the scissor, so no clipping may be left on.
    r.gl.Disable(GL_SCISSOR_TEST);
    r.gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    r.gl.Viewport(0, 0, widthPx, heightPx);
    r.gl.DepthMask(GL_TRUE);
    r.gl.ClearColor(0, 0, 0, 1);
    r.gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Previews first, so the screen's raw images show this frame's pictures.
    for (Camera* cam : r.cameras) {
        if (cam->targetTexture()) r.RenderCamera(*cam, widthPx, heightPx);
    }
    for (Camera* cam : r.cameras) {
        if (!cam->targetTexture()) r.RenderCamera(*cam, widthPx, heightPx);
    }

    r.BeginScreenPass(widthPx, heightPx);
    // One unit is one pixel with the origin at the lower left, the same space glScissor uses, so
    // mask boxes line up with what is drawn.
    r.batch.Begin(Matrix4x4::Ortho(0, r.screen.x, 0, r.screen.y, -1, 1), &m_Stats);
    r.masks.clear();
    // The scale factor turns canvas units into window pixels for everything under that canvas.
    for (Canvas* canvas : r.screenCanvases) r.DrawCanvas(*canvas, canvas->GetScaleFactor(r.screen));
    r.batch.Flush();
    // Clears obey the scissor: none is left on for the next frame or whatever draws after us.
    r.gl.Disable(GL_SCISSOR_TEST);
    r.textures.Collect();
    r.CheckErrors();
}

// Draws over whatever the window holds and clears nothing. It belongs after Render, which would
// wipe it.
void GlRenderer::DrawStatsOverlay(const std::string& text, int widthPx, int heightPx) {
    if (!m_Impl || !m_Impl->ready || widthPx <= 0 || heightPx <= 0 || text.empty()) return;
    Impl& r = *m_Impl;
    r.overlayRun.text = text;
    const std::span<const TextRun> runs(&r.overlayRun, 1);
    const Vector2 size = r.painter.Measure(runs, kStatsEm);
    constexpr float kMargin = 6;
    const float h = static_cast<float>(heightPx);
    r.BeginScreenPass(widthPx, heightPx);
    // No statistics are passed, so the overlay does not add to the numbers it shows.
    r.batch.Begin(Matrix4x4::Ortho(0, static_cast<float>(widthPx), 0, h, -1, 1), nullptr);
    // y points up, so the panel hangs from h. For a height of 720 and text 40 high it starts at
    // 720 - 40 - 12 = 668 and is 52 tall; the text starts at 674, 6 pixels from each edge.
    r.painter.DrawSolid(Rect(0, h - size.y - 2 * kMargin, size.x + 2 * kMargin, size.y + 2 * kMargin),
                        Color{0, 0, 0, 0.6f});
    r.painter.DrawRuns(runs, Rect(kMargin, h - size.y - kMargin, size.x + 1, size.y), kStatsEm,
                       TextAlignment::TopLeft, Color::white, Color::white, false, nullptr);
    r.batch.Flush();
}

// Reads the window's framebuffer as RGBA rows from the top, or returns an empty vector when it
// cannot. Call it before the buffers are swapped, since a back buffer's contents are undefined
// afterwards.
std::vector<unsigned char> GlRenderer::ReadPixels(int widthPx, int heightPx) const {
    std::vector<unsigned char> rgba;
    if (!m_Impl || !m_Impl->ready || widthPx <= 0 || heightPx <= 0) return rgba;
    const GlApi& gl = m_Impl->gl;
    const size_t row = static_cast<size_t>(widthPx) * 4;
    rgba.resize(row * static_cast<size_t>(heightPx));
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows of 4-byte pixels are already multiples of 4, so this alignment adds no padding and the
    // buffer size above is exact.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, widthPx, heightPx, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom row first; screenshots want the top first.
    std::vector<unsigned char> tmp(row);
    // Swaps rows from the outside in and stops at the middle: with 5 rows, 0 and 4 then 1 and 3
    // change places and row 2 stays.
    for (size_t y = 0, n = static_cast<size_t>(heightPx); y < n / 2; ++y) {
        unsigned char* a = rgba.data() + y * row;
        unsigned char* b = rgba.data() + (n - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return rgba;
}

const RenderStats& GlRenderer::Stats() const { return m_Stats; }

// Needs the GL context to be current. Calling it twice, or without Init, does nothing.
void GlRenderer::Shutdown() {
    if (!m_Impl) return;
    if (m_Impl->ready) m_Impl->FreeAll();
    m_Impl.reset();
}

bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba) {
    // stb_image_write is not told the buffer's length and would read past a short one. The signs
    // are tested first because a negative size would wrap to a huge number in the casts.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        Log::Warning("Screenshot '" + path + "': " + std::to_string(rgba.size()) + " bytes do not make a " +
                     std::to_string(w) + " x " + std::to_string(h) + " RGBA image; nothing written");
        return false;
    }
    // The last argument is the distance between rows in bytes: 4 channels per pixel with no gap. A
    // result of 0 means failure.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Warning("Screenshot '" + path + "': cannot be written");
        return false;
    }
    return true;
}

}  // namespace engine::gl
