// The gl back end: Direct3D 8's fixed-function pipeline on an OpenGL
// compatibility context in the device window's SDL window.
//
// State is applied lazily at draw time from the groups the device core marks
// dirty, and every GL state change goes through a shadow of the GL state so
// that unchanged values cost no GL call.
//
// Conventions: D3D matrices (row vectors, row-major) load into GL unchanged
// (column vectors, column-major); the projection is followed by a z remap from
// D3D's [0, 1] to GL's [-1, 1]. D3D lights live in world space, so they are
// placed while the view matrix is loaded. Pre-transformed (XYZRHW) vertices
// are drawn through an orthographic pixel projection with D3D's pixel centres.
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/d3d/D3DXMath.h"
#include "platform/d3d/DeviceBase.h"
#include "platform/d3d/ImageReader.h"
#include "platform/win/WinInternal.h"

namespace platform::d3d {

namespace {

// Entry points past GL 1.3, which the GL headers do not declare.
struct GlFunctions {
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLBUFFERSUBDATAPROC BufferSubData;
    PFNGLSECONDARYCOLORPOINTERPROC SecondaryColorPointer;
    PFNGLBLENDEQUATIONPROC BlendEquation;
    // Shaders (GL 2.0); null when the driver has none.
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM4FVPROC Uniform4fv;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
    // True only when every entry point of the group was found. While false, DrawWithShader gets no
    // program and skips its draw.
    bool shaders = false;
    // Framebuffer objects (GL 3.0, ARB_framebuffer_object); null without them.
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
    // While false, CreateBackBuffer makes no framebuffer object and frames go straight into the
    // window, at the cost of kept frames and scaling.
    bool framebuffers = false;

    // Needs a current context, since the addresses are asked of it. The seven functions named here
    // are mandatory; the shader and framebuffer groups report through their own flags and do not
    // fail the load.
    bool Load()
    {
        auto get = [](auto& fn, const char* name) {
            // The cast takes its type from the member passed in, so the lambda serves every
            // signature. It returns whether the address was found, which lets the calls be chained
            // with &&.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
            return fn != nullptr;
        };
        return get(GenBuffers, "glGenBuffers") && get(DeleteBuffers, "glDeleteBuffers") &&
               get(BindBuffer, "glBindBuffer") && get(BufferData, "glBufferData") &&
               get(BufferSubData, "glBufferSubData") && get(SecondaryColorPointer, "glSecondaryColorPointer") &&
               get(BlendEquation, "glBlendEquation") && LoadShaders(get) && LoadFramebuffers(get);
    }

    template <class Get>
    bool LoadFramebuffers(Get get)
    {
        framebuffers = get(GenFramebuffers, "glGenFramebuffers") && get(DeleteFramebuffers, "glDeleteFramebuffers") &&
                       get(BindFramebuffer, "glBindFramebuffer") &&
                       get(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                       get(CheckFramebufferStatus, "glCheckFramebufferStatus") &&
                       get(BlitFramebuffer, "glBlitFramebuffer") && get(GenRenderbuffers, "glGenRenderbuffers") &&
                       get(DeleteRenderbuffers, "glDeleteRenderbuffers") &&
                       get(BindRenderbuffer, "glBindRenderbuffer") &&
                       get(RenderbufferStorage, "glRenderbufferStorage");
        // Always true: a missing group shows only in the flag, and && in Load carries on.
        return true;
    }

    template <class Get>
    bool LoadShaders(Get get)
    {
        // The chain stops at the first missing function and leaves the later members null, so the
        // flag has to be tested before any member of the group is called.
        shaders = get(CreateShader, "glCreateShader") && get(ShaderSource, "glShaderSource") &&
                  get(CompileShader, "glCompileShader") && get(GetShaderiv, "glGetShaderiv") &&
                  get(GetShaderInfoLog, "glGetShaderInfoLog") && get(DeleteShader, "glDeleteShader") &&
                  get(CreateProgram, "glCreateProgram") && get(AttachShader, "glAttachShader") &&
                  get(BindAttribLocation, "glBindAttribLocation") && get(LinkProgram, "glLinkProgram") &&
                  get(GetProgramiv, "glGetProgramiv") && get(GetProgramInfoLog, "glGetProgramInfoLog") &&
                  get(DeleteProgram, "glDeleteProgram") && get(UseProgram, "glUseProgram") &&
                  get(GetUniformLocation, "glGetUniformLocation") && get(Uniform4fv, "glUniform4fv") &&
                  get(Uniform1i, "glUniform1i") && get(VertexAttribPointer, "glVertexAttribPointer") &&
                  get(EnableVertexAttribArray, "glEnableVertexAttribArray") &&
                  get(DisableVertexAttribArray, "glDisableVertexAttribArray");
        return true;
    }
};

// Direct3D passes float render states as their raw bits in a DWORD: 0x3F800000 comes back as 1.0.
// Copying the bytes avoids both a numeric conversion and an aliasing violation.
float AsFloat(DWORD d)
{
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

// Takes the colour as 0xAARRGGBB and gives red, green, blue, alpha. 0xFF804020 becomes about
// 0.502, 0.251, 0.125 and 1.
void ColorToFloats(D3DCOLOR c, float out[4])
{
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

// Both enumerations list the eight functions in the same order, Direct3D's from 1.
// D3DCMP_LESSEQUAL is 4 and gives GL_NEVER + 3, which is GL_LEQUAL. A value out of range passes
// everything.
GLenum CompareFunc(DWORD cmp) { return cmp >= D3DCMP_NEVER && cmp <= D3DCMP_ALWAYS ? GL_NEVER + (cmp - 1) : GL_ALWAYS; }

// Covers the factors that stand for one side of the blend. The two "both" modes fix source and
// destination together, so ApplyRenderStates replaces the result for them.
GLenum BlendFactor(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE t)
{
    switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
    }
}

// How a format is stored by GL (internal) and how its texels lie in memory (format and type).
// Compressed formats leave the latter two at zero, as their upload call takes neither.
struct TexFormat {
    GLint internal;
    GLenum format, type;
    bool compressed;
};

// Returns false and leaves the output untouched for a format with no GL match; UploadTexture then
// returns before it reads the output.
bool GlFormat(D3DFORMAT f, TexFormat* out)
{
    switch (f) {
    case D3DFMT_A8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    // Four bytes per texel are read but only RGB is stored, so the unused byte is dropped and
    // sampled alpha is 1.
    case D3DFMT_X8R8G8B8: *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    case D3DFMT_R8G8B8: *out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false}; return true;
    case D3DFMT_R5G6B5: *out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false}; return true;
    case D3DFMT_X1R5G5B5: *out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    case D3DFMT_A1R5G5B5: *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    case D3DFMT_A4R4G4B4: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
    case D3DFMT_A8: *out = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false}; return true;
    case D3DFMT_L8: *out = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false}; return true;
    case D3DFMT_A8L8: *out = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false}; return true;
    // The RGBA variant keeps DXT1's one-bit transparency, which the RGB variant would turn opaque.
    case D3DFMT_DXT1: *out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true}; return true;
    case D3DFMT_DXT3: *out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true}; return true;
    case D3DFMT_DXT5: *out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true}; return true;
    default: return false;
    }
}

// A level of DXT blocks as 32-bit ARGB texels, for drivers without S3TC.
std::vector<uint32_t> DecodeDxtLevel(D3DFORMAT format, const Level& l)
{
    std::vector<uint32_t> texels;
    DecodeDxtBlocks(format, l.bits.data(), l.bits.size(), l.pitch, l.width, l.height, texels);
    return texels;
}

// The combiner set-up of one texture unit.
struct CombineKey {
    GLint rgbFunc, alphaFunc;
    GLint rgbSource[3], rgbOperand[3];
    GLint alphaSource[3], alphaOperand[3];
    GLfloat rgbScale, alphaScale;
    // Lets ApplyStages compare a unit's whole set-up with the shadow and skip the run of combiner
    // calls when nothing differs.
    bool operator==(const CombineKey&) const = default;
};

// Masks off the modifier bits first; complement and alpha replicate are expressed by the operand,
// not the source.
GLint ArgSource(DWORD arg)
{
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    case D3DTA_CURRENT: return GL_PREVIOUS;
    default: return GL_PRIMARY_COLOR;  // diffuse (specular is added after the stages)
    }
}

