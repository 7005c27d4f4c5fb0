// Shared parts of the fuzz targets of the house, region and kingdom chunk
// bodies ("GamePlayerList", "RegionList", "GameRegionList", "GameKingdomList",
// "ParcelRegionList", "GameParcelRegionList"):
// a body that loads saves, loads again and saves to the same bytes; one that
// fails leaves the table as it was (the player list empty). The seeds
// make_fuzz_seeds writes for the four targets come from HouseChunkSeeds.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayerList.h"

namespace housefuzz
{
// tSave(const T&, cByteWriter&), tLoad(T&, cByteReader&): the chunk body's pair.
template <class T, class tSave, class tLoad>
int RoundTrip(const uint8_t* data, size_t size, tSave save, tLoad load)
{
    static T* s_pFirst = new T();  // the tables are large: made once, refilled per input
    T& first = *s_pFirst;
    // The buffers live as long as the run: a table's save is tens of kilobytes,
    // and allocating them anew costs more than the load under the sanitizers.
    static auto* s_pBuffers = new std::vector<uint8_t>[3];
    std::vector<uint8_t>& before = s_pBuffers[0];  // what the first table saves to
    std::vector<uint8_t>& saved = s_pBuffers[1];
    std::vector<uint8_t>& resaved = s_pBuffers[2];
    auto saveTo = [&save](const T& table, std::vector<uint8_t>& bytes) {
        bytes.clear();
        cByteWriter out(bytes);
        save(table, out);
    };
    // Only a load changes the first table, so its save is kept from the last
    // input that loaded (or from the new table).
    static const bool s_bSaved = (saveTo(first, before), true);
    (void)s_bSaved;
    cByteReader in(data, size);
    if (!load(first, in))
    {
        if constexpr (std::is_same_v<T, cPlayerList>)
        {
            if (first.GetCount() != 0)
                std::abort();
            return 0;
        }
        saveTo(first, saved);
        if (saved != before)
            std::abort();
        return 0;
    }
    saveTo(first, saved);
    static T* s_pSecond = new T();
    cByteReader again(saved.data(), saved.size());
    if (!load(*s_pSecond, again) || again.Remaining() != 0)
        std::abort();
    saveTo(*s_pSecond, resaved);
    if (resaved != saved)
        std::abort();
    before.swap(saved);
    return 0;
}

struct sSeed
{
    const char* target;
    const char* name;
    std::vector<uint8_t> bytes;
};

// Seeds written by the game's own savers: houses, regions and kingdoms with a
// few fields of each kind filled.
inline std::vector<sSeed> HouseChunkSeeds()
{
    std::vector<sSeed> seeds;
    {
        cPlayerList list;
        for (int32_t i = 0; i < 3; ++i)
        {
            cPlayer& p = *list.GetPlayer(list.Add());
            p.SetName(u"House");
            p.AddRegionID(1 + i);
            p.AddKingdomID(i);
            p.m_AssignedVassalIds = {7, 8};
            p.m_iTreasury = 500;
        }
        cByteWriter out;
        list.Save(out);
        seeds.push_back({"fuzz_playerlist_chunk", "houses_3.bin", out.Take()});
    }
    auto regions = std::make_unique<cRegionList>();
    cRegion& r = *regions->CreateRegion(4);
    r.SetName(u"Westfold");
    r.AddParcel(3);
    r.AddParcel(9);
    r.m_iEstateParcelId = 3;
    r.m_TextPairs = {{u"a", u"b"}};
    r.m_VassalIds = {11};
    r.SetTitleType(u"T_Earldom");
    {
        cByteWriter out;
        regions->Save(out);
        seeds.push_back({"fuzz_regionlist_chunk", "regions.bin", out.Take()});
    }
    {
        cByteWriter out;
        regions->SaveGameState(out);
        seeds.push_back({"fuzz_gameregionlist_chunk", "regions.bin", out.Take()});
    }
    auto parcels = std::make_unique<cParcelRegionlist>();
    for (int32_t id : {3, 9})
    {
        cParcelRegion& p = *parcels->Get(id);
        p.m_uFlags = PARCEL_REGION_ON_MAP;
        p.SetSeedTile(1, id * 4, 10);
        p.SetCastleSite(0, id * 4 + 1, 12);
        p.m_uRegionID = 4;
        p.m_iStartVassal = 11;
    }
    const int32_t tiles[kParcelRegionCount] = {0, 0, 0, 5, 0, 0, 0, 0, 0, 7};
    parcels->MarkParcelsOnMap(tiles);
    {
        cByteWriter out;
        parcels->Save(out);
        seeds.push_back({"fuzz_parcelregionlist_chunk", "parcels.bin", out.Take()});
    }
    {
        cByteWriter out;
        parcels->SaveGameState(out);
        seeds.push_back({"fuzz_gameparcelregionlist_chunk", "parcels.bin", out.Take()});
    }
    auto kingdoms = std::make_unique<cKingdomList>();
    cKingdom& k = *kingdoms->CreateNewKingdom(u"Vael");
    k.m_Regions = {4, 5};
    k.SetMaleTitle(u"King");
    k.SetTitleType(u"T_Kingdom");
    {
        cByteWriter out;
        kingdoms->Save(out);
        seeds.push_back({"fuzz_kingdomlist_chunk", "kingdoms.bin", out.Take()});
    }
    return seeds;
}
}  // namespace housefuzz
