// The plain GL sprite renderer that measurements and tests hold the device's drawing against.
#include "platform/GfxReferenceBatch.h"

#include "platform/GfxDeviceImpl.h"

#include <algorithm>

namespace
{

// Draws textured, tinted sprites through a shader program, buffers and texture arrays of its own,
// on the device's context and back buffer. Building groups the sheets by size into texture arrays;
// drawing then transforms each sprite's corners to clip space on the CPU, uploads them together
// and issues one call per run of sprites that share an array. The vertex shader is left with the
// pixel shift and the change of depth from 0..w to -w..w. Because this work changes GL state
// behind the device, methods flush the device before rendering and call forgetState() afterwards.
const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aTint;
layout(location = 3) in float aLayer;
uniform vec2 uPixelShift;
out vec2 vUV;
flat out vec4 vTint;
flat out float vLayer;
void main()
{
    vec4 p = aPosition;
    p.x += p.w * uPixelShift.x;
    p.y -= p.w * uPixelShift.y;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vUV = aUV;
    vTint = aTint;
    vLayer = aLayer;
}
)";

// Texel times tint, then a discard of pixels whose alpha rounds to 0 in eight bits: 0.001 gives
// floor(0.755) = 0 and is dropped, 0.002 gives floor(1.01) = 1 and stays. This equals the device
// program's "greater" alpha function with a reference of 0.
const char* fragmentSource = R"(#version 330 core
in vec2 vUV;
flat in vec4 vTint;
flat in float vLayer;
uniform sampler2DArray uTexture;
out vec4 fragColor;
void main()
{
    vec4 c = texture(uTexture, vec3(vUV, vLayer)) * vTint;
    if (floor(c.a * 255.0 + 0.5) <= 0.0) discard;
    fragColor = c;
}
)";

// Returns 0 on failure, a name GL never gives to a shader, so callers can test the result
// directly.
GLuint compile(GLenum type, const char* source)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The attribute pointers in build() and the write order in draw() both follow this layout and must
// change with it. The stride is 44 bytes, with the attributes at bytes 0, 16, 24 and 40.
constexpr int FLOATS_PER_VERTEX = 11; // x y z w, u v, tint r g b a, layer

} // namespace

// All sheets get the same size here, so they land in one array and a draw needs a single call
// whatever the order of the sprites. The cast is unchecked: d must really be a GfxDeviceImpl, and
// it must outlive this object, whose destructor still uses it.
GfxReferenceBatch::GfxReferenceBatch(GfxDevice* d, uint32_t width, uint32_t height,
                                     const std::vector<std::vector<uint32_t>>& sheets)
    : device(static_cast<GfxDeviceImpl*>(d))
{
    std::vector<Sheet> sized;
    for (const std::vector<uint32_t>& texels : sheets)
        sized.push_back({width, height, texels});
    build(sized);
}

GfxReferenceBatch::GfxReferenceBatch(GfxDevice* d, const std::vector<Sheet>& sheets)
    : device(static_cast<GfxDeviceImpl*>(d))
{
    build(sheets);
}