// The two modifiers are independent, which gives four cases. Texture with alpha replicate reads
// the texture's alpha into all three channels; adding complement reads one minus that alpha.
GLint RgbOperand(DWORD arg)
{
    bool complement = arg & D3DTA_COMPLEMENT, alpha = arg & D3DTA_ALPHAREPLICATE;
    return alpha ? (complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA)
                 : (complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
}

// Alpha replicate has no meaning here, as the alpha combiner reads alpha in any case; only
// complement matters.
GLint AlphaOperand(DWORD arg) { return arg & D3DTA_COMPLEMENT ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA; }

// Turns one D3D operation into a combiner function with its three sources.
void Combine(DWORD op, DWORD arg1, DWORD arg2, bool alpha, GLint* func, GLint src[3], GLint opnd[3], GLfloat* scale)
{
    // Runs once for colour and once for alpha per stage; the flag selects the operand mapping and
    // the few operations that differ between the two.
    auto operand = alpha ? AlphaOperand : RgbOperand;
    src[0] = ArgSource(arg1), opnd[0] = operand(arg1);
    src[1] = ArgSource(arg2), opnd[1] = operand(arg2);
    // Only the three-source functions read this slot, so a default here does no harm to the
    // others. The blend operations below replace the source but keep source alpha as its operand.
    src[2] = GL_PREVIOUS, opnd[2] = GL_SRC_ALPHA;
    *scale = 1.0f;
    switch (op) {
    case D3DTOP_DISABLE:  // alpha only: pass the current value on
        *func = GL_REPLACE, src[0] = GL_PREVIOUS, opnd[0] = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
        break;
    case D3DTOP_SELECTARG1: *func = GL_REPLACE; break;
    // GL_REPLACE reads only the first source, so the second argument is moved there.
    case D3DTOP_SELECTARG2: *func = GL_REPLACE, src[0] = src[1], opnd[0] = opnd[1]; break;
    case D3DTOP_MODULATE2X: *func = GL_MODULATE, *scale = 2.0f; break;
    case D3DTOP_MODULATE4X: *func = GL_MODULATE, *scale = 4.0f; break;
    case D3DTOP_ADD: *func = GL_ADD; break;
    case D3DTOP_ADDSIGNED: *func = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: *func = GL_ADD_SIGNED, *scale = 2.0f; break;
    case D3DTOP_SUBTRACT: *func = GL_SUBTRACT; break;
    // GL_INTERPOLATE computes first x third + second x (1 - third). With a diffuse alpha of 0.25
    // the result is a quarter of arg1 and three quarters of arg2, as Direct3D defines it.
    case D3DTOP_BLENDDIFFUSEALPHA: *func = GL_INTERPOLATE, src[2] = GL_PRIMARY_COLOR; break;
    case D3DTOP_BLENDTEXTUREALPHA: *func = GL_INTERPOLATE, src[2] = GL_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: *func = GL_INTERPOLATE, src[2] = GL_CONSTANT; break;
    case D3DTOP_BLENDCURRENTALPHA: *func = GL_INTERPOLATE, src[2] = GL_PREVIOUS; break;
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        // arg1 + arg1.alpha x arg2, as arg2 x arg1.alpha + arg1 (colour only).
        if (!alpha) {
            *func = GL_MODULATE_ADD_ATI;
            // GL_MODULATE_ADD_ATI multiplies the first source by the third and adds the second,
            // hence the swapped arguments and arg1 in two slots.
            src[0] = ArgSource(arg2), opnd[0] = RgbOperand(arg2);
            src[1] = ArgSource(arg1), opnd[1] = RgbOperand(arg1);
            src[2] = ArgSource(arg1), opnd[2] = GL_SRC_ALPHA;
            break;
        }
        *func = GL_MODULATE;
        break;
    case D3DTOP_DOTPRODUCT3:
        if (!alpha) {
            *func = GL_DOT3_RGB;
            break;
        }
        // The dot product applies to colour only; the alpha combiner uses a plain modulate.
        [[fallthrough]];
    // D3DTOP_MODULATE arrives here along with operations that have no case of their own.
    default: *func = GL_MODULATE; break;
    }
}

// Shadow of GL state set by glEnable/glDisable.
struct Capability {
    GLenum cap;
    // -1 means that GL's state is not known yet, so the first Set always makes the call, whichever
    // way it goes.
    int8_t on = -1;
    void Set(bool enable)
    {
        if (on != int8_t(enable)) {
            enable ? glEnable(cap) : glDisable(cap);
            on = int8_t(enable);
        }
    }
};

// Stores value in shadow; true when it differed (a GL call is due).
template <class T>
bool Changed(T& shadow, const T& value)
{
    // A bytewise comparison works for whole arrays as well as single values, and needs types
    // without padding. Both arguments must deduce to the same T, which is why callers cast to
    // GLenum or GLboolean.
    if (std::memcmp(&shadow, &value, sizeof(T)) == 0)
        return false;
    std::memcpy(&shadow, &value, sizeof(T));
    return true;
}

// Sizes the per-unit shadows. units_ is clamped to it, so loops over units_ stay within those
// arrays, and the initialiser of texture2d_ must name this many entries.
constexpr int kMaxUnits = 8;

class GlDevice final : public DeviceBase {
public:
    GlDevice(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
             const D3DPRESENT_PARAMETERS& params)
        : DeviceBase(d3d, adapter, type, focus, behavior, params, nullptr)
    {
    }

    ~GlDevice() override
    {
        // Deleting GL objects needs their context, so everything goes before SDL_GL_DeleteContext.
        // Without a context nothing was made. After a failed Load the program list is empty and no
        // framebuffer exists, so no missing entry point is called.
        if (context_) {
            for (Program& p : programs_)
                gl_.DeleteProgram(p.name);
            glDeleteTextures(1, &white_);
            ReleaseBackBuffer();
            SDL_GL_DeleteContext(context_);
        }
    }

    HRESULT Start() override;
    bool ReadBackBuffer(std::vector<uint8_t>& pixels, UINT& width, UINT& height) override;
    uint32_t PacingMicros() const override;

protected:
    void DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    void DoDraw(const DrawCall& draw) override;
    HRESULT DoPresent(bool keep) override;
    HRESULT DoShowKept() override;
    bool KeptNeedsShowing() override;
    void DoDropKept() override;
    // Only a framebuffer object survives a present; the window's own back buffer has undefined
    // contents after a swap.
    bool CanKeepFrames() const override { return backFramebuffer_ != 0; }
    HRESULT DoReset() override;
    void DoSetGammaRamp() override;
    void DeleteBackendObject(ResourceBase& resource) override;
    void DeleteBackendShader(DeviceShader& shader, bool pixel) override;

private:
    // A linked pair of a vertex shader and a pixel shader (0: the fixed
    // fragment stages).
    struct Program {
        // The pair is the key that ProgramFor searches by and DeleteBackendShader erases by.
        DWORD vertex, pixel;  // handles
        // Zero marks a pair that GL refused; the entry stays so that the pair is not compiled
        // again on every draw.
        GLuint name;
        // Uniform locations, -1 where the linked program has no such uniform; DrawWithShader then
        // skips the upload.
        GLint constants, pixelConstants, samplers[4];
    };
    const Program* ProgramFor(DWORD vertex, DWORD pixel);
    GLuint CompileStage(GLenum kind, const std::string& source);
    void DrawWithShader(const DrawCall& draw, const DeviceShader& vertex);
    // Holds one entry per shader pair. ProgramFor returns pointers into this vector, so such a
    // pointer lasts only until an entry is added or erased.
    std::vector<Program> programs_;

    HRESULT ApplyPresentation();
    // The back buffer: a framebuffer object of the back buffer's size that
    // Present shows scaled into the window (full screen: the whole display,
    // letterboxed). Without framebuffer objects the window's own back buffer.
    bool CreateBackBuffer();
    void ReleaseBackBuffer();
    void ShowBackBuffer();
    void ClearToBlack();
    // The back buffer's black after Present is cleared when the frame first
    // needs it: a clear of the whole target replaces it.
    void ClearPendingBlack();
    bool pendingBlack_ = false;
    void NotePresentTime();
    void ApplyTransforms(bool pretransformed);
    void ApplyLights();
    void ApplyRenderStates(DWORD fvf, bool pretransformed);
    void ApplyMaterial();
    // Binds the stages' textures up to the first disabled stage; with
    // bPixelShader every unit's (a pixel shader samples them whatever the
    // stages' operations say).
    void ApplyStages(bool bPixelShader = false);
    // The unit's index and its stage's state array go in together, because the sampling state is
    // copied from the stage into the texture.
    void BindTexture(int unit, Texture* texture, const DWORD* stage);
    void UploadTexture(Texture& texture);
    void SetArrays(const DrawCall& draw);
    // The last argument is the shadow of the target's binding; each target must be passed its own.
    void BindBuffer(GLenum target, const BufferData* buffer, GLuint* bound);
    void ActiveUnit(int unit);
    void Scissor(bool on, GLint x, GLint y, GLsizei w, GLsizei h);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GlFunctions gl_{};
    // All three names are zero while the window's back buffer is drawn to directly;
    // backFramebuffer_ is the one tested for that.
    GLuint backFramebuffer_ = 0, backColor_ = 0, backDepth_ = 0;
    UINT backWidth_ = 0, backHeight_ = 0;
    // Presentation: whether Present is to wait for the display, whether the
    // display's swap does wait, the display's refresh period, and the time of
    // the last Present with the count of presents that came faster than half
    // a period after the one before (a swap that does not wait after all).
    bool waitForDisplay_ = true;
    bool swapWaits_ = false;
    uint32_t refreshMicros_ = 16667;
    uint64_t lastPresent_ = 0;
    int fastPresents_ = 0;
    // What the window showed at the last swap: its drawable size and the
    // window's exposure count (a kept frame is shown again when either moved).
    int shownWidth_ = 0, shownHeight_ = 0;
    uint32_t shownExposures_ = 0;
    // A single white texel, bound for an enabled stage without a texture so that modulating by it
    // changes nothing.
    GLuint white_ = 0;
    // Texture units in use, between 1 and kMaxUnits; Start sets it from the driver's limit.
    int units_ = 1;
    int maxLights_ = 8;
    bool anisotropy_ = false;
    bool s3tc_ = false;  // the driver takes DXT blocks; else they are decoded here

    // GL state shadows
    Capability depthTest_{GL_DEPTH_TEST}, blend_{GL_BLEND}, alphaTest_{GL_ALPHA_TEST}, cull_{GL_CULL_FACE},
        fog_{GL_FOG}, lighting_{GL_LIGHTING}, colorMaterial_{GL_COLOR_MATERIAL}, normalize_{GL_NORMALIZE},
        colorSum_{GL_COLOR_SUM}, dither_{GL_DITHER}, scissor_{GL_SCISSOR_TEST}, polygonOffset_{GL_POLYGON_OFFSET_FILL};
    Capability lightOn_[8] = {{GL_LIGHT0}, {GL_LIGHT1}, {GL_LIGHT2}, {GL_LIGHT3},
                              {GL_LIGHT4}, {GL_LIGHT5}, {GL_LIGHT6}, {GL_LIGHT7}};
    Capability texture2d_[kMaxUnits] = {{GL_TEXTURE_2D}, {GL_TEXTURE_2D}, {GL_TEXTURE_2D}, {GL_TEXTURE_2D},
                                        {GL_TEXTURE_2D}, {GL_TEXTURE_2D}, {GL_TEXTURE_2D}, {GL_TEXTURE_2D}};
    struct {
        GLenum depthFunc = 0;
        // Neither GL_TRUE nor GL_FALSE, so the first comparison differs and the mask is really
        // sent. The 2s in colorMask and the -1 in viewport work the same way.
        GLboolean depthMask = 2;
        GLenum blendSrc = 0, blendDst = 0, blendEquation = 0;
        GLenum alphaFunc = 0;
        GLfloat alphaRef = -1;
        GLenum frontFace = 0, polygonMode = 0, shadeModel = 0;
        GLboolean colorMask[4] = {2, 2, 2, 2};
        GLfloat polygonOffset = 0;
        GLint fogMode = 0;
        GLfloat fogParams[3] = {-1, -1, -1};
        GLfloat fogColor[4] = {-1, 0, 0, 0};
        GLfloat ambient[4] = {-1, 0, 0, 0};
        GLint localViewer = -1;
        GLenum colorMaterialMode = 0;
        GLint viewport[4] = {-1, 0, 0, 0};
        GLfloat depthRange[2] = {-1, 0};
        GLint scissorBox[4] = {-1, 0, 0, 0};
        GLfloat clearColor[4] = {-1, 0, 0, 0};
        GLfloat clearDepth = -1;
        GLuint boundTexture[kMaxUnits] = {};
        CombineKey combine[kMaxUnits] = {};
        GLfloat envColor[kMaxUnits][4] = {};
        // An impossible name rather than 0, since 0 is a valid binding that means client memory.
        GLuint arrayBuffer = ~0u, elementBuffer = ~0u;
        uint32_t clientArrays = 0;  // enabled arrays: vertex 1, normal 2, colour 4, secondary 8, texcoord 16 << unit
        int activeUnit = -1;
        int clientUnit = -1;
    } gls_;

    // Whether the last draw was set up for pre-transformed vertices. A change makes
    // ApplyTransforms reload matrices, viewport and depth range, which the two modes use
    // differently.
    bool pretransformedMode_ = false;
    // Forces the render states and transforms through on the first draw, when the mode flag does
    // not yet describe anything loaded.
    bool firstDraw_ = true;
    // Follows the specular render state for ApplyMaterial, which sends black while it is off.
    bool specularOn_ = false;
    // The material property that follows the vertex colour, or zero for none.
    GLenum colorMaterialFor_ = 0;
    // The number of leading stages in use, counted by ApplyStages and read by SetArrays to decide
    // which texture coordinates to supply.
    int activeStages_ = 0;
    // The vertex layout and source last given to GL.
    struct ArrayKey {
        GLuint buffer;
        const uint8_t* base;
        DWORD fvf;
        UINT stride;
        int stages;
        DWORD coordSets;
        bool operator==(const ArrayKey&) const = default;
    } arrays_{~0u, nullptr, 0, 0, 0, 0};
    // Set by ApplyStages and cleared by SetArrays: a changed stage may read another coordinate
    // set, so the pointers are set again even for an equal key.
    bool stagesChanged_ = true;
};

// Brings up the context, then the entry points, the driver's limits, the fixed GL state and last
// the presentation. Any failure returns an error and leaves the clean-up to the destructor.
HRESULT GlDevice::Start()
{
    window_ = win::SdlWindow(params_.hDeviceWindow);
    if (!window_)
        return D3DERR_NOTAVAILABLE;
    // SDL reads these attributes when the context is created, so they come first. The
    // compatibility profile is needed because the fixed-function pipeline is absent from the core
    // profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, params_.EnableAutoDepthStencil ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, params_.AutoDepthStencilFormat == D3DFMT_D24S8 ? 8 : 0);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // Must follow the context creation, and must precede ApplyPresentation, which calls through
    // the table.
    if (!gl_.Load())
        return D3DERR_NOTAVAILABLE;
    GLint units = 1, lights = 8;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    // The fallback of 1 stands if the query writes nothing, and the upper clamp protects the
    // eight-entry shadows.
    units_ = std::clamp(units, 1, kMaxUnits);
    maxLights_ = std::clamp(lights, 1, 8);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    anisotropy_ = extensions && std::strstr(extensions, "GL_EXT_texture_filter_anisotropic");
    // Decides between handing DXT blocks to the driver and expanding them in UploadTexture. A null
    // extension string counts as no support.
    s3tc_ = extensions && std::strstr(extensions, "GL_EXT_texture_compression_s3tc");

    // Rows are taken as tightly packed. With GL's default alignment of 4, a row of three R8G8B8
    // texels would be read as 12 bytes instead of its 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Stays at back faces for good; ApplyRenderStates picks what is culled by changing which
    // winding counts as the front.
    glCullFace(GL_BACK);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint32_t whitePixel = 0xFFFFFFFF;
    // GL's default minification filter wants mipmaps, and a single-level texture would be
    // incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &whitePixel);
    // The environment mode belongs to each unit, so every unit is switched to the combiners once,
    // and ApplyStages need only set their functions.
    for (int u = 0; u < units_; ++u) {
        ActiveUnit(u);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    return ApplyPresentation();
}

// Shared by Start and DoReset. The window takes its size or full-screen state first, then the back
// buffer is made, then the swap interval and pacing are worked out for the display the window is
// on.
HRESULT GlDevice::ApplyPresentation()
{
    if (params_.Windowed) {
        win::SetWindowFullscreen(params_.hDeviceWindow, false);
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // Resizing only on a difference avoids a needless request to the window system on reset.
        if (UINT(w) != params_.BackBufferWidth || UINT(h) != params_.BackBufferHeight)
            SDL_SetWindowSize(window_, int(params_.BackBufferWidth), int(params_.BackBufferHeight));
    } else if (!win::SetWindowFullscreen(params_.hDeviceWindow, true)) {
        // Full screen keeps the display's own mode and shows the back buffer
        // scaled into it, so any back-buffer size works on any display.
        return D3DERR_NOTAVAILABLE;
    }
    if (!CreateBackBuffer())
        return D3DERR_NOTAVAILABLE;
    // Present waits for the display unless the presentation interval asks
    // for it at once (a windowed device's interval is the default: wait).
    waitForDisplay_ = params_.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    // True only when waiting was asked for and the driver accepted the interval; NotePresentTime
    // may still withdraw it.
    swapWaits_ = SDL_GL_SetSwapInterval(waitForDisplay_ ? 1 : 0) == 0 && waitForDisplay_;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // An unknown display falls back to the first one, and an unknown or zero rate to 60 Hz, which
    // also keeps the division below from dividing by zero. 60 Hz gives 16666 microseconds, 144 Hz
    // gives 6944.
    const int hz = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
    refreshMicros_ = 1000000u / uint32_t(hz > 0 ? hz : 60);
    // Restarts the timing, so the gap across a reset is not judged as a present.
    lastPresent_ = 0;
    fastPresents_ = 0;
    // Makes the shadow differ from any real viewport, so the next draw sends it again for the new
    // back buffer.
    gls_.viewport[0] = -1;
    return D3D_OK;
}

// Leaves the new framebuffer bound for both drawing and reading, which later draws and
// ReadBackBuffer rely on. Returns false only when GL reports the framebuffer incomplete.
bool GlDevice::CreateBackBuffer()
{
    const UINT w = params_.BackBufferWidth, h = params_.BackBufferHeight;
    // A reset at the same size keeps the existing object and its contents.
    if (backFramebuffer_ && w == backWidth_ && h == backHeight_)
        return true;
    ReleaseBackBuffer();
    if (!gl_.framebuffers || w == 0 || h == 0)
        return true;  // drawn straight into the window
    gl_.GenFramebuffers(1, &backFramebuffer_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    gl_.GenRenderbuffers(1, &backColor_);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, backColor_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(w), GLsizei(h));
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor_);
    if (params_.EnableAutoDepthStencil) {
        gl_.GenRenderbuffers(1, &backDepth_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, backDepth_);
        // Depth and stencil share one buffer, and it is attached to the combined attachment point.
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(w), GLsizei(h));
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
    }
    gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "gl: the %ux%u back buffer is incomplete\n", w, h);
        ReleaseBackBuffer();
        return false;
    }
    backWidth_ = w;
    backHeight_ = h;
    // New storage has undefined contents, so the first frame would otherwise show them wherever it
    // draws nothing.
    ClearToBlack();
    return true;
}

