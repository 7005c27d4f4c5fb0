// Vertex and pixel shaders of version 1.0 and 1.1: the text assembler, the
// reader of the token stream it writes (and that CreateVertexShader and
// CreatePixelShader take), vertex declarations, and the translation of a
// program to GLSL 1.20 for the gl back end.
//
// Token stream: a version token (0xFFFE0101 vertex, 0xFFFF0101 pixel), then
// instructions (an opcode token, a destination token, source tokens; `def`
// has a destination and four float bits), then 0x0000FFFF. A parameter token
// has bit 31 set, the register number in bits 0-10, relative addressing
// (c[a0.x + n]) in bit 13, the register type in bits 28-30; a destination has
// its write mask in bits 16-19, saturation in bit 20 and a signed shift (1 =
// x2, 2 = x4, 15 = d2) in bits 24-27; a source has its swizzle in bits 16-23
// (two bits a component, x first) and its modifier in bits 24-27.
//
// Everything here treats its input as outside input: a text or stream that
// breaks a rule is refused with a message, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d/D3DTypes.h"

namespace platform::d3d {

constexpr DWORD kVertexShaderVersion11 = 0xFFFE0101;
constexpr DWORD kPixelShaderVersion11 = 0xFFFF0101;
constexpr DWORD kShaderEndToken = 0x0000FFFF;
// Longest program (in tokens) and longest declaration the device takes.
constexpr size_t kMaxShaderTokens = 16384;
constexpr size_t kMaxDeclarationTokens = 64;

enum ShaderRegister : int {
    kRegTemp = 0,
    kRegInput = 1,
    kRegConst = 2,
    kRegAddress = 3,  // a0 in vertex shaders, t# in pixel shaders
    kRegRasterOut = 4,  // oPos 0, oFog 1, oPts 2
    kRegColorOut = 5,   // oD#
    kRegTexCoordOut = 6,  // oT#
};

enum ShaderOpcode : DWORD {
    kOpNop = 0, kOpMov, kOpAdd, kOpSub, kOpMad, kOpMul, kOpRcp, kOpRsq, kOpDp3, kOpDp4, kOpMin, kOpMax,
    kOpSlt, kOpSge, kOpExp, kOpLog, kOpLit, kOpDst, kOpLrp, kOpFrc, kOpM4x4, kOpM4x3, kOpM3x4, kOpM3x3,
    kOpM3x2,
    kOpTexCoord = 64, kOpTexKill = 65, kOpTex = 66,
    kOpExpp = 78, kOpLogp = 79, kOpCnd = 80, kOpDef = 81,
};

enum ShaderSourceModifier : int {
    kSrcNone = 0, kSrcNegate, kSrcBias, kSrcBiasNegate, kSrcSign, kSrcSignNegate, kSrcComplement, kSrcX2,
    kSrcX2Negate,
};

struct ShaderParam {
    int type = 0;
    int index = 0;
    bool relative = false;
    int mask = 0xF;        // destinations
    int swizzle = 0xE4;    // sources (identity)
    int modifier = 0;      // sources
    int shift = 0;         // destinations: -1 d2, 1 x2, 2 x4
    bool saturate = false; // destinations
};

struct ShaderInstruction {
    DWORD opcode = 0;
    bool coissue = false;
    ShaderParam dst;
    ShaderParam src[3];
    int sourceCount = 0;
    float values[4] = {};  // def
};

struct ShaderProgram {
    bool pixel = false;
    std::vector<ShaderInstruction> code;
};

// One register of a vertex declaration on stream 0.
enum : DWORD {
    kDeclFloat1 = 0, kDeclFloat2 = 1, kDeclFloat3 = 2, kDeclFloat4 = 3, kDeclColor = 4, kDeclUByte4 = 5,
    kDeclShort2 = 6, kDeclShort4 = 7,
};
struct VertexElement {
    int reg;
    DWORD type;
    UINT offset;
};
struct VertexDeclaration {
    std::vector<VertexElement> elements;
    UINT stride = 0;
};

// Text to tokens. False, with a message naming the line, for any fault.
bool AssembleShaderText(std::string_view text, std::vector<DWORD>& tokens, std::string& error);
// Tokens (at most maxTokens are looked at) to a program; false with a message.
bool ReadShaderTokens(const DWORD* tokens, size_t maxTokens, ShaderProgram& program, std::string& error);
// Tokens of the stream, up to and with the end token; 0 when there is none
// within maxTokens.
size_t ShaderTokenLength(const DWORD* tokens, size_t maxTokens);
bool ReadVertexDeclaration(const DWORD* tokens, size_t maxTokens, VertexDeclaration& declaration,
                           std::string& error);

// GLSL 1.20 (compatibility) sources. The vertex program reads attribute
// "v<n>" at location n and the constants "c[96]"; it writes gl_FrontColor,
// gl_FrontSecondaryColor and gl_TexCoord[0..3]. The pixel program reads
// "pc[8]" and the samplers "s0".."s3".
std::string VertexShaderGlsl(const ShaderProgram& program);
std::string PixelShaderGlsl(const ShaderProgram& program);

}  // namespace platform::d3d
