/*
 * Wraps Direct3D vertex buffers and lends them out from fixed-size pools. Allocate hands a free
 * slot to an owner token or, when all are lent, takes over the slot with the greatest age; Touch
 * resets an age, Age raises them all, and Free takes a slot back. The wrappers outlive their
 * device buffers: ReleaseAllPools drops the buffers and RecreateAllPools makes them again from the
 * stored parameters, walking a linked list of the pools. Free slots, ages and the cached greatest
 * age must stay in step, so single-slot changes go through SetToken and SetSlotAge.
 */
#include "render/cDXVertexBuffer.h"

#include "render/DirectXInfo.h"
#include "render/cRenderStateManager.h"

namespace
{
cDXVertexBufferPool* s_pPoolList = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// cDXVertexBuffer

HRESULT cDXVertexBuffer::initialize(UINT vertexCount, bool bNoFVF, DWORD fvf, UINT stride, bool bHardware,
                                    bool bDynamic, bool bWriteOnly, cDXVertexBufferPool* pPool)
{
    // Must come first, since Create overwrites m_pBuffer and an old buffer would leak. The
    // parameters are stored in members so that Recreate can repeat the creation without arguments.
    ReleaseBuffer();
    m_dwUsage = (bWriteOnly ? D3DUSAGE_WRITEONLY : 0) | (bHardware ? 0 : D3DUSAGE_SOFTWAREPROCESSING) |
                (bDynamic ? D3DUSAGE_DYNAMIC : 0);
    // Direct3D does not allow dynamic buffers in the managed pool. Default-pool buffers have to be
    // released before a device reset, which is what ReleaseAll is for.
    m_Pool = bDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    m_uVertexCount = vertexCount;
    m_bNoFVF = bNoFVF;
    m_dwFVF = fvf;
    m_uStride = static_cast<uint16_t>(stride);
    const HRESULT hr = Create();
    // Only a buffer that was created gets its pool, and Owns rejects wrappers without one.
    if (SUCCEEDED(hr))
        m_pPool = pPool;
    return hr;
}

HRESULT cDXVertexBuffer::Create()
{
    IDirect3DDevice8* device = DirectXDevice();
    if (!device)
        return E_FAIL;
    return device->CreateVertexBuffer(m_uVertexCount * m_uStride, m_dwUsage, m_bNoFVF ? 0 : m_dwFVF, m_Pool,
                                      &m_pBuffer);
}

bool cDXVertexBuffer::Release()
{
    ReleaseBuffer();
    return true;
}

void cDXVertexBuffer::ReleaseBuffer()
{
    if (m_pBuffer)
    {
        m_pBuffer->Release();
        m_pBuffer = nullptr;
    }
}

HRESULT cDXVertexBuffer::Recreate()
{
    ReleaseBuffer();
    // Makes the next renderIndexed preload its index buffer again.
    m_bIndexPreload = true;
    return Create();
}

uint32_t cDXVertexBuffer::ReturnToPool(VertexBufferToken token)
{
    uint32_t slot = m_uSlot;
    if (m_pPool)
        slot = m_pPool->Free(this, token);
    m_bIndexPreload = true;
    return slot;
}

// Offset 0 with size 0 locks the whole buffer.
HRESULT cDXVertexBuffer::lock(BYTE** ppData, DWORD flags) { return LockRange(0, 0, ppData, flags); }

HRESULT cDXVertexBuffer::LockRange(UINT offset, UINT size, BYTE** ppData, DWORD flags)
{
    if (!m_pBuffer)
        return E_FAIL;
    const HRESULT hr = m_pBuffer->Lock(offset, size, ppData, flags | D3DLOCK_NOSYSLOCK);
    return FAILED(hr) ? hr : D3D_OK;
}

void cDXVertexBuffer::unlock()
{
    if (m_pBuffer)
        m_pBuffer->Unlock();
}

HRESULT cDXVertexBuffer::SetAsStream() { return g_pRenderStateManager->SetStreamSource(0, m_pBuffer, m_uStride); }

HRESULT cDXVertexBuffer::renderIndexed(D3DPRIMITIVETYPE type, IDirect3DIndexBuffer8* pIndexBuffer, UINT startIndex,
                                       UINT primitiveCount)
{
    // A wrapper whose buffer has been released draws nothing and still reports success.
    if (!m_pBuffer)
        return D3D_OK;
    HRESULT hr = SetAsStream();
    if (FAILED(hr))
        return hr;
    if (m_bIndexPreload && pIndexBuffer)
    {
        pIndexBuffer->PreLoad();
        m_bIndexPreload = false;
    }
    hr = g_pRenderStateManager->SetIndices(pIndexBuffer, 0);
    if (FAILED(hr))
        return hr;
    // A buffer with an FVF sets it as the vertex shader, which selects fixed-function processing.
    // Without an FVF the current vertex shader stays, so the caller must have bound one that
    // matches the layout.
    if (!m_bNoFVF)
    {
        hr = g_pRenderStateManager->SetVertexShader(m_dwFVF);
        if (FAILED(hr))
            return hr;
    }
    IDirect3DDevice8* device = g_pRenderStateManager->GetDevice();
    if (!device)
        return E_FAIL;
    return device->DrawIndexedPrimitive(type, 0, m_uVertexCount, startIndex, primitiveCount);
}

// ---------------------------------------------------------------------------
// cDXVertexBufferPool

bool cDXVertexBufferPool::Create(uint32_t count, UINT verticesPerBuffer, bool bNoFVF, DWORD fvf, UINT stride,
                                 bool bHardware, bool bDynamic)
{
    // Also takes the pool off the list, so creating it twice cannot list it twice. It joins again
    // only after every buffer has been made.
    Destroy();
    m_pBuffers = std::make_unique<cDXVertexBuffer[]>(count);
    m_uCount = count;
    m_uHint = 0;
    m_Ages.assign(count, 0xB4B4B4B4u);
    m_bGreatestKnown = false;
    m_Tokens.assign(count, nullptr);
    m_uFree = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        m_pBuffers[i].m_uSlot = i;
        if (FAILED(m_pBuffers[i].initialize(verticesPerBuffer, bNoFVF, fvf, stride, bHardware, bDynamic, true, this)))
            return false;
    }
    m_pNext = s_pPoolList;
    s_pPoolList = this;
    m_bListed = true;
    return true;
}