void GfxReferenceBatch::build(const std::vector<Sheet>& sheets)
{
    device->activate();
    device->flush();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (vs && fs) {
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok)
            program = p;
        else
            glDeleteProgram(p);
    }
    // A linked program keeps its code, so the shader objects can go whether or not linking
    // succeeded.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) return;
    uPixelShift = glGetUniformLocation(program, "uPixelShift");
    uTexture = glGetUniformLocation(program, "uTexture");
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The vertex array records this binding, so draw() gets the index buffer back by binding the
    // vertex array alone. The GL_ARRAY_BUFFER binding is not recorded, which is why draw() binds
    // that one again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
    for (GLuint i = 0; i < 4; ++i)
        glEnableVertexAttribArray(i);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(10 * sizeof(float)));
    glBindVertexArray(0);
    // Sheets of one size, in order of first appearance, share an array.
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    std::vector<std::vector<size_t>> members;
    // Gives each sheet its array and its layer in it. Sizes 64 × 64, 32 × 32, 64 × 64 give
    // sheetArray 0, 1, 0 and sheetLayer 0, 0, 1, with members {0, 2} and {1}.
    for (size_t k = 0; k < sheets.size(); ++k) {
        const std::pair<uint32_t, uint32_t> size{sheets[k].width, sheets[k].height};
        size_t at = std::find(sizes.begin(), sizes.end(), size) - sizes.begin();
        if (at == sizes.size()) {
            sizes.push_back(size);
            members.emplace_back();
        }
        sheetArray.push_back(static_cast<uint32_t>(at));
        sheetLayer.push_back(static_cast<uint32_t>(members[at].size()));
        members[at].push_back(k);
    }
    glActiveTexture(GL_TEXTURE0);
    // Rows are packed at exactly the sheet's width; a row length left over from another upload
    // would skew the texels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (size_t a = 0; a < sizes.size(); ++a) {
        const auto [width, height] = sizes[a];
        if (width == 0 || height == 0) continue;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                     static_cast<GLsizei>(members[a].size()), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 is allocated, and this keeps the texture complete without mipmaps.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
        for (size_t layer = 0; layer < members[a].size(); ++layer) {
            const Sheet& sheet = sheets[members[a][layer]];
            // A sheet with too few texels is not uploaded, since GL would read past the end of its
            // vector.
            if (sheet.texels.size() >= size_t(width) * height)
                glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(layer), static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height), 1, GL_BGRA, GL_UNSIGNED_BYTE, sheet.texels.data());
        }
        arrays.push_back(texture);
    }
    // sheetArray holds positions in sizes, and a skipped empty size shifts the arrays behind it.
    // The positions would then name wrong textures, so all of them are dropped.
    if (arrays.size() != sizes.size()) {
        for (uint32_t t : arrays)
            glDeleteTextures(1, &t);
        arrays.clear();
    }
    device->forgetState();
}

GfxReferenceBatch::~GfxReferenceBatch()
{
    // The deletes act on the current context, so the device's has to be made current first.
    device->activate();
    if (program) glDeleteProgram(program);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (buffer) glDeleteBuffers(1, &buffer);
    if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
    for (uint32_t t : arrays)
        glDeleteTextures(1, &t);
    device->forgetState();
}

