// The shader back end: OpenGL 3.3 core or OpenGL ES 3.0, nothing from the fixed pipeline. The
// matrices live here on the processor; every primitive is turned into triangles before it
// reaches the driver, so no line is wider and no point bigger than the driver's minimum:
//  - a smooth line becomes the quad Mesa's draw module makes of it (half its width plus half a
//    pixel to each side, half a pixel past each end) whose alpha is scaled by the coverage
//    min(1, half width - distance across) x min(1, half length - distance along);
//  - a smooth point becomes the square around it whose fragments outside the unit disc are
//    dropped and whose alpha inside follows Mesa's point coverage term.
// So the two back ends agree on llvmpipe, and the shader one draws the same on any driver.
// A frame's triangles go to the driver in one buffer, drawn with a call per change of state.
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/gfx_backend.h"
#include "render/gfx_matrix.h"
#include "render/gfx_mipmaps.h"

// --- the OpenGL subset, loaded at start-up (Windows and ES export too little to link) -------
#define SHADER_GL_FUNCTIONS(X)                                                                     \
    X(void, Enable, (unsigned))                                                                    \
    X(void, Disable, (unsigned))                                                                   \
    X(void, BlendFunc, (unsigned, unsigned))                                                       \
    X(void, DepthMask, (unsigned char))                                                            \
    X(void, DepthFunc, (unsigned))                                                                 \
    X(void, ClearColor, (float, float, float, float))                                              \
    X(void, Clear, (unsigned))                                                                     \
    X(void, Viewport, (int, int, int, int))                                                        \
    X(void, Finish, ())                                                                            \
    X(void, Flush, ())                                                                             \
    X(unsigned, GetError, ())                                                                      \
    X(void, GetIntegerv, (unsigned, int*))                                                         \
    X(const unsigned char*, GetString, (unsigned))                                                 \
    X(void, PixelStorei, (unsigned, int))                                                          \
    X(void, ReadPixels, (int, int, int, int, unsigned, unsigned, void*))                           \
    X(void, GenTextures, (int, unsigned*))                                                         \
    X(void, DeleteTextures, (int, const unsigned*))                                                \
    X(void, BindTexture, (unsigned, unsigned))                                                     \
    X(void, ActiveTexture, (unsigned))                                                             \
    X(void, TexParameteri, (unsigned, unsigned, int))                                              \
    X(void, TexImage2D, (unsigned, int, int, int, int, int, unsigned, unsigned, const void*))      \
    X(unsigned, CreateShader, (unsigned))                                                          \
    X(void, ShaderSource, (unsigned, int, const char* const*, const int*))                         \
    X(void, CompileShader, (unsigned))                                                             \
    X(void, GetShaderiv, (unsigned, unsigned, int*))                                               \
    X(void, GetShaderInfoLog, (unsigned, int, int*, char*))                                        \
    X(void, DeleteShader, (unsigned))                                                              \
    X(unsigned, CreateProgram, ())                                                                 \
    X(void, AttachShader, (unsigned, unsigned))                                                    \
    X(void, BindAttribLocation, (unsigned, unsigned, const char*))                                 \
    X(void, LinkProgram, (unsigned))                                                               \
    X(void, GetProgramiv, (unsigned, unsigned, int*))                                              \
    X(void, GetProgramInfoLog, (unsigned, int, int*, char*))                                       \
    X(void, DeleteProgram, (unsigned))                                                             \
    X(void, UseProgram, (unsigned))                                                                \
    X(int, GetUniformLocation, (unsigned, const char*))                                            \
    X(void, Uniform1i, (int, int))                                                                 \
    X(void, GenVertexArrays, (int, unsigned*))                                                     \
    X(void, DeleteVertexArrays, (int, const unsigned*))                                            \
    X(void, BindVertexArray, (unsigned))                                                           \
    X(void, GenBuffers, (int, unsigned*))                                                          \
    X(void, DeleteBuffers, (int, const unsigned*))                                                 \
    X(void, BindBuffer, (unsigned, unsigned))                                                      \
    X(void, BufferData, (unsigned, ptrdiff_t, const void*, unsigned))                              \
    X(void, EnableVertexAttribArray, (unsigned))                                                   \
    X(void, VertexAttribPointer, (unsigned, int, unsigned, unsigned char, int, const void*))       \
    X(void, DrawArrays, (unsigned, int, int))                                                      \
    X(void, GetFramebufferAttachmentParameteriv, (unsigned, unsigned, unsigned, int*))             \
    X(void, GenFramebuffers, (int, unsigned*))                                                     \
    X(void, DeleteFramebuffers, (int, const unsigned*))                                            \
    X(void, BindFramebuffer, (unsigned, unsigned))                                                 \
    X(unsigned, CheckFramebufferStatus, (unsigned))                                                \
    X(void, GenRenderbuffers, (int, unsigned*))                                                    \
    X(void, DeleteRenderbuffers, (int, const unsigned*))                                           \
    X(void, BindRenderbuffer, (unsigned, unsigned))                                                \
    X(void, RenderbufferStorage, (unsigned, unsigned, int, int))                                   \
    X(void, FramebufferRenderbuffer, (unsigned, unsigned, unsigned, unsigned))                     \
    X(void, BlitFramebuffer, (int, int, int, int, int, int, int, int, unsigned, unsigned))

#define SHADER_GL_DECLARE(ret, name, args) static ret(*gl_##name) args = nullptr;
SHADER_GL_FUNCTIONS(SHADER_GL_DECLARE)