void cDXVertexBufferPool::Destroy()
{
    for (uint32_t i = 0; i < m_uCount; ++i)
        m_pBuffers[i].ReleaseBuffer();
    // Wrapper pointers handed out by Allocate point into this array and become invalid here.
    m_pBuffers.reset();
    m_Ages.clear();
    m_bGreatestKnown = false;
    m_Tokens.clear();
    m_uFree = 0;
    m_uCount = 0;
    m_uHint = 0;
    Unlist();
}

void cDXVertexBufferPool::Unlist()
{
    if (!m_bListed)
        return;
    // Walks the links themselves rather than the pools, so removing the head needs no special
    // case.
    for (cDXVertexBufferPool** p = &s_pPoolList; *p; p = &(*p)->m_pNext)
        if (*p == this)
        {
            *p = m_pNext;
            break;
        }
    m_pNext = nullptr;
    m_bListed = false;
}

bool cDXVertexBufferPool::Owns(const cDXVertexBuffer* pWrapper) const
{
    // The address comparison comes last because it needs a slot within range; it rejects a copied
    // wrapper that carries the same pool and slot.
    return pWrapper && pWrapper->m_pPool == this && pWrapper->m_uSlot < m_uCount &&
           &m_pBuffers[pWrapper->m_uSlot] == pWrapper;
}

// The token works both ways: the caller passes its own and gets back the one that held the slot,
// null if it was free, so it can tell who lost the buffer.
cDXVertexBuffer* cDXVertexBufferPool::Allocate(VertexBufferToken* pToken)
{
    if (m_uCount == 0)
        return nullptr;
    const uint32_t h = m_uHint < m_uCount ? m_uHint : 0;
    int64_t chosen = -1, oldest = -1;
    auto scan = [&](uint32_t from, uint32_t to) {  // to inclusive
        for (uint32_t i = from; i <= to && i < m_uCount; ++i)
        {
            if (!m_Tokens[i])
            {
                chosen = i;
                return;
            }
            if (oldest < 0 || m_Ages[i] > m_Ages[oldest])
                oldest = i;
        }
    };
    // The search starts at the hint, goes on to the end and then wraps. With 4 slots, hint 2 and
    // only slot 0 free, it tries 2, 3, then 0, and leaves the hint at 1.
    if (!m_Tokens[h])
        chosen = h;
    else if (m_uFree == 0)
        chosen = OldestFrom(h + 1);
    else
    {
        if (h + 1 < m_uCount)
            scan(h + 1, m_uCount - 1);
        if (chosen < 0)
            scan(0, h);
        if (chosen < 0)
            chosen = oldest;
    }
    const uint32_t slot = static_cast<uint32_t>(chosen);
    const VertexBufferToken previous = m_Tokens[slot];
    SetToken(slot, *pToken);
    m_pBuffers[slot].m_OwnerToken = *pToken;
    SetSlotAge(slot, 0);
    *pToken = previous;
    m_uHint = slot + 1 < m_uCount ? slot + 1 : 0;
    return &m_pBuffers[slot];
}

void cDXVertexBufferPool::SetToken(uint32_t slot, VertexBufferToken token)
{
    // m_uFree equals the number of null tokens. Replacing one owner by another leaves it
    // unchanged.
    if (!m_Tokens[slot] && token)
        --m_uFree;
    else if (m_Tokens[slot] && !token)
        ++m_uFree;
    m_Tokens[slot] = token;
}