// Uses neither the program nor the sheets, so it works even when build() stopped early.
void GfxReferenceBatch::clear(uint32_t colour)
{
    device->activate();
    device->flush();
    GfxViewport vp;
    device->getViewport(&vp);
    glBindFramebuffer(GL_FRAMEBUFFER, device->backBufferFramebuffer());
    // glClear ignores the viewport, so the scissor box confines it. GL counts y from the bottom:
    // in a back buffer 480 high, a viewport at y 100 with height 200 starts at 480 - 300 = 180.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(vp.x),
              static_cast<GLint>(device->backBufferHeight()) - static_cast<GLint>(vp.y + vp.height),
              static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
    // The colour is packed as 0xAARRGGBB: 0xFF800000 clears to red 128 / 255 with alpha 1.
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                 ((colour >> 24) & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    device->forgetState();
}

void GfxReferenceBatch::draw(const Sprite* sprites, size_t count, const Matrix& view, const Matrix& projection)
{
    if (!valid()) return;
    device->activate();
    device->flush();
    GfxViewport vp;
    device->getViewport(&vp);
    glBindFramebuffer(GL_FRAMEBUFFER, device->backBufferFramebuffer());
    glViewport(static_cast<GLint>(vp.x),
               static_cast<GLint>(device->backBufferHeight()) - static_cast<GLint>(vp.y + vp.height),
               static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
    glUseProgram(program);
    // Clip space spans 2 units across the viewport, so 1 / width is half a pixel: at width 640 a
    // pixel is 2 / 640. The shader multiplies by w so that the shift survives the perspective
    // division.
    glUniform2f(uPixelShift, 1.0f / static_cast<float>(vp.width), 1.0f / static_cast<float>(vp.height));
    glUniform1i(uTexture, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A world matrix that mirrors or turns a sprite around reverses its winding, and culling could
    // then remove it.
    glDisable(GL_CULL_FACE);
    // The device's filtering and addressing, so that both draw the same texels.
    uint32_t mag = 0, min = 0;
    device->getTextureStageState(0, GFXTSS_MAGFILTER, &mag);
    device->getTextureStageState(0, GFXTSS_MINFILTER, &min);
    glActiveTexture(GL_TEXTURE0);
    for (uint32_t t : arrays) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, t);
        // Filters belong to the texture object, so every array gets them. Any setting other than
        // linear becomes nearest.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, mag == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, min == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    }
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Indexed sprites send 4 vertices (176 bytes) each, the others 6 (264 bytes).
    const size_t perSprite = bIndexed ? 4 : 6;
    const size_t floats = count * perSprite * FLOATS_PER_VERTEX;
    // The scratch vector only grows and is reused by later draws, so the upload must go by floats,
    // not by its size.
    if (vertices.size() < floats) vertices.resize(floats);
    if (bIndexed && count > indexedSprites) {
        // The quads' indices, made once for the most sprites seen: (0 1 2) (2 1 3) of each.
        indexedSprites = std::max(count, indexedSprites * 2);
        std::vector<uint32_t> indices(indexedSprites * 6);
        for (size_t i = 0; i < indexedSprites; ++i) {
            const auto b = static_cast<uint32_t>(i * 4);
            const uint32_t quad[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
            std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    static constexpr int STRIP[6] = {0, 1, 2, 2, 1, 3};
    static constexpr int CORNERS[4] = {0, 1, 2, 3};
    const int* order = bIndexed ? CORNERS : STRIP;
    float* out = vertices.data();
    for (size_t i = 0; i < count; ++i) {
        const Sprite& s = sprites[i];
        // The device's order of multiplication, so that both reach the same clip coordinates.
        const Matrix m = matrixMultiply(matrixMultiply(s.world, view), projection);
        // Packed as 0xAARRGGBB but stored as r, g, b, a: 0x80FF0000 becomes 1, 0, 0, 128 / 255.
        const float tint[4] = {((s.tint >> 16) & 0xFF) / 255.0f, ((s.tint >> 8) & 0xFF) / 255.0f,
                               (s.tint & 0xFF) / 255.0f, ((s.tint >> 24) & 0xFF) / 255.0f};
        // The sprite's layer is the index of a sheet, translated here to the layer inside that
        // sheet's array. An index out of range falls back to layer 0, and arrayOf below to array
        // 0.
        const float layer = s.layer < sheetLayer.size() ? static_cast<float>(sheetLayer[s.layer]) : 0.0f;
        const float corner[4][4] = {{-s.halfWidth, s.halfHeight, s.u0, s.v0},
                                    {s.halfWidth, s.halfHeight, s.u1, s.v0},
                                    {-s.halfWidth, -s.halfHeight, s.u0, s.v1},
                                    {s.halfWidth, -s.halfHeight, s.u1, s.v1}};
        // The rectangle's two triangles with the windings of a four-vertex strip (indexed: its
        // four corners, which the index list joins the same way).
        for (size_t n = 0; n < perSprite; ++n) {
            const int k = order[n];
            const float x = corner[k][0], y = corner[k][1];
            // The row-vector product (x, y, 0, 1) × m. It is not divided by w, which the GPU needs
            // for clipping and perspective.
            for (int j = 0; j < 4; ++j)
                *out++ = m[0][j] * x + m[1][j] * y + m[2][j] * 0.0f + m[3][j];
            *out++ = corner[k][2];
            *out++ = corner[k][3];
            for (float c : tint)
                *out++ = c;
            *out++ = layer;
        }
    }
    if (count) {
        // Replaces the whole store, so the driver need not wait for an earlier draw that still
        // reads the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
        // One draw per run of sprites whose sheets share an array.
        auto arrayOf = [&](size_t i) {
            const uint32_t sheet = sprites[i].layer;
            return sheet < sheetArray.size() ? sheetArray[sheet] : 0u;
        };
        size_t first = 0;
        // Runs keep the order of the sprites, which blending depends on: arrays 0, 0, 1, 0 take
        // three calls, not two.
        while (first < count) {
            const uint32_t array = arrayOf(first);
            size_t end = first + 1;
            while (end < count && arrayOf(end) == array)
                ++end;
            glBindTexture(GL_TEXTURE_2D_ARRAY, arrays[array]);
            // Indexed draws take their start as a byte offset, the others as a vertex number: a
            // run from sprite 2 starts at byte 48 of the indices or at vertex 12.
            if (bIndexed)
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(first * 6 * sizeof(uint32_t)));
            else
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>((end - first) * 6));
            ++drawCalls;
            first = end;
        }
    }
    // Reached with no sprites too, since the program, bindings and blending above have been
    // changed by then.
    device->forgetState();
}
