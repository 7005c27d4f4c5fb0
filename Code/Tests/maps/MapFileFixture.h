// Shared pieces of the map file tests: a tile set with land, water and blocked
// terrain, a map list whose kingdom map uses it, and a writer of chunk frames.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cTileset.h"
#include "shell/cSerializeGame.h"

// Terrain types: 0 grass (land, cost 3), 2 mountain (blocked), 5 marsh (land and
// water, cost 5), 7 shallow water (water, cost 2), 8 deep water (water, cost 1).
inline void MakeTestTileset(cTileset& t)
{
    ASSERT_TRUE(t.Init(32));
    t.SetTerrainType(nullptr, 0, 0, 200, 0, u"grass", 1, 3, 0);
    t.SetTerrainType(nullptr, 2, 120, 120, 120, u"mountain", 4, 0, 0);
    t.SetTerrainType(nullptr, 5, 90, 110, 60, u"marsh", 3, 1, 0);
    t.SetTerrainType(nullptr, 7, 0, 0, 200, u"shallow", 2, 4, 0);
    t.SetTerrainType(nullptr, 8, 0, 0, 90, u"deep", 2, 5, 0);
}

// A chunk file written by hand: frames of name, NUL, size and body.
class cChunkBytes
{
public:
    cChunkBytes& Chunk(const std::string& name, const std::vector<uint8_t>& body)
    {
        cByteWriter w(m_Bytes);
        w.WriteBytes(name.data(), name.size());
        w.WriteU8(0);
        w.WriteS32(int32_t(body.size()));
        w.WriteBytes(body.data(), body.size());
        return *this;
    }
    cChunkBytes& Header(const char* magic, int32_t version = kSaveVersion)
    {
        std::vector<uint8_t> body;
        cByteWriter w(body);
        w.WriteBytes(magic, std::strlen(magic) + 1);
        w.WriteS32(version);
        return Chunk("Header", body);
    }
    cChunkBytes& Raw(const std::vector<uint8_t>& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// The names of the chunks of a file, in order (empty when a frame is bad).
inline std::vector<std::string> ChunkNames(const std::vector<uint8_t>& file)
{
    std::vector<std::string> names;
    cByteReader in(file.data(), file.size());
    while (in.Remaining() > 0)
    {
        std::string name;
        int32_t size = 0;
        if (!cSerializeChunkSet::ReadChunkHeader(in, name, size))
            return {};
        names.push_back(name);
        in.Skip(size_t(size));
    }
    return names;
}

// Runs the operation while the process may write files of at most cap bytes (a
// write past it fails instead of ending the program); the operation's answer.
inline bool WithFileSizeCap(rlim_t cap, const std::function<bool()>& operation)
{
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return operation();
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved;
    capped.rlim_cur = cap;
    setrlimit(RLIMIT_FSIZE, &capped);
    const bool result = operation();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return result;
}

// A user folder of its own, and a map list whose maps use the test tile set.
class MapFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cFileSystem::SetInstallFolder((m_Folder.Path() / "install").string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        MakeTestTileset(m_Tileset);
        ASSERT_TRUE(m_Maps.initialize());
        for (int i = 0; i < kMapCount; ++i)
            m_Maps.GetMap(i)->SetTileset(&m_Tileset);
        m_Owners.pMapList = &m_Maps;
        m_Owners.pGeneralInfo = &m_Info;
    }

    std::string ReadLog() const
    {
        std::vector<uint8_t> bytes;
        if (!cFileSystem::ReadWholeFile(u"Logs\\messages.txt", bytes))
            return {};
        return std::string(bytes.begin(), bytes.end());
    }

    cTempFolder m_Folder{"maps_file"};
    cTileset m_Tileset;
    cMapList m_Maps;
    cGameGeneralInfo m_Info;
    cChunkOwners m_Owners;
};
