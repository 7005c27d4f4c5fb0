// ResMovie: a movie (".avi") as an interface picture. It keeps a player per
// open item that uses it and draws the current frame of its frame material.
// Nothing in the game fills the frame material (movies are shown through the
// renderer's movie playback instead), so a movie resource draws nothing until
// one is given.
#pragma once

#include "dialog/ResItem.h"

class cMaterial;

// The player an open item keeps for a movie.
class ResMoviePlayer : public ResPlayer
{
public:
    using ResPlayer::ResPlayer;
};

class ResMovie : public ResGraphic
{
public:
    ResMovie(ResSys* pOwner, const char16_t* pPath) : ResGraphic(pOwner, pPath) {}
    ~ResMovie() override;

    void AccountMemory(bool bAdd) override;
    ResPlayer* MakePlayer() override { return new ResMoviePlayer(this); }
    // Loads nothing: false.
    bool Load() override { return false; }
    // Destroys both materials.
    bool Unload() override;
    int32_t GetType() const override { return RES_MOVIE; }
    bool IsMovie() const override { return true; }
    // The first texture of the frame material stretched over the rectangle
    // (right and bottom included); false, drawing nothing, while the item has
    // no player or the movie has no frame material.
    bool Draw(DlgItem* pItem, const RECT* pRect, bool bBlend) override;
    bool DrawCentered(DlgItem*, const POINT*, bool) override { return false; }
    SIZE GetSize() const override { return SIZE{0, 0}; }
    using ResItem::GetSize;

    // Takes over a reference of each material (either may be null).
    void SetMaterials(cMaterial* pFrame, cMaterial* pSize);
    cMaterial* GetFrameMaterial() const { return m_pFrameMaterial; }

private:
    cMaterial* m_pFrameMaterial = nullptr;
    cMaterial* m_pSizeMaterial = nullptr;
};
