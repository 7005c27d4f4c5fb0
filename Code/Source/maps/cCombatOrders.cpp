// The combat map's orders for the user's selected companies: drag facings, the
// formation move that keeps the companies' places relative to the group's front
// centre, and the orders of a right-button release.
#include "maps/cCombatMap.h"

#include <cmath>

#include "battle/cServerBattleCompany.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kInvTwoPi = 0.15915494f;
// The voice the first company of a move order answers with, and its count.
constexpr int32_t kMoveOrderVoice = 3, kMoveOrderVoiceCount = 3;

// Facings are fractions of a full turn, so 0.25 becomes about 1.5708 radians.
double TurnToRadians(cFixed a)
{
    return double(a.ToFloat()) * kTwoPi;
}

// WrapAngle changes its object in place; taking the angle by value lets callers wrap temporaries
// such as D + a.
cFixed Wrapped(cFixed a)
{
    a.WrapAngle();
    return a;
}

// Before wrapping the result lies between -0.5 and 0.5 of a turn, so (0, -1) gives -0.25. A zero
// vector gives 0, not the marker for no facing.
cFixed DirectionOf(float dx, float dy)
{
    return Wrapped(cFixed::FromFloat(std::atan2(dy, dx) * kInvTwoPi));
}

// A positive angle turns +x towards +y: a quarter turn takes (1, 0) to (0, 1). Both results are
// computed before v is written, since each needs both old components.
void Rotate(float v[2], cFixed a)
{
    const double r = TurnToRadians(a);
    const double c = std::cos(r), s = std::sin(r);
    const double x = v[0] * c - v[1] * s;
    const double y = v[0] * s + v[1] * c;
    v[0] = float(x);
    v[1] = float(y);
}

// With limits 0 and 640, -5 becomes 1 and 700 becomes 639; values strictly between the limits pass
// unchanged.
float ClampInside(float v, float lo, float hi)
{
    if (v <= lo)
        return lo + 1.0f;
    if (v >= hi)
        return hi - 1.0f;
    return v;
}
}  // namespace

bool cCombatMap::GetDragFacing(int32_t pressX, int32_t pressY, bool picked, int32_t x, int32_t y,
                               double heldSeconds, cFixed& facing)
{
    facing = kNoFacing;
    // The time test comes before the tile test, so a short click succeeds without a facing even
    // when no tile was picked.
    if (heldSeconds < 0.5)
        return true;
    if (!picked)
        return false;
    facing = DirectionOf(float(x - pressX), float(y - pressY));
    return true;
}

// Adds up direction vectors weighted by soldiers instead of averaging angles, so equal companies
// at 0.95 and 0.05 give 0 and not 0.5.
cFixed cCombatMap::GetGroupFacing(const std::vector<const cCombatCompany*>& companies)
{
    double sx = 0.0, sy = 0.0;
    int64_t n = 0;
    for (const cCombatCompany* c : companies)
    {
        const double r = TurnToRadians(c->facing);
        sx += std::cos(r) * c->soldiers;
        sy += std::sin(r) * c->soldiers;
        n += c->soldiers;
    }
    // Compares squared lengths: the facings cancel out when the sum is shorter than about 0.32 of
    // the soldier count. 100 men at 0 and 100 at 0.5 sum to zero against 4000, so there is none;
    // with the second 100 at 0.25 the sum is 20000 and the facing 0.125.
    if (double(n * n / 10) > sx * sx + sy * sy)
        return kNoFacing;
    return DirectionOf(float(sx), float(sy));
}

void cCombatMap::GetGroupAnchor(const std::vector<const cCombatCompany*>& companies, cFixed G, float anchor[2])
{
    anchor[0] = anchor[1] = 0.0f;
    if (companies.empty())
        return;
    // ComputeCompanyTarget makes the same substitution; both must agree, or offsets would be
    // measured in a different frame from the anchor.
    if (G.raw == kNoFacing.raw)
        G = cFixed();
    const cCombatCompany& first = *companies.front();
    float maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    bool any = false;
    for (const cCombatCompany* c : companies)
    {
        float rel[2] = {c->x - first.x, c->y - first.y};
        // Turning by -G lays the group's facing along +x, so the largest x is the front and y runs
        // across the line.
        Rotate(rel, -G);
        if (!any || rel[0] > maxX)
            maxX = rel[0];
        if (!any || rel[1] < minY)
            minY = rel[1];
        if (!any || rel[1] > maxY)
            maxY = rel[1];
        any = true;
    }
    // The middle of the front edge, turned back and then shifted to the map by the first company's
    // position. With facing 0 and companies at (0, 0) and (4, 10) the anchor is (4, 5).
    float p[2] = {maxX, (minY + maxY) * 0.5f};
    Rotate(p, G);
    anchor[0] = p[0] + first.x;
    anchor[1] = p[1] + first.y;
}

