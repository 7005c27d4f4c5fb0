#include "editors/cCastleLayoutList.h"

#include <algorithm>

#include "battle/cCastleComponentDatabase.h"
#include "core/FileSystem.h"
#include "core/NameHash.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "render/cModelManager.h"

cCastleLayoutList& cCastleLayoutList::Get()
{
    static cCastleLayoutList s_List;
    return s_List;
}

void cCastleLayoutList::LoadAll()
{
    Clear();
    LoadFolder(u"Castles\\*.cas", false);
    cFileSystem::MakeDirectory(u"User Defined Castles");
    cFileSystem::MakeDirectory(u"User Defined Castles\\Portraits");
    LoadFolder(u"User Defined Castles\\*.cas", true);
}

void cCastleLayoutList::LoadFolder(const char16_t* pattern, bool bUserMade)
{
    OsFindData found;
    const intptr_t handle = OsFindFirst(pattern, &found);
    if (handle == -1)
        return;
    do
    {
        if (!(found.attrib & OS_A_SUBDIR))
            LoadEntry(found.name, bUserMade);
    } while (OsFindNext(handle, &found) == 0);
    OsFindClose(handle);
}

cCastleLayoutEntry* cCastleLayoutList::LoadEntry(const char16_t* fileName, bool bUserMade)
{
    auto entry = std::make_unique<cCastleLayoutEntry>();
    entry->m_FileName = fileName;
    entry->m_bUserMade = bUserMade;
    const std::u16string path = (bUserMade ? u"User Defined Castles\\" : u"Castles\\") + entry->m_FileName;
    entry->m_iID = HashNarrowName(U16ToCp1252(path).c_str());
    m_Entries.push_back(std::move(entry));
    return m_Entries.back().get();
}

const char* cCastleLayoutPiece::GetComponentName() const
{
    return m_pComponentType ? m_pComponentType->m_Name.c_str() : "";
}

void cDatabaseCastleLayout::StorePiece(const cCastleLayoutPiece& piece)
{
    const int32_t key = piece.m_iY * 64 + piece.m_iX;
    auto at = std::lower_bound(m_Pieces.begin(), m_Pieces.end(), key,
                               [](const cCastleLayoutPiece& p, int32_t k) { return p.m_iY * 64 + p.m_iX < k; });
    m_Pieces.insert(at, piece);
}

void cDatabaseCastleLayout::Reset()
{
    m_Pieces.clear();
}

const cCastleLayoutPiece* cDatabaseCastleLayout::GetPiece(int32_t index) const
{
    auto at = std::lower_bound(m_Pieces.begin(), m_Pieces.end(), index,
                               [](const cCastleLayoutPiece& p, int32_t k) { return p.m_iY * 64 + p.m_iX < k; });
    return at != m_Pieces.end() && at->m_iY * 64 + at->m_iX == index ? &*at : nullptr;
}

cCastleLayoutEntry& cCastleLayoutList::EmptyEntry()
{
    static cCastleLayoutEntry s_Empty;
    return s_Empty;
}

cCastleLayoutEntry& cCastleLayoutList::FindByID(int32_t id)
{
    for (auto& entry : m_Entries)
        if (entry->m_iID == id)
            return *entry;
    return EmptyEntry();
}

cCastleLayoutEntry& cCastleLayoutList::FindByName(const char16_t* fileName)
{
    if (fileName && *fileName)
        for (auto& entry : m_Entries)
            if (NameEqualsNoCase(entry->m_FileName.c_str(), fileName))
                return *entry;
    return EmptyEntry();
}

cCastleLayoutEntry* cCastleLayoutList::FindByLayout(const cCastleLayout* layout)
{
    if (layout)
        for (auto& entry : m_Entries)
            if (entry->m_pLayout.get() == layout)
                return entry.get();
    return nullptr;
}

cCastleLayoutEntry& cCastleLayoutList::FindByLayoutOrDefault(const cCastleLayout* layout)
{
    cCastleLayoutEntry* entry = FindByLayout(layout);
    return entry ? *entry : EmptyEntry();
}
