// libFuzzer target for the decoders of the game's messages (battle orders,
// the requests of a house and the notifications of changes) against a
// headless game: a battle with a company of each side, an army of each of two
// houses (the first with two knights) and a few parcels; the client also has
// a vassal and a mercenary system with a hired spy. The input is one message
// (its ID byte first), framed and received by a host, whose one client speaks
// for house 0, and by a client. Whatever arrives, nothing reads or writes outside the message or
// the tables it indexes, and the host's order queues hold only orders of
// its client's house stamped for the host's tick + 10.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleOrder.h"
#include "core/ByteStream.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "platform/sockets/Sockets.h"
#include "resource/cAgentInfo.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenarySystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kBattle = 6;

struct World
{
    cServerBattle* battle = nullptr;
    cServerBattleCompany* own = nullptr;
    cServerBattleCompany* enemy = nullptr;
    World()
    {
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
        cServerGame& server = GetServerGame();
        server.m_iTick = 100;
        battle = server.AddServerBattle(std::make_unique<cServerBattle>(kBattle, 0, 5, 0, 1));
        battle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
        own = battle->AddCompany(0);
        enemy = battle->AddCompany(1);
        cServerResourceLevel& level = server.GetResourceLevel();
        level.m_Parcels.Allocate();
        for (int32_t id = 0; id < 4; ++id)
            level.m_Parcels.Add(id);
        const float origin[3] = {0, 0, 0};
        for (int32_t id = 7; id <= 8; ++id)
        {
            cServerResourceArmy* army = level.m_Armies.CreateArmy(id, origin);
            army->GetArmyData().m_iOwnerPlayerId = id - 7;
            level.m_Armies.mAddArmy2List(army);
        }
        // House 0's army has two knights of one and two companies, the
        // army detail's records refresh them.
        cServerResourceArmyData& first = level.m_Armies.GetArmy(7)->GetArmyData();
        for (int32_t k = 0; k < 2; ++k)
        {
            cKnight* knight = GetKnightList().CreateKnight(0, -1);
            knight->GetData().DeleteCompanies();
            for (int32_t c = 0; c <= k; ++c)
                knight->GetData().AddCompany()->m_iCurrentMen = 10;
            first.AddKnight(knight);
        }
        // The armies go before the game object does at the exit.
        std::atexit([] {
            GetServerGame().GetResourceLevel().m_Armies.Clear();
            GetKnightList().DeleteAll();
        });
    }
};

// A client's vassal and mercenary systems for one input, with the spy
// mercenary 4 (vassal 904) hired by house 0 to take a target.
struct Mercenaries
{
    cVassalSystem vassals;
    cMercenarySystem mercenaries;
    cVassalSystem* savedVassals = std::exchange(g_pVassalSystem, &vassals);
    cMercenarySystem* savedMercenaries = std::exchange(g_pMercenarySystem, &mercenaries);
    Mercenaries()
    {
        mercenaries.ClientProcessCreateMercenaryVassal(4, 904, VASSAL_AGENT, cAgentInfo::SPY, 1, -1, 10, 10);
        mercenaries.ClientProcessMercenaryHiredByPlayer(4, 0);
    }
    ~Mercenaries()
    {
        // The houses outlive the input: their courts let go of its vassals.
        for (int32_t i = 0; i < gGame.m_PlayerList.GetCount(); ++i)
            if (cPlayer* house = gGame.m_PlayerList.GetPlayer(i))
                house->m_AssignedVassals.clear(), house->m_UnassignedVassals.clear();
        g_pMercenarySystem = savedMercenaries;
        g_pVassalSystem = savedVassals;
    }
};

void Feed(cNetSession& session, bool bServer, const std::vector<uint8_t>& frame)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        std::abort();
    sockets::SetNonBlocking(fds[0]);
    NetConnection* pConnection = new NetConnection(&session, fds[0]);
    if (bServer)
    {
        session.m_iMaxPlayers = 20;
        session.AddClientConnection(pConnection);
        pConnection->m_iPlayerID = 0;
    }
    else
        session.m_pServerConnection = pConnection;
    if (::send(fds[1], frame.data(), frame.size(), MSG_NOSIGNAL) != long(frame.size()))
        std::abort();
    session.Receive(pConnection);
    ::close(fds[1]);
    session.Shutdown();
}

void CheckQueue(const cServerBattleCompany& company, bool bMayHold)
{
    for (const cServerBattleOrder* o = company.m_pOrderQueue->GetHead(); o; o = o->m_pNext)
        if (!bMayHold || o->m_iTick != 110)
            std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4000)
        return 0;
    static World world;
    std::vector<uint8_t> frame(size + 5);
    PutLE32(frame.data(), uint32_t(size + 1));
    std::copy(data, data + size, frame.begin() + 4);
    frame.back() = 0x45;
    {
        cNetSession host;
        cMessageSystemMultiplayerServer messages(&host);
        Feed(host, true, frame);
        // The host queues only its client's own company's orders, for 110.
        CheckQueue(*world.own, true);
        CheckQueue(*world.enemy, false);
    }
    world.own->m_pOrderQueue->Clear();
    {
        Mercenaries mercenaries;
        cNetSession client;
        cMessageSystemMultiplayerClient messages(&client);
        Feed(client, false, frame);
    }
    world.own->m_pOrderQueue->Clear();
    world.enemy->m_pOrderQueue->Clear();
    return 0;
}
