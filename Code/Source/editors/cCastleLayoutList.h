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

class cCastleComponentType;

// One cell of a castle layout: which component stands there, turned how,
// with which attachments.
class cCastleLayoutPiece
{
public:
    int32_t m_iX = 0, m_iY = 0;
    int32_t m_iKind = -1;  // -1 empty
    uint32_t m_uFlags = 0;
    uint8_t m_BattleFlags = 0;
    uint8_t m_SecondByte = 0;
    int32_t m_iRotation = 0x8000;  // raw 16.16 fraction of a full turn
    const cCastleComponentType* m_pComponentType = nullptr;

    const char* GetComponentName() const;
};

// The plan of one castle on 64 x 64 cells; cell index = x + 64 * y.
class cCastleLayout
{
public:
    virtual ~cCastleLayout() = default;
    virtual void StorePiece(const cCastleLayoutPiece& piece) = 0;
    virtual void Reset() = 0;
    virtual const cCastleLayoutPiece* GetPiece(int32_t index) const = 0;
};

// A layout as read from a file: only the cells the file holds, by cell index.
class cDatabaseCastleLayout : public cCastleLayout
{
public:
    void StorePiece(const cCastleLayoutPiece& piece) override;
    void Reset() override;
    const cCastleLayoutPiece* GetPiece(int32_t index) const override;

private:
    std::vector<cCastleLayoutPiece> m_Pieces;
};

class cCastleLayoutEntry
{
public:
    std::u16string m_FileName;  // without folder
    bool m_bUserMade = false;
    int32_t m_iID = 0;          // name hash of the entry's path
    std::unique_ptr<cDatabaseCastleLayout> m_pLayout;  // null: no layout
    int32_t m_iPrice = 0;               // what building the layout costs
    int32_t m_iConstructionPoints = 0;  // the points its construction needs
    int32_t m_iChecksum = 0;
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

    // Look-ups; a failed one answers the empty entry (no name, no layout).
    cCastleLayoutEntry& FindByID(int32_t id);
    cCastleLayoutEntry& FindByName(const char16_t* fileName);  // without case
    cCastleLayoutEntry* FindByLayout(const cCastleLayout* layout);  // null when absent
    cCastleLayoutEntry& FindByLayoutOrDefault(const cCastleLayout* layout);
    static cCastleLayoutEntry& EmptyEntry();

    static cCastleLayoutList& Get();

private:
    void LoadFolder(const char16_t* pattern, bool bUserMade);

    std::vector<std::unique_ptr<cCastleLayoutEntry>> m_Entries;
};
