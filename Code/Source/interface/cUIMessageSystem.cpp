#include "interface/cUIMessageSystem.h"

cUIMessageSystem& cUIMessageSystem::Get()
{
    static cUIMessageSystem s_System;
    return s_System;
}

cDynArray<uint32_t> gTextColors;

void InitTextColorTable()
{
    static const uint32_t kColors[] = {0xffffffff, 0xfff08700, 0xffffff00, 0xff00b2ff, 0xff33801a, 0xffff4c4c,
                                       0xffbd81ff, 0xff009cff, 0xff00d205, 0xffd6f601, 0xfff7b400, 0xff17cea5,
                                       0xff8686ff, 0xffcccccc, 0xff85ddff, 0xffff957e, 0xffbdc26e, 0xfffcf6d4};
    gTextColors.Clear();
    for (const uint32_t color : kColors)
    {
        bool bPresent = false;
        for (const uint32_t existing : gTextColors)
            bPresent = bPresent || existing == color;
        if (!bPresent)
            gTextColors.Add(color);
    }
}
