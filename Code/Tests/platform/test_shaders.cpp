// The shader assembler, the token reader, vertex declarations, the device's
// shader calls on the null back end and the GLSL the gl back end compiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXShader.h"
#include "platform/d3d/ShaderCode.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

namespace {

using namespace platform::d3d;

// A refusal is recorded with EXPECT_TRUE and does not stop the caller, which then gets whatever
// tokens hold. The assembler empties the vector when it fails, so a test that indexes the result
// has to assert its size first.
std::vector<DWORD> Assemble(const std::string& text)
{
    std::vector<DWORD> tokens;
    std::string error;
    EXPECT_TRUE(AssembleShaderText(text, tokens, error)) << text << "\n" << error;
    return tokens;
}

TEST(ShaderAssembler, WritesTheTokensOfEachOperandForm)
{
    // The text mixes both comment styles, indentation, an omitted mask or swizzle, partial masks,
    // a negated source and relative addressing, so one comparison of the whole vector covers every
    // token position as well as the bits.
    const std::vector<DWORD> t = Assemble(
        "vs.1.1 ; comment\n"
        "  // a line comment\n"
        "m4x4 oPos, v0, c4\n"
        "mov r1.xz, -r2.yyww\n"
        "mov a0.x, r0.x\n"
        "add oD0, c[a0.x + 24], c[2]\n"
        "mov oT3.xy, v7\n"
        "max oFog.x, r0.w, c0\n");
    // Parameter tokens have bit 31 set, the register type in bits 28 to 30 and the number in the
    // low bits. A destination keeps its mask at bit 16, so xz is 1 + 4 = 5. A source keeps two
    // bits per component there: yyww is 1 + 4 + 48 + 192 = 0xF5, and an omitted swizzle is xyzw,
    // 0xE4. In 0xA0E42018 the bit 0x2000 marks relative addressing and 0x18 is the offset 24.
    const std::vector<DWORD> expected = {
        kVertexShaderVersion11,
        kOpM4x4, 0x800F0000u | 0x40000000u, 0x80E40000u | 0x10000000u, 0x80E40004u | 0x20000000u,
        kOpMov, 0x80050001u, 0x81F50002u,  // mask x z; swizzle y y w w, negated
        kOpMov, 0xB0010000u, 0x80000000u,  // a0.x; r0.x replicates x
        kOpAdd, 0xD00F0000u, 0xA0E42018u, 0xA0E40002u,
        kOpMov, 0xE0030003u, 0x90E40007u,
        kOpMax, 0xC0010001u, 0x80FF0000u, 0xA0E40000u,
        kShaderEndToken,
    };
    EXPECT_EQ(t, expected);

    const std::vector<DWORD> p = Assemble(
        "ps.1.1\n"
        "def c5, 1.0, -0.5, 0, 2\n"
        "tex t0\n"
        "mul_x2_sat r0.rgb, t0_bx2, 1-v0\n"
        "+mov r0.a, -c1_bias.b\n");
    // The terms are the version, def with its destination and four floats, tex, mul, mov and the
    // end token, 17 in all. The assertion has to stop the test on a mismatch, because the fixed
    // indices up to p[15] below depend on this layout.
    ASSERT_EQ(p.size(), 1u + 6 + 2 + 4 + 3 + 1);
    EXPECT_EQ(p[0], kPixelShaderVersion11);
    EXPECT_EQ(p[1], DWORD(kOpDef));
    EXPECT_EQ(p[2], 0xA00F0005u);
    float values[4];
    // def stores its numbers as raw float bits in p[3] to p[6], so they are copied out bytewise
    // and not converted from integers. values[1] is then the second number, -0.5.
    std::memcpy(values, &p[3], 16);
    EXPECT_EQ(values[1], -0.5f);
    EXPECT_EQ(p[7], DWORD(kOpTex));
    EXPECT_EQ(p[8], 0xB00F0000u);
    EXPECT_EQ(p[9], DWORD(kOpMul));
    EXPECT_EQ(p[10], 0x81170000u);              // mask rgb, saturate, shift x2
    EXPECT_EQ(p[11], 0xB4E40000u);              // t0, bx2
    EXPECT_EQ(p[12], 0x96E40000u);              // v0, 1 - x
    EXPECT_EQ(p[13], DWORD(kOpMov) | 1u << 30);  // co-issued
    // The top digits A3 combine the constant register type with modifier 3, negated bias. The
    // swizzle byte 0xAA is component 2 four times, 2 + 8 + 32 + 128, which is how a lone .b is
    // replicated.
    EXPECT_EQ(p[15], 0xA3AA0001u);              // c1.b replicated, bias negated
}

TEST(ShaderAssembler, RefusesBrokenTextWithTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Each row breaks one rule of otherwise plausible text. Several sit just past a limit: r12,
    // c96 and v16 in a vertex shader and r2 in a pixel shader are the first numbers refused.
    // Others use a form that belongs to the other shader kind, such as tex under vs.1.1 or m4x4
    // under ps.1.1.
    const Case cases[] = {
        {"", "no version"},
        {"mov r0, v0\n", "line 1: expected vs.1.1"},
        {"vs.2.0\n", "line 1"},
        {"vs.1.1\nfoo r0, v0\n", "line 2: unknown instruction 'foo'"},
        {"vs.1.1\nmov r0\n", "line 2: mov takes 2 operands"},
        {"vs.1.1\nmov r0, v0, v1\n", "takes 2 operands"},
        {"vs.1.1\nmov r12, v0\n", "unknown register 'r12'"},
        {"vs.1.1\nmov r0, c96\n", "unknown register"},
        {"vs.1.1\nmov r0, v16\n", "unknown register"},
        {"vs.1.1\nmov v0, r0\n", "cannot be written"},
        {"vs.1.1\nmov c0, r0\n", "cannot be written"},
        {"vs.1.1\nmov r0, oPos\n", "cannot be read"},
        {"vs.1.1\nmov r0.yx, v0\n", "bad write mask"},
        {"vs.1.1\nmov r0.q, v0\n", "bad write mask"},
        {"vs.1.1\nmov r0, v0.xyzwx\n", "bad swizzle"},
        {"vs.1.1\nmov r0, v0.\n", "bad swizzle"},
        {"vs.1.1\nmov_sat r0, v0\n", "instruction modifier in a vertex shader"},
        {"vs.1.1\nmov r0, v0_bx2\n", "source modifier in a vertex shader"},
        {"vs.1.1\nadd a0.x, r0, r1\n", "a0 is written only by mov a0.x"},
        {"vs.1.1\ntex t0\n", "unknown instruction 'tex'"},
        {"ps.1.1\nm4x4 r0, v0, c0\n", "unknown instruction"},
        {"ps.1.1\nmov r2, v0\n", "unknown register 'r2'"},
        {"ps.1.1\nmov r0, c[a0.x + 1]\n", "unknown register"},
        {"ps.1.1\ntex r0\n", "needs a texture register"},
        {"ps.1.1\ndef r0, 1, 2, 3, 4\n", "def needs a constant register"},
        {"ps.1.1\ndef c0, 1, x, 3, 4\n", "bad number 'x'"},
        {"ps.1.1\nmul_x3 r0, v0, v1\n", "unknown instruction modifier '_x3'"},
        {"ps.1.1\nmov r0, 1-v0_bx2\n", "bad source modifier"},
    };
    for (const Case& c : cases) {
        // The vector starts out filled so that the emptiness check below proves the assembler
        // clears its output on failure. An empty one would pass even if it were left untouched.
        std::vector<DWORD> tokens{1, 2, 3};
        std::string error;
        EXPECT_FALSE(AssembleShaderText(c.text, tokens, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
        EXPECT_TRUE(tokens.empty());
    }
    // A program longer than the device takes is refused, not truncated.
    std::string longText = "vs.1.1\n";
    // Each mov takes three tokens, an opcode and two parameters, so the loop asks for 18000 tokens
    // besides the version and the end. Every line is valid by itself, which leaves the length as
    // the reason for the refusal.
    for (int i = 0; i < 6000; ++i)
        longText += "mov r0, v0\n";
    std::vector<DWORD> tokens;
    std::string error;
    EXPECT_FALSE(AssembleShaderText(longText, tokens, error));
    EXPECT_NE(error.find("program too long"), std::string::npos);
}

TEST(ShaderTokens, ReadBackWhatTheAssemblerWroteAndRefuseDamage)
{
    // The tokens are the version at 0, mov at 1 with its destination at 2 and source at 3, then
    // mad with four parameters and the end token. The damaged copies below patch indices 1 to 3,
    // so a change to the first instruction of this text has to be carried over to them.
    const std::vector<DWORD> good = Assemble("vs.1.1\nmov a0.x, v1.x\nmad r0, v0, c[a0.x + 3], -c2\n");
    ShaderProgram program;
    std::string error;
    ASSERT_TRUE(ReadShaderTokens(good.data(), good.size(), program, error)) << error;
    EXPECT_FALSE(program.pixel);
    ASSERT_EQ(program.code.size(), 2u);
    EXPECT_EQ(program.code[1].opcode, DWORD(kOpMad));
    EXPECT_EQ(program.code[1].sourceCount, 3);
    EXPECT_TRUE(program.code[1].src[1].relative);
    // The index of a relative operand is the constant offset alone: c[a0.x + 3] reads back as
    // index 3 with the relative flag set, and the address register's value is added when the
    // shader runs.
    EXPECT_EQ(program.code[1].src[1].index, 3);
    EXPECT_EQ(program.code[1].src[2].modifier, int(kSrcNegate));

    struct Case {
        const char* what;
        std::vector<DWORD> tokens;
    };
    std::vector<DWORD> noEnd(good.begin(), good.end() - 1);
    std::vector<DWORD> cut = {good[0], good[1], good[2], kShaderEndToken};  // mov without its source
    std::vector<DWORD> badOp = good;
    badOp[1] = 0x1234;
    std::vector<DWORD> badReg = good;
    badReg[2] = 0x800F000Cu;  // r12
    std::vector<DWORD> notParam = good;
    notParam[3] = 0x00E40000u;  // bit 31 clear
    std::vector<DWORD> pixelOp = good;
    pixelOp[1] = kOpTex;
    // Each stream differs from an accepted one in a single way, so a refusal points to one check
    // of the reader. The empty vector passes length 0 and possibly a null pointer, so the length
    // has to be looked at before the version token is read.
    const Case cases[] = {
        {"no end token", noEnd},        {"instruction cut short", cut}, {"unknown opcode", badOp},
        {"register out of range", badReg}, {"not a parameter", notParam}, {"pixel opcode", pixelOp},
        {"bad version", {0xFFFE0200u, kShaderEndToken}}, {"empty", {}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ReadShaderTokens(c.tokens.data(), c.tokens.size(), program, error)) << c.what;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ShaderTokens, DeclarationsGiveRegistersOffsetsAndStride)
{
    // The first token selects stream 0, the next three declare registers 0, 6 and 7, and
    // 0xFFFFFFFF ends the list. Bits 16 and up of an element hold its type: three floats take 12
    // bytes, a colour 4 and two floats 8. The offsets are running sums, 0, 12 and 16, and the
    // stride is 24.
    const DWORD decl[] = {0x20000000u, 0x40020000u, 0x40040006u, 0x40010007u, 0xFFFFFFFFu};
    VertexDeclaration d;
    std::string error;
    ASSERT_TRUE(ReadVertexDeclaration(decl, 5, d, error)) << error;
    ASSERT_EQ(d.elements.size(), 3u);
    EXPECT_EQ(d.elements[1].reg, 6);
    EXPECT_EQ(d.elements[1].type, DWORD(kDeclColor));
    EXPECT_EQ(d.elements[1].offset, 12u);
    EXPECT_EQ(d.elements[2].offset, 16u);
    EXPECT_EQ(d.stride, 24u);
    // The refused declarations are an element before any stream token, an element type that does
    // not exist, a list whose given length runs out before the end token, and a null pointer.
    const DWORD noStream[] = {0x40020000u, 0xFFFFFFFFu};
    const DWORD badType[] = {0x20000000u, 0x40090000u, 0xFFFFFFFFu};
    const DWORD noEnd[] = {0x20000000u, 0x40020000u};
    EXPECT_FALSE(ReadVertexDeclaration(noStream, 2, d, error));
    EXPECT_FALSE(ReadVertexDeclaration(badType, 3, d, error));
    EXPECT_FALSE(ReadVertexDeclaration(noEnd, 2, d, error));
    EXPECT_FALSE(ReadVertexDeclaration(nullptr, 2, d, error));
}

TEST(ShaderTokens, GlslReadsTheRegistersTheProgramNames)
{
    ShaderProgram vs, ps;
    std::string error;
    std::vector<DWORD> v = Assemble("vs.1.1\nmov a0.x, v2.z\nm4x3 r1.xyz, v0, c[a0.x + 24]\nmov oPos, r1\n"
                                    "rcp r2.x, r1.w\nmov oFog.x, r2.x\n");
    ASSERT_TRUE(ReadShaderTokens(v.data(), v.size(), vs, error));
    const std::string vertex = VertexShaderGlsl(vs);
    // m4x3 reads three consecutive constants, so c[a0.x + 24] ends at offset 26, and the clamp
    // keeps a computed index inside the 96 registers. The expression 2.0 * oPos.z - oPos.w turns
    // Direct3D depth, 0 to w, into OpenGL's -w to w: z = 0 gives -w and z = w gives w.
    for (const char* part : {"uniform vec4 c[96];", "attribute vec4 v0;", "a0.x = floor((v2.zzzz).x);",
                             "c[clamp(int(a0.x) + 26, 0, 95)]", "oFog = (", "2.0 * oPos.z - oPos.w", "Rcp("})
        EXPECT_NE(vertex.find(part), std::string::npos) << part << "\n" << vertex;
    std::vector<DWORD> p = Assemble("ps.1.1\ndef c3, 1, 0, 0, 1\ntex t1\ncnd r0, r0.a, t1, c3\n"
                                    "lrp_sat r0.rgb, v0, r0, 1-c2\ntexkill t2\n");
    ASSERT_TRUE(ReadShaderTokens(p.data(), p.size(), ps, error));
    const std::string pixel = PixelShaderGlsl(ps);
    // def becomes an assignment to k[3]. cnd takes its second operand where r0.a is above 0.5,
    // otherwise the third. lrp lists the weight first and GLSL's mix takes it last, so v0, r0,
    // 1-c2 comes out in reverse order. The parts are searched as substrings, so the text around
    // them may change freely.
    for (const char* part : {"k[3] = vec4(1, 0, 0, 1);", "t1.xyzw = (texture2D(s1, gl_TexCoord[1].xy)).xyzw;",
                             "r0.wwww).w > 0.5 ? t1 : k[3]", "mix((vec4(1.0) - k[2]), r0, gl_Color)",
                             "discard", "gl_FragColor = clamp(r0"})
        EXPECT_NE(pixel.find(part), std::string::npos) << part << "\n" << pixel;
}

LRESULT ShaderWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Gives each test a device on the null back end, a hidden-from-the-desktop window to own it, and
// the record in which that back end notes its calls and draws.
class NullShaderDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::win::SetHeadless(true);
        platform::win::ResetForTests();
        ResetNullAdapter();
        // The back end is chosen before Direct3DCreate8 so that the device created below comes
        // from it. The headless switch likewise precedes the window.
        SelectBackend(Backend::Null);
        WNDCLASS wc{0, ShaderWindowProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "ShaderTest"};
        RegisterClass(&wc);
        HWND hwnd = CreateWindowEx(0, "ShaderTest", "", WS_CAPTION, 0, 0, 64, 64, HWND(), HMENU(), HINSTANCE(),
                                   nullptr);
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = hwnd;
        p.Windowed = TRUE;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev_), D3D_OK);
        rec_ = GetNullRecord(dev_);
    }
    void TearDown() override
    {
        // TearDown also runs after an assertion in SetUp has failed, when either pointer may still
        // be null. The default back end is then restored so that later tests do not inherit the
        // null one.
        if (dev_)
            dev_->Release();
        if (d3d_)
            d3d_->Release();
        SelectBackend(Backend::Default);
        platform::win::ResetForTests();
    }

    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* dev_ = nullptr;
    NullRecord* rec_ = nullptr;
};

