// The game's castle layouts: one entry for each layout file, the game's own
// ("Castles\*.cas") and those made with the castle editor
// ("User Defined Castles\*.cas"). So far an entry holds the file name, whether
// it is user-made and its ID; the layout itself, its price, portrait and
// checksum come with the castle editor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cCastleLayoutEntry
{
public:
    std::u16string m_FileName;  // without folder
    bool m_bUserMade = false;
    int32_t m_iID = 0;          // name hash of the entry's path
};

class cCastleLayoutList
{
public:
    // Rebuilds the list from the two folders, creating the user folders
    // "User Defined Castles" and "User Defined Castles\Portraits".
    void LoadAll();
    void Clear() { m_Entries.clear(); }
    // A new entry for the file of the game's or the user's folder, at the tail.
    cCastleLayoutEntry* LoadEntry(const char16_t* fileName, bool bUserMade);
    const std::vector<std::unique_ptr<cCastleLayoutEntry>>& GetEntries() const { return m_Entries; }

    static cCastleLayoutList& Get();

private:
    void LoadFolder(const char16_t* pattern, bool bUserMade);

    std::vector<std::unique_ptr<cCastleLayoutEntry>> m_Entries;
};
