// The single-player message system with the event messages it is given kept
// (their types in order), installed as the game's for the life of the recorder.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "interface/cUIMessageEvent.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"

class cEventRecorder : public cMessageSystemSinglePlayer
{
public:
    void GameServerMessageEvent(const cUIMessageEvent& event) override { m_Types.push_back(event.m_iType); }
    void GameServerMessageOverwhelmingArmyEnterParcel(int32_t army, int32_t parcel, int32_t owner) override
    {
        m_Overwhelming.push_back({army, parcel, owner});
    }
    std::vector<int32_t> m_Types;
    std::vector<std::array<int32_t, 3>> m_Overwhelming;  // army, parcel, owner
};

class cEventRecording
{
public:
    cEventRecording() : m_pSaved(std::move(gGame.m_pMessageSystem))
    {
        auto recorder = std::make_unique<cEventRecorder>();
        m_pRecorder = recorder.get();
        gGame.m_pMessageSystem = std::move(recorder);
    }
    ~cEventRecording() { gGame.m_pMessageSystem = std::move(m_pSaved); }
    cEventRecording(const cEventRecording&) = delete;
    cEventRecording& operator=(const cEventRecording&) = delete;
    std::vector<int32_t>& Types() { return m_pRecorder->m_Types; }
    std::vector<std::array<int32_t, 3>>& Overwhelming() { return m_pRecorder->m_Overwhelming; }

private:
    std::unique_ptr<cMessageSystem> m_pSaved;
    cEventRecorder* m_pRecorder = nullptr;
};
