/*
 * Owns tile sets of one kind, chosen at construction, and finds them by index or through the index
 * assigned to a map kind.
 */
#include "maps/cTilesetList.h"

#include <new>

#include "shell/cProgressBar.h"

int32_t cTilesetList::Add()
{
    cTilesetBase* p = m_bOverlay ? static_cast<cTilesetBase*>(new (std::nothrow) cOverlayTileset)
                                 : static_cast<cTilesetBase*>(new (std::nothrow) cTileset);
    if (!p)
        return -1;
    m_Tilesets.emplace_back(p);
    return int32_t(m_Tilesets.size()) - 1;
}

bool cTilesetList::Assign(int32_t id, int32_t kind)
{
    if (kind < 0 || kind >= kTilesetMapKinds)
        return false;
    // The id is stored unchecked; Get later answers null for one outside the list.
    m_Assigned[kind] = id;
    return true;
}

int32_t cTilesetList::GetAssigned(int32_t kind) const
{
    return kind >= 0 && kind < kTilesetMapKinds ? m_Assigned[kind] : -1;
}

cTilesetBase* cTilesetList::Get(int32_t id) const
{
    return id >= 0 && id < GetCount() ? m_Tilesets[size_t(id)].get() : nullptr;
}

cTileset* cTilesetList::GetTileset(int32_t id) const
{
    // The list makes only one kind of tile set, so the flag alone makes this cast valid.
    return m_bOverlay ? nullptr : static_cast<cTileset*>(Get(id));
}

cOverlayTileset* cTilesetList::GetOverlayTileset(int32_t id) const
{
    return m_bOverlay ? static_cast<cOverlayTileset*>(Get(id)) : nullptr;
}

cTilesetBase* cTilesetList::GetForCurrentMap(int32_t currentKind) const
{
    // An unknown kind gives -1, which Get turns into null.
    return Get(GetAssigned(currentKind));
}

void cTilesetList::ResetAll()
{
    // For terrain sets this also releases the textures, so they must be loaded again afterwards.
    for (std::unique_ptr<cTilesetBase>& p : m_Tilesets)
        p->ResetTypes();
}

void cTilesetList::LoadAllTextures()
{
    // The start-up bar shows the terrain sets' textures as section 31 (a step per
    // defined type, 16 a set expected) and the overlay pages as section 32 (3 a set).
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(GetCount() * (m_bOverlay ? 3 : 16), m_bOverlay ? 32 : 31);
    for (std::unique_ptr<cTilesetBase>& p : m_Tilesets)
    {
        // Terrain sets overwrite their texture pointers when loading, so the old references are
        // given back first.
        p->ClearTextures();
        p->LoadTextures();
    }
}

void cTilesetList::DeleteAll()
{
    // Kept assignments lead to null until new sets take the same ids.
    m_Tilesets.clear();
}
