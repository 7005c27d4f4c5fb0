// A vertex buffer that can be created again after a device reset, and pools of
// equal buffers that owners borrow for a while.
//
// A borrower holds its wrapper in a variable of its own (cDXVertexBuffer*);
// the variable's address is its owner token. When a pool runs out, the slot
// with the greatest age is lent again and its previous token handed to the new
// borrower's call, so the caller can tell the evicted borrower; after a lost
// device every borrower's variable that still held a pooled wrapper is null.
// A borrower that finds its variable null borrows again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/D3DDevice.h"

class cDXVertexBufferPool;
class cDXVertexBuffer;

using VertexBufferToken = cDXVertexBuffer**;

class cDXVertexBuffer
{
public:
    cDXVertexBuffer() = default;
    ~cDXVertexBuffer() { ReleaseBuffer(); }
    cDXVertexBuffer(const cDXVertexBuffer&) = delete;
    cDXVertexBuffer& operator=(const cDXVertexBuffer&) = delete;

    // Creates the buffer for vertexCount vertices of stride bytes: write-only
    // as asked, software-processed unless bHardware, dynamic ones in
    // D3DPOOL_DEFAULT and the others in D3DPOOL_MANAGED.
    HRESULT initialize(UINT vertexCount, bool bNoFVF, DWORD fvf, UINT stride, bool bHardware, bool bDynamic,
                       bool bWriteOnly, cDXVertexBufferPool* pPool);
    bool Release();
    void ReleaseBuffer();
    // Releases and creates the buffer again with the stored parameters.
    HRESULT Recreate();
    // Gives a pooled wrapper back; returns its slot.
    uint32_t ReturnToPool(VertexBufferToken token);

    // 0 on success; E_FAIL without a buffer. Locks always add D3DLOCK_NOSYSLOCK.
    HRESULT lock(BYTE** ppData, DWORD flags);
    HRESULT LockRange(UINT offset, UINT size, BYTE** ppData, DWORD flags);
    void unlock();

    HRESULT SetAsStream();
    // Draws from the whole buffer with the index buffer through the cache;
    // 0 without a buffer.
    HRESULT renderIndexed(D3DPRIMITIVETYPE type, IDirect3DIndexBuffer8* pIndexBuffer, UINT startIndex,
                          UINT primitiveCount);

    IDirect3DVertexBuffer8* GetBuffer() const { return m_pBuffer; }
    cDXVertexBufferPool* GetPool() const { return m_pPool; }
    uint32_t GetSlot() const { return m_uSlot; }
    VertexBufferToken GetOwnerToken() const { return m_OwnerToken; }
    UINT GetVertexCount() const { return m_uVertexCount; }
    bool IsIndexPreloadPending() const { return m_bIndexPreload; }

private:
    friend class cDXVertexBufferPool;
    HRESULT Create();

    IDirect3DVertexBuffer8* m_pBuffer = nullptr;
    D3DPOOL m_Pool = D3DPOOL_MANAGED;
    DWORD m_dwUsage = 0;
    DWORD m_dwFVF = 0;
    uint16_t m_uStride = 0;
    bool m_bNoFVF = false;
    bool m_bIndexPreload = false;
    cDXVertexBufferPool* m_pPool = nullptr;
    UINT m_uVertexCount = 0;
    uint32_t m_uSlot = 0;
    VertexBufferToken m_OwnerToken = nullptr;
};

class cDXVertexBufferPool
{
public:
    static constexpr uint32_t kFreeAge = 180;

    cDXVertexBufferPool() = default;
    ~cDXVertexBufferPool() { Destroy(); }
    cDXVertexBufferPool(const cDXVertexBufferPool&) = delete;
    cDXVertexBufferPool& operator=(const cDXVertexBufferPool&) = delete;

    // count dynamic-or-not, write-only buffers; the pool joins the
    // program-wide list. False at the first buffer that cannot be created.
    bool Create(uint32_t count, UINT verticesPerBuffer, bool bNoFVF, DWORD fvf, UINT stride, bool bHardware,
                bool bDynamic);
    void Destroy();

    // Lends a buffer to the borrower whose token *pToken is: a free slot from
    // the hint on, else the oldest. *pToken becomes the slot's previous token
    // (the evicted borrower, or null). Null (and *pToken unchanged) for an
    // empty pool.
    cDXVertexBuffer* Allocate(VertexBufferToken* pToken);
    // Frees the wrapper's slot when token is its current one; returns the slot.
    uint32_t Free(cDXVertexBuffer* pWrapper, VertexBufferToken token);
    void Touch(cDXVertexBuffer* pWrapper);
    // Once per frame: every age grows by one.
    void Age();

    void* SetOwnerContext(void* pContext);
    void ClearOwnerContext(void* pContext);

    void ReleaseAll();
    HRESULT RecreateAll();
    static void ReleaseAllPools();
    static HRESULT RecreateAllPools();

    uint32_t GetCount() const { return m_uCount; }
    uint32_t GetHint() const { return m_uHint; }
    uint32_t GetAge(uint32_t slot) const { return m_Ages[slot]; }
    void SetAge(uint32_t slot, uint32_t age)
    {
        m_Ages[slot] = age;
        m_bGreatestKnown = false;
    }
    VertexBufferToken GetToken(uint32_t slot) const { return m_Tokens[slot]; }
    cDXVertexBuffer* GetBuffer(uint32_t slot) { return &m_pBuffers[slot]; }
    bool IsInvalidated() const { return m_bInvalidated; }
    void* GetOwnerContext() const { return m_pOwnerContext; }

private:
    bool Owns(const cDXVertexBuffer* pWrapper) const;
    void FreeSlot(uint32_t slot);
    void SetToken(uint32_t slot, VertexBufferToken token);
    uint32_t OldestFrom(uint32_t from);
    void SetSlotAge(uint32_t slot, uint32_t age);
    void Unlist();

    void* m_pOwnerContext = nullptr;
    bool m_bInvalidated = false;
    std::unique_ptr<cDXVertexBuffer[]> m_pBuffers;
    std::vector<uint32_t> m_Ages;
    std::vector<VertexBufferToken> m_Tokens;
    uint32_t m_uCount = 0;
    uint32_t m_uFree = 0;  // slots without a token
    bool m_bGreatestKnown = false;
    uint32_t m_uGreatest = 0, m_uGreatestCount = 0;
    uint32_t m_uHint = 0;
    cDXVertexBufferPool* m_pNext = nullptr;
    bool m_bListed = false;
};
