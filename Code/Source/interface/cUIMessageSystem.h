// The on-screen message log that game events post to. Only its hold flag
// (Space holds the messages on screen), clearing and its tick count (the age
// of the messages, which do not age out yet) are here so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cDynArray.h"
#include "core/cLogFile.h"
#include "interface/cUIMessageEvent.h"

class cUIMessageSystem
{
public:
    static cUIMessageSystem& Get();

    void Clear() { m_Posted.clear(), m_Events.clear(); }
    // Posts a text to the on-screen message log.
    void PostUIMessage(const char16_t* pText) { m_Posted.emplace_back(pText ? pText : u""); }

    // The per-tick update of the messages on screen.
    void Update() { ++m_iTicks; }

    std::vector<std::u16string> m_Posted;
    int32_t m_iTicks = 0;
    // "Logs\messages.txt", started with the game object's logs and closed
    // again: the game's diagnostics append to the same file.
    cLogFile m_Log;

    uint8_t m_bHold = 0;

    // An event message for the houses it names; kept until its text and
    // placement come with the on-screen messages.
    void PostEventMessage(const cUIMessageEvent& event) { m_Events.push_back(event); }
    std::vector<cUIMessageEvent> m_Events;
};

// The text colours (32-bit ARGB) of the interface's messages and screens,
// filled once at start-up by InitTextColorTable.
extern cDynArray<uint32_t> gTextColors;
// Empties the table and appends the fixed colours, each only once.
void InitTextColorTable();
