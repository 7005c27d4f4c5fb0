/*
 * Keeps the relation codes of all house pairs in one triangular table and carries out every change
 * to it. Single changes pass through SetCell, which checks the pair, counts the change and, when
 * asked, sends it through the message system; resets and loads replace the whole table. The two
 * DeclareWar methods write nothing themselves: they create an agreement of type 0, while
 * ApplyAgreement turns an agreement's type into a cell change. ClientSetRelation stores a code
 * without telling it again.
 */
#include "houses/cPoliticalRelationships.h"

#include <bit>
#include <cstring>

#include "core/ByteStream.h"
#include "core/cLogFile.h"
#include "houses/cAgreementSystem.h"
#include "houses/cRatingSystem.h"
#include "interface/cPoliticalLevelInterface.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"

namespace
{
constexpr uint32_t kAgreementLogFlag = 0x100000;

void TellChange(int32_t from, int32_t to, int32_t code)
{
    // Without a message system the change stays local and nothing is sent.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->GameServerMessageRelationshipChanged(from, to, code);
}
}  // namespace

void cPoliticalRelationships::ResetCells(std::vector<int32_t>& cells, int32_t houses)
{
    cells.assign(size_t(CellCountFor(houses)), RELATION_PEACE);  // the storage is kept
    // The diagonal comes second because the fill above has just put peace there too.
    for (int32_t i = 0; i < houses; ++i)
        cells[size_t(TriangleIndex(i, i))] = RELATION_SELF;
}

void cPoliticalRelationships::Reset()
{
    m_iHouseCount = kHouses;
    m_iCellCount = CellCountFor(kHouses);
    ResetCells(m_Cells, kHouses);
    ++m_uChangeCount;
}

void cPoliticalRelationships::ResetAll()
{
    // The political screen keeps no list of offers yet.
    Reset();
}

void cPoliticalRelationships::SetCell(int32_t a, int32_t b, int32_t code, bool bTell)
{
    const int32_t i = CellOf(a, b);
    if (i < 0)
        return;
    // The count goes up even when the code equals the old one, so it marks writes, not
    // differences.
    m_Cells[size_t(i)] = code;
    ++m_uChangeCount;
    if (bTell)
        TellChange(a, b, code);
}

void cPoliticalRelationships::SetRelation(int32_t a, int32_t b, int32_t scenarioCode)
{
    // Tested first, so no scenario code can replace the diagonal's 5.
    if (a == b)
        SetCell(a, b, RELATION_SELF);
    else if (scenarioCode == 0 || scenarioCode == 1)
        SetCell(a, b, RELATION_WAR);
    else if (scenarioCode == 2)
        SetCell(a, b, RELATION_PEACE);
    else if (scenarioCode == 3)
        SetCell(a, b, RELATION_ALLIANCE);
}

void cPoliticalRelationships::MakePeaceWithAll(int32_t p)
{
    // The political screen's sub-screens are refreshed when it exists.
    for (int32_t i = 0; i < m_iHouseCount; ++i)
        if (i != p)
            SetCell(i, p, RELATION_PEACE);
    // Called once after the loop, since SetCell does not notify the political interface.
    PLIOnRelationsChanged();
}

void cPoliticalRelationships::SetWar(int32_t a, int32_t b)
{
    if (CellOf(a, b) >= 0 && !AtWar(a, b))
        SetCell(a, b, RELATION_WAR, true);
}

void cPoliticalRelationships::SetCrusade(int32_t a, int32_t b)
{
    // Both orders share a cell, so the code carries the direction: (2, 5) and (5, 2) both use cell
    // 2 + 15 = 17, but the first stores 0 and the second 1.
    SetCell(a, b, a < b ? RELATION_CRUSADE_BY_LOWER : RELATION_CRUSADE_BY_HIGHER, CellOf(a, b) >= 0);
}

void cPoliticalRelationships::ApplyAgreement(const cAgreement& agreement)
{
    const int32_t from = agreement.m_iFromPlayer, to = agreement.m_iToPlayer;
    if (CellOf(from, to) < 0)
        return;
    // Types 3, 4 and 5 act only from one starting state, so an agreement that no longer fits the
    // relation changes nothing.
    const int32_t c = GetRelation(from, to);
    switch (agreement.m_iType)
    {
    case 0:
        SetWar(from, to);
        break;
    case 1:
    case 2:
        // The current relation is not checked here: a crusade replaces peace or alliance as well
        // as war.
        SetCrusade(from, to);
        break;
    case 3:
        // A broken alliance falls back to peace, not to war.
        if (c == RELATION_ALLIANCE)
            SetCell(from, to, RELATION_PEACE, true);
        break;
    case 4:
        if (c == RELATION_PEACE)
            SetCell(from, to, RELATION_ALLIANCE, true);
        break;
    case 5:
        if (IsAtWar(c))
            SetCell(from, to, RELATION_PEACE, true);
        break;
    default:
        break;
    }
}

