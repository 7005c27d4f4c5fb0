// A noble's portrait: seven part indices (-1 unset) that the portrait system
// (shell/NobleProfilesPortrait.h) assembles into sprite layers. Stored form:
// int32 version (written 4), then seven int32 parts. A record older than
// version 4 holds five parts, one dropped int32 and two more parts, and reads
// as all seven parts 0. A version above 4 is refused.
#pragma once

#include <cstdint>
#include <memory>

class cByteReader;
class cByteWriter;
class cBillboardSprite;

class cNoblePortrait
{
public:
    static constexpr int32_t kPartCount = 7;
    static constexpr int32_t kVersion = 4;

    enum : int32_t
    {
        PART_GENDER = 0,
        PART_FACE = 1,
        PART_AGE = 2,
        PART_SKIN = 3,
        PART_HAIR_STYLE = 4,
        PART_HAIR_COLOR = 5,
        PART_CLOTHES = 6,
    };

    cNoblePortrait();
    ~cNoblePortrait();
    // A copy takes the parts; its sprites are built anew when drawn.
    cNoblePortrait(const cNoblePortrait& other);
    cNoblePortrait& operator=(const cNoblePortrait& other);

    void Clear();
    // False (parts cleared) for a short record or an unknown version.
    bool Read(cByteReader& r);
    void Write(cByteWriter& w) const;
    // Frees the sprite layers built from the parts.
    void FreeSprites();
    bool IsUnset() const;
    bool IsFemale() const { return m_Parts[PART_GENDER] == 1; }

    int32_t m_Parts[kPartCount] = {-1, -1, -1, -1, -1, -1, -1};
    std::unique_ptr<cBillboardSprite> m_pBackgroundSprite;
    std::unique_ptr<cBillboardSprite> m_pColorSprite;
    std::unique_ptr<cBillboardSprite> m_pFaceSprite;
    std::unique_ptr<cBillboardSprite> m_pClothesSprite;
    std::unique_ptr<cBillboardSprite> m_pHairSprite;
    // The house colour the colour sprite was tinted with.
    int32_t m_iSpriteColor = -1;
};
