// The D3DX shader assembler: vertex and pixel shader text of version 1.0 and
// 1.1 (see ShaderCode.h for what it takes) to the token stream the device's
// CreateVertexShader and CreatePixelShader read. File names are game paths
// read through the core file layer; a file over kMaxShaderFileBytes is refused.
#pragma once

#include "platform/d3d/D3DXTexture.h"

// A block of bytes the assembler hands out (the code, or the error text
// with its terminating zero).
struct ID3DXBuffer : IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

constexpr size_t kMaxShaderFileBytes = 256 * 1024;

// The constants buffer is not made (it is null when asked for); errors, when
// asked for, get the message on failure. D3DXERR_INVALIDDATA for text the
// assembler refuses, D3DERR_INVALIDCALL for null arguments, E_FAIL for a
// file that cannot be read.
HRESULT D3DXAssembleShader(const void* srcData, UINT srcDataLen, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors);
HRESULT D3DXAssembleShaderFromFileA(const char* srcFile, DWORD flags, ID3DXBuffer** constants,
                                    ID3DXBuffer** compiledShader, ID3DXBuffer** compilationErrors);