enum : unsigned {
    SGL_DEPTH_BUFFER_BIT = 0x0100,
    SGL_COLOR_BUFFER_BIT = 0x4000,
    SGL_TRIANGLES = 0x0004,
    SGL_ONE = 1,
    SGL_SRC_ALPHA = 0x0302,
    SGL_ONE_MINUS_SRC_ALPHA = 0x0303,
    SGL_LESS = 0x0201,
    SGL_BLEND = 0x0BE2,
    SGL_DEPTH_TEST = 0x0B71,
    SGL_TEXTURE_2D = 0x0DE1,
    SGL_TEXTURE0 = 0x84C0,
    SGL_TEXTURE_MAG_FILTER = 0x2800,
    SGL_TEXTURE_MIN_FILTER = 0x2801,
    SGL_TEXTURE_WRAP_S = 0x2802,
    SGL_TEXTURE_WRAP_T = 0x2803,
    SGL_LINEAR = 0x2601,
    SGL_REPEAT = 0x2901,
    SGL_RGBA = 0x1908,
    SGL_RGBA8 = 0x8058,
    SGL_UNSIGNED_BYTE = 0x1401,
    SGL_FLOAT = 0x1406,
    SGL_PACK_ALIGNMENT = 0x0D05,
    SGL_UNPACK_ALIGNMENT = 0x0CF5,
    SGL_VERSION = 0x1F02,
    SGL_MAX_VIEWPORT_DIMS = 0x0D3A,
    SGL_FRAGMENT_SHADER = 0x8B30,
    SGL_VERTEX_SHADER = 0x8B31,
    SGL_COMPILE_STATUS = 0x8B81,
    SGL_LINK_STATUS = 0x8B82,
    SGL_ARRAY_BUFFER = 0x8892,
    SGL_STREAM_DRAW = 0x88E0,
    SGL_NEAREST = 0x2600,
    SGL_DEPTH = 0x1801,
    SGL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE = 0x8CD0,
    SGL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE = 0x2216,
    SGL_FRAMEBUFFER = 0x8D40,
    SGL_DRAW_FRAMEBUFFER = 0x8CA9,
    SGL_FRAMEBUFFER_COMPLETE = 0x8CD5,
    SGL_RENDERBUFFER = 0x8D41,
    SGL_COLOR_ATTACHMENT0 = 0x8CE0,
    SGL_DEPTH_ATTACHMENT = 0x8D00,
    SGL_DEPTH_COMPONENT16 = 0x81A5,
};

// --- what the back end draws with ---------------------------------------------------------
struct ShaderVertex {
    float position[4]; // clip coordinates
    float colour[4];
    float texcoord[2];
    // Coverage terms. Lines and triangles: (across, half width, along, half length), coverage
    // min(1, y - |x|) * min(1, w - |z|); triangles give 1. Points: (s, t, k, -1).
    float aa[4];
    // Lines come in window coordinates under one w, so the driver interpolates them linearly.
    // Mesa interpolates their colour and coverage with the perspective of their endpoints:
    // those travel divided by their endpoint's clip w, with 1 / w beside them (1 otherwise).
    float inverse_w;
};

struct ShaderInput { // one vertex as the picture gives it
    float position[3];
    float colour[4];
    float texcoord[2];
};

// The state one draw call is made under.
struct ShaderDrawState {
    bool blend = false, depth_test = false, depth_write = true;
    GfxBlendFactor source = GFX_ONE, destination = GFX_ONE;
    unsigned texture = 0; // 0: untextured

    bool operator==(const ShaderDrawState& o) const {
        return blend == o.blend && depth_test == o.depth_test && depth_write == o.depth_write &&
               texture == o.texture &&
               (!blend || (source == o.source && destination == o.destination));
    }
};

struct ShaderDraw {
    ShaderDrawState state;
    int first = 0, count = 0;
};

struct ShaderClipVertex {
    float clip[4];
    float colour[4];
    float texcoord[2];
};

struct ShaderState {
    bool es = false;
    unsigned program = 0, vertex_array = 0, buffer = 0;
    // The frame buffer of our own, when the window's depth buffer is not 16 bits (0: none).
    unsigned target = 0, target_colour = 0, target_depth = 0;
    int target_size[2] = {0, 0};
    int textured_location = -1;

    bool enabled[GFX_POINT_SMOOTH + 1] = {};
    GfxBlendFactor blend_source = GFX_ONE, blend_destination = GFX_ONE;
    bool depth_write = true;
    float line_width = 1.0f, point_size = 1.0f;
    float colour[4] = {1, 1, 1, 1};
    float texcoord[2] = {0, 0};
    float clear_colour[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};
    unsigned texture = 0;

    GfxMatrixMode matrix_mode = GFX_MODELVIEW;
    std::vector<GfxMatrix> modelview{gfx_matrix_identity()};
    std::vector<GfxMatrix> projection{gfx_matrix_identity()};
    GfxError error = GFX_NO_ERROR;

    GfxPrimitive primitive = GFX_POINTS;
    std::vector<ShaderInput> inputs;           // between begin and end
    std::vector<ShaderClipVertex> transformed; // the primitive being drawn, in clip space

    bool vertex_array_on = false, colour_array_on = false;
    const unsigned char* vertex_pointer = nullptr;
    const unsigned char* colour_pointer = nullptr;
    int vertex_stride = 12, colour_stride = 16;

    // What is waiting to be drawn: the triangles since the last submission, in one buffer, and
    // the draws over it, each a run of triangles made under one state.
    std::vector<ShaderVertex> vertices;
    std::vector<ShaderDraw> draws;
    ShaderDrawState current_draw; // the state of draws.back(), while it takes triangles
    bool drawing = false;         // draws.back() still takes triangles
    // The state the context holds now, so that only changes are sent.
    bool sent_valid = false;
    ShaderDrawState sent;
};

static ShaderState shader;
static const size_t shader_stack_depth = 32;

static void shader_note_error(GfxError e) {
    if (shader.error == GFX_NO_ERROR)
        shader.error = e;
}

