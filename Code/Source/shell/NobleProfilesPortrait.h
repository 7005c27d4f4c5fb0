// The portrait of the player's noble: the file names of its painted layers,
// the stepping through its seven parts in the noble editor (offering only
// combinations whose pictures exist) and the drawing of its layers into the
// portrait item of the open screen (the noble editor, the player setup
// screens and the political screen).
//
// Layers live in "Graphics\Interface\NoblePortraits\Portrait_<folder>", the
// folder "M01".. for men, "F01".. for women and "BKG" for the background.
#pragma once

#include <cstdint>
#include <string>

#include "interface/cNoblePortrait.h"

class DlgItem;
class cNobleInfo;
struct GSOperatorEntry;

// The face counts of men and of women (1 and 1 until the scripts set them).
struct PortraitCounts
{
    int16_t m_iMale = 1;
    int16_t m_iFemale = 1;
};
extern PortraitCounts gPortraitCounts;
int32_t GetPortraitCount(bool bFemale);

class cPortraitSystem
{
public:
    enum : int32_t
    {
        LAYER_BACKGROUND = 0,
        LAYER_FACE = 1,
        LAYER_CLOTHES = 2,
        LAYER_HAIR = 3,
    };

    // "M" or "F" and face + 1 with two digits below 10 ("M01", "F12").
    static std::u16string GetFolderName(bool bFemale, int32_t face);
    // The texture name (alpha flag false) or the alpha name of a layer.
    static std::u16string GetLayerFileName(int32_t layer, const cNoblePortrait& portrait, bool bAlpha);
    static void GetLayerFiles(int32_t layer, const cNoblePortrait& portrait, std::u16string& texture,
                              std::u16string& alpha);

    // False when a part is unset; otherwise builds the missing sprites (the
    // colour overlay only for a colour index of 0 or more).
    bool BuildSprites(cNoblePortrait& portrait, int32_t colorIndex);
    // The portrait item of the open screen, kept as the target item.
    DlgItem* FindPortraitItem();
    // The current profile's portrait rebuilt (an unset one becomes all 0).
    void UpdateUserPortrait();
    // The same for a profile: its sprites built anew.
    void UpdateNoblePortrait(cNobleInfo& noble);
    void DrawPortrait();
    // One step (+1 or -1) of a part to the next combination that exists.
    void ChangePart(cNoblePortrait& portrait, int32_t part, int32_t step);

    static void SetPart(cNoblePortrait& portrait, int32_t part, int32_t value);
    static int32_t NextExistingPart(const cNoblePortrait& portrait, int32_t part, int32_t step);
    static int32_t NextExistingFace(const cNoblePortrait& portrait, int32_t step);

    DlgItem* GetTargetItem() const { return m_pTargetItem; }
    void ResetTarget() { m_pTargetItem = nullptr; }

private:
    DlgItem* m_pTargetItem = nullptr;
};

cPortraitSystem& GetPortraitSystem();

extern const GSOperatorEntry g_PortraitFunctions[];