TEST_F(NullShaderDevice, CreatesBindsFeedsAndDrawsThroughShaders)
{
    ID3DXBuffer* vsCode = nullptr;
    ID3DXBuffer* psCode = nullptr;
    const std::string vsText = "vs.1.1\nm4x4 oPos, v0, c4\nmov oD0, v6\n";
    const std::string psText = "ps.1.1\nmov r0, v0\n";
    ASSERT_EQ(D3DXAssembleShader(vsText.data(), UINT(vsText.size()), 0, nullptr, &vsCode, nullptr), D3D_OK);
    ASSERT_EQ(D3DXAssembleShader(psText.data(), UINT(psText.size()), 0, nullptr, &psCode, nullptr), D3D_OK);
    const DWORD decl[] = {0x20000000u, 0x40020000u, 0x40040006u, 0xFFFFFFFFu};
    DWORD vs = 0, vs2 = 0, ps = 0;
    const DWORD* vsTokens = static_cast<const DWORD*>(vsCode->GetBufferPointer());
    const DWORD* psTokens = static_cast<const DWORD*>(psCode->GetBufferPointer());
    ASSERT_EQ(dev_->CreateVertexShader(decl, vsTokens, &vs, 0), D3D_OK);
    ASSERT_EQ(dev_->CreateVertexShader(decl, vsTokens, &vs2, 0), D3D_OK);
    ASSERT_EQ(dev_->CreatePixelShader(psTokens, &ps), D3D_OK);
    // SetVertexShader takes either a fixed vertex format or a shader handle in the same DWORD. The
    // low bit, which no vertex format uses, tells a handle apart.
    EXPECT_EQ(vs & 1u, 1u);
    EXPECT_NE(vs, vs2);
    EXPECT_NE(ps, 0u);
    // A vertex program is not a pixel program, and the other way round.
    DWORD bad = 0;
    EXPECT_EQ(dev_->CreatePixelShader(vsTokens, &bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev_->CreateVertexShader(decl, psTokens, &bad, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev_->CreateVertexShader(nullptr, vsTokens, &bad, 0), D3DERR_INVALIDCALL);
    // The code buffers go before the shaders are bound and drawn with, so the device must not
    // depend on them after creation.
    vsCode->Release();
    psCode->Release();

    // Constants: 96 vertex, 8 pixel registers, read back as written.
    const float four[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    EXPECT_EQ(dev_->SetVertexShaderConstant(92, four, 4), D3D_OK);
    // Registers 92 to 95 are the last four, so a write of four from 93 would reach 96. It has to
    // be refused whole: the read from 92 below still finds the first write unchanged.
    EXPECT_EQ(dev_->SetVertexShaderConstant(93, four, 4), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev_->SetPixelShaderConstant(7, four, 1), D3D_OK);
    EXPECT_EQ(dev_->SetPixelShaderConstant(8, four, 1), D3DERR_INVALIDCALL);
    float back[4][4] = {};
    EXPECT_EQ(dev_->GetVertexShaderConstant(92, back, 4), D3D_OK);
    EXPECT_EQ(std::memcmp(back, four, sizeof four), 0);
    EXPECT_EQ(dev_->GetPixelShaderConstant(7, back, 1), D3D_OK);
    EXPECT_EQ(back[0][3], 4.0f);

    EXPECT_EQ(dev_->SetVertexShader(vs | 0x100), D3DERR_INVALIDCALL);  // never created
    EXPECT_EQ(dev_->SetPixelShader(ps + 5), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev_->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(dev_->SetPixelShader(ps), D3D_OK);
    struct V {
        float x, y, z;
        D3DCOLOR c;
    } tri[3] = {{0, 0, 0, 0xFFFF0000}, {1, 0, 0, 0xFF00FF00}, {0, 1, 0, 0xFF0000FF}};
    ASSERT_EQ(dev_->BeginScene(), D3D_OK);
    EXPECT_EQ(dev_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V)), D3D_OK);
    ASSERT_EQ(dev_->EndScene(), D3D_OK);
    ASSERT_EQ(rec_->draws.size(), 1u);
    // The record keeps the bound vertex shader value in fvf, which for a programmable draw is the
    // handle and not a vertex format.
    EXPECT_EQ(rec_->draws[0].fvf, vs);

    // A deleted shader's handle is refused and unbinds; its slot is reused.
    EXPECT_EQ(dev_->DeleteVertexShader(vs), D3D_OK);
    EXPECT_EQ(dev_->DeleteVertexShader(vs), D3DERR_INVALIDCALL);
    // Starting at 7 shows that the getter itself wrote the 0, meaning that nothing is bound after
    // the deletion. The variable is 0 already when it serves the pixel shader below.
    DWORD current = 7;
    dev_->GetVertexShader(&current);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(dev_->SetVertexShader(vs), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev_->DeletePixelShader(ps), D3D_OK);
    dev_->GetPixelShader(&current);
    EXPECT_EQ(current, 0u);
    // The string spells 0x00000001, the handle padded to eight hex digits. It relies on vs being
    // the first vertex shader created on this device.
    EXPECT_TRUE(rec_->Contains("DeleteVertexShader(0x" + std::string(8 - 1, '0') + "1)"));
}

TEST(ShaderAssembler, HandsBackTheErrorTextAndRefusesMissingFiles)
{
    // The pointer starts as a value that is not null, so the check below proves that a failed call
    // resets it. It must never be dereferenced or released.
    ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* errors = nullptr;
    const std::string text = "vs.1.1\nmov r0, q7\n";
    EXPECT_EQ(D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &code, &errors), D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), "line 2: unknown register 'q7'");
    errors->Release();
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Graphics\\NoSuchShader.vsh", 0, nullptr, &code, nullptr), E_FAIL);
    EXPECT_EQ(D3DXAssembleShader(nullptr, 4, 0, nullptr, &code, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
