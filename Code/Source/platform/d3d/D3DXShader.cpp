/*
 * Assembles shader text into a token stream and hands back code or error text in reference-counted
 * buffers. The file variant reads the text, then passes it to the memory variant, so both share
 * the same assembly and error path. A caller owns each buffer it receives and must release it. The
 * flags reach the memory variant but have no effect there.
 */
#include "platform/d3d/D3DXShader.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/TextUtil.h"
#include "platform/d3d/ImageReader.h"
#include "platform/d3d/ShaderCode.h"

namespace {

class Buffer final : public ID3DXBuffer {
public:
    explicit Buffer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because the member must not be read once the object has
        // deleted itself.
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    // Valid only while the buffer is alive.
    void* GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    // Starts at 1 for the creator, whose reference passes to the caller; a single Release then
    // frees the buffer.
    ULONG refs_ = 1;
};

void GiveError(ID3DXBuffer** errors, const std::string& message)
{
    if (!errors)
        return;
    std::vector<uint8_t> bytes(message.begin(), message.end());
    // The terminating zero lets callers read the text as a C string. It is counted in the size:
    // "bad" takes 4 bytes.
    bytes.push_back(0);
    *errors = new Buffer(std::move(bytes));
}

}  // namespace

HRESULT D3DXAssembleShader(const void* srcData, UINT srcDataLen, DWORD, ID3DXBuffer** constants,
                           ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors)
{
    // Cleared ahead of the argument check, so these optional outputs are null on every failure
    // that sets no message.
    if (constants)
        *constants = nullptr;
    if (compilationErrors)
        *compilationErrors = nullptr;
    // Null text is accepted with a length of 0 and goes to the assembler as empty text.
    if (!compiledShader || (!srcData && srcDataLen))
        return D3DERR_INVALIDCALL;
    *compiledShader = nullptr;
    std::vector<DWORD> tokens;
    std::string error;
    if (!platform::d3d::AssembleShaderText(std::string_view(static_cast<const char*>(srcData), srcDataLen), tokens,
                                           error)) {
        GiveError(compilationErrors, error);
        return D3DXERR_INVALIDDATA;
    }
    // Each token takes 4 bytes, so 5 tokens make a 20-byte buffer.
    std::vector<uint8_t> bytes(tokens.size() * 4);
    std::memcpy(bytes.data(), tokens.data(), bytes.size());
    *compiledShader = new Buffer(std::move(bytes));
    return D3D_OK;
}

HRESULT D3DXAssembleShaderFromFileA(const char* srcFile, DWORD flags, ID3DXBuffer** constants,
                                    ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors)
{
    // Repeated here because a bad argument or a failed read returns before D3DXAssembleShader
    // could clear them.
    if (constants)
        *constants = nullptr;
    if (compilationErrors)
        *compilationErrors = nullptr;
    if (!srcFile || !compiledShader)
        return D3DERR_INVALIDCALL;
    *compiledShader = nullptr;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::d3d::ReadBoundedFile(Cp1252ToU16(srcFile), kMaxShaderFileBytes, bytes, error)) {
        GiveError(compilationErrors, std::string(srcFile) + ": " + error);
        return E_FAIL;
    }
    return D3DXAssembleShader(bytes.data(), UINT(bytes.size()), flags, constants, compiledShader, compilationErrors);
}