void GlDevice::ReleaseBackBuffer()
{
    // Also guards the calls below, whose entry points exist only when a framebuffer could be made.
    if (!backFramebuffer_)
        return;
    // Returns drawing to the window before the object goes, so that nothing stays bound to a
    // deleted name.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.DeleteFramebuffers(1, &backFramebuffer_);
    if (backColor_)
        gl_.DeleteRenderbuffers(1, &backColor_);
    if (backDepth_)
        gl_.DeleteRenderbuffers(1, &backDepth_);
    backFramebuffer_ = backColor_ = backDepth_ = 0;
    backWidth_ = backHeight_ = 0;
}

// Opaque black over the whole framebuffer bound for drawing, whatever
// viewport and scissor the frame left.
void GlDevice::ClearToBlack()
{
    const float black[4] = {0, 0, 0, 1};
    if (Changed(gls_.clearColor, black))
        glClearColor(0, 0, 0, 1);
    GLboolean all[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    // glClear obeys the colour mask and the scissor, so both are opened; a channel left masked
    // would keep its old contents.
    if (Changed(gls_.colorMask, all))
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    scissor_.Set(false);
    glClear(GL_COLOR_BUFFER_BIT);
    // The colour mask no longer matches the render states; this has the next draw put it back.
    dirty_ |= kDirtyRender;
}

// The back buffer into the window's drawable, scaled by one factor and
// centred, with black bars on the rest.
void GlDevice::ShowBackBuffer()
{
    // Must come before the blit: if the frame drew nothing, the back buffer still holds the
    // previous picture.
    ClearPendingBlack();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const win::ClientPlacement p = win::PlaceClient(int(backWidth_), int(backHeight_), dw, dh);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The bars are cleared only when the picture leaves some of the window uncovered. The clear
    // goes to the window, since that is what is bound for drawing here.
    if (p.width != dw || p.height != dh)
        ClearToBlack();  // the bars
    // A blit is clipped by the scissor test, which a partial clear may have left on.
    scissor_.Set(false);
    if (p.width > 0 && p.height > 0) {
        // GL's rows run bottom-up: the placement's top is dh - y.
        const bool scaled = UINT(p.width) != backWidth_ || UINT(p.height) != backHeight_;
        // Flips the placement to GL's upward rows. In a drawable 1080 high, a placement at y 100
        // and 800 high fills rows 180 to 980. Unscaled pictures use nearest filtering, so their
        // pixels are copied exactly.
        gl_.BlitFramebuffer(0, 0, GLint(backWidth_), GLint(backHeight_), p.x, dh - p.y - p.height, p.x + p.width,
                            dh - p.y, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    }
    // Only the draw binding was changed, so restoring it is enough; the read binding stayed on the
    // back buffer.
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, backFramebuffer_);
}

HRESULT GlDevice::DoReset() { return ApplyPresentation(); }

HRESULT GlDevice::DoPresent(bool keep)
{
    if (backFramebuffer_)
        ShowBackBuffer();
    // Noted before the swap, so an exposure that arrives after this point differs from the stored
    // count and KeptNeedsShowing reports it.
    shownExposures_ = win::WindowExposures(params_.hDeviceWindow);
    SDL_GL_GetDrawableSize(window_, &shownWidth_, &shownHeight_);
    SDL_GL_SwapWindow(window_);
    // The back buffer is discarded by Present: the next frame starts from
    // black, never from what an earlier frame left where it draws nothing
    // (unless it is kept for frames that are not drawn again).
    pendingBlack_ = backFramebuffer_ && !keep;
    NotePresentTime();
    return D3D_OK;
}

HRESULT GlDevice::DoShowKept()
{
    // Keeping it again leaves pendingBlack_ off, so the same picture can be shown any number of
    // times.
    const bool bKeep = true;
    return DoPresent(bKeep);
}

// The window's system may discard its contents when it is resized or uncovered; comparing with the
// values stored by DoPresent finds both cases without redrawing each time.
bool GlDevice::KeptNeedsShowing()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w != shownWidth_ || h != shownHeight_ || win::WindowExposures(params_.hDeviceWindow) != shownExposures_;
}