// --- start-up -------------------------------------------------------------------------------
static const char* shader_vertex_source = R"(
in vec4 a_position;
in vec4 a_colour;
in vec2 a_texcoord;
in vec4 a_aa;
in float a_inverse_w;
out vec4 v_colour;
out vec2 v_texcoord;
out vec4 v_aa;
out float v_inverse_w;
void main() {
    v_colour = a_colour;
    v_texcoord = a_texcoord;
    v_aa = a_aa;
    v_inverse_w = a_inverse_w;
    gl_Position = a_position;
}
)";

static const char* shader_fragment_source = R"(
uniform sampler2D u_picture;
uniform int u_textured;
in vec4 v_colour;
in vec2 v_texcoord;
in vec4 v_aa;
in float v_inverse_w;
out vec4 o_colour;
void main() {
    float w = 1.0 / v_inverse_w;
    vec4 colour = v_colour * w;
    vec4 aa = v_aa * w;
    if (u_textured != 0)
        colour *= texture(u_picture, v_texcoord * w);
    float coverage;
    if (aa.w < 0.0) {
        float d = aa.x * aa.x + aa.y * aa.y;
        if (d > 1.0)
            discard;
        coverage = aa.z >= d ? (1.0 - d) / (1.0 - aa.z) : 1.0;
    } else {
        coverage = clamp(aa.y - abs(aa.x), 0.0, 1.0) * clamp(aa.w - abs(aa.z), 0.0, 1.0);
    }
    o_colour = vec4(colour.rgb, colour.a * coverage);
}
)";

static unsigned shader_compile(unsigned kind, const char* body) {
    const char* header =
        shader.es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    const char* sources[2] = {header, body};
    unsigned s = gl_CreateShader(kind);
    gl_ShaderSource(s, 2, sources, nullptr);
    gl_CompileShader(s);
    int ok = 0;
    gl_GetShaderiv(s, SGL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        gl_GetShaderInfoLog(s, sizeof log, nullptr, log);
        SDL_Log("oske: shader does not compile: %s", log);
        gl_DeleteShader(s);
        return 0;
    }
    return s;
}

