// The coats of arms of the houses. A house's heraldry is a colour (an index
// into the colour system), a trim (1 gold, any other value white) and a
// pattern (a cell 0..39 of the symbol sheets), kept here under its player ID
// 0..15. From them the system builds a 128-pixel pattern for the interface and
// two 64-pixel symbols for the banners (tinted with the house's colour and
// with the neutral tint), and draws a house's shield into dialog items:
// backdrop, the colour sprite tinted with the house's colour, the pattern on
// top. A house not set up (colour or pattern -1) shows the blank shield.
//
// The sheets are ".gr2" pictures of 40 cells, numbered row-major; only held
// while textures are built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/WinApi.h"

class cBillboardSprite;
class cByteReader;
class cByteWriter;
class cMaterial;
class DlgItem;
struct GSOperatorEntry;

class cHouseHeraldry
{
public:
    static constexpr int32_t kPatternCount = 40;
    static constexpr int32_t kSmallSize = 64;
    static constexpr int32_t kLargeSize = 128;

    cHouseHeraldry();
    ~cHouseHeraldry();
    cHouseHeraldry(const cHouseHeraldry&) = delete;
    cHouseHeraldry& operator=(const cHouseHeraldry&) = delete;

    bool HasValidColor() const { return m_iColor >= 0 && m_iColor < 18; }
    bool IsComplete() const { return m_iPattern >= 0 && m_iPattern < kPatternCount; }
    bool IsGold() const { return m_iTrim == 1; }
    // Colour, trim and pattern -1 (the textures stay until released).
    void Reset() { m_iColor = m_iTrim = m_iPattern = -1; }
    // Colour, trim, pattern (int32 each).
    void Save(cByteWriter& out) const;
    // The same three fields (as one 12-byte block before house record 5,
    // which reads the same bytes); false, unchanged, when they are not there.
    bool Load(cByteReader& in);

    void CreateShieldSprite(int32_t width, int32_t height);
    // The two 64-pixel symbols from the gold (trim 1) or white sheet; nothing
    // is copied for a colour outside 0..17 or a pattern outside 0..39 (the
    // symbols stay empty).
    void BuildSmallTextures(cMaterial* pGoldSheet, cMaterial* pWhiteSheet);
    // The 128-pixel pattern from the gold or white sheet, untinted; nothing
    // for a pattern outside 0..39.
    void BuildLargeTexture(cMaterial* pGoldSheet, cMaterial* pWhiteSheet);
    void ReleaseSmallTextures();
    void ReleaseLargeTexture();

    int32_t m_iColor = -1;
    int32_t m_iTrim = -1;
    int32_t m_iPattern = -1;
    std::unique_ptr<cBillboardSprite> m_pShieldSprite;
    cMaterial* m_pNeutralSymbol = nullptr;
    cMaterial* m_pHouseSymbol = nullptr;
    cMaterial* m_pLargePattern = nullptr;
};

class cHeraldrySystem
{
public:
    static constexpr int32_t kHouses = 16;
    static constexpr const char16_t* kBlankShield = u"graphics/heraldry/Blank_Shield128.gr2";
    static constexpr const char16_t* kGold64 = u"graphics/heraldry/Heraldry64_Gold.gr2";
    static constexpr const char16_t* kWhite64 = u"graphics/heraldry/Heraldry64_White.gr2";
    static constexpr const char16_t* kGold128 = u"graphics/heraldry/Heraldry_GoldSymbols128.gr2";
    static constexpr const char16_t* kWhite128 = u"graphics/heraldry/Heraldry_WhiteSymbols128.gr2";

    cHeraldrySystem();
    virtual ~cHeraldrySystem();
    cHeraldrySystem(const cHeraldrySystem&) = delete;
    cHeraldrySystem& operator=(const cHeraldrySystem&) = delete;

    // Null outside 0..15.
    cHouseHeraldry* GetHouseHeraldry(int32_t player)
    {
        return player >= 0 && player < kHouses ? &m_Houses[player] : nullptr;
    }
    cHouseHeraldry& GetPreviewRecord() { return m_Preview; }

    void CreateSprites();
    void ReleaseSprites();
    // The symbols or the patterns of every house of the player list.
    void BuildSmallHeraldry();
    void ReleaseSmallHeraldry();
    void BuildLargeHeraldry();
    void ReleaseLargeHeraldry();
    // The two small symbols of one record, the small sheets held meanwhile.
    void BuildSmallSymbols(cHouseHeraldry& record);

    // One shield into the rectangle through the target sprite.
    void DrawHouseHeraldry(cBillboardSprite* pTarget, cHouseHeraldry& record, const RECT& rect);
    // Shows the house's shield in the item (with the house's name as mouse
    // help), or hides the item when the house is missing or the setup screen's
    // campaign panel shows no chosen campaign or the save-game panel is shown.
    void ShowHouseHeraldry(const char16_t* pItemName, int32_t player);
    // Slot 0..7: the player ID goes into "BattleScoring_Screen_Heraldry%d".
    void SetBattleScoringHeraldry(int32_t player, int32_t slot);
    DlgItem* FindPreviewItem();
    void UpdatePreview(cHouseHeraldry& record);
    // Kind 0 colour (8 choices), 1 trim (2), 2 pattern (40) of the noble
    // profile being edited; a relative value steps once round the range.
    void ChangeNobleHeraldry(int32_t kind, int32_t value, bool bRelative);
    void FillEditorTextboxes(bool bDefaults);
    // Forgets the preview item and resets the 16 house records.
    void ResetAll();

    int32_t m_iShieldSize = 64;
    std::u16string m_SpriteFiles[2];  // backdrop (0), colour sprite (1)
    std::unique_ptr<cBillboardSprite> m_pColorSprite;
    std::unique_ptr<cBillboardSprite> m_pBackdropSprite;
    std::unique_ptr<cBillboardSprite> m_pPreviewTarget;
    std::unique_ptr<cBillboardSprite> m_pBlankShield;
    DlgItem* m_pPreviewItem = nullptr;
    RECT m_PreviewRect{};
    bool m_bPreviewRebuild = false;

private:
    // The large patterns or the small symbols of every house of the player
    // list, with the two sheets loaded meanwhile.
    void BuildHouses(bool bLarge);

    cHouseHeraldry m_Houses[kHouses];
    cHouseHeraldry m_Preview;
};

cHeraldrySystem& GetHeraldrySystem();

// The 128-pixel symbol sheets are loaded only while the large heraldry is
// built (cHeraldrySystem::BuildLargeHeraldry) and let go at once, so leaving
// the setup screen finds nothing of them to release.
void ReleaseLargeSymbolSheets();

extern const GSOperatorEntry g_HeraldryFunctions[];