void GlDevice::DoDropKept()
{
    // The kept picture is given up, so the next use of the back buffer starts from black, as after
    // an ordinary present.
    pendingBlack_ = backFramebuffer_ != 0;
}

// Draws, clears, presenting and reading back call this before they touch the back buffer; a new
// path to it has to do the same.
void GlDevice::ClearPendingBlack()
{
    if (!pendingBlack_)
        return;
    pendingBlack_ = false;
    ClearToBlack();
}

void GlDevice::NotePresentTime()
{
    const uint64_t now = SDL_GetPerformanceCounter();
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    // At 60 Hz the period is 16666 microseconds, so a present within 8333 of the last counts as
    // fast. Three in a row end the trust in the swap; one slower present sets the count back to
    // zero.
    if (swapWaits_ && lastPresent_ && frequency &&
        (now - lastPresent_) * 1000000u / frequency < refreshMicros_ / 2) {
        // A swap that was to wait for the display returned at once: it
        // cannot wait (a virtual display has no refresh to wait for).
        if (++fastPresents_ >= 3)
            swapWaits_ = false;
    } else {
        fastPresents_ = 0;
    }
    lastPresent_ = now;
}

// A frame that was not swapped (the screen kept it) did not wait either.
uint32_t GlDevice::PacingMicros() const
{
    // The time per frame the caller has to keep itself, or 0 when it need not: either no waiting
    // was asked for, or the swap already does it.
    return waitForDisplay_ && (!swapWaits_ || LastPresentHeld()) ? refreshMicros_ : 0;
}

void GlDevice::DoSetGammaRamp()
{
    // The ramp acts on the whole display, so a windowed device leaves it alone.
    if (!params_.Windowed)
        SDL_SetWindowGammaRamp(window_, state_.gamma.red, state_.gamma.green, state_.gamma.blue);
}

void GlDevice::DeleteBackendObject(ResourceBase& resource)
{
    // A resource that was never drawn with has no GL name and needs no call.
    if (!resource.backendName)
        return;
    GLuint name = resource.backendName;
    if (resource.isTexture) {
        // GL unbinds a deleted texture and may hand its name out again. A shadow still holding
        // that name would take a new texture for one already bound.
        for (GLuint& bound : gls_.boundTexture)
            if (bound == name)
                bound = 0;
        glDeleteTextures(1, &name);
    } else {
        // The array pointers were set against this buffer, so their key is spoiled too; otherwise
        // a new buffer with the same name could match it and keep the old pointers.
        if (gls_.arrayBuffer == name)
            gls_.arrayBuffer = ~0u, arrays_.buffer = ~0u;
        if (gls_.elementBuffer == name)
            gls_.elementBuffer = ~0u;
        gl_.DeleteBuffers(1, &name);
    }
    // Zero makes the next use create a fresh GL object.
    resource.backendName = 0;
}

// Texture binding, the combiner settings and the texture matrix all act on the active unit, so
// this goes before each of them.
void GlDevice::ActiveUnit(int unit)
{
    if (gls_.activeUnit != unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gls_.activeUnit = unit;
    }
}

void GlDevice::Scissor(bool on, GLint x, GLint y, GLsizei w, GLsizei h)
{
    scissor_.Set(on);
    GLint box[4] = {x, y, w, h};
    // The box is stored only while the test is on; turned off, the old box stays in GL and in the
    // shadow alike.
    if (on && Changed(gls_.scissorBox, box))
        glScissor(x, y, w, h);
}

void GlDevice::DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ColorToFloats(color, c);
        if (Changed(gls_.clearColor, c))
            glClearColor(c[0], c[1], c[2], c[3]);
        // Direct3D's clear ignores the write masks but glClear obeys them, so colour here and
        // depth below are opened for writing first.
        GLboolean all[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        if (Changed(gls_.colorMask, all))
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // A depth clear is dropped on a device made without a depth buffer.
    if ((flags & D3DCLEAR_ZBUFFER) && params_.EnableAutoDepthStencil) {
        if (Changed(gls_.clearDepth, z))
            glClearDepth(z);
        if (Changed(gls_.depthMask, GLboolean(GL_TRUE)))
            glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!mask)
        return;
    // Direct3D clears the viewport, or the given rectangles within it.
    const D3DVIEWPORT8& vp = state_.viewport;
    const LONG h = LONG(params_.BackBufferHeight);
    D3DRECT full{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    // Runs once when no rectangles are given, with the viewport as the area.
    for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
        D3DRECT r = count ? rects[i] : full;
        // Cuts the rectangle to the viewport. With a 640 by 480 viewport at the origin, 600, 400
        // to 700, 500 becomes 600, 400 to 640, 480; in a back buffer 480 high the scissor box is
        // then 40 by 80 at 600, 0.
        r.x1 = std::max(r.x1, full.x1), r.y1 = std::max(r.y1, full.y1);
        r.x2 = std::min(r.x2, full.x2), r.y2 = std::min(r.y2, full.y2);
        // Nothing is left inside the viewport, and a negative size would be a GL error.
        if (r.x1 >= r.x2 || r.y1 >= r.y2)
            continue;
        // Judged against the back buffer, not the viewport: a clear of a smaller viewport needs
        // the scissor and leaves the rest of a pending black to be cleared.
        bool whole = r.x1 == 0 && r.y1 == 0 && UINT(r.x2) == params_.BackBufferWidth && r.y2 == h;
        // A clear of the whole target is the frame's black; any other clear
        // comes after it.
        if (whole && (mask & GL_COLOR_BUFFER_BIT))
            pendingBlack_ = false;
        ClearPendingBlack();
        Scissor(!whole, r.x1, h - r.y2, r.x2 - r.x1, r.y2 - r.y1);
        glClear(mask);
    }
    dirty_ |= kDirtyRender;  // masks changed for the clear
}

// ---------------------------------------------------------------------------
// Transforms and lights

void GlDevice::ApplyTransforms(bool pretransformed)
{
    const UINT bw = params_.BackBufferWidth, bh = params_.BackBufferHeight;
    // The first draw counts as a change, because nothing has been loaded yet whatever the mode
    // flag says.
    bool modeChanged = pretransformed != pretransformedMode_ || firstDraw_;
    if (pretransformed) {
        if (modeChanged || (dirty_ & kDirtyViewport)) {
            // Pixel (0, 0)'s centre is at (0, 0) in Direct3D, at (0.5, 0.5) in GL;
            // z is the depth itself.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // On a target 640 wide, x = 0 lands at window position 0.5, the first pixel's centre.
            // The near and far values 0 and -1 turn z into 2z - 1, which the full depth range maps
            // back to z.
            glOrtho(-0.5, double(bw) - 0.5, double(bh) - 0.5, -0.5, 0.0, -1.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            GLint v[4] = {0, 0, GLint(bw), GLint(bh)};
            if (Changed(gls_.viewport, v))
                glViewport(0, 0, GLsizei(bw), GLsizei(bh));
            GLfloat r[2] = {0, 1};
            if (Changed(gls_.depthRange, r))
                glDepthRange(0, 1);
            // The matrices and the viewport were overwritten, so the next transformed draw must
            // load its own again.
            dirty_ |= kDirtyWorld | kDirtyView | kDirtyProjection | kDirtyViewport;
        }
        pretransformedMode_ = true;
        return;
    }
    pretransformedMode_ = false;
    if (modeChanged)
        dirty_ |= kDirtyWorld | kDirtyView | kDirtyProjection | kDirtyViewport;
    if (dirty_ & kDirtyViewport) {
        const D3DVIEWPORT8& vp = state_.viewport;
        // Direct3D measures the viewport from the top, GL from the bottom. In a back buffer 480
        // high, Y 100 with height 200 starts at 480 - 300 = 180.
        GLint v[4] = {GLint(vp.X), GLint(bh) - GLint(vp.Y + vp.Height), GLint(vp.Width), GLint(vp.Height)};
        if (Changed(gls_.viewport, v))
            glViewport(v[0], v[1], v[2], v[3]);
        GLfloat r[2] = {vp.MinZ, vp.MaxZ};
        if (Changed(gls_.depthRange, r))
            glDepthRange(vp.MinZ, vp.MaxZ);
        dirty_ &= ~kDirtyViewport;
    }
    if (dirty_ & kDirtyProjection) {
        // Clip z from [0, w] to [-w, w]: z' = 2z - w.
        D3DXMATRIX remap(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1);
        D3DXMATRIX projection;
        // With row vectors the matrix on the right is applied last, so the remap acts on the
        // finished clip coordinates.
        D3DXMatrixMultiply(&projection, reinterpret_cast<const D3DXMATRIX*>(&state_.transforms[2]), &remap);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection.m[0][0]);
        // The light and model-view loads below expect this mode, so it is restored at once.
        glMatrixMode(GL_MODELVIEW);
        dirty_ &= ~kDirtyProjection;
    }
    // GL stores light positions in eye space, so a new view matrix means placing them again. This
    // goes before the model-view load, because ApplyLights leaves the view alone in the matrix and
    // marks the world dirty.
    if (dirty_ & (kDirtyView | kDirtyLights))
        ApplyLights();
    if (dirty_ & (kDirtyWorld | kDirtyView)) {
        D3DXMATRIX modelView;
        // World first, then view, in row-vector order: entries 0, 1 and 2 of the transforms are
        // world, view and projection, and the texture matrices start at 3.
        D3DXMatrixMultiply(&modelView, reinterpret_cast<const D3DXMATRIX*>(&state_.transforms[0]),
                           reinterpret_cast<const D3DXMATRIX*>(&state_.transforms[1]));
        glLoadMatrixf(&modelView.m[0][0]);
        dirty_ &= ~(kDirtyWorld | kDirtyView);
    }
}