void cCombatMap::ComputeCompanyTarget(const cCombatCompany& company, const float anchor[2], cFixed G,
                                      const float target[2], cFixed D, float outPos[2], cFixed& outFacing,
                                      bool keepRelativeFacing, const cBattleArea& area)
{
    // A local copy, because an explicit drag facing switches it on below whatever the caller
    // passed.
    bool keep = keepRelativeFacing;
    // Without a common facing the requested one is dropped too, and the formation is shifted
    // without being turned.
    if (G.raw == kNoFacing.raw)
    {
        G = cFixed();
        D = cFixed();
    }
    else if (D.raw == kNoFacing.raw)
    {
        const float dx = target[0] - anchor[0], dy = target[1] - anchor[1];
        // Without a drag facing the group turns towards its target only when that is more than 10
        // units away (100 is the square); a shorter shift keeps the old front.
        D = dx * dx + dy * dy > 100.0f ? DirectionOf(dx, dy) : G;
    }
    else
        keep = true;

    float rel[2] = {company.x - anchor[0], company.y - anchor[1]};
    Rotate(rel, -G);
    cFixed a = company.facing - G;
    cFixed turn = D - G;
    // The signed wrap makes a change from 0.95 to 0.05 count as 0.1 instead of -0.9, so the test
    // below sees the short way round.
    turn.WrapAngleSigned();
    // On a large turn the formation is mirrored so that its flanks do not cross. For a half turn
    // from facing 0, a company at offset (0, 5) becomes (0, -5), and the rotation brings it back
    // to (0, 5), the same side of the field.
    if (turn.raw > 0x4000 || turn.raw < -0x4000)
    {
        rel[1] = -rel[1];
        a = -a;
    }
    Rotate(rel, D);
    // Each company is clamped by itself, so an order near the edge can squeeze the formation.
    outPos[0] = ClampInside(target[0] + rel[0], area.minX, area.maxX);
    outPos[1] = ClampInside(target[1] + rel[1], area.minY, area.maxY);
    // With G at 0, D at 0.25 and a company facing 0.05, the kept facing is 0.30.
    outFacing = keep ? Wrapped(D + a) : G;
}

void cCombatMap::MoveCompanies(cMessageSystem& messages, int32_t battle, const cBattleArea& area,
                               const std::vector<const cCombatCompany*>& companies, const float target[2],
                               cFixed facing, uint8_t request, bool keepRelativeFacing)
{
    if (companies.empty())
        return;
    float anchor[2];
    // Facing and anchor are taken once from the whole group, so the companies' targets share one
    // frame.
    const cFixed G = GetGroupFacing(companies);
    GetGroupAnchor(companies, G, anchor);
    // The lowest speed goes out with each request: companies of speed 2.5 and 4 both get 2.5, and
    // the faster one does not pull ahead.
    float speed = companies.front()->speed;
    for (const cCombatCompany* c : companies)
        speed = c->speed < speed ? c->speed : speed;
    for (const cCombatCompany* c : companies)
    {
        float pos[2];
        cFixed f;
        ComputeCompanyTarget(*c, anchor, G, target, facing, pos, f, keepRelativeFacing, area);
        messages.RequestMoveCompany(battle, c->id, pos, f.raw, request, speed);
    }
}

