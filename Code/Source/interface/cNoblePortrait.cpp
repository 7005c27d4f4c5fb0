#include "interface/cNoblePortrait.h"

#include "core/ByteStream.h"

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