// Places the enabled lights (in index order, as many as GL has) with the view
// matrix loaded, so that GL keeps their eye-space positions.
void GlDevice::ApplyLights()
{
    glLoadMatrixf(&state_.transforms[1].m[0][0]);
    int used = 0;
    // GL slots are filled without gaps: with lights 0 and 3 enabled, light 3 takes slot 1. Enabled
    // lights beyond the limit are left out.
    for (size_t i = 0; i < state_.lights.size() && used < maxLights_; ++i) {
        if (!state_.lightEnabled[i])
            continue;
        const D3DLIGHT8& l = state_.lights[i];
        GLenum id = GLenum(GL_LIGHT0 + used);
        glLightfv(id, GL_AMBIENT, &l.Ambient.r);
        glLightfv(id, GL_DIFFUSE, &l.Diffuse.r);
        glLightfv(id, GL_SPECULAR, &l.Specular.r);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // With w = 0 GL reads the position as the direction towards the light, while Direct3D
            // gives the direction the light travels, hence the minus signs.
            GLfloat dir[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
            glLightfv(id, GL_POSITION, dir);
            // A slot may have held a spot or point light before, so its cone and attenuation are
            // reset.
            glLightf(id, GL_SPOT_CUTOFF, 180);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1);
            glLightf(id, GL_LINEAR_ATTENUATION, 0);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0);
        } else {
            GLfloat pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
            glLightfv(id, GL_POSITION, pos);
            glLightf(id, GL_CONSTANT_ATTENUATION, l.Attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT) {
                glLightfv(id, GL_SPOT_DIRECTION, &l.Direction.x);
                // Phi is the full cone angle in radians and GL wants half of it in degrees: 1.0
                // gives about 28.6. GL accepts 0 to 90 here, and 180 separately for no cone at
                // all.
                glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
            } else {
                glLightf(id, GL_SPOT_CUTOFF, 180);
            }
        }
        lightOn_[used++].Set(true);
    }
    // Turns off the slots that a larger set of lights used earlier.
    for (int i = used; i < maxLights_; ++i)
        lightOn_[i].Set(false);
    dirty_ = (dirty_ & ~kDirtyLights) | kDirtyWorld;  // the model-view matrix must be loaded again
}

void GlDevice::ApplyMaterial()
{
    const D3DMATERIAL8& m = state_.material;
    static constexpr GLfloat kBlack[4] = {0, 0, 0, 0};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
    // GL has no switch for specular light alone, so a black material colour stands for the
    // disabled state. ApplyRenderStates marks the material dirty when that state changes.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specularOn_ ? &m.Specular.r : kBlack);
    // GL rejects a shininess outside 0 to 128, and the old value would stay in force.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
    dirty_ &= ~kDirtyMaterial;
}

// ---------------------------------------------------------------------------
// Render states

void GlDevice::ApplyRenderStates(DWORD fvf, bool pretransformed)
{
    // Runs before ApplyMaterial, as it may mark the material dirty. The vertex format matters
    // because the specular sum and the tracked material colours depend on which colours the
    // vertices carry.
    const DWORD* rs = state_.renderState;
    depthTest_.Set(rs[D3DRS_ZENABLE] != D3DZB_FALSE && params_.EnableAutoDepthStencil);
    // Changed has already stored the new value, so the call can read it from the shadow; several
    // of the tests below do the same.
    if (Changed(gls_.depthFunc, CompareFunc(rs[D3DRS_ZFUNC])))
        glDepthFunc(gls_.depthFunc);
    if (Changed(gls_.depthMask, GLboolean(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE)))
        glDepthMask(gls_.depthMask);

    blend_.Set(rs[D3DRS_ALPHABLENDENABLE] != 0);
    // Factors and equation are compared only while blending is on; changes made while it is off
    // are picked up when it is enabled.
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        GLenum src = BlendFactor(rs[D3DRS_SRCBLEND]), dst = BlendFactor(rs[D3DRS_DESTBLEND]);
        // These modes ignore the destination factor and set both sides, so they override what
        // BlendFactor returned.
        if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA)
            src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
        else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA)
            src = GL_ONE_MINUS_SRC_ALPHA, dst = GL_SRC_ALPHA;
        if (gls_.blendSrc != src || gls_.blendDst != dst) {
            glBlendFunc(src, dst);
            gls_.blendSrc = src, gls_.blendDst = dst;
        }
        static constexpr GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                          GL_MIN, GL_MAX};
        // Indexed by the Direct3D operation, which starts at 1; entry 0 and the range test make
        // zero and unknown values an addition.
        GLenum op = kOps[rs[D3DRS_BLENDOP] <= D3DBLENDOP_MAX ? rs[D3DRS_BLENDOP] : 0];
        if (Changed(gls_.blendEquation, op))
            gl_.BlendEquation(op);
    }

    alphaTest_.Set(rs[D3DRS_ALPHATESTENABLE] != 0);
    if (rs[D3DRS_ALPHATESTENABLE]) {
        GLenum func = CompareFunc(rs[D3DRS_ALPHAFUNC]);
        // Only the low byte counts: a reference of 128 becomes about 0.502.
        GLfloat ref = GLfloat(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f;
        if (gls_.alphaFunc != func || gls_.alphaRef != ref) {
            glAlphaFunc(func, ref);
            gls_.alphaFunc = func, gls_.alphaRef = ref;
        }
    }

    // Direct3D's clockwise is as seen on screen, like GL's window winding.
    cull_.Set(rs[D3DRS_CULLMODE] != D3DCULL_NONE);
    // Back faces are what GL culls. To cull counter-clockwise triangles, clockwise is made the
    // front, and the other way round.
    if (rs[D3DRS_CULLMODE] != D3DCULL_NONE && Changed(gls_.frontFace, GLenum(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_CW : GL_CCW)))
        glFrontFace(gls_.frontFace);
    GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT ? GL_POINT : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
    if (Changed(gls_.polygonMode, fill))
        glPolygonMode(GL_FRONT_AND_BACK, fill);
    if (Changed(gls_.shadeModel, GLenum(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH)))
        glShadeModel(gls_.shadeModel);
    DWORD w = rs[D3DRS_COLORWRITEENABLE];
    // Bits 0 to 3 stand for red, green, blue and alpha, so a value of 7 writes the colour and
    // keeps the alpha.
    GLboolean mask[4] = {GLboolean(w & 1), GLboolean((w >> 1) & 1), GLboolean((w >> 2) & 1), GLboolean((w >> 3) & 1)};
    if (Changed(gls_.colorMask, mask))
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
    dither_.Set(rs[D3DRS_DITHERENABLE] != 0);
    polygonOffset_.Set(rs[D3DRS_ZBIAS] != 0);
    // A higher Direct3D bias lies nearer the viewer, while a positive GL offset pushes away, hence
    // the sign: a bias of 3 becomes -3 units.
    if (rs[D3DRS_ZBIAS] && Changed(gls_.polygonOffset, -GLfloat(rs[D3DRS_ZBIAS])))
        glPolygonOffset(0, gls_.polygonOffset);

    // Fog: pixel (table) fog when its mode is set, else vertex fog.
    DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    // Pre-transformed vertices get no fog, since the depth GL would compute it from is not an eye
    // distance.
    bool fog = rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE && !pretransformed;
    fog_.Set(fog);
    if (fog) {
        GLint mode = fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR;
        if (Changed(gls_.fogMode, mode))
            glFogi(GL_FOG_MODE, mode);
        // Start, end and density are floats stored bit for bit in the DWORD states.
        GLfloat p[3] = {AsFloat(rs[D3DRS_FOGSTART]), AsFloat(rs[D3DRS_FOGEND]), AsFloat(rs[D3DRS_FOGDENSITY])};
        if (Changed(gls_.fogParams, p)) {
            glFogf(GL_FOG_START, p[0]);
            glFogf(GL_FOG_END, p[1]);
            glFogf(GL_FOG_DENSITY, p[2]);
        }
        GLfloat c[4];
        ColorToFloats(rs[D3DRS_FOGCOLOR], c);
        if (Changed(gls_.fogColor, c))
            glFogfv(GL_FOG_COLOR, c);
    }

    bool lit = rs[D3DRS_LIGHTING] && !pretransformed;
    lighting_.Set(lit);
    bool specular = rs[D3DRS_SPECULARENABLE] != 0;
    // Unlit vertices add their specular colour when it is on; lit ones get it
    // from the separate specular colour of the lighting.
    colorSum_.Set(specular && !lit && (fvf & D3DFVF_SPECULAR));
    // Only a change gets here, because the light model call and the material upload it causes have
    // no shadow of their own.
    if (specular != specularOn_) {
        specularOn_ = specular;
        dirty_ |= kDirtyMaterial;
        // Lit vertices keep a separate specular colour only while specular is
        // on (GL starts with the single colour, as specular starts off); off,
        // it is black, and a colour GL need not carry costs every vertex and
        // pixel.
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
    }
    if (lit) {
        GLfloat a[4];
        ColorToFloats(rs[D3DRS_AMBIENT], a);
        if (Changed(gls_.ambient, a))
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
        if (Changed(gls_.localViewer, GLint(rs[D3DRS_LOCALVIEWER] ? 1 : 0)))
            glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, gls_.localViewer);
        normalize_.Set(rs[D3DRS_NORMALIZENORMALS] != 0);
    }
    // Material colours taken from the vertex (GL tracks one property at a time).
    GLenum track = 0;
    if (lit && rs[D3DRS_COLORVERTEX]) {
        // GL tracks the primary (diffuse) colour only.
        bool diffuse = fvf & D3DFVF_DIFFUSE;
        // A material source counts only if it names the first vertex colour and the vertices have
        // one; otherwise the material's own value stays in use.
        auto from = [&](DWORD source) { return source == D3DMCS_COLOR1 && diffuse; };
        bool d = from(rs[D3DRS_DIFFUSEMATERIALSOURCE]), a = from(rs[D3DRS_AMBIENTMATERIALSOURCE]);
        // The order sets the priority. Diffuse and ambient can be followed together; emission
        // comes next, and specular last and only while it is enabled.
        if (d && a) track = GL_AMBIENT_AND_DIFFUSE;
        else if (d) track = GL_DIFFUSE;
        else if (a) track = GL_AMBIENT;
        else if (from(rs[D3DRS_EMISSIVEMATERIALSOURCE])) track = GL_EMISSION;
        else if (specular && from(rs[D3DRS_SPECULARMATERIALSOURCE])) track = GL_SPECULAR;
    }
    if (track != colorMaterialFor_) {
        // A property that stops tracking keeps the last vertex colour in GL.
        dirty_ |= kDirtyMaterial;
        colorMaterialFor_ = track;
    }
    colorMaterial_.Set(track != 0);
    if (track && Changed(gls_.colorMaterialMode, track))
        glColorMaterial(GL_FRONT_AND_BACK, track);
    // Cleared at the end; the material flag set above is left for ApplyMaterial.
    dirty_ &= ~kDirtyRender;
}

