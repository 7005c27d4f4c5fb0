// The relation table of the houses: for every pair of player IDs one 32-bit
// relation code, stored as a lower triangle with the diagonal (the cell of
// (a, b) and of (b, a) is min + max * (max + 1) / 2). Codes: 0 a crusade of the
// lower player ID against the other, 1 a crusade of the higher, 2 war, 3
// peace, 4 alliance, 5 the same house. A code below 3 is at war.
//
// The table lives on the server and is mirrored on every client. Agreements
// change it, the scenario loader and editor set it, and the chunk
// "GamePoliticalRelationships" saves it.
#pragma once

#include <cstdint>
#include <vector>

class cAgreement;
class cByteReader;
class cByteWriter;

class cPoliticalRelationships
{
public:
    enum : int32_t
    {
        RELATION_CRUSADE_BY_LOWER = 0,
        RELATION_CRUSADE_BY_HIGHER = 1,
        RELATION_WAR = 2,
        RELATION_PEACE = 3,
        RELATION_ALLIANCE = 4,
        RELATION_SELF = 5,
    };
    static constexpr int32_t kHouses = 16;
    static constexpr uint32_t kSaveVersion = 1;

    cPoliticalRelationships() { Reset(); }

    static int32_t TriangleIndex(int32_t a, int32_t b)
    {
        const int32_t hi = a > b ? a : b, lo = a > b ? b : a;
        return lo + hi * (hi + 1) / 2;
    }
    static int32_t CellCountFor(int32_t houses) { return houses * (houses + 1) / 2; }
    // War, or a crusade of either house.
    static bool IsAtWar(int32_t code) { return code < RELATION_PEACE; }

    // The code of the pair; 0 for a pair outside the table.
    int32_t GetRelation(int32_t a, int32_t b) const
    {
        const int32_t i = CellOf(a, b);
        return i < 0 ? 0 : m_Cells[size_t(i)];
    }
    bool AtWar(int32_t a, int32_t b) const { return IsAtWar(GetRelation(a, b)); }

    // 16 houses at peace, each with itself 5.
    void Reset();
    // Reset, and the pending offers the political screen keeps are forgotten
    // (a game is cleared).
    void ResetAll();
    // Reset, then war between every two houses i < j < n that share a kingdom
    // (kingdoms.HousesShareKingdom(i, j)).
    template <class tKingdoms>
    void InitFromKingdoms(int32_t n, const tKingdoms& kingdoms)
    {
        Reset();
        for (int32_t j = 0; j < n && j < m_iHouseCount; ++j)
            for (int32_t i = 0; i < j; ++i)
                if (kingdoms.HousesShareKingdom(i, j))
                    SetCell(i, j, RELATION_WAR);
    }
    // A scenario's code for the pair: 0 and 1 war, 2 peace, 3 alliance, above
    // 3 nothing; a house with itself is always 5. Nothing is told.
    void SetRelation(int32_t a, int32_t b, int32_t scenarioCode);
    // Every other house is at peace with p (p left the game). Nothing is told.
    void MakePeaceWithAll(int32_t p);
    // A pair at peace or allied goes to war, and the change is told; a pair at
    // war or under a crusade is left alone.
    void SetWar(int32_t a, int32_t b);
    // a crusades against b (0 when a is the lower ID, else 1), told.
    void SetCrusade(int32_t a, int32_t b);
    // The relation effect of an agreement's type (0 war, 1 and 2 crusade, 3
    // break of alliance, 4 alliance, 5 peace).
    void ApplyAgreement(const cAgreement& agreement);
    // The agreement system declares war of a on b when the pair is at peace
    // (exactly 3), or when it is not at war (3 or 4).
    void DeclareWarIfAtPeace(int32_t a, int32_t b);
    void DeclareWarIfNotAtWar(int32_t a, int32_t b);
    // After a scenario's start-up: each war between two houses of the game
    // becomes a crusade when the rating system names one of them crusader.
    void PromoteWarsToCrusades();

    // The client's mirror of a change the server told: stored when both IDs
    // are houses of the table, else dropped.
    bool ClientSetRelation(int32_t from, int32_t to, int32_t code);

    // The chunk body: version 1, the house count, the bytes of the cells of
    // the playerCount houses of the game, those cells.
    void Save(cByteWriter& out, int32_t playerCount) const;
    // A table of more than 16 houses, or more cell bytes than the table holds
    // (or than the body), fails and leaves the table as it was. Cells the
    // chunk does not cover take their reset values.
    bool Load(cByteReader& in);

    int32_t GetHouseCount() const { return m_iHouseCount; }
    int32_t GetCellCount() const { return m_iCellCount; }
    const std::vector<int32_t>& GetCells() const { return m_Cells; }
    // Goes up with every write of the table (a cell, a reset, a load), so a
    // reader can tell whether the relations are still those it last saw.
    uint64_t GetChangeCount() const { return m_uChangeCount; }

private:
    int32_t CellOf(int32_t a, int32_t b) const
    {
        if (a < 0 || b < 0 || a >= m_iHouseCount || b >= m_iHouseCount)
            return -1;
        return TriangleIndex(a, b);
    }
    // Writes the cell; the change is told when asked.
    void SetCell(int32_t a, int32_t b, int32_t code, bool bTell = false);
    static void ResetCells(std::vector<int32_t>& cells, int32_t houses);

    int32_t m_iHouseCount = 0;
    int32_t m_iCellCount = 0;
    std::vector<int32_t> m_Cells;
    uint64_t m_uChangeCount = 0;
};

cPoliticalRelationships& GetPoliticalRelationships();
