/*
 * Handles ownership and teardown of client objects, and writes the debug text for an army. A
 * client object owns its name, graphic and state machine, and a new graphic or machine replaces
 * and deletes the old one. Destruction runs from the most derived class down: the battle info goes
 * first, then the links from the server object, then the registry entry, waiting sounds, machine
 * and graphic. The help text is built from the server army each time it is asked for, so nothing
 * here caches it.
 */
#include "client/cClientGameObject.h"

#include "client/cClientASM.h"
#include "client/cClientBattle.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectAccess.h"
#include "client/cClientObjectRegistry.h"
#include "core/WideFormat.h"
#include "render/cParticleEmitter.h"
#include "resource/cKnightData.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerResourceArmy.h"
#include "shell/util_Game.h"
#include "sound/cBattleEventSounds.h"

namespace
{
constexpr uint32_t kDebugArmyStatus = 0x400;

// The graphics and state machines read their object through these.
const bool s_bReadersInstalled = [] {
    // Runs during static initialisation, with the bool there only to trigger it. Static
    // initialisers in other source files cannot count on the readers being set yet.
    sClientObjectReaders readers;
    readers.isHidden = [](const cClientGameObject* p) { return p->IsHidden(); };
    readers.serverObject = [](const cClientGameObject* p) -> cServerResourceObject* {
        // The kind test must come before the cast, since only resource objects have the server
        // pointer; others answer null.
        return p->IsResourceObject() ? static_cast<const cClientResourceObject*>(p)->GetServerObject() : nullptr;
    };
    readers.graphic = [](const cClientGameObject* p) { return p->m_pGraphic; };
    SetClientObjectReaders(readers);
    return true;
}();
}  // namespace

cClientGameObject::~cClientGameObject()
{
    if (m_pRegistry)
        m_pRegistry->RemoveObject(this);
    // Battle sounds waiting for their frame keep their last position.
    cBattleEventSounds::ForgetObject(this);
    // The machine goes first, while m_pGraphic still points to a live graphic.
    delete m_pASM;
    delete m_pGraphic;
    FreeName();
}

// Null removes the name, while an empty string still counts as one, which is why m_bHasName is
// kept apart from the text. The old name is cleared before the copy, so pName must not point into
// m_Name.
void cClientGameObject::SetName(const char* pName)
{
    FreeName();
    if (pName)
    {
        m_Name = pName;
        m_bHasName = true;
    }
}

void cClientGameObject::FreeName()
{
    m_Name.clear();
    m_Name.shrink_to_fit();
    m_bHasName = false;
}

// Takes ownership. Setting the graphic already held changes nothing, and null deletes the current
// one.
void cClientGameObject::SetGraphic(cClientGraphic* pGraphic)
{
    if (pGraphic != m_pGraphic)
        delete m_pGraphic;
    m_pGraphic = pGraphic;
}

void cClientGameObject::SetASM(cClientASM* pASM)
{
    if (pASM != m_pASM)
        delete m_pASM;
    m_pASM = pASM;
}

cClientResourceObject::~cClientResourceObject()
{
    if (!m_pServerObject)
        return;
    // Clears the link only if it still leads here, so a newer client object of the same server
    // object keeps its own. The server object must still be alive at this point.
    if (m_pServerObject->m_pClientObject == this)
        m_pServerObject->m_pClientObject = nullptr;
    // An army holds a second pointer to its client object in its data, which needs the same
    // treatment.
    if (m_pServerObject->GetType() == cServerResourceObject::TYPE_ARMY && m_pServerObject->HasData())
    {
        cServerResourceArmyData& data = static_cast<cServerResourceArmy*>(m_pServerObject)->GetArmyData();
        if (data.m_pClientObject == this)
            data.m_pClientObject = nullptr;
    }
}

bool cClientResourceObject::GetMouseHelpText(std::u16string& text) const
{
    text.clear();
    // The type test guards the cast below and HasData guards the reads of the army data. On false
    // the text is left empty.
    if (!m_pServerObject || m_pServerObject->GetType() != cServerResourceObject::TYPE_ARMY ||
        !m_pServerObject->HasData() || !(gGame.m_uDebugFlags & kDebugArmyStatus))
        return false;
    text = GetArmyStatusText(*static_cast<const cServerResourceArmy*>(m_pServerObject));
    return true;
}

cClientResourceBattleObject::cClientResourceBattleObject(cServerResourceObject* pServerObject,
                                                         cClientResourceBattleInfo* pInfo)
    : cClientResourceObject(pServerObject, KIND_NONE), m_pBattleInfo(pInfo)
{
}

cClientResourceBattleObject::~cClientResourceBattleObject()
{
    // The list may not exist, hence the test.
    if (g_pClientBattleList)
        g_pClientBattleList->ForgetBattleObject(this);
    // The battle info goes before the state machine and the graphic.
    delete m_pBattleInfo;
    m_pBattleInfo = nullptr;
}