// ---------------------------------------------------------------------------
// Textures and stages

void GlDevice::UploadTexture(Texture& t)
{
    TexFormat f;
    if (!GlFormat(t.format, &f))
        return;
    for (size_t i = 0; i < t.levels.size(); ++i) {
        Level& l = t.levels[i];
        // The first upload sends every level, even one not marked dirty, because GL has no storage
        // for it yet; later ones send just the changed levels.
        if (!l.dirty && t.backendAllocated)
            continue;
        GLint level = GLint(i);
        if (f.compressed && s3tc_)
            glCompressedTexImage2D(GL_TEXTURE_2D, level, GLenum(f.internal), GLsizei(l.width), GLsizei(l.height), 0,
                                     GLsizei(l.bits.size()), l.bits.data());
        else if (f.compressed) {
            // Decoded levels are specified anew each time, so they need no separate path for an
            // existing allocation.
            const std::vector<uint32_t> texels = DecodeDxtLevel(t.format, l);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        } else if (t.backendAllocated)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, GLsizei(l.width), GLsizei(l.height), f.format, f.type,
                            l.bits.data());
        else
            glTexImage2D(GL_TEXTURE_2D, level, f.internal, GLsizei(l.width), GLsizei(l.height), 0, f.format, f.type,
                         l.bits.data());
        l.dirty = false;
    }
    // GL by default expects levels down to 1 x 1 and treats a shorter chain as incomplete under a
    // mipmap filter. Three levels set the limit to 2.
    if (!t.backendAllocated)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t.levels.size() - 1));
    t.backendAllocated = true;
    t.dirty = false;
}

// Binds first, since the upload and the sampler settings both act on the texture bound to the
// active unit. A null texture gets the white texel and needs neither.
void GlDevice::BindTexture(int unit, Texture* t, const DWORD* stage)
{
    GLuint name = white_;
    if (t) {
        if (!t->backendName) {
            glGenTextures(1, &name);
            t->backendName = name;
        }
        name = t->backendName;
    }
    if (gls_.boundTexture[unit] != name) {
        ActiveUnit(unit);
        glBindTexture(GL_TEXTURE_2D, name);
        gls_.boundTexture[unit] = name;
    }
    if (!t)
        return;
    if (t->dirty) {
        // The binding may have been skipped as unchanged, in which case another unit can still be
        // active; the same holds for the sampler settings further down.
        ActiveUnit(unit);
        UploadTexture(*t);
    }
    // Direct3D keeps sampling state per stage, GL per texture.
    DWORD key[6] = {stage[D3DTSS_MAGFILTER], stage[D3DTSS_MINFILTER], stage[D3DTSS_MIPFILTER],
                    stage[D3DTSS_ADDRESSU], stage[D3DTSS_ADDRESSV], stage[D3DTSS_MAXANISOTROPY]};
    // The last settings are kept with the texture, not the unit, matching where GL stores them.
    if (!Changed(t->samplerKey, key))
        return;
    ActiveUnit(unit);
    bool aniso = key[0] == D3DTEXF_ANISOTROPIC || key[1] == D3DTEXF_ANISOTROPIC;
    // Anything from linear upwards, anisotropic included, is treated as linear; anisotropy itself
    // is a separate GL setting.
    bool linearMag = key[0] >= D3DTEXF_LINEAR, linearMin = key[1] >= D3DTEXF_LINEAR;
    // Starts from the case without mipmaps and is replaced when a mip filter is set. A linear
    // minification with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
    GLint min = linearMin ? GL_LINEAR : GL_NEAREST;
    if (key[2] == D3DTEXF_POINT)
        min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (key[2] >= D3DTEXF_LINEAR)
        min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    auto wrap = [](DWORD a) -> GLint {
        switch (a) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
        }
    };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(key[3]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(key[4]));
    // A value of 1 switches anisotropy off again for a texture that had it before, and the lower
    // bound of 1 is the least GL accepts.
    if (anisotropy_)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso ? GLfloat(std::max<DWORD>(1, key[5])) : 1.0f);
}

void GlDevice::ApplyStages(bool bPixelShader)
{
    int stages = 0;
    // Direct3D stops at the first disabled stage even if later ones are set, so with stages 0 and
    // 2 active and 1 disabled only stage 0 counts.
    while (stages < units_ && (bPixelShader || state_.stageState[stages][D3DTSS_COLOROP] != D3DTOP_DISABLE))
        ++stages;
    if (stages != activeStages_) {
        activeStages_ = stages;
        stagesChanged_ = true;
    }
    GLfloat factor[4];
    ColorToFloats(state_.renderState[D3DRS_TEXTUREFACTOR], factor);
    for (int u = 0; u < units_; ++u) {
        if (u >= stages) {
            // Tests for anything but off, so a unit whose state is still unknown is switched off
            // too.
            if (texture2d_[u].on != 0) {
                ActiveUnit(u);
                texture2d_[u].Set(false);
            }
            continue;
        }
        const DWORD* s = state_.stageState[u];
        bool dirtyStage = dirtyStages_ & (1u << u);
        auto* texture = static_cast<Texture*>(state_.textures[u]);
        // A unit is skipped when its stage is unchanged, it is already on and its texture has no
        // new texels. A unit that was off is always set up in full, so changes made to an inactive
        // stage are not lost.
        if (!dirtyStage && texture2d_[u].on == 1 && !(texture && texture->dirty))
            continue;
        BindTexture(u, texture, s);
        if (texture2d_[u].on != 1) {
            ActiveUnit(u);
            texture2d_[u].Set(true);
        }
        // Starts zeroed and is filled whole by the two calls, so comparing it with the shadow sees
        // no leftover values.
        CombineKey key{};
        Combine(s[D3DTSS_COLOROP], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], false, &key.rgbFunc, key.rgbSource,
                key.rgbOperand, &key.rgbScale);
        Combine(s[D3DTSS_ALPHAOP], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], true, &key.alphaFunc, key.alphaSource,
                key.alphaOperand, &key.alphaScale);
        if (!(key == gls_.combine[u])) {
            ActiveUnit(u);
            static constexpr GLenum kSrcRgb[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
            static constexpr GLenum kOpRgb[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
            static constexpr GLenum kSrcAlpha[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
            static constexpr GLenum kOpAlpha[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, key.rgbFunc);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, key.alphaFunc);
            for (int i = 0; i < 3; ++i) {
                glTexEnvi(GL_TEXTURE_ENV, kSrcRgb[i], key.rgbSource[i]);
                glTexEnvi(GL_TEXTURE_ENV, kOpRgb[i], key.rgbOperand[i]);
                glTexEnvi(GL_TEXTURE_ENV, kSrcAlpha[i], key.alphaSource[i]);
                glTexEnvi(GL_TEXTURE_ENV, kOpAlpha[i], key.alphaOperand[i]);
            }
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, key.rgbScale);
            glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, key.alphaScale);
            gls_.combine[u] = key;
        }
        // The texture factor is one render state in Direct3D but a separate constant for each GL
        // unit.
        if (Changed(gls_.envColor[u], factor)) {
            ActiveUnit(u);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        }
        // Texture transforms: a 2D coordinate (u, v) is transformed as (u, v, 1, 0) in Direct3D.
        ActiveUnit(u);
        glMatrixMode(GL_TEXTURE);
        // Keeps the count of transformed coordinates and drops the flag bits above it.
        DWORD flags = s[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        if (flags == D3DTTFF_DISABLE) {
            glLoadIdentity();
        } else {
            const D3DMATRIX& m = state_.transforms[3 + u];
            // GL completes (u, v) to (u, v, 0, 1), so Direct3D's third row goes where GL's fourth
            // belongs. With _11 = 1, _21 = 0 and _31 = 0.5, u = 0.2 becomes 0.7.
            GLfloat gl[16] = {m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24,
                              0,     0,     1,     0,     m._31, m._32, m._33, m._34};
            glLoadMatrixf(gl);
        }
        // ApplyTransforms loads the model-view matrix without choosing the mode, so the mode is
        // put back here.
        glMatrixMode(GL_MODELVIEW);
        stagesChanged_ = true;
    }
    // Inactive stages lose their mark as well; they are set up in full when their unit is switched
    // on again.
    dirtyStages_ = 0;
}

// ---------------------------------------------------------------------------
// Vertex arrays and drawing