std::vector<cCombatCompany> cCombatMap::GetUserOrderCompanies()
{
    std::vector<cCombatCompany> out;
    if (!g_pClientBattle)
        return out;
    const int32_t me = gGame.m_User.m_iPlayerID;
    for (const cClientCompany* c : g_pClientBattle->m_Companies)
    {
        // Unselected and dead companies are kept in the list; callers filter by the selected and
        // alive fields.
        if (!c || c->GetOwner() != me)
            continue;
        cCombatCompany company;
        company.id = c->m_iCompanyId;
        company.soldiers = c->GetUnitCount();
        company.selected = c->m_bSelected;
        company.alive = company.soldiers > 0;
        c->GetPosition(company.x, company.y);
        if (const cServerBattleCompany* server = c->m_pServerCompany)
            company.facing = server->m_fxFacing;
        // No limit of its own: the group moves at its slowest company's pace.
        company.speed = c->m_pUnitType ? c->m_pUnitType->m_Stats.m_fWalkSpeed : -1.0f;
        out.push_back(company);
    }
    return out;
}

bool cCombatMap::IssueRightDragOrders(cMessageSystem& messages, const cBattleArea& area,
                                      const std::vector<cCombatCompany>& companies, cRightDragRelease& r)
{
    if (!r.buttonHeld || r.paused)
        return false;
    // Cleared before the outcomes below, so a second call with the same release gives no orders.
    r.buttonHeld = false;
    if (r.consumedByScript)
        return true;
    if (!r.tilePicked)
        return false;
    // Holds pointers into the caller's vector, which must stay unchanged until the moves are sent.
    std::vector<const cCombatCompany*> moving;
    // The scenario's ban covers attack and enter orders as well as moves, and the release still
    // counts as handled.
    if (!r.movementDisabled)
    {
        for (const cCombatCompany& c : companies)
        {
            if (!c.selected || !c.alive)
                continue;
            // Attack and enter orders go out per company at once; moves are collected first
            // because the formation depends on the whole group.
            switch (r.targetKind)
            {
            case 0:
                // The list is empty only for the first mover, so one company answers for the
                // group.
                if (moving.empty())
                    PlayUnitVoice(-1, c.id, kMoveOrderVoice, kMoveOrderVoiceCount);
                moving.push_back(&c);
                break;
            case 2: case 3: case 4: case 5: messages.RequestAttackCompany(r.battle, c.id, r.targetId); break;
            case 8: case 9: case 10: case 11: messages.RequestAttackObject(r.battle, c.id, r.targetId); break;
            case 13: case 14: case 15: case 16: messages.RequestEnterContainer(r.battle, c.id, r.targetId); break;
            default: break;
            }
        }
    }
    if (!moving.empty())
    {
        const bool keep = moving.size() > 1;
        uint8_t held = r.wHeld ? *r.wHeld : 0;
        // A fresh W press sends two rounds of moves, first with request 0 and then with the held
        // byte. Clearing the pressed byte keeps the next release from repeating the pair.
        if (r.wHeld && r.wPressed && *r.wHeld && *r.wPressed)
        {
            MoveCompanies(messages, r.battle, area, moving, r.pressPoint, r.facing, 0, keep);
            *r.wPressed = 0;
        }
        MoveCompanies(messages, r.battle, area, moving, r.pressPoint, r.facing, held, keep);
    }
    return true;
}

std::string cCombatMap::GetHoverLabel(const char* unitTypeName, int32_t castlePieceKind)
{
    static const char* const kPieces[] = {"BL_WALL", "BL_TOWER", "BL_GATE", "BL_KEEP"};
    std::string label = "BL_TERRAIN";
    if (unitTypeName)
        label = std::string("BL_") + unitTypeName;
    // A castle piece wins over a unit type: kind 2 gives "BL_GATE" whatever name was passed, while
    // -1 or 4 leaves the label alone.
    if (castlePieceKind >= 0 && castlePieceKind < 4)
        label = kPieces[castlePieceKind];
    return label;
}

// ---- the terrain byte by tile index

int32_t cBaseMap::GetTerrainFlagAt(int32_t index) const
{
    // An index that GetTileCoords refuses reads as 0 here, and the two writers below ignore it.
    int32_t x = 0, y = 0;
    return GetTileCoords(index, x, y) ? GetTerrainFlag(x, y) : 0;
}

void cBaseMap::ClearTerrainAt(int32_t index)
{
    int32_t x = 0, y = 0;
    if (GetTileCoords(index, x, y))
        ClearTerrain(x, y);
}

void cBaseMap::SetTerrainAt(int32_t index, int32_t type, int32_t variant)
{
    int32_t x = 0, y = 0;
    if (GetTileCoords(index, x, y))
        SetTerrain(x, y, type, variant);
}
