// Shared body of the chunk file fuzz targets: arbitrary bytes are read as a file
// of one kind. Whatever loads must save, load again and save to the same bytes.
// A saved game's script state chunk is read and written only when a script
// interface is given.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzScratchFolder.h"
#include "interface/cBattleLevelInterface.h"
#include "maps/cMapList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "shell/cGameClock.h"
#include "shell/cSerializeGame.h"

namespace chunkfuzz
{
struct sOwners
{
    cMapList maps;
    cGameGeneralInfo info;
    cUserInfo user;
    cCombatMapObjectList objects;
    cServerResourceLevel resources;
    cServerGame server;
    cGameClock clock;
    char16_t scenarioName[kScenarioNameChars] = {};
    int32_t localPlayer = -1;
    cBattleLevelInterface battleInterface;
    cChunkOwners owners;

    explicit sOwners(cScriptInterface* pScriptInterface = nullptr)
    {
        if (!maps.initialize())
            std::abort();
        objects.pGroundMap = maps.GetMap(COMBAT);
        owners = {&maps, &info, &user, &objects};
        owners.pResourceObjects = &resources;
        owners.pServerGame = &server;
        owners.pClock = &clock;
        owners.pScenarioName = scenarioName;
        owners.pLocalPlayerId = &localPlayer;
        owners.pBattleInterface = &battleInterface;
        owners.pScriptInterface = pScriptInterface;
    }
};

template <class tSerializer>
bool Load(sOwners& o, const uint8_t* data, size_t size)
{
    g_iSaveVersion = kSaveVersion;
    tSerializer ser(u"fuzz");
    ser.SetOwners(o.owners);
    return ser.LoadFromBytes(data, size);
}

template <class tSerializer>
std::vector<uint8_t> Save(sOwners& o)
{
    tSerializer ser(u"fuzz");
    ser.SetOwners(o.owners);
    std::vector<uint8_t> bytes;
    if (!ser.SaveToBytes(bytes))
        std::abort();
    return bytes;
}

template <class tSerializer>
int Run(const uint8_t* data, size_t size, cScriptInterface* pScriptInterface = nullptr)
{
    fuzzscratch::UseScratchFolder();
    sOwners first(pScriptInterface);
    if (!Load<tSerializer>(first, data, size))
        return 0;
    const std::vector<uint8_t> saved = Save<tSerializer>(first);
    sOwners second(pScriptInterface);
    if (!Load<tSerializer>(second, saved.data(), saved.size()))
        std::abort();
    if (Save<tSerializer>(second) != saved)
        std::abort();
    return 0;
}
}