void GlDevice::BindBuffer(GLenum target, const BufferData* buffer, GLuint* bound)
{
    GLuint name = 0;
    if (buffer) {
        // The draw holds the buffer as const, but its GL name and dirty range are bookkeeping that
        // changes when it is first used or uploaded.
        auto* b = const_cast<BufferData*>(buffer);
        if (!b->backendName) {
            gl_.GenBuffers(1, &name);
            b->backendName = name;
            b->dirtyBegin = 0, b->dirtyEnd = UINT(b->bytes.size());
            gl_.BindBuffer(target, name);
            *bound = name;
            // The first upload sends all bytes, so the dirty range is emptied and the partial path
            // below is not taken.
            gl_.BufferData(target, GLsizeiptr(b->bytes.size()), b->bytes.data(),
                           (b->usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
            b->dirtyBegin = b->dirtyEnd = 0;
            return;
        }
        name = b->backendName;
    }
    if (*bound != name) {
        gl_.BindBuffer(target, name);
        *bound = name;
    }
    // The range is half open and empty when both ends are equal: 64 to 96 sends 32 bytes from
    // offset 64.
    if (buffer && buffer->dirtyBegin < buffer->dirtyEnd) {
        auto* b = const_cast<BufferData*>(buffer);
        // Replacing the whole store lets the driver hand out new memory rather than wait for draws
        // that still read the old one.
        if (b->dirtyBegin == 0 && b->dirtyEnd == b->bytes.size())
            gl_.BufferData(target, GLsizeiptr(b->bytes.size()), b->bytes.data(),
                           (b->usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        else
            gl_.BufferSubData(target, GLintptr(b->dirtyBegin), GLsizeiptr(b->dirtyEnd - b->dirtyBegin),
                              b->bytes.data() + b->dirtyBegin);
        b->dirtyBegin = b->dirtyEnd = 0;
    }
}

// Needs ApplyStages to have run, for it reads activeStages_ and stagesChanged_. It walks the
// vertex format in Direct3D's fixed order and advances one offset past each component.
void GlDevice::SetArrays(const DrawCall& d)
{
    BindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer, &gls_.arrayBuffer);
    // With a buffer bound, pointers are offsets into it.
    const uint8_t* base = d.vertexBuffer ? reinterpret_cast<const uint8_t*>(d.vertexOffset) : d.vertices;
    DWORD coordSets = 0;
    for (int u = 0; u < activeStages_; ++u)
        coordSets |= (state_.stageState[u][D3DTSS_TEXCOORDINDEX] & 7) << (3 * u);
    ArrayKey key{gls_.arrayBuffer, base, d.fvf, d.stride, activeStages_, coordSets};
    // Consecutive draws from the same source and layout end here without a single pointer call.
    if (key == arrays_ && !stagesChanged_)
        return;
    arrays_ = key;
    stagesChanged_ = false;

    const DWORD fvf = d.fvf;
    const GLsizei stride = GLsizei(d.stride);
    uint32_t enable = 1;
    size_t offset = 0;
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Takes three floats in both modes; the fourth of a pre-transformed vertex is stepped over, as
    // the orthographic projection has no use for it.
    glVertexPointer(3, GL_FLOAT, stride, base);
    offset = position == D3DFVF_XYZRHW ? 16 : 12 + (position >= D3DFVF_XYZB1 ? 4 * ((position - D3DFVF_XYZ) / 2) : 0);
    if (fvf & D3DFVF_NORMAL) {
        glNormalPointer(GL_FLOAT, stride, base + offset);
        enable |= 2;
        offset += 12;
    } else {
        // With the array off GL uses the current normal. A zero one gives no diffuse light, rather
        // than whatever an earlier draw left.
        glNormal3f(0, 0, 0);
    }
    // The point size is not passed on, but its four bytes must be skipped or the colours after it
    // would be read from the wrong place.
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        // GL_BGRA as the size matches the byte order of a D3DCOLOR in memory: blue, green, red,
        // alpha.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + offset);
        enable |= 4;
        offset += 4;
    } else {
        // Vertices without a diffuse colour count as opaque white, so modulating a texture with
        // them leaves it unchanged.
        glColor4f(1, 1, 1, 1);
    }
    if (fvf & D3DFVF_SPECULAR) {
        gl_.SecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + offset);
        enable |= 8;
        offset += 4;
    }
    size_t setOffset[8];
    GLint setSize[8];
    UINT sets = std::min<UINT>(8, (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (UINT i = 0; i < sets; ++i) {
        // Each set has a two-bit code from bit 16 up, and code 0 means two floats. Position,
        // normal, diffuse and one such set lie at 0, 12, 24 and 28, with a stride of 36.
        static constexpr GLint kCoords[4] = {2, 3, 4, 1};
        setOffset[i] = offset;
        setSize[i] = kCoords[(fvf >> (16 + 2 * i)) & 3];
        offset += 4 * size_t(setSize[i]);
    }
    // Stages may share a set or take them in any order, so the offsets are gathered first and then
    // looked up per stage.
    for (int u = 0; u < activeStages_; ++u) {
        UINT set = state_.stageState[u][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        // The vertices have no such set; the unit's array stays off and GL uses its current
        // coordinate.
        if (set >= sets)
            continue;
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glTexCoordPointer(setSize[set], GL_FLOAT, stride, base + setOffset[set]);
        enable |= 16u << u;
    }
    if (enable != gls_.clientArrays) {
        auto toggle = [&](uint32_t bit, GLenum array) {
            // Only arrays whose bit differs from the last draw are switched.
            if ((enable & bit) != (gls_.clientArrays & bit))
                (enable & bit) ? glEnableClientState(array) : glDisableClientState(array);
        };
        toggle(1, GL_VERTEX_ARRAY);
        toggle(2, GL_NORMAL_ARRAY);
        toggle(4, GL_COLOR_ARRAY);
        toggle(8, GL_SECONDARY_COLOR_ARRAY);
        // Runs over all units rather than the active stages, so arrays left on by a draw with more
        // stages are switched off.
        for (int u = 0; u < units_; ++u) {
            uint32_t bit = 16u << u;
            if ((enable & bit) != (gls_.clientArrays & bit)) {
                glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
                (enable & bit) ? glEnableClientState(GL_TEXTURE_COORD_ARRAY) : glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
        gls_.clientArrays = enable;
    }
}

// Must run while the shader is still an element of its table, since the slot is worked out from
// its address.
void GlDevice::DeleteBackendShader(DeviceShader& shader, bool pixel)
{
    std::vector<DeviceShader>& table = pixel ? pixelShaders_ : vertexShaders_;
    const DWORD slot = DWORD(&shader - table.data());
    // Rebuilds the handle the programs are stored under: pixel slot 3 is handle 4, which leaves 0
    // for none, and vertex slot 3 is 7, the low bit telling it from a vertex format.
    const DWORD handle = pixel ? slot + 1 : (slot << 1) | D3DFVF_RESERVED0;
    // One shader may be linked in several pairs, so every match goes, not just the first.
    std::erase_if(programs_, [&](const Program& p) {
        if ((pixel ? p.pixel : p.vertex) != handle)
            return false;
        gl_.DeleteProgram(p.name);
        return true;
    });
}

// Returns 0 when the source does not compile, after logging GL's message and deleting the shader
// object, so the caller has nothing to clean up.
GLuint GlDevice::CompileStage(GLenum kind, const std::string& source)
{
    GLuint name = gl_.CreateShader(kind);
    const GLchar* text = source.c_str();
    gl_.ShaderSource(name, 1, &text, nullptr);
    gl_.CompileShader(name);
    GLint ok = 0;
    gl_.GetShaderiv(name, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        // One byte less than the buffer, which was zeroed, so the text always ends in a null.
        gl_.GetShaderInfoLog(name, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "shader translation refused by GL: %s\n", log);
        gl_.DeleteShader(name);
        return 0;
    }
    return name;
}

// The program of a shader pair, linked on first use; null when GL refuses it
// (the draw is then skipped).
const GlDevice::Program* GlDevice::ProgramFor(DWORD vertex, DWORD pixel)
{
    // A refused pair is found here as well and returns null at once, so its message is logged once
    // rather than on every draw.
    for (const Program& p : programs_)
        if (p.vertex == vertex && p.pixel == pixel)
            return p.name ? &p : nullptr;
    // The locations start at -1, so an entry that never links holds no location that looks usable.
    Program program{vertex, pixel, 0, -1, -1, {-1, -1, -1, -1}};
    const DeviceShader* vs = VertexShaderOf(vertex);
    const DeviceShader* ps = PixelShaderOf(pixel);
    GLuint stages[2] = {vs ? CompileStage(GL_VERTEX_SHADER, VertexShaderGlsl(vs->program)) : 0,
                        ps ? CompileStage(GL_FRAGMENT_SHADER, PixelShaderGlsl(ps->program)) : 0};
    // A missing fragment stage is accepted only if no pixel shader was asked for; one that failed
    // to compile rejects the pair instead of falling back to the fixed stages.
    if (stages[0] && (stages[1] || !ps)) {
        GLuint name = gl_.CreateProgram();
        for (GLuint stage : stages)
            if (stage)
                gl_.AttachShader(name, stage);
        for (int i = 0; i < 16; ++i) {
            const std::string attribute = "v" + std::to_string(i);
            // Ties register n to attribute n, the index DrawWithShader uses. GL applies such
            // bindings at link time, so they come before LinkProgram.
            gl_.BindAttribLocation(name, GLuint(i), attribute.c_str());
        }
        gl_.LinkProgram(name);
        GLint ok = 0;
        gl_.GetProgramiv(name, GL_LINK_STATUS, &ok);
        if (ok) {
            program.name = name;
            program.constants = gl_.GetUniformLocation(name, "c");
            program.pixelConstants = gl_.GetUniformLocation(name, "pc");
            for (int i = 0; i < 4; ++i) {
                const std::string sampler = "s" + std::to_string(i);
                program.samplers[i] = gl_.GetUniformLocation(name, sampler.c_str());
            }
        } else {
            char log[1024] = {};
            gl_.GetProgramInfoLog(name, sizeof log - 1, nullptr, log);
            std::fprintf(stderr, "shader program refused by GL: %s\n", log);
            gl_.DeleteProgram(name);
        }
    }
    // The linked program no longer needs its shader objects; this also frees the one that compiled
    // when its partner did not.
    for (GLuint stage : stages)
        if (stage)
            gl_.DeleteShader(stage);
    programs_.push_back(program);
    return program.name ? &programs_.back() : nullptr;
}

// A draw through a vertex shader (and the pixel shader when one is set): the
// declaration's registers become generic attributes; the render states and
// texture stages apply as for any draw, except lighting and transforms, which
// the program does.
void GlDevice::DrawWithShader(const DrawCall& d, const DeviceShader& vs)
{
    // Checked before any state is touched, so a skipped draw leaves the GL state and the dirty
    // flags as they were.
    const Program* program = gl_.shaders ? ProgramFor(state_.vertexShader, state_.pixelShader) : nullptr;
    if (!program)
        return;
    if (pretransformedMode_ || firstDraw_)
        dirty_ |= kDirtyRender;
    // Passes a plain position and diffuse format, as the real layout lies in the shader's
    // declaration and not in a vertex format.
    if (dirty_ & kDirtyRender)
        ApplyRenderStates(D3DFVF_XYZ | D3DFVF_DIFFUSE, false);
    ApplyTransforms(false);
    // Textures are bound here, so the sampler uniforms below only have to name units.
    ApplyStages(state_.pixelShader != 0);
    firstDraw_ = false;
    scissor_.Set(false);
    // Lighting belongs to the program, whatever ApplyRenderStates has just set from the render
    // state.
    lighting_.Set(false);
    // The fixed arrays are off while the generic ones are used.
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY})
        glDisableClientState(array);
    for (int u = 0; u < units_; ++u) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // The shadow has to agree with the arrays just disabled, and the impossible key below makes
    // the next fixed-function draw set its pointers again.
    gls_.clientArrays = 0;
    arrays_ = {~0u, nullptr, 0, 0, 0, 0};
    // Lighting was switched off behind the render states' back; the marks have the next draw
    // restore it.
    dirty_ |= kDirtyRender | kDirtyLights;

    // Uniform calls act on the program in use, so it is bound before the constants are sent. They
    // go up on every draw, with no shadow.
    gl_.UseProgram(program->name);
    if (program->constants >= 0)
        gl_.Uniform4fv(program->constants, GLsizei(kVertexShaderConstants), &state_.vertexConstants[0][0]);
    if (program->pixelConstants >= 0)
        gl_.Uniform4fv(program->pixelConstants, GLsizei(kPixelShaderConstants), &state_.pixelConstants[0][0]);
    // Sampler i reads texture unit i, where ApplyStages bound stage i's texture.
    for (int i = 0; i < 4; ++i)
        if (program->samplers[i] >= 0)
            gl_.Uniform1i(program->samplers[i], i);

    BindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer, &gls_.arrayBuffer);
    const uint8_t* base = d.vertexBuffer ? reinterpret_cast<const uint8_t*>(d.vertexOffset) : d.vertices;
    for (const VertexElement& e : vs.declaration.elements) {
        // Both tables are indexed by the element's declared type. Colours are swizzled from BGRA
        // and scaled to 0 to 1; the other integer types reach the shader as plain numbers, so a
        // byte of 255 arrives as 255.0.
        static constexpr GLint kSize[] = {1, 2, 3, 4, GL_BGRA, 4, 2, 4};
        static constexpr GLenum kType[] = {GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT,
                                           GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_SHORT};
        gl_.EnableVertexAttribArray(GLuint(e.reg));
        // As in SetArrays, the offset counts from the bound vertex buffer or from client memory.
        gl_.VertexAttribPointer(GLuint(e.reg), kSize[e.type], kType[e.type], e.type == kDeclColor ? GL_TRUE : GL_FALSE,
                                GLsizei(d.stride), base + e.offset);
    }
    GLenum mode = PrimitiveMode(d.type);
    if (!d.indices) {
        glDrawArrays(mode, GLint(d.firstVertex), GLsizei(d.elementCount));
    } else {
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indexBuffer, &gls_.elementBuffer);
        const void* indices = d.indexBuffer ? reinterpret_cast<const void*>(d.indexOffset) : d.indices;
        // The range is inclusive at both ends: 24 vertices from 100 are indices 100 to 123.
        glDrawRangeElements(mode, d.firstVertex, d.firstVertex + d.vertexCount - 1, GLsizei(d.elementCount),
                            d.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
    }
    // Attributes left enabled would still be fetched by later fixed-function draws, from pointers
    // that no longer belong to them.
    for (const VertexElement& e : vs.declaration.elements)
        gl_.DisableVertexAttribArray(GLuint(e.reg));
    // Program 0 gives the fixed-function pipeline back, which DoDraw takes for granted.
    gl_.UseProgram(0);
}

// Brings GL up to date and issues one draw. The order matters: render states can mark the material
// dirty, and the stages decide which texture coordinates SetArrays supplies.
void GlDevice::DoDraw(const DrawCall& d)
{
    // Goes first because the clear opens the colour mask and marks the render states dirty, which
    // the checks below then repair.
    ClearPendingBlack();
    if (const DeviceShader* vs = VertexShaderOf(state_.vertexShader)) {
        DrawWithShader(d, *vs);
        return;
    }
    bool pretransformed = (d.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    // Fog and lighting depend on whether the vertices are pre-transformed, so a change of mode
    // calls for the render states again.
    if (pretransformed != pretransformedMode_ || firstDraw_)
        dirty_ |= kDirtyRender;
    // arrays_ still describes the previous draw here. Gaining or losing a vertex colour changes
    // the specular sum and the material tracking even when no render state was touched.
    if ((dirty_ & kDirtyRender) || (d.fvf & (D3DFVF_DIFFUSE | D3DFVF_SPECULAR)) != (arrays_.fvf & (D3DFVF_DIFFUSE | D3DFVF_SPECULAR)))
        ApplyRenderStates(d.fvf, pretransformed);
    ApplyTransforms(pretransformed);
    if (dirty_ & kDirtyMaterial)
        ApplyMaterial();
    ApplyStages();
    SetArrays(d);
    firstDraw_ = false;
    scissor_.Set(false);
    GLenum mode = PrimitiveMode(d.type);
    // Without indices the vertices are drawn in order, and the element count is a vertex count.
    if (!d.indices) {
        glDrawArrays(mode, GLint(d.firstVertex), GLsizei(d.elementCount));
        return;
    }
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indexBuffer, &gls_.elementBuffer);
    // With an index buffer bound the pointer argument is an offset into it; otherwise it points at
    // the caller's own indices.
    const void* indices = d.indexBuffer ? reinterpret_cast<const void*>(d.indexOffset) : d.indices;
    glDrawRangeElements(mode, d.firstVertex, d.firstVertex + d.vertexCount - 1, GLsizei(d.elementCount),
                          d.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
}

// Gives 32-bit texels with the top row first, four bytes each and no padding, and returns false if
// GL reported an error.
bool GlDevice::ReadBackBuffer(std::vector<uint8_t>& pixels, UINT& width, UINT& height)
{
    width = params_.BackBufferWidth;
    height = params_.BackBufferHeight;
    pixels.resize(size_t(width) * height * 4);
    std::vector<uint8_t> rows(pixels.size());
    // Drains errors left by earlier calls, so the check at the end speaks for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // A frame that has drawn nothing yet reads as black, not as the picture before it.
    ClearPendingBlack();
    glReadBuffer(backFramebuffer_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    const size_t pitch = size_t(width) * 4;
    for (UINT y = 0; y < height; ++y)  // GL's rows run bottom-up
        std::memcpy(pixels.data() + y * pitch, rows.data() + (height - 1 - y) * pitch, pitch);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

// Replaces the default desktop mode, mode list and presentation interval with those of the first
// display. If video cannot start, the adapter keeps what it was given.
void DescribeGlAdapter(NullAdapter& adapter)
{
    if (!win::StartVideo())
        return;
    SDL_DisplayMode desktop;
    // On failure the desktop entry already in the adapter stays, and it is used below for refresh
    // rates and as a last resort.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        adapter.desktop = {UINT(desktop.w), UINT(desktop.h), UINT(desktop.refresh_rate),
                           SDL_BITSPERPIXEL(desktop.format) == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
    adapter.modes.clear();
    // SDL lists the largest modes first, so walking backwards gives the ascending order. A failed
    // query returns a negative count, and the loop does not run.
    int count = SDL_GetNumDisplayModes(0);
    // Every size in both formats; the 32-bit one is listed last.
    for (int i = count - 1; i >= 0; --i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            continue;
        for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
            D3DDISPLAYMODE mode{UINT(m.w), UINT(m.h), UINT(m.refresh_rate), f};
            // SDL tells modes apart by pixel format too, which the list here does not keep, so the
            // same size and rate can turn up more than once.
            bool seen = std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const D3DDISPLAYMODE& o) {
                return o.Width == mode.Width && o.Height == mode.Height && o.Format == f &&
                       o.RefreshRate == mode.RefreshRate;
            });
            if (!seen)
                adapter.modes.push_back(mode);
        }
    }
    // A windowed device may have any size; list the desktop when SDL reported nothing.
    if (adapter.modes.empty())
        adapter.modes.push_back(adapter.desktop);
    // Full screen keeps the desktop's mode and scales the back buffer into
    // it, so the game's own sizes are there on every display.
    for (const D3DDISPLAYMODE& standard : DefaultModes()) {
        // The rate is left out of this comparison: a standard size the display already offers at
        // any rate is not added again.
        const bool listed = std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const D3DDISPLAYMODE& o) {
            return o.Width == standard.Width && o.Height == standard.Height && o.Format == standard.Format;
        });
        if (!listed)
            adapter.modes.push_back({standard.Width, standard.Height, adapter.desktop.RefreshRate, standard.Format});
    }
    // Present always meets the display's refresh (the swap waits, or the
    // game paces its frames to it), so the renderer keeps the default
    // interval in full screen too.
    adapter.caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE;
}

DeviceBase* CreateGlDevice(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                           const D3DPRESENT_PARAMETERS& params)
{
    // The object comes back without a context; Direct3D::CreateDevice calls Start next and
    // releases it if that fails.
    return new GlDevice(d3d, adapter, type, focus, behavior, params);
}

}  // namespace platform::d3d
