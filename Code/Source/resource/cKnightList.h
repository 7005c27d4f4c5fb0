// The knight registry: every knight of a game, in creation order, with the
// one knight ID counter of the program (0 at start and after DeleteAll,
// advanced by every CreateKnight; IDs are never reused within a game). It
// hands out reusable garrison knights to fiefs, cities and castles, and saves
// and loads the knights in the chunk "GameKnightList".
//
// Chunk body (little-endian): uint32 version (written as 0, not checked),
// int32 next knight ID, int32 count, then each knight's record in list order.
// A negative count, or one the bytes left cannot hold, fails the load.
#pragma once

#include <cstdint>

#include "core/cPtrList.h"

class cByteReader;
class cByteWriter;
class cKnight;
struct GSOperatorEntry;

class cKnightList
{
public:
    static constexpr const char* kChunkName = "GameKnightList";
    // The smallest knight record a file can hold (base record, fields, no company).
    static constexpr size_t kMinKnightRecordBytes = 57;

    cKnightList() = default;
    ~cKnightList();
    cKnightList(const cKnightList&) = delete;
    cKnightList& operator=(const cKnightList&) = delete;

    cKnight* FindKnight(int32_t id) const;
    bool AddKnight(cKnight* knight);
    bool DeleteKnight(cKnight* knight);
    cKnight* CreateKnight(uint32_t flags, int32_t vassalID);
    cKnight* CreateEmptyKnight();
    void DeleteAll();
    // Program end: the logs closed and the nodes freed, the knights left alone.
    void Shutdown();

    cKnight* GetFiefGarrisonKnight(const char16_t* unitType, int32_t men);
    cKnight* GetCityGarrisonKnight(const char16_t* unitType, int32_t men);
    cKnight* GetCastleGarrisonKnight(const char16_t* unitType, int32_t men);

    bool Save(cByteWriter& out) const;
    // iVersion is the resource-data version of the saved game.
    bool Load(cByteReader& in, int32_t iVersion);
    void AfterLoad();

    int32_t GetNextKnightID() const { return m_iNextKnightID; }
    int32_t GetCount() const { return m_Knights.Count(); }
    const cPtrList<cKnight*>& GetKnights() const { return m_Knights; }

private:
    cKnight* GetGarrisonKnight(uint32_t kindBit, const char16_t* unitType, int32_t men, int32_t currentMen);

    cPtrList<cKnight*> m_Knights;
    int32_t m_iNextKnightID = 0;
};

// The game's knight registry.
cKnightList& GetKnightList();

// GetKnightNumCompanyMaxUnits, GetKnightCompanyName, enum_knight_formations and
// the knight drift commands.
extern const GSOperatorEntry g_KnightListFunctions[];
