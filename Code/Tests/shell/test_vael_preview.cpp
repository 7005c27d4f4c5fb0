// The setup screens' preview of "Vael" as the installation holds it
// ("Scenarios\PreviewMaps\Vael.tga", written by mkpreview at build time): one
// pixel a tile of the map, a tile of a region a house holds marked with the
// house's ID + 10 in place of a colour, the start points of the two houses a
// player may take (Aldwyn's and Corvel's, not the computer's Brennar) in the
// red byte at their capitals, the parcel borders drawn in. Then the pixel pass
// of the setup screens turns the marks into the houses' colours and puts the
// two shields on their starts.
#include "VaelScenarioFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "houses/cColorSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "shell/PlayerSetup.h"

namespace
{
// A 32-bit uncompressed TGA, rows top first: ARGB pixels; empty when the file
// is not one.
struct Picture
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture ReadTga(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture p;
    if (d.size() < 18 || d[2] != 2 || d[16] != 32)
        return p;
    const int32_t w = d[12] | d[13] << 8, h = d[14] | d[15] << 8;
    const size_t start = 18 + d[0];
    if (d.size() < start + size_t(w) * size_t(h) * 4)
        return p;
    const bool bTopFirst = (d[17] & 0x20) != 0;
    p.width = w, p.height = h;
    p.pixels.resize(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t* s = &d[start + (size_t(y) * size_t(w) + size_t(x)) * 4];
            const int32_t row = bTopFirst ? y : h - 1 - y;
            p.pixels[size_t(row) * size_t(w) + size_t(x)] =
                uint32_t(s[3]) << 24 | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
        }
    return p;
}

class VaelPreviewTest : public VaelScenarioTest
{
};

TEST_F(VaelPreviewTest, ThePreviewMarksEachHousesLandAndTheStartsOfTheHousesAPlayerMayTake)
{
    const Picture preview =
        ReadTga(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "scenarios" / "PreviewMaps" / "Vael.tga");
    ASSERT_GT(preview.width, 0) << "no 32-bit picture";
    ASSERT_NO_FATAL_FAILURE(StartVael());
    auto* pMap = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    ASSERT_EQ(preview.width, pMap->GetWidthInTiles());
    ASSERT_EQ(preview.height, pMap->GetHeightInTiles());

    // Every marked pixel names the holder of its tile's region; few tiles of
    // held land are something else (a border, the sea inside a parcel).
    int32_t marked = 0, held = 0, wrong = 0;
    for (int32_t y = 0; y < preview.height; ++y)
        for (int32_t x = 0; x < preview.width; ++x)
        {
            const cParcelRegion* pRecord = pMap->GetParcelRegions().Get(pMap->GetParcelAtTile(x, y));
            const cRegion* pRegion = pRecord ? pRecord->GetRegion() : nullptr;
            const int32_t owner = pRegion ? pRegion->m_iOwner : -1;
            const uint32_t px = preview.At(x, y);
            held += owner >= 0 ? 1 : 0;
            if ((px >> 24) != 0)
                continue;  // a colour: the land or a border
            ++marked;
            wrong += int32_t(px & 0xFF) != owner + 10 ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(held, 0);
    EXPECT_GE(marked * 10, held * 8) << "most of the held land is marked";

    // Red 10 + n at the capital of the n-th house a player may take.
    const struct
    {
        const char16_t* house;
        int32_t red;
    } starts[] = {{u"Aldwyn", 10}, {u"Corvel", 11}};
    POINT capitals[2] = {};
    cPlayer* players[2] = {};
    int32_t redPixels = 0;
    for (const uint32_t px : preview.pixels)
        redPixels += ((px >> 16) & 0xFF) >= 10 && ((px >> 16) & 0xFF) <= 17 ? 1 : 0;
    EXPECT_EQ(redPixels, 2) << "Brennar is the computer's: no start";
    for (int32_t n = 0; n < 2; ++n)
    {
        const auto& s = starts[n];
        cPlayer* pHouse = nullptr;
        for (int32_t i = 0; i < gGame.GetPlayerCount() && !pHouse; ++i)
            if (gGame.GetPlayer(i)->GetName() == std::u16string(s.house))
                pHouse = gGame.GetPlayer(i);
        ASSERT_NE(pHouse, nullptr) << U16ToUtf8(s.house);
        ASSERT_FALSE(pHouse->GetHomeRegions().empty());
        const cRegion* pHome = gGame.GetRegion(pHouse->GetHomeRegions().front());
        const cParcelRegion* pCapital = pMap->GetParcelRegions().Get(pHome->m_iEstateParcelId);
        ASSERT_TRUE(pCapital && pCapital->HasSeedTile());
        capitals[n] = POINT{pCapital->m_Seed[0], pCapital->m_Seed[1]};
        players[n] = pHouse;
        const uint32_t px = preview.At(pCapital->m_Seed[0], pCapital->m_Seed[1]);
        EXPECT_EQ(int32_t((px >> 16) & 0xFF), s.red) << U16ToUtf8(s.house);
    }

    // The setup screens' pass: the marks take the houses' colours, and the two
    // shields stand on their starts (both houses a player's, as the scenario
    // has them on the setup screen: the start gave the one not taken to the
    // computer).
    for (cPlayer* pHouse : players)
        pHouse->SetHumanControlled();
    for (int32_t i = 0; i < 8; ++i)
        AddDialog(u"Player_Setup_Heraldry" + Utf8ToU16(std::to_string(i)))->SetRect(RECT{0, 0, 40, 46}, false, false);
    GetPlayerSetup().AssignHeraldryMarkers();
    std::vector<uint32_t> pixels = preview.pixels;
    const RECT item{0, 0, preview.width * 4, preview.height * 4};
    ApplyPreviewPixels(pixels.data(), preview.width, preview.height, item);
    int32_t left = 0;
    for (const uint32_t px : pixels)
        left += (px >> 24) == 0 ? 1 : 0;
    EXPECT_EQ(left, 0) << "every mark coloured";
    for (int32_t n = 0; n < 2; ++n)
    {
        const RECT& r = m_pDlg->FindItem((u"Player_Setup_Heraldry" + Utf8ToU16(std::to_string(n))).c_str(), false)->GetRect();
        EXPECT_LE(std::abs((r.left + r.right) / 2 - capitals[n].x * 4), 20) << n;
        EXPECT_LE(std::abs((r.top + r.bottom) / 2 - capitals[n].y * 4), 23) << n;
    }
}
}  // namespace