static bool shader_load_functions() {
    bool all = true;
#define SHADER_GL_LOAD(ret, name, args)                                                            \
    gl_##name = (ret(*) args)SDL_GL_GetProcAddress("gl" #name);                                    \
    if (!gl_##name)                                                                                \
        all = false;
    SHADER_GL_FUNCTIONS(SHADER_GL_LOAD)
#undef SHADER_GL_LOAD
    return all;
}

static void shader_submit();

// --- the frame buffer ------------------------------------------------------------------------
// Where lines lie on faces at the same depth, a 16-bit depth buffer decides which one shows: the
// buffer SDL asks for by default, and what the drivers the picture was made on give for it. A
// window with another depth buffer (a browser's canvas has 24 bits, as do most desktop windows
// under GLX and WGL) settles those ties otherwise, so there the frame is drawn into a buffer of
// ours with a 16-bit depth and copied to the window's before it is shown.
static bool shader_window_depth_is_16_bits() {
    gl_BindFramebuffer(SGL_FRAMEBUFFER, 0);
    int type = 0, bits = 0;
    gl_GetFramebufferAttachmentParameteriv(SGL_FRAMEBUFFER, SGL_DEPTH,
                                           SGL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != 0)
        gl_GetFramebufferAttachmentParameteriv(SGL_FRAMEBUFFER, SGL_DEPTH,
                                               SGL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    while (gl_GetError() != 0) {
    }
    return bits == 16;
}

static void shader_window_size(int* width, int* height) {
    *width = *height = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_GL_GetDrawableSize(window, width, height);
    if (*width <= 0 || *height <= 0) { // no window to ask: the viewport the frame set
        *width = shader.viewport[2] > 0 ? shader.viewport[2] : 1;
        *height = shader.viewport[3] > 0 ? shader.viewport[3] : 1;
    }
}

// The buffer follows the window's size; called where a frame begins, as its old content is lost.
static void shader_fit_target() {
    int width, height;
    shader_window_size(&width, &height);
    if (width == shader.target_size[0] && height == shader.target_size[1])
        return;
    shader.target_size[0] = width;
    shader.target_size[1] = height;
    gl_BindRenderbuffer(SGL_RENDERBUFFER, shader.target_colour);
    gl_RenderbufferStorage(SGL_RENDERBUFFER, SGL_RGBA8, width, height);
    gl_BindRenderbuffer(SGL_RENDERBUFFER, shader.target_depth);
    gl_RenderbufferStorage(SGL_RENDERBUFFER, SGL_DEPTH_COMPONENT16, width, height);
    gl_BindRenderbuffer(SGL_RENDERBUFFER, 0);
}

static bool shader_make_target() {
    gl_GenFramebuffers(1, &shader.target);
    gl_GenRenderbuffers(1, &shader.target_colour);
    gl_GenRenderbuffers(1, &shader.target_depth);
    shader_fit_target();
    gl_BindFramebuffer(SGL_FRAMEBUFFER, shader.target);
    gl_FramebufferRenderbuffer(SGL_FRAMEBUFFER, SGL_COLOR_ATTACHMENT0, SGL_RENDERBUFFER,
                               shader.target_colour);
    gl_FramebufferRenderbuffer(SGL_FRAMEBUFFER, SGL_DEPTH_ATTACHMENT, SGL_RENDERBUFFER,
                               shader.target_depth);
    return gl_CheckFramebufferStatus(SGL_FRAMEBUFFER) == SGL_FRAMEBUFFER_COMPLETE;
}

static void shader_free_target() {
    if (!shader.target)
        return;
    gl_BindFramebuffer(SGL_FRAMEBUFFER, 0);
    gl_DeleteFramebuffers(1, &shader.target);
    gl_DeleteRenderbuffers(1, &shader.target_colour);
    gl_DeleteRenderbuffers(1, &shader.target_depth);
    shader.target = shader.target_colour = shader.target_depth = 0;
}

// The frame is done: with a buffer of ours, it is copied to the window's.
static void shader_present() {
    shader_submit();
    if (!shader.target)
        return;
    const int width = shader.target_size[0], height = shader.target_size[1];
    gl_BindFramebuffer(SGL_DRAW_FRAMEBUFFER, 0);
    gl_BlitFramebuffer(0, 0, width, height, 0, 0, width, height, SGL_COLOR_BUFFER_BIT, SGL_NEAREST);
    gl_BindFramebuffer(SGL_FRAMEBUFFER, shader.target);
}

static bool shader_start() {
    if (!shader_load_functions())
        return false;
    const char* version = (const char*)gl_GetString(SGL_VERSION);
    if (!version)
        return false;
    shader = ShaderState();
    int major = 0, minor = 0;
    const char* es_prefix = strstr(version, "OpenGL ES ");
    shader.es = es_prefix != nullptr;
    if (sscanf(shader.es ? es_prefix + 10 : version, "%d.%d", &major, &minor) != 2)
        return false;
    if (shader.es ? major < 3 : (major < 3 || (major == 3 && minor < 3)))
        return false;

    unsigned vs = shader_compile(SGL_VERTEX_SHADER, shader_vertex_source);
    unsigned fs = shader_compile(SGL_FRAGMENT_SHADER, shader_fragment_source);
    if (!vs || !fs)
        return false;
    shader.program = gl_CreateProgram();
    gl_AttachShader(shader.program, vs);
    gl_AttachShader(shader.program, fs);
    gl_BindAttribLocation(shader.program, 0, "a_position");
    gl_BindAttribLocation(shader.program, 1, "a_colour");
    gl_BindAttribLocation(shader.program, 2, "a_texcoord");
    gl_BindAttribLocation(shader.program, 3, "a_aa");
    gl_BindAttribLocation(shader.program, 4, "a_inverse_w");
    gl_LinkProgram(shader.program);
    gl_DeleteShader(vs);
    gl_DeleteShader(fs);
    int linked = 0;
    gl_GetProgramiv(shader.program, SGL_LINK_STATUS, &linked);
    if (!linked) {
        gl_DeleteProgram(shader.program);
        shader.program = 0;
        return false;
    }
    gl_UseProgram(shader.program);
    gl_Uniform1i(gl_GetUniformLocation(shader.program, "u_picture"), 0);
    shader.textured_location = gl_GetUniformLocation(shader.program, "u_textured");

    gl_GenVertexArrays(1, &shader.vertex_array);
    gl_BindVertexArray(shader.vertex_array);
    gl_GenBuffers(1, &shader.buffer);
    gl_BindBuffer(SGL_ARRAY_BUFFER, shader.buffer);
    const int stride = sizeof(ShaderVertex);
    gl_EnableVertexAttribArray(0);
    gl_VertexAttribPointer(0, 4, SGL_FLOAT, 0, stride, (void*)offsetof(ShaderVertex, position));
    gl_EnableVertexAttribArray(1);
    gl_VertexAttribPointer(1, 4, SGL_FLOAT, 0, stride, (void*)offsetof(ShaderVertex, colour));
    gl_EnableVertexAttribArray(2);
    gl_VertexAttribPointer(2, 2, SGL_FLOAT, 0, stride, (void*)offsetof(ShaderVertex, texcoord));
    gl_EnableVertexAttribArray(3);
    gl_VertexAttribPointer(3, 4, SGL_FLOAT, 0, stride, (void*)offsetof(ShaderVertex, aa));
    gl_EnableVertexAttribArray(4);
    gl_VertexAttribPointer(4, 1, SGL_FLOAT, 0, stride, (void*)offsetof(ShaderVertex, inverse_w));
    gl_DepthFunc(SGL_LESS);
    gl_ActiveTexture(SGL_TEXTURE0);
    if (!shader_window_depth_is_16_bits() && !shader_make_target()) {
        SDL_Log("oske: shader renderer: no frame buffer with a 16-bit depth buffer");
        shader_free_target();
    }
    while (gl_GetError() != 0) {
    }
    return true;
}

static void shader_stop() {
    if (shader.program) {
        gl_DeleteProgram(shader.program);
        gl_DeleteBuffers(1, &shader.buffer);
        gl_DeleteVertexArrays(1, &shader.vertex_array);
    }
    shader_free_target();
    shader = ShaderState();
}

// --- draws ---------------------------------------------------------------------------------
static unsigned shader_factor(GfxBlendFactor f) {
    return f == GFX_SRC_ALPHA             ? SGL_SRC_ALPHA
           : f == GFX_ONE_MINUS_SRC_ALPHA ? SGL_ONE_MINUS_SRC_ALPHA
                                          : SGL_ONE;
}

static void shader_send_state(const ShaderDrawState& want) {
    ShaderState& s = shader;
    const bool all = !s.sent_valid;
    if (all || s.sent.blend != want.blend) {
        if (want.blend)
            gl_Enable(SGL_BLEND);
        else
            gl_Disable(SGL_BLEND);
    }
    if (all || s.sent.source != want.source || s.sent.destination != want.destination)
        gl_BlendFunc(shader_factor(want.source), shader_factor(want.destination));
    if (all || s.sent.depth_test != want.depth_test) {
        if (want.depth_test)
            gl_Enable(SGL_DEPTH_TEST);
        else
            gl_Disable(SGL_DEPTH_TEST);
    }
    if (all || s.sent.depth_write != want.depth_write)
        gl_DepthMask(want.depth_write ? 1 : 0);
    if (all || s.sent.texture != want.texture) {
        gl_Uniform1i(s.textured_location, want.texture != 0);
        gl_BindTexture(SGL_TEXTURE_2D, want.texture);
    }
    s.sent = want;
    s.sent_valid = true;
}

// Draws everything waiting: one upload, then one draw call per change of state.
static void shader_submit() {
    ShaderState& s = shader;
    s.drawing = false;
    if (s.draws.empty())
        return;
    gl_BufferData(SGL_ARRAY_BUFFER, (ptrdiff_t)(s.vertices.size() * sizeof(ShaderVertex)),
                  s.vertices.data(), SGL_STREAM_DRAW);
    for (const ShaderDraw& draw : s.draws) {
        shader_send_state(draw.state);
        gl_DrawArrays(SGL_TRIANGLES, draw.first, draw.count);
    }
    s.vertices.clear();
    s.draws.clear();
}

// Triangles from now on are drawn under the current state; a change of it starts a new draw.
static void shader_prepare_draw() {
    ShaderState& s = shader;
    ShaderDrawState want;
    want.blend = s.enabled[GFX_BLEND];
    want.depth_test = s.enabled[GFX_DEPTH_TEST];
    want.depth_write = s.depth_write;
    want.source = s.blend_source;
    want.destination = s.blend_destination;
    want.texture = s.enabled[GFX_TEXTURE_2D] ? s.texture : 0;
    if (s.drawing && s.current_draw == want)
        return;
    s.current_draw = want;
    s.drawing = true;
    // A draw that took nothing (its lines all clipped away) gives its place to this one; one
    // that took something under the same state as this one goes on taking.
    while (!s.draws.empty() && s.draws.back().count == 0)
        s.draws.pop_back();
    if (!s.draws.empty() && s.draws.back().state == want &&
        s.draws.back().first + s.draws.back().count == (int)s.vertices.size())
        return;
    s.draws.push_back({want, (int)s.vertices.size(), 0});
}

// --- primitives -----------------------------------------------------------------------------

static void shader_clamped_colour(const float in[4], float out[4]) {
    for (int k = 0; k < 4; ++k)
        out[k] = in[k] < 0.0f ? 0.0f : in[k] > 1.0f ? 1.0f : in[k];
}

// `q`: 1 / the clip w whose perspective the attributes follow, or 1 where the driver's own
// perspective is the right one.
static void shader_emit(const ShaderClipVertex& v, const float aa[4], float q = 1.0f) {
    ShaderVertex out;
    memcpy(out.position, v.clip, sizeof out.position);
    for (int k = 0; k < 4; ++k) {
        out.colour[k] = v.colour[k] * q;
        out.aa[k] = aa[k] * q;
    }
    out.texcoord[0] = v.texcoord[0] * q;
    out.texcoord[1] = v.texcoord[1] * q;
    out.inverse_w = q;
    shader.vertices.push_back(out);
    shader.draws.back().count += 1;
}

static const float shader_full_coverage[4] = {0.0f, 1.0f, 0.0f, 1.0f};

static void shader_triangle(const ShaderClipVertex& a, const ShaderClipVertex& b,
                            const ShaderClipVertex& c) {
    shader_emit(a, shader_full_coverage);
    shader_emit(b, shader_full_coverage);
    shader_emit(c, shader_full_coverage);
}

// Window coordinates of a clip-space point, as the viewport transform makes them.
static void shader_to_window(const float clip[4], float window[3]) {
    const int* vp = shader.viewport;
    float inv_w = 1.0f / clip[3];
    float half_w = vp[2] * 0.5f, half_h = vp[3] * 0.5f;
    window[0] = clip[0] * inv_w * half_w + (vp[0] + half_w);
    window[1] = clip[1] * inv_w * half_h + (vp[1] + half_h);
    window[2] = clip[2] * inv_w;
}

// Back to clip space with w = 1, so the driver interpolates what follows in the window, as
// Mesa's own stages do.
static void shader_from_window(float x, float y, float z, float clip[4]) {
    const int* vp = shader.viewport;
    clip[0] = (x - vp[0]) / (vp[2] * 0.5f) - 1.0f;
    clip[1] = (y - vp[1]) / (vp[3] * 0.5f) - 1.0f;
    clip[2] = z;
    clip[3] = 1.0f;
}

// `out` moved by t towards `in`, every attribute in clip space.
static void shader_lerp(const ShaderClipVertex& out_end, const ShaderClipVertex& in_end, float t,
                        ShaderClipVertex* result) {
    for (int k = 0; k < 4; ++k) {
        result->clip[k] = out_end.clip[k] + t * (in_end.clip[k] - out_end.clip[k]);
        result->colour[k] = out_end.colour[k] + t * (in_end.colour[k] - out_end.colour[k]);
    }
    for (int k = 0; k < 2; ++k)
        result->texcoord[k] = out_end.texcoord[k] + t * (in_end.texcoord[k] - out_end.texcoord[k]);
}

// Clips the segment to the view volume as Mesa's clipper does: each end moves in from its own
// side by the largest fraction any plane asks of it.
static bool shader_clip_segment(ShaderClipVertex* a, ShaderClipVertex* b) {
    auto distance = [](const float* c, int plane) {
        switch (plane) {
        case 0:
            return c[0] + c[3];
        case 1:
            return -c[0] + c[3];
        case 2:
            return c[1] + c[3];
        case 3:
            return -c[1] + c[3];
        case 4:
            return c[2] + c[3];
        default:
            return -c[2] + c[3];
        }
    };
    float t0 = 0.0f, t1 = 0.0f;
    bool a_out = false, b_out = false;
    for (int plane = 0; plane < 6; ++plane) {
        const float d0 = distance(a->clip, plane), d1 = distance(b->clip, plane);
        if (!std::isfinite(d0) || !std::isfinite(d1))
            return false;
        a_out = a_out || d0 < 0.0f;
        b_out = b_out || d1 < 0.0f;
        if (d1 < 0.0f)
            t1 = fmaxf(t1, d1 / (d1 - d0));
        if (d0 < 0.0f)
            t0 = fmaxf(t0, d0 / (d0 - d1));
        if (t0 + t1 >= 1.0f)
            return false;
    }
    const ShaderClipVertex a0 = *a, b0 = *b;
    if (a_out)
        shader_lerp(a0, b0, t0, a);
    if (b_out)
        shader_lerp(b0, a0, t1, b);
    return true;
}

static void shader_line(ShaderClipVertex a, ShaderClipVertex b) {
    if (!shader_clip_segment(&a, &b))
        return;
    float p0[3], p1[3];
    shader_to_window(a.clip, p0);
    shader_to_window(b.clip, p1);
    const float width = shader.line_width;
    const float half_width = width <= 1.0f ? 1.0f : 0.5f * width + 0.5f;
    const float dx = p1[0] - p0[0], dy = p1[1] - p0[1];
    const float angle = atan2f(dy, dx);
    const float c_a = cosf(angle), s_a = sinf(angle);
    float half_length = 0.5f * sqrtf(dx * dx + dy * dy);
    // A segment shorter than a pixel fades with its length rather than keeping half its alpha.
    half_length = half_length < 0.5f ? 2.0f * half_length : half_length + 0.5f;
    const float t_w = half_width, t_l = 0.5f;

    const float qa = 1.0f / a.clip[3], qb = 1.0f / b.clip[3];
    ShaderClipVertex v[4] = {a, a, b, b};
    const float offsets[4][2] = {
        {-t_l * c_a - t_w * s_a, -t_l * s_a + t_w * c_a},
        {-t_l * c_a + t_w * s_a, -t_l * s_a - t_w * c_a},
        {t_l * c_a - t_w * s_a, t_l * s_a + t_w * c_a},
        {t_l * c_a + t_w * s_a, t_l * s_a - t_w * c_a},
    };
    for (int i = 0; i < 4; ++i) {
        const float* p = i < 2 ? p0 : p1;
        shader_from_window(p[0] + offsets[i][0], p[1] + offsets[i][1], p[2], v[i].clip);
    }
    const float aa[4][4] = {
        {-half_width, half_width, -half_length, half_length},
        {half_width, half_width, -half_length, half_length},
        {-half_width, half_width, half_length, half_length},
        {half_width, half_width, half_length, half_length},
    };
    // Mesa builds the quad in its own window space, whose y runs downwards; seen in ours, its
    // corners 0 and 1 (and 2 and 3) trade places, and so its two triangles meet on 0-3.
    shader_emit(v[3], aa[3], qb);
    shader_emit(v[0], aa[0], qa);
    shader_emit(v[1], aa[1], qa);
    shader_emit(v[2], aa[2], qb);
    shader_emit(v[0], aa[0], qa);
    shader_emit(v[3], aa[3], qb);
}

static void shader_point(const ShaderClipVertex& p) {
    const float* c = p.clip;
    // A point lives or dies by its centre: behind the eye, nearer than near or beyond far.
    if (!(c[3] > 0.0f) || c[2] < -c[3] || c[2] > c[3])
        return;
    float w[3];
    shader_to_window(c, w);
    const float size = shader.point_size;
    const float radius = size <= 2.0f ? 1.0f : 0.5f * size;
    float k = 1.0f / radius;
    k = 1.0f - 2.0f * k + k * k;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ShaderClipVertex v[4] = {p, p, p, p};
    float aa[4][4];
    for (int i = 0; i < 4; ++i) {
        shader_from_window(w[0] + corners[i][0] * radius, w[1] + corners[i][1] * radius, w[2],
                           v[i].clip);
        aa[i][0] = corners[i][0];
        aa[i][1] = corners[i][1];
        aa[i][2] = k;
        aa[i][3] = -1.0f;
    }
    shader_emit(v[0], aa[0]);
    shader_emit(v[1], aa[1]);
    shader_emit(v[2], aa[2]);
    shader_emit(v[0], aa[0]);
    shader_emit(v[2], aa[2]);
    shader_emit(v[3], aa[3]);
}

static void shader_draw(GfxPrimitive primitive, const ShaderInput* inputs, int count) {
    if (count <= 0)
        return;
    shader_prepare_draw();
    const GfxMatrix mvp = gfx_matrix_multiply(shader.projection.back(), shader.modelview.back());
    std::vector<ShaderClipVertex>& v = shader.transformed;
    v.resize((size_t)count);
    for (int i = 0; i < count; ++i) {
        gfx_matrix_transform(mvp, inputs[i].position, v[i].clip);
        shader_clamped_colour(inputs[i].colour, v[i].colour);
        v[i].texcoord[0] = inputs[i].texcoord[0];
        v[i].texcoord[1] = inputs[i].texcoord[1];
    }
    switch (primitive) {
    case GFX_POINTS:
        for (int i = 0; i < count; ++i)
            shader_point(v[i]);
        break;
    case GFX_LINES:
        for (int i = 0; i + 1 < count; i += 2)
            shader_line(v[i], v[i + 1]);
        break;
    case GFX_LINE_STRIP:
    case GFX_LINE_LOOP:
        for (int i = 0; i + 1 < count; ++i)
            shader_line(v[i], v[i + 1]);
        if (primitive == GFX_LINE_LOOP && count > 1)
            shader_line(v[count - 1], v[0]);
        break;
    case GFX_TRIANGLES:
        for (int i = 0; i + 2 < count; i += 3)
            shader_triangle(v[i], v[i + 1], v[i + 2]);
        break;
    case GFX_TRIANGLE_STRIP:
        for (int i = 0; i + 2 < count; ++i)
            if (i % 2 == 0)
                shader_triangle(v[i], v[i + 1], v[i + 2]);
            else
                shader_triangle(v[i + 1], v[i], v[i + 2]);
        break;
    case GFX_TRIANGLE_FAN:
        for (int i = 1; i + 1 < count; ++i)
            shader_triangle(v[0], v[i], v[i + 1]);
        break;
    case GFX_QUADS: // split as Mesa splits them with the last vertex leading
        for (int i = 0; i + 3 < count; i += 4) {
            shader_triangle(v[i], v[i + 1], v[i + 2]);
            shader_triangle(v[i], v[i + 2], v[i + 3]);
        }
        break;
    }
}

// --- the table ------------------------------------------------------------------------------
static GfxMatrix& shader_top() {
    return shader.matrix_mode == GFX_PROJECTION ? shader.projection.back()
                                                : shader.modelview.back();
}
static void shader_multiply(const GfxMatrix& m) {
    GfxMatrix& top = shader_top();
    top = gfx_matrix_multiply(top, m);
}

static GfxLimits shader_limits() {
    GfxLimits limits;
    limits.max_line_width = 1e9f; // drawn as triangles: any width
    limits.max_point_size = 1e9f;
    gl_GetIntegerv(SGL_MAX_VIEWPORT_DIMS, limits.max_viewport);
    return limits;
}

// Another back end may use the context between frames: it gets it without our program.
static void shader_suspend() {
    if (!shader.program)
        return;
    shader_submit();
    gl_UseProgram(0);
    gl_BindVertexArray(0);
    if (shader.target)
        gl_BindFramebuffer(SGL_FRAMEBUFFER, 0);
}

static void shader_resume() {
    if (!shader.program)
        return;
    gl_UseProgram(shader.program);
    if (shader.target)
        gl_BindFramebuffer(SGL_FRAMEBUFFER, shader.target);
    gl_BindVertexArray(shader.vertex_array);
    gl_BindBuffer(SGL_ARRAY_BUFFER, shader.buffer);
    gl_ActiveTexture(SGL_TEXTURE0);
    gl_Viewport(shader.viewport[0], shader.viewport[1], shader.viewport[2], shader.viewport[3]);
    shader.sent_valid = false;
}

static void shader_enable(GfxCapability capability, bool on) {
    shader.enabled[capability] = on;
}

static void shader_clear(unsigned bits) {
    shader_submit();
    if (shader.target)
        shader_fit_target();
    unsigned mask = 0;
    if (bits & GFX_COLOR_BUFFER_BIT)
        mask |= SGL_COLOR_BUFFER_BIT;
    if (bits & GFX_DEPTH_BUFFER_BIT)
        mask |= SGL_DEPTH_BUFFER_BIT;
    // A clear obeys the depth mask; the last draw may have left another one in the context.
    if (shader.sent.depth_write != shader.depth_write || !shader.sent_valid) {
        gl_DepthMask(shader.depth_write ? 1 : 0);
        shader.sent.depth_write = shader.depth_write;
    }
    gl_ClearColor(shader.clear_colour[0], shader.clear_colour[1], shader.clear_colour[2],
                  shader.clear_colour[3]);
    gl_Clear(mask);
}

static void shader_viewport(int x, int y, int width, int height) {
    if (width < 0 || height < 0) {
        shader_note_error(GFX_INVALID_VALUE);
        return;
    }
    shader_submit(); // what waits was placed for the old viewport
    shader.viewport[0] = x;
    shader.viewport[1] = y;
    shader.viewport[2] = width;
    shader.viewport[3] = height;
    gl_Viewport(x, y, width, height);
}

static void shader_push_matrix() {
    std::vector<GfxMatrix>& stack =
        shader.matrix_mode == GFX_PROJECTION ? shader.projection : shader.modelview;
    if (stack.size() >= shader_stack_depth) {
        shader_note_error(GFX_STACK_OVERFLOW);
        return;
    }
    stack.push_back(stack.back());
}

static void shader_pop_matrix() {
    std::vector<GfxMatrix>& stack =
        shader.matrix_mode == GFX_PROJECTION ? shader.projection : shader.modelview;
    if (stack.size() <= 1) {
        shader_note_error(GFX_STACK_UNDERFLOW);
        return;
    }
    stack.pop_back();
}

static void shader_vertex(float x, float y, float z) {
    ShaderInput in;
    in.position[0] = x;
    in.position[1] = y;
    in.position[2] = z;
    memcpy(in.colour, shader.colour, sizeof in.colour);
    memcpy(in.texcoord, shader.texcoord, sizeof in.texcoord);
    shader.inputs.push_back(in);
}

static void shader_draw_arrays(GfxPrimitive primitive, int first, int count) {
    if (!shader.vertex_array_on || !shader.vertex_pointer || count <= 0)
        return;
    std::vector<ShaderInput>& inputs = shader.inputs;
    inputs.resize((size_t)count);
    for (int i = 0; i < count; ++i) {
        const float* p =
            (const float*)(shader.vertex_pointer + (size_t)(first + i) * shader.vertex_stride);
        memcpy(inputs[i].position, p, sizeof inputs[i].position);
        if (shader.colour_array_on && shader.colour_pointer)
            memcpy(inputs[i].colour,
                   shader.colour_pointer + (size_t)(first + i) * shader.colour_stride,
                   sizeof inputs[i].colour);
        else
            memcpy(inputs[i].colour, shader.colour, sizeof inputs[i].colour);
        memcpy(inputs[i].texcoord, shader.texcoord, sizeof inputs[i].texcoord);
    }
    shader_draw(primitive, inputs.data(), count);
    inputs.clear();
}

static unsigned shader_make_picture_texture(const unsigned char* rgba, int width, int height) {
    shader_submit();
    std::vector<GfxMipLevel> levels = gfx_build_mipmaps(rgba, width, height);
    unsigned texture = 0;
    gl_GenTextures(1, &texture);
    gl_BindTexture(SGL_TEXTURE_2D, texture);
    gl_TexParameteri(SGL_TEXTURE_2D, SGL_TEXTURE_MAG_FILTER, SGL_LINEAR);
    gl_TexParameteri(SGL_TEXTURE_2D, SGL_TEXTURE_MIN_FILTER, SGL_LINEAR);
    gl_TexParameteri(SGL_TEXTURE_2D, SGL_TEXTURE_WRAP_S, SGL_REPEAT);
    gl_TexParameteri(SGL_TEXTURE_2D, SGL_TEXTURE_WRAP_T, SGL_REPEAT);
    gl_PixelStorei(SGL_UNPACK_ALIGNMENT, 1);
    for (size_t level = 0; level < levels.size(); ++level)
        gl_TexImage2D(SGL_TEXTURE_2D, (int)level, (int)SGL_RGBA8, levels[level].width,
                      levels[level].height, 0, SGL_RGBA, SGL_UNSIGNED_BYTE,
                      levels[level].rgba.data());
    gl_PixelStorei(SGL_UNPACK_ALIGNMENT, 4);
    shader.texture = texture;
    shader.sent_valid = false; // the binding just changed behind the draws' back
    return texture;
}

static void shader_read_pixels_rgb(int x, int y, int width, int height, unsigned char* rgb) {
    shader_submit();
    // RGBA is the one format every ES context reads back; the alpha is dropped here.
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    gl_PixelStorei(SGL_PACK_ALIGNMENT, 4);
    gl_ReadPixels(x, y, width, height, SGL_RGBA, SGL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 0; i < (size_t)width * height; ++i)
        memcpy(rgb + 3 * i, &rgba[4 * i], 3);
}

static GfxError shader_get_error() {
    if (shader.error != GFX_NO_ERROR) {
        GfxError e = shader.error;
        shader.error = GFX_NO_ERROR;
        return e;
    }
    return gl_GetError ? (GfxError)gl_GetError() : GFX_NO_ERROR;
}

const GfxBackend gfx_shader_backend = {
    shader_start,
    shader_stop,
    shader_resume,
    shader_suspend,
    shader_limits,
    shader_enable,
    [](GfxCapability capability) { return shader.enabled[capability]; },
    [](GfxCapability) {}, // every line and point is drawn smooth
    [](GfxBlendFactor source, GfxBlendFactor destination) {
        shader.blend_source = source;
        shader.blend_destination = destination;
    },
    [](bool write) { shader.depth_write = write; },
    [](float width) {
        if (width <= 0.0f)
            shader_note_error(GFX_INVALID_VALUE);
        else
            shader.line_width = width;
    },
    [](float size) {
        if (size <= 0.0f)
            shader_note_error(GFX_INVALID_VALUE);
        else
            shader.point_size = size;
    },
    [](float r, float g, float b, float a) {
        float c[4] = {r, g, b, a};
        shader_clamped_colour(c, shader.clear_colour);
    },
    shader_clear,
    shader_viewport,
    [](GfxMatrixMode mode) { shader.matrix_mode = mode; },
    [] { shader_top() = gfx_matrix_identity(); },
    shader_push_matrix,
    shader_pop_matrix,
    [](float x, float y, float z) { shader_multiply(gfx_matrix_translation(x, y, z)); },
    [](float degrees, float x, float y, float z) {
        shader_multiply(gfx_matrix_rotation(degrees, x, y, z));
    },
    [](float x, float y, float z) { shader_top() = gfx_matrix_scaled(shader_top(), x, y, z); },
    [](double fovy, double aspect, double z_near, double z_far) {
        shader_multiply(gfx_matrix_perspective(fovy, aspect, z_near, z_far));
    },
    [](double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
       double uz) {
        shader_multiply(gfx_matrix_look_at(ex, ey, ez, cx, cy, cz, ux, uy, uz));
        shader_multiply(gfx_matrix_translation((float)-ex, (float)-ey, (float)-ez));
    },
    [](double l, double r, double b, double t, double n, double f) {
        shader_multiply(gfx_matrix_ortho(l, r, b, t, n, f));
    },
    [](GfxPrimitive primitive) {
        shader.primitive = primitive;
        shader.inputs.clear();
    },
    [] {
        shader_draw(shader.primitive, shader.inputs.data(), (int)shader.inputs.size());
        shader.inputs.clear();
    },
    [](const float* v) { shader_vertex(v[0], v[1], v[2]); },
    [](float x, float y) { shader_vertex(x, y, 0.0f); },
    [](float r, float g, float b, float a) {
        shader.colour[0] = r;
        shader.colour[1] = g;
        shader.colour[2] = b;
        shader.colour[3] = a;
    },
    [](float s, float t) {
        shader.texcoord[0] = s;
        shader.texcoord[1] = t;
    },
    [](GfxClientArray array, bool on) {
        if (array == GFX_COLOR_ARRAY)
            shader.colour_array_on = on;
        else
            shader.vertex_array_on = on;
    },
    [](int, int stride, const void* pointer) {
        shader.vertex_pointer = (const unsigned char*)pointer;
        shader.vertex_stride = stride ? stride : 3 * (int)sizeof(float);
    },
    [](int, int stride, const void* pointer) {
        shader.colour_pointer = (const unsigned char*)pointer;
        shader.colour_stride = stride ? stride : 4 * (int)sizeof(float);
    },
    shader_draw_arrays,
    shader_make_picture_texture,
    [](unsigned texture) { shader.texture = texture; },
    [] {
        shader_submit();
        gl_Finish();
    },
    [] {
        shader_submit();
        gl_Flush();
    },
    shader_read_pixels_rgb,
    shader_get_error,
    shader_present,
};
