// libFuzzer target for the shader assembler and the token reader: arbitrary
// bytes as shader text. Accepted text must read back as a program whose GLSL
// can be written; arbitrary bytes as tokens must be read or refused within
// their length.
#include "platform/d3d/ShaderCode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::d3d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<DWORD> tokens;
    std::string error;
    if (AssembleShaderText(std::string_view(reinterpret_cast<const char*>(data), size), tokens, error)) {
        ShaderProgram program;
        if (!ReadShaderTokens(tokens.data(), tokens.size(), program, error))
            std::abort();  // the reader takes whatever the assembler writes
        const std::string glsl = program.pixel ? PixelShaderGlsl(program) : VertexShaderGlsl(program);
        if (glsl.empty())
            std::abort();
    } else if (error.empty() || !tokens.empty()) {
        std::abort();
    }
    std::vector<DWORD> raw(size / 4);
    if (!raw.empty())
        std::memcpy(raw.data(), data, raw.size() * 4);
    ShaderProgram program;
    if (ReadShaderTokens(raw.data(), raw.size(), program, error))
        (void)(program.pixel ? PixelShaderGlsl(program) : VertexShaderGlsl(program));
    VertexDeclaration declaration;
    ReadVertexDeclaration(raw.data(), raw.size(), declaration, error);
    return 0;
}