void cPoliticalRelationships::DeclareWarIfAtPeace(int32_t a, int32_t b)
{
    if (CellOf(a, b) >= 0 && GetRelation(a, b) == RELATION_PEACE && g_pAgreementSystem)
        g_pAgreementSystem->ServerCreateAgreement(0, a, b, 0.0f, -1, -1, -1);
}

void cPoliticalRelationships::DeclareWarIfNotAtWar(int32_t a, int32_t b)
{
    if (CellOf(a, b) >= 0 && !AtWar(a, b) && g_pAgreementSystem)
        g_pAgreementSystem->ServerCreateAgreement(0, a, b, 0.0f, -1, -1, -1);
}

void cPoliticalRelationships::PromoteWarsToCrusades()
{
    const int32_t n = gGame.GetPlayerCount();
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < j; ++i)
        {
            // Only plain war qualifies, so crusades already under way keep their direction.
            if (GetRelation(i, j) != RELATION_WAR || !g_pRatingSystem)
                continue;
            // The rating system is asked in both orders; the lower ID is tried first and wins if
            // both would qualify.
            if (g_pRatingSystem->GetCrusadingHouse(i, j, false) == i)
                SetCrusade(i, j);
            else if (g_pRatingSystem->GetCrusadingHouse(j, i, false) == j)
                SetCrusade(j, i);
        }
}

bool cPoliticalRelationships::ClientSetRelation(int32_t from, int32_t to, int32_t code)
{
    if (CellOf(from, to) < 0)
        return false;
    SetCell(from, to, code);
    if (gGame.m_uDebugFlags & kAgreementLogFlag)
        LogPrintf(u"Agreements_debug.txt", u"a",
                  u"Client updates relationship iFromID = %d iToID = %d iRelationship = %d \n", from, to, code);
    return true;
}

void cPoliticalRelationships::Save(cByteWriter& out, int32_t playerCount) const
{
    const int32_t n = playerCount < 0 ? 0 : playerCount > m_iHouseCount ? m_iHouseCount : playerCount;
    // The triangle is stored row by row, so the cells of the first n houses are a prefix of the
    // table: 4 houses take 10 cells, 40 bytes. The house count written below is still that of the
    // whole table.
    const int32_t cells = CellCountFor(n);
    out.WriteU32(kSaveVersion);
    out.WriteU32(uint32_t(m_iHouseCount));
    out.WriteU32(uint32_t(4 * cells));
    if constexpr (std::endian::native == std::endian::little)
    {
        // The cells are their own little-endian bytes.
        out.WriteBytes(m_Cells.data(), size_t(4 * cells));
        return;
    }
    uint8_t* p = out.Append(size_t(4 * cells));
    for (int32_t i = 0; i < cells; ++i)
        PutLE32(p + 4 * i, uint32_t(m_Cells[size_t(i)]));
}

bool cPoliticalRelationships::Load(cByteReader& in)
{
    uint32_t version = 0, houses = 0, bytes = 0;
    in.ReadU32(version);  // every version reads the same
    // The house count is bounded before any size is derived from it, so the table never exceeds
    // 136 cells.
    if (!in.ReadU32(houses) || houses > uint32_t(kHouses) || !in.ReadU32(bytes))
        return false;
    const int32_t n = int32_t(houses);
    const size_t count = size_t(CellCountFor(n)), read = bytes / 4;
    // Whole cells of the table only.
    if (bytes % 4 != 0 || read > count || bytes > in.Remaining())
        return false;
    // Filled apart from the live table, which is replaced only once nothing can fail any more.
    std::vector<int32_t> cells(count);
    const uint8_t* p = in.Data() + in.Position();
    if constexpr (std::endian::native == std::endian::little)
    {
        if (bytes != 0)  // a table of no houses has no cells to copy into
            std::memcpy(cells.data(), p, bytes);
    }
    else
        for (size_t i = 0; i < read; ++i)
            cells[i] = int32_t(GetLE32(p + 4 * i));
    in.Skip(bytes);
    // The cells of houses the chunk does not cover, as a reset leaves them.
    for (size_t i = read; i < count; ++i)
        cells[i] = RELATION_PEACE;
    // With 16 houses and 40 bytes, 10 cells were read; the diagonal cell 9 of house 3 is kept, and
    // those from house 4 (cell 14) on are set to 5.
    for (int32_t k = 0; k < n; ++k)
        if (size_t(TriangleIndex(k, k)) >= read)
            cells[size_t(TriangleIndex(k, k))] = RELATION_SELF;
    m_iHouseCount = n;
    m_iCellCount = CellCountFor(n);
    m_Cells = std::move(cells);
    ++m_uChangeCount;
    return true;
}
