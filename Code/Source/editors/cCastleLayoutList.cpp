#include "editors/cCastleLayoutList.h"

#include "core/FileSystem.h"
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
