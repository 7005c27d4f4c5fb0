// House chunk benchmark: "GamePlayerList" of 16 houses, "RegionList" and
// "GameRegionList" of 100 regions and "GameKingdomList" of 29 kingdoms saved
// into one file and loaded from it, beside writing and reading the same number
// of bytes in one block through the same file layer (the I/O floor). Prints the
// best of several rounds of each, the bytes and the ratio to the floor (goal:
// within 2x); and the encoding and decoding in memory alone.
//
//   bench_house_chunks [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayerList.h"

namespace
{
// Both files go through the same file layer into the same folder, which main creates before the
// first write.
const char16_t* const kChunkFile = u"Saves\\Houses.bin";
const char16_t* const kFloorFile = u"Saves\\Floor.bin";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// One complete set of the lists that are saved. main keeps two: a source that is filled once and
// only read after that, and a target that every load writes into.
struct sTables
{
    cPlayerList houses;
    std::unique_ptr<cRegionList> regions = std::make_unique<cRegionList>();
    std::unique_ptr<cKingdomList> kingdoms = std::make_unique<cKingdomList>();
};

// Every value comes from the loop counters alone, so each run encodes the same data.
void Fill(sTables& t)
{
    for (int32_t h = 0; h < 16; ++h)
    {
        cPlayer& p = *t.houses.GetPlayer(t.houses.Add());
        p.SetName((u"House " + std::u16string(1, char16_t(u'A' + h))).c_str());
        for (int32_t r = 0; r < 6; ++r)
        {
            // House 0 gets regions 1 to 6 and house 15 gets 91 to 96, so no two houses list the
            // same region and the modulo does not wrap at these counts.
            p.AddRegionID(1 + (h * 6 + r) % 100);
            p.AddHomeRegion(1 + (h * 6 + r) % 100);
        }
        p.AddKingdomID(h % 29 + 1);
        // House 2 gets 200 to 219; the step of 100 keeps the ranges of the houses apart as long as
        // each has at most 100 vassals.
        for (int32_t v = 0; v < 20; ++v)
            p.m_AssignedVassalIds.push_back(h * 100 + v);
        p.m_iTreasury = 1000 + h;
    }
    for (int32_t id = 1; id <= 100; ++id)
    {
        cRegion& r = *t.regions->CreateRegion(id);
        // The letter repeats every 26 regions (1 and 27 both end in b), so the id identifies a
        // region, not its name.
        r.SetName((u"Region " + std::u16string(1, char16_t(u'a' + id % 26))).c_str());
        r.SetMaleTitle(u"Earl");
        r.SetFemaleTitle(u"Countess");
        r.SetTitleType(u"T_Earldom");
        for (int32_t k = 0; k < 4; ++k)
            r.AddParcel(1 + (id * 4 + k) % 499);
        // Must follow the AddParcel loop, since front() needs a parcel in the list.
        r.m_iEstateParcelId = r.m_Parcels.front();
        r.m_iOwner = id % 16;
        // Gives 1 to 29, the range of the kingdom loop below: region 28 gets 29 and region 29 gets
        // 1.
        r.SetKingdomID(id % 29 + 1);
        r.m_VassalIds = {id, id + 100};
    }
    for (int32_t k = 1; k <= 29; ++k)
    {
        cKingdom& kingdom = *t.kingdoms->CreateNewKingdom(u"Kingdom");
        kingdom.SetMaleTitle(u"King");
        kingdom.SetFemaleTitle(u"Queen");
        kingdom.SetTitleType(u"T_Kingdom");
        for (int32_t r = 0; r < 3; ++r)
            kingdom.m_Regions.push_back(1 + (k * 3 + r) % 100);
    }
}

// The order of the four saves is the format: Decode reads them back in the same order, so a change
// here needs the same change there.
void Encode(const sTables& t, std::vector<uint8_t>& bytes)
{
    // Clearing drops the old content but in practice keeps the memory, so a vector passed in again
    // is refilled without growing.
    bytes.clear();
    cByteWriter out(bytes);
    t.houses.Save(out);
    t.regions->Save(out);
    t.regions->SaveGameState(out);
    t.kingdoms->Save(out);
}

bool Decode(sTables& t, const std::vector<uint8_t>& bytes)
{
    cByteReader in(bytes.data(), bytes.size());
    // The && chain runs left to right and stops at the first load that fails. The check for zero
    // remaining bytes also rejects a load that read less than its save wrote.
    return t.houses.Load(in) && t.regions->Load(in) && t.regions->LoadGameState(in) && t.kingdoms->Load(in) &&
           in.Remaining() == 0;
}

struct sBest
{
    // Starts far above any real time, so the first round always replaces it.
    double save = 1e30, load = 1e30, writeFloor = 1e30, readFloor = 1e30, encode = 1e30, decode = 1e30;
};
}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0 from atoi, which is raised to 1, so at least one round
    // fills every figure.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // mkdtemp replaces the X characters in place, so this must be a writable array; afterwards it
    // holds the folder's real name.
    char pattern[] = "/tmp/bench-houses-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    cFileSystem::SetUserFolder(pattern);
    cFileSystem::SetInstallFolder(pattern);
    cFileSystem::MakeDirectory(u"Saves");

    sTables source;
    Fill(source);
    std::vector<uint8_t> bytes;
    Encode(source, bytes);
    // Reused in every round, so each load after the first goes into tables that are already
    // filled.
    auto target = std::make_unique<sTables>();
    // Takes its size from the encoded tables, so the floor moves exactly as many bytes as the
    // chunks do.
    const std::vector<uint8_t> block(bytes.size(), 0x5A);
    sBest best;
    int64_t checksum = 0;
    for (int r = 0; r < rounds; ++r)
    {
        auto t0 = Clock::now();
        // A new vector each round, so the save time includes growing the buffer as well as
        // encoding and writing.
        std::vector<uint8_t> out;
        Encode(source, out);
        if (!cFileSystem::WriteWholeFile(kChunkFile, out.data(), out.size()))
            return 1;
        best.save = std::min(best.save, Seconds(t0));

        t0 = Clock::now();
        std::vector<uint8_t> in;
        if (!cFileSystem::ReadWholeFile(kChunkFile, in) || !Decode(*target, in))
            return 1;
        best.load = std::min(best.load, Seconds(t0));
        checksum += target->houses.GetCount();

        t0 = Clock::now();
        if (!cFileSystem::WriteWholeFile(kFloorFile, block.data(), block.size()))
            return 1;
        best.writeFloor = std::min(best.writeFloor, Seconds(t0));

        t0 = Clock::now();
        std::vector<uint8_t> floorIn;
        if (!cFileSystem::ReadWholeFile(kFloorFile, floorIn))
            return 1;
        best.readFloor = std::min(best.readFloor, Seconds(t0));
        checksum += int64_t(floorIn.size());

        t0 = Clock::now();
        // Encodes into the buffer the save above already grew, so this figure leaves out most of
        // the allocation that the save includes.
        Encode(source, out);
        best.encode = std::min(best.encode, Seconds(t0));
        t0 = Clock::now();
        if (!Decode(*target, bytes))
            return 1;
        best.decode = std::min(best.decode, Seconds(t0));
    }
    std::printf("16 houses, 100 regions, 29 kingdoms: %zu bytes in 4 chunk bodies, best of %d rounds\n", bytes.size(),
                rounds);
    std::printf("%-24s %10s %10s %8s\n", "", "chunks(us)", "floor(us)", "ratio");
    // Seconds times 1e6 gives microseconds: 0.0003 against a floor of 0.0002 prints 300.0, 200.0
    // and 1.50. The two bests may come from different rounds.
    std::printf("%-24s %10.1f %10.1f %8.2f\n", "save (file written)", best.save * 1e6, best.writeFloor * 1e6,
                best.save / best.writeFloor);
    std::printf("%-24s %10.1f %10.1f %8.2f\n", "load (file read, built)", best.load * 1e6, best.readFloor * 1e6,
                best.load / best.readFloor);
    std::printf("%-24s %10.1f\n", "encode in memory", best.encode * 1e6);
    std::printf("%-24s %10.1f\n", "decode in memory", best.decode * 1e6);
    // Printing the sum makes the loaded results count as used.
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    std::error_code ec;
    // With the error code overload a failed removal does not throw, and the exit code stays 0.
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
