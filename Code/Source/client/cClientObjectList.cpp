/*
 * Runs the frame passes over the listed client objects and weeds out doubled ones. Update moves
 * the graphics and advances the state machines whether or not an object is in view, while the draw
 * passes first ask for the current map and do nothing without one. The flag m_bDrawn carries an
 * object's visibility from one DrawVisibleOn call to the next.
 */
#include "client/cClientObjectList.h"

#include <algorithm>
#include <vector>

#include "client/cClientASM.h"
#include "client/cClientGraphic.h"
#include "core/TextUtil.h"
#include "maps/cBaseMap.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"

namespace
{
// The map the scene shows, or null.
cBaseMap* SceneMap() { return gGame.GetCurrentMap(); }

bool SameNameWithoutCase(const char* a, const char* b)
{
    // Two null names count as equal, a null and a real one do not.
    if (!a || !b)
        return a == b;
    // The bytes go through uint8_t so that those above 127 are not sign-extended before the
    // conversion to lower case.
    for (; *a && *b; ++a, ++b)
        if (WToLower(char16_t(uint8_t(*a))) != WToLower(char16_t(uint8_t(*b))))
            return false;
    return *a == *b;
}

bool SamePosition(const cClientGameObject& a, const cClientGameObject& b, float at[3])
{
    const cModelInstance* pa = a.m_pGraphic ? a.m_pGraphic->GetModelInstance() : nullptr;
    const cModelInstance* pb = b.m_pGraphic ? b.m_pGraphic->GetModelInstance() : nullptr;
    if (!pa || !pb)
        return false;
    float p[3], q[3];
    pa->GetPosition(p);
    pb->GetPosition(q);
    // The second object's position is handed out even when the two differ; nothing is written when
    // either object has no model.
    at[0] = q[0], at[1] = q[1], at[2] = q[2];
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}
}  // namespace

bool cClientObjectList::IsMovementFrame(float time)
{
    return time == gGame.m_Clock.m_fLastTickTime || gGame.m_Clock.m_dSpeedFactor != 1.0;
}

void cClientObjectList::Update(float time)
{
    const bool bMove = IsMovementFrame(time);
    for (cClientGameObject* pObject : m_Items)
    {
        if (bMove && pObject->m_pGraphic)
            pObject->m_pGraphic->Move();
        if (pObject->m_pASM)
            pObject->m_pASM->Update(time);
    }
}

void cClientObjectList::DrawVisible(float)
{
    if (const cBaseMap* pMap = SceneMap())
        DrawVisibleOn(*pMap);
}

void cClientObjectList::DrawVisibleOn(const cBaseMap& map)
{
    if (m_Items.Count() == 0)
        return;
    const bool bBattle = map.IsCombatMap();
    for (cClientGameObject* pObject : m_Items)
    {
        if (!map.IsObjectInVisibleBlock(bBattle, *pObject))
        {
            pObject->m_bDrawn = 0;
            continue;
        }
        // (A unit riding hidden in a siege tower is not drawn: that comes
        // with the battle-level objects.)
        if (pObject->m_bDrawn && pObject->m_pGraphic)
            pObject->m_pGraphic->Draw();
        // Set only after the test above, so an object visible in frames 1, 2 and 3 is drawn in 2
        // and 3. Leaving the visible blocks clears the flag, and the wait of one frame starts
        // again.
        pObject->m_bDrawn = 1;
    }
}

void cClientObjectList::DrawAll()
{
    if (!SceneMap())
        return;
    for (cClientGameObject* pObject : m_Items)
        if (pObject && pObject->m_pGraphic)
            pObject->m_pGraphic->Draw();
}

void cClientObjectList::RenderStateMachines(float)
{
    if (!SceneMap())
        return;
    for (cClientGameObject* pObject : m_Items)
        if (pObject && pObject->m_pASM)
            pObject->m_pASM->Render();
}

int32_t cClientObjectList::RemoveDuplicateSprites()
{
    // The duplicates are collected first because Remove moves the last entry into the gap, which
    // would upset the indices of the pair loops.
    std::vector<cClientGameObject*> duplicates;
    const int32_t count = m_Items.Count();
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
        {
            cClientGameObject* a = m_Items[i];
            cClientGameObject* b = m_Items[j];
            float at[3];
            if (!a || !b || !SameNameWithoutCase(a->GetName(), b->GetName()) || !SamePosition(*a, *b, at))
                continue;
            // Three equal objects at 0, 1 and 2 give the pairs 0-1, 0-2 and 1-2: object 2 is met
            // and logged twice but must be deleted once.
            if (std::find(duplicates.begin(), duplicates.end(), b) == duplicates.end())
                duplicates.push_back(b);
            gGame.m_MainLog.Printf(u"Removing dup %hs (%hs) at index %d, %g %g\r\n", b->GetName() ? b->GetName() : "",
                                   a->GetName() ? a->GetName() : "", j, double(at[0]), double(at[1]));
        }
    for (cClientGameObject* pObject : duplicates)
    {
        Remove(pObject);
        delete pObject;
    }
    return int32_t(duplicates.size());
}
