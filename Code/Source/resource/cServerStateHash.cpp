#include "resource/cServerStateHash.h"

#include <bit>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"

namespace
{
class cStateFieldWriter
{
public:
    explicit cStateFieldWriter(std::vector<sServerStateField>& out) : m_Out(out) {}
    void Object(std::string name) { m_Object = std::move(name); }
    void Add(const char* field, int64_t value) { m_Out.push_back({m_Object, field, value}); }
    void AddFloat(const char* field, float value) { Add(field, int64_t(std::bit_cast<uint32_t>(value))); }

private:
    std::vector<sServerStateField>& m_Out;
    std::string m_Object;
};

std::string DescribeStateField(const sServerStateField& f)
{
    return f.object + " " + f.field;
}
}  // namespace

std::vector<sServerStateField> cServerStateHash::Collect(const cServerGame& server, const cPlayerList& houses)
{
    std::vector<sServerStateField> state;
    cStateFieldWriter w(state);
    w.Object("server");
    w.Add("m_iTick", server.m_iTick);
    w.Add("m_iClientAllowedTick", server.m_iClientAllowedTick);
    w.Add("m_iServerAllowedTick", server.m_iServerAllowedTick);
    w.Add("m_iTicksPerSecond", server.m_iTicksPerSecond);
    w.Add("m_iWinner", server.m_iWinner);
    w.Add("m_iVictoryCandidate", server.m_iVictoryCandidate);

    for (int32_t i = 0; i < houses.GetCount(); ++i)
        if (const cPlayer* p = houses.GetPlayer(i))
        {
            w.Object("house " + std::to_string(i));
            w.Add("m_uFlags", p->m_uFlags);
            w.Add("m_dEndTime (ms)", int64_t(p->m_dEndTime * 1000.0));
        }

    const cServerResourceLevel& level = server.GetResourceLevel();
    for (const cServerResourceParcel* p : level.m_Parcels.GetAll())
    {
        w.Object("parcel " + std::to_string(p->GetId()));
        w.Add("owner", p->GetOwnerPlayerID());
        w.Add("controller", p->GetControllingPlayerID());
        w.Add("kind", p->GetKind());
        w.Add("m_uFlags", p->GetParcelData().m_uFlags);
        w.Add("m_iVassalID", p->GetVassal());
        w.Add("m_iLevel", p->GetParcelData().m_iLevel);
        w.Add("m_iFirstFieldArmy", p->m_iFirstFieldArmy);
    }
    for (auto* node = level.m_Armies.GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmyData& a = node->item->GetArmyData();
        int32_t x = 0, y = 0;
        a.GetTilePosition(x, y);
        w.Object("army " + std::to_string(a.GetID()));
        w.Add("m_iOwnerPlayerId", a.m_iOwnerPlayerId);
        w.Add("tile x", x);
        w.Add("tile y", y);
        w.Add("m_uFlags", a.m_uFlags);
        w.Add("knights", a.GetKnightCount());
        w.Add("orders", a.GetOrderCount());
    }
    w.Object("resource level");
    w.Add("m_iNextObjectID", level.GetNextObjectID());
    w.Add("m_iObjectCount", level.GetObjectCount());
    for (const auto& o : level.GetObjects())
    {
        const cServerResourceObjectData& d = o->GetData();
        w.Object("object " + std::to_string(d.GetID()));
        w.Add("type code", o->GetType());
        w.Add("m_iTypeId", d.m_iTypeId);
        w.AddFloat("m_Position[0]", d.m_Position[0]);
        w.AddFloat("m_Position[1]", d.m_Position[1]);
        w.AddFloat("m_Position[2]", d.m_Position[2]);
    }
    for (const cServerBattle* b = server.GetFirstServerBattle(); b; b = b->m_pNext)
    {
        w.Object("battle " + std::to_string(b->m_iBattleID));
        w.Add("m_iStartTick", b->m_iStartTick);
        w.Add("m_iAttackerPlayerID", b->m_iAttackerPlayerID);
        w.Add("m_iDefenderPlayerID", b->m_iDefenderPlayerID);
        w.Add("m_Random", b->m_Random.GetState());
        w.Add("m_iTicksRun", b->m_iTicksRun);
        w.Add("m_bEnded", b->m_bEnded);
        if (const cBattleGrid* g = b->GetBattleGrid())
        {
            w.Add("grid width", g->GetWidth());
            w.Add("grid height", g->GetHeight());
            w.Add("grid base elevation", g->GetBaseElevation());
            w.Add("grid revision", g->GetRevision());
            // One field per row (flags and heights of its cells), so that a
            // difference names its row.
            for (int32_t y = 0; y < g->GetHeight(); ++y)
            {
                uint64_t h = 14695981039346656037ull;
                const auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
                for (int32_t x = 0; x < g->GetWidth(); ++x)
                {
                    mix(g->GetCell(x, y).m_uFlags);
                    mix(g->GetCellHeight(x, y));
                }
                w.Add(("grid row " + std::to_string(y)).c_str(), int64_t(h));
            }
        }
        const std::string battle = "battle " + std::to_string(b->m_iBattleID);
        for (const auto& c : b->GetCompanies())
        {
            w.Object(battle + " company " + std::to_string(c->m_iCompanyID));
            w.Add("m_iPlayerID", c->m_iPlayerID);
            w.Add("m_iState", c->m_iState);
            w.Add("m_iUnitCount", c->m_iUnitCount);
            w.AddFloat("m_Position[0]", c->m_Position[0]);
            w.AddFloat("m_Position[1]", c->m_Position[1]);
            w.AddFloat("m_fFacing", c->m_fFacing);
            w.AddFloat("m_fMorale", c->m_fMorale);
            // Its units in company order (the knight among them).
            int32_t slot = 0;
            for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany, ++slot)
            {
                w.Object(battle + " company " + std::to_string(c->m_iCompanyID) + " unit " + std::to_string(slot));
                w.Add("m_iObjectID", u->m_iObjectID);
                if (const cServerBattleGameObjectData* d = u->GetData())
                {
                    w.AddFloat("m_Position[0]", d->m_Position[0]);
                    w.AddFloat("m_Position[1]", d->m_Position[1]);
                    w.Add("m_Facing", d->m_Facing.raw);
                    w.Add("m_HitPoints", d->m_HitPoints.raw);
                    w.Add("m_iStateFlags", d->m_iStateFlags);
                }
            }
        }
        // The castle standing (list order), with who holds each container.
        for (cServerBattleCastleComponent* k = b->GetFirstCastleComponent(); k; k = k->m_pNextComponent)
        {
            w.Object(battle + " castle component " + std::to_string(k->m_iObjectID));
            w.Add("m_iComponentKind", k->m_iComponentKind);
            w.Add("m_iPlayerId", k->m_iPlayerId);
            if (const cServerBattleGameObjectData* d = k->GetData())
            {
                w.AddFloat("m_Position[0]", d->m_Position[0]);
                w.AddFloat("m_Position[1]", d->m_Position[1]);
                w.Add("m_HitPoints", d->m_HitPoints.raw);
            }
            if (const cServerBattleContainer* c = k->GetContainer())
            {
                w.Add("occupants", c->CountOccupants());
                w.Add("occupant player", c->GetOccupantPlayer());
            }
        }
    }
    return state;
}

uint64_t cServerStateHash::Hash(const std::vector<sServerStateField>& state)
{
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    for (const sServerStateField& f : state)
    {
        mix(f.object.data(), f.object.size());
        mix("\0", 1);
        mix(f.field.data(), f.field.size());
        mix("\0", 1);
        for (int i = 0; i < 8; ++i)
        {
            const uint8_t byte = uint8_t(uint64_t(f.value) >> (8 * i));
            mix(&byte, 1);
        }
    }
    return h;
}

std::string cServerStateHash::FirstDifference(const std::vector<sServerStateField>& a,
                                              const std::vector<sServerStateField>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        if (a[i].object != b[i].object || a[i].field != b[i].field)
            return DescribeStateField(a[i]) + " != " + DescribeStateField(b[i]);
        if (a[i].value != b[i].value)
            return DescribeStateField(a[i]) + ": " + std::to_string(a[i].value) + " != " + std::to_string(b[i].value);
    }
    if (a.size() > n)
        return DescribeStateField(a[n]) + ": only in the first";
    if (b.size() > n)
        return DescribeStateField(b[n]) + ": only in the second";
    return {};
}