std::u16string GetArmyStatusText(const cServerResourceArmy& army)
{
    const cServerResourceArmyData& d = army.GetArmyData();
    std::u16string text;
    auto line = [&text](const char16_t* format, auto... args) { text += WFormat(format, args...); };

    line(d.m_uFlags & 0x10 ? u"Castle Garrison ID: %d  Player ID: %d\n" : u"Army ID: %d  Player ID: %d\n",
         army.GetID(), d.m_iOwnerPlayerId);
    // Sums the men of every company: two companies with 40 of 60 and 25 of 60 men print "#Units=65
    // (Max #units=120)". Null knights are skipped here, yet GetKnightCount still includes them.
    int32_t current = 0, full = 0;
    for (int32_t k = 0; k < d.GetKnightCount(); ++k)
        if (const cKnight* knight = d.GetKnight(k))
            for (int32_t c = 0; c < knight->GetData().GetCompanyCount(); ++c)
                if (const cKnightCompany* company = knight->GetData().GetCompany(c))
                {
                    current += company->m_iCurrentMen;
                    full += company->m_iFullMen;
                }
    line(u"Num knights = %d #Units=%d (Max #units=%d)\n", d.GetKnightCount(), current, full);
    if (d.m_iAIControl == cServerResourceArmyData::STANCE_AGGRESSIVE)
        text += u"Stance - Aggressive\n";
    else if (d.m_iAIControl == cServerResourceArmyData::STANCE_DEFENSIVE)
        text += u"Stance - Defensive\n";
    static const char16_t* const kForaging[] = {u"ForagingState - None\n", u"ForagingState - Medium\n",
                                                u"ForagingState - Full\n"};
    // The range test protects the three-entry table; any other state adds no line.
    if (d.m_iSupplyState >= 0 && d.m_iSupplyState < 3)
        text += kForaging[d.m_iSupplyState];

    // The first match wins, so an army with both combat flags reads as post combat, and one with
    // flag 0x80 hides its order.
    if (d.m_uFlags & cServerResourceArmyData::FLAG_POST_COMBAT)
        line(u"Status - Post Combat ID = %d\n", d.m_iCombatID);
    else if (d.m_uFlags & cServerResourceArmyData::FLAG_IN_COMBAT)
        line(u"Status - In Combat ID = %d\n", d.m_iCombatID);
    else if (d.m_uFlags & 0x80)
        line(u"Status - Find path Count=%d\n", d.m_iPathWait);
    else if (const cServerArmyOrder* order = d.GetCurrentOrder())
    {
        int32_t id = -1, x = -1, y = -1;
        // Stays null for orders that write their own line or have no text; the others fill in the
        // values and share the call after the switch.
        const char16_t* format = nullptr;
        switch (order->GetKind())
        {
        case cServerArmyOrder::KIND_MOVE: {
            const auto* o = static_cast<const cServerArmyOrderMove*>(order);
            line(u"Status - ORDER_KINGDOM_MOVE (%d,%d)\n", o->m_iTargetColumn, o->m_iTargetRow);
            break;
        }
        case cServerArmyOrder::KIND_MERGE_ARMY:
        case cServerArmyOrder::KIND_ATTACK_ARMY: {
            // Both kinds share one order class and show its last recorded position: merging with
            // army 12 at (30,41) gives "ORDER_MERGE_ARMY ID=12 (30,41)".
            const auto* o = static_cast<const cServerArmyOrderArmy*>(order);
            id = o->m_iArmyID, x = o->m_iLastColumn, y = o->m_iLastRow;
            format = order->GetKind() == cServerArmyOrder::KIND_MERGE_ARMY ? u"Status - ORDER_MERGE_ARMY ID=%d (%d,%d)\n"
                                                                          : u"Status - ORDER_ATTACK_ARMY ID=%d (%d,%d)\n";
            break;
        }
        case cServerArmyOrder::KIND_MOVE_TO_PARCEL: {
            const auto* o = static_cast<const cServerArmyOrderMoveToParcel*>(order);
            id = o->m_iParcelID, x = o->m_iTargetColumn, y = o->m_iTargetRow;
            format = u"Status - ORDER_MOVE_TO_PARCEL ID=%d (%d,%d)\n";
            break;
        }
        case cServerArmyOrder::KIND_ATTACK_PARCEL: {
            const auto* o = static_cast<const cServerArmyOrderAttackParcel*>(order);
            id = o->m_iParcelID, x = o->m_iTargetColumn, y = o->m_iTargetRow;
            format = u"Status - ORDER_ATTACK_PARCEL ID=%d (%d,%d)\n";
            break;
        }
        case cServerArmyOrder::KIND_RETREAT:
            text += u"Status - ORDER_RETREAT\n";
            break;
        // An order of another kind leaves the text without a status line, unlike an army with no
        // order at all.
        default:
            break;
        }
        if (format)
            line(format, id, x, y);
    }
    else
        text += u"Status - No Order\n";
    return text;
}