// The greatest age and how many slots have it are kept while ages change one
// slot at a time, and worked out again after anything else (the frame's
// ageing, a set age).
void cDXVertexBufferPool::SetSlotAge(uint32_t slot, uint32_t age)
{
    // Reads the old age, so it must run before the new one is stored. With ages {5, 5, 3} the
    // count is 2; setting slots 0 and 1 to 0 brings it to 0, and OldestFrom has to search afresh.
    if (m_bGreatestKnown)
    {
        if (m_Ages[slot] == m_uGreatest)
            --m_uGreatestCount;
        if (age > m_uGreatest)
            m_uGreatest = age, m_uGreatestCount = 1;
        else if (age == m_uGreatest)
            ++m_uGreatestCount;
        if (m_uGreatestCount == 0)
            m_bGreatestKnown = false;
    }
    m_Ages[slot] = age;
}

// With every slot lent: the first slot of the greatest age in the order
// from, from + 1, ..., wrapping round.
uint32_t cDXVertexBufferPool::OldestFrom(uint32_t from)
{
    const uint32_t* ages = m_Ages.data();
    if (!m_bGreatestKnown)
    {
        m_uGreatest = 0, m_uGreatestCount = 0;
        for (uint32_t i = 0; i < m_uCount; ++i)
            if (ages[i] > m_uGreatest)
                m_uGreatest = ages[i], m_uGreatestCount = 1;
            else if (ages[i] == m_uGreatest)
                ++m_uGreatestCount;
        m_bGreatestKnown = true;
    }
    // With ages {3, 7, 7, 1}, from = 2 finds slot 2, while from = 3 wraps round and finds slot 1.
    if (from >= m_uCount)
        from = 0;
    for (uint32_t i = from; i < m_uCount; ++i)
        if (ages[i] == m_uGreatest)
            return i;
    for (uint32_t i = 0; i < from; ++i)
        if (ages[i] == m_uGreatest)
            return i;
    return from;
}

void cDXVertexBufferPool::FreeSlot(uint32_t slot)
{
    SetSlotAge(slot, kFreeAge);
    SetToken(slot, nullptr);
    m_pBuffers[slot].m_OwnerToken = nullptr;
}

uint32_t cDXVertexBufferPool::Free(cDXVertexBuffer* pWrapper, VertexBufferToken token)
{
    if (!Owns(pWrapper))
        return pWrapper ? pWrapper->m_uSlot : 0;
    const uint32_t slot = pWrapper->m_uSlot;
    // Only the current holder can free the slot. If another owner has taken it over since, a late
    // return changes nothing.
    if (m_Tokens[slot] == token)
        FreeSlot(slot);
    return slot;
}

void cDXVertexBufferPool::Touch(cDXVertexBuffer* pWrapper)
{
    if (Owns(pWrapper))
        SetSlotAge(pWrapper->m_uSlot, 0);
}

void cDXVertexBufferPool::Age()
{
    for (uint32_t i = 0; i < m_uCount; ++i)
    {
        ++m_Ages[i];
        m_bGreatestKnown = false;
        // The hint ends on the last slot whose age is not 0, normally the last of the pool, so the
        // next Allocate looks there first and then wraps to slot 0.
        if (m_Ages[i] != 0)
            m_uHint = i;
    }
}

void* cDXVertexBufferPool::SetOwnerContext(void* pContext)
{
    if ((pContext == m_pOwnerContext && !m_bInvalidated) || !m_pOwnerContext)
        return nullptr;
    void* previous = m_pOwnerContext;
    m_pOwnerContext = pContext;
    m_bInvalidated = false;
    // Slots lent under the old context are all taken back, but the device buffers stay for reuse.
    for (uint32_t i = 0; i < m_uCount; ++i)
        FreeSlot(i);
    return previous;
}

void cDXVertexBufferPool::ClearOwnerContext(void* pContext)
{
    if (pContext == m_pOwnerContext)
        SetOwnerContext(nullptr);
}

void cDXVertexBufferPool::ReleaseAll()
{
    for (uint32_t i = 0; i < m_uCount; ++i)
    {
        cDXVertexBuffer* wrapper = &m_pBuffers[i];
        // A token is the address of the owner's wrapper pointer, so it must stay valid while the
        // slot is lent. The pointer is cleared only if it still refers to this wrapper.
        if (m_Tokens[i] && *m_Tokens[i] == wrapper)
            *m_Tokens[i] = nullptr;
        FreeSlot(i);
        wrapper->ReleaseBuffer();
    }
    m_bInvalidated = true;
}

HRESULT cDXVertexBufferPool::RecreateAll()
{
    for (uint32_t i = 0; i < m_uCount; ++i)
    {
        const HRESULT hr = m_pBuffers[i].Recreate();
        if (FAILED(hr))
        {
            // One failure releases the buffers already made, so the pool is not left half filled.
            ReleaseAll();
            return hr;
        }
    }
    return D3D_OK;
}

void cDXVertexBufferPool::ReleaseAllPools()
{
    for (cDXVertexBufferPool* p = s_pPoolList; p; p = p->m_pNext)
        p->ReleaseAll();
}

HRESULT cDXVertexBufferPool::RecreateAllPools()
{
    for (cDXVertexBufferPool* p = s_pPoolList; p; p = p->m_pNext)
    {
        const HRESULT hr = p->RecreateAll();
        // Stops at the first failure; pools further down the list stay released until a later
        // call.
        if (FAILED(hr))
            return hr;
    }
    return D3D_OK;
}
