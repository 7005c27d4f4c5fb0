/*
 * Copies, clears and stores a portrait's part numbers. The sprites are derived from the parts and
 * are neither copied nor stored. Read gathers into a local array and touches the parts only once
 * the outcome is known.
 */
#include "interface/cNoblePortrait.h"

#include "core/ByteStream.h"
#include "render/cBillboardSprite.h"

// Defined here because the header only declares cBillboardSprite, and the unique_ptr members need
// the full type to delete it.
cNoblePortrait::cNoblePortrait() = default;
cNoblePortrait::~cNoblePortrait() = default;

cNoblePortrait::cNoblePortrait(const cNoblePortrait& other)
{
    *this = other;
}

cNoblePortrait& cNoblePortrait::operator=(const cNoblePortrait& other)
{
    if (this == &other)
        return *this;
    // The old layers show the old parts, so they go before the new parts arrive.
    FreeSprites();
    for (int32_t i = 0; i < kPartCount; ++i)
        m_Parts[i] = other.m_Parts[i];
    return *this;
}

void cNoblePortrait::FreeSprites()
{
    m_pBackgroundSprite.reset();
    m_pColorSprite.reset();
    m_pFaceSprite.reset();
    m_pClothesSprite.reset();
    m_pHairSprite.reset();
}

bool cNoblePortrait::IsUnset() const
{
    for (int32_t part : m_Parts)
        if (part == -1)
            return true;
    return false;
}

void cNoblePortrait::Clear()
{
    for (int32_t& part : m_Parts)
        part = -1;
}

bool cNoblePortrait::Read(cByteReader& r)
{
    int32_t version = 0;
    int32_t parts[kPartCount] = {};
    if (!r.ReadS32(version) || version < 0 || version > kVersion)
    {
        Clear();
        return false;
    }
    // The old values are read just to move the reader past the record, eight int32 after the
    // version, so that what follows is read from the right place.
    if (version < kVersion)
    {
        int32_t dropped = 0;
        for (int32_t i = 0; i < 5; ++i)
            r.ReadS32(parts[i]);
        r.ReadS32(dropped);
        r.ReadS32(parts[5]);
        r.ReadS32(parts[6]);
        for (int32_t& part : parts)
            part = 0;
    }
    else
    {
        for (int32_t& part : parts)
            r.ReadS32(part);
    }
    // One test after the reads covers both forms, so a short old record fails too, although its
    // parts were already set to 0.
    if (r.Failed())
    {
        Clear();
        return false;
    }
    for (int32_t i = 0; i < kPartCount; ++i)
        m_Parts[i] = parts[i];
    return true;
}

void cNoblePortrait::Write(cByteWriter& w) const
{
    w.WriteS32(kVersion);
    for (int32_t part : m_Parts)
        w.WriteS32(part);
}
