// The armies kept inside a parcel building (fief, castle and city parcels):
// a list that does not own them, the number of armies, how many of them are
// garrison armies (army flags 0x04, 0x08 or 0x10), and the army IDs read from
// a saved game until they are resolved.
//
// Saved as an int32 count and that many int32 army IDs in list order. A
// negative count, one above kMaxLoadedArmies or one the bytes left cannot
// hold fails the load.
#pragma once

#include <cstdint>

#include "core/cDynArray.h"
#include "core/cPtrList.h"

class cByteReader;
class cByteWriter;
class cServerResourceArmy;

class cParcelGarrisonList
{
public:
    static constexpr int32_t kMaxLoadedArmies = 4096;

    cParcelGarrisonList() = default;
    ~cParcelGarrisonList();
    cParcelGarrisonList(const cParcelGarrisonList&) = delete;
    cParcelGarrisonList& operator=(const cParcelGarrisonList&) = delete;

    // False for null or an army already listed.
    bool Add(cServerResourceArmy* army);
    // False for null, an empty list or an army not listed.
    bool Remove(cServerResourceArmy* army);
    bool Contains(const cServerResourceArmy* army) const;
    void Clear();
    // Every army that is not a garrison army leaves the list.
    void RemoveFieldArmies();

    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    // The stored IDs become the armies the army list has; missing ones are skipped.
    void ResolveAfterLoad();

    int32_t GetArmyCount() const { return m_iArmyCount; }
    int32_t GetGarrisonCount() const { return m_iGarrisonCount; }
    const cPtrList<cServerResourceArmy*>& GetArmies() const { return m_Armies; }

private:
    cPtrList<cServerResourceArmy*> m_Armies;
    int32_t m_iArmyCount = 0;
    int32_t m_iGarrisonCount = 0;
    cDynArray<int32_t> m_LoadedIDs;
};
