// Castle layouts and the game's list of layout files.
//
// A layout is the plan of one castle on 64 x 64 cells (cell index = x + 64 * y):
// the castle component on each cell, turned how, with which attachments, which
// cells carry moat or ground, whether a keep stands and a moat surrounds it,
// which model variant is shown and where on a combat map the square lies.
//
// The layout file (".cas"), little-endian, names 8-bit; version 21 is written:
//   int32 version, uint8 flatten, int32 user-made, uint8 reserved byte,
//   int32 piece count n, then n pieces in ascending cell index:
//     int32 cell index, x, y, kind, uint32 flags, int32 rotation (raw 16.16
//     turn fraction), uint8 name length m, m name bytes, uint8 battle flags,
//     uint8 second byte;
//   uint8 has keep, int32 keep x, keep y, moat kind, uint8 moat closed,
//   int32 cultural variance, castle position.
// A cell is written when its kind is not -1 or it carries the moat or a
// ground bit. Versions 1 to 20 are read as well (see ReadFrom). A file whose
// count, cells or names do not fit its bytes, or that holds more than 4096
// pieces or a piece off the square, fails the load and leaves the layout empty.
//
// The list holds one entry per file of "Castles\" (the game's own layouts;
// a layout the castle editor made is refused there) and of
// "User Defined Castles\", with the layout, its price and construction points,
// its portrait, its ID (the name hash of its path) and its file checksum.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cFixed.h"

class cByteReader;
class cByteWriter;
class cBillboardSprite;
class cCastleComponentType;
class cCastleLayout;
class cClientGameObject;
class cServerBattle;
class cServerBattleCastleComponent;
class cServerCombatMap;
class cServerResourceBattleData;

// One cell of a castle layout.
class cCastleLayoutPiece
{
public:
    static constexpr int32_t kHalfTurn = 0x8000;

    enum Flag : uint32_t
    {
        FLAG_OCCUPIED = 0x0001,       // under some piece's footprint
        FLAG_MACHICOLATIONS = 0x0004,
        FLAG_CAULDRON = 0x0008,       // "Cauldron_Main"
        FLAG_BALLISTA = 0x0010,
        FLAG_CATAPULT = 0x0020,
        FLAG_BUTTRESS = 0x0040,
        FLAG_OUTER_RING = 0x0080,     // free cell two cells from a footprint
        FLAG_MOAT = 0x0100,
        FLAG_INNER_RING = 0x0200,     // free cell next to a footprint
        FLAG_TOWER_CAP = 0x0400,
        FLAG_MANGONEL = 0x0800,
        FLAG_COBBLESTONE = 0x1000,
        FLAG_DIRT = 0x2000,
        FLAG_GROUND_DOOR = 0x4000,
    };

    int32_t m_iX = 0, m_iY = 0;
    int32_t m_iKind = -1;  // -1 empty, else a component kind (3 the keep)
    uint32_t m_uFlags = 0;
    uint8_t m_BattleFlags = 0;
    uint8_t m_SecondByte = 0;
    cFixed m_Rotation = cFixed::FromRaw(kHalfTurn);  // fraction of a full turn
    const cCastleComponentType* m_pComponentType = nullptr;

    // Empties the piece (kind -1, no flags, bytes 0, half a turn, no type);
    // true when it was a keep.
    bool Clear();
    // The type's name; "" without a type.
    const char* GetComponentName() const;
    // With a component type: the cells of the layout next to the footprint
    // lose the ring and moat bits and, with setRings, a free one gets the
    // inner ring; the cells two away lose the outer ring and moat bits and,
    // with setRings, one neither occupied nor in the inner ring gets the
    // outer ring. Cells are found with the map editor's CellIndexAt.
    void MarkSurroundings(cCastleLayout& layout, bool setRings) const;
    // x + 64 * y (wrapping, for a piece off the square).
    int32_t GetCellIndex() const { return int32_t(uint32_t(m_iX) + 64u * uint32_t(m_iY)); }

    // ---- castle component machines
    // The piece is stored in the layout again, at its cell (the castle
    // editor toggled one of its doors or flags).
    void Place(cCastleLayout& layout) const;
};

// The plan of one castle (abstract: how the pieces are kept is the subclass's).
class cCastleLayout
{
public:
    static constexpr int32_t kSide = 64;
    static constexpr int32_t kCells = kSide * kSide;
    static constexpr int32_t kVersion = 21;
    // The largest file a layout can be: 4096 pieces with names of 255 bytes.
    static constexpr size_t kMaxFileBytes = size_t(kCells) * 282 + 64;

    virtual ~cCastleLayout() = default;
    // Stores a piece at the cell of its x and y.
    virtual void StorePiece(const cCastleLayoutPiece& piece) = 0;
    // Empties the layout.
    virtual void Reset() = 0;
    // The piece of the cell index, or null.
    virtual const cCastleLayoutPiece* GetPiece(int32_t index) const = 0;
    cCastleLayoutPiece* GetPiece(int32_t index)
    {
        return const_cast<cCastleLayoutPiece*>(static_cast<const cCastleLayout*>(this)->GetPiece(index));
    }

    // The cell index of (x, y), -1 off the square.
    static int32_t CellIndex(int32_t x, int32_t y)
    {
        return x < 0 || y < 0 || x >= kSide || y >= kSide ? -1 : x + kSide * y;
    }

    // The fields back to an empty layout's: no keep, no moat, variance and
    // position 0, flatten 1, user-made 0, reserved byte 1.
    void ClearFields();

    // Reads a layout file of the game's file layer. False and nothing changed
    // when it cannot be read; false and an empty layout when its bytes are bad.
    bool Load(const char16_t* path);
    // The same for a file's bytes in memory.
    bool LoadFromBytes(const uint8_t* data, size_t size);
    // Writes version 21 into the user folder with user-made and the reserved
    // byte 1. Refused, with a message box, when there is no keep
    // ("T_Castle_Must_Have_Keep"), when no file name was given
    // ("T_Enter_Valid_Castle_Filename") and when the file cannot be written
    // ("T_Cannot_Save_Castle"), checked in this order.
    bool Save(const char16_t* path);
    // The version 21 bytes of the layout with its fields as they are.
    void WriteTo(cByteWriter& out) const;

    // Sets the piece of the cell index (x and y stay); a kind of 3 makes it
    // the keep. Null and nothing changed for an index without a piece.
    cCastleLayoutPiece* SetPiece(int32_t index, int32_t kind, uint32_t flags, cFixed rotation,
                                 const cCastleComponentType* componentType, uint8_t battleFlags, uint8_t secondByte);
    // Empties the piece of the cell index; when it was the keep, the layout
    // has no keep any more.
    void ClearPieceAt(int32_t index);
    void ClearKeep();

    // The cells under the footprint of the piece at the index (for its
    // rotation) become occupied and lose the ring and moat bits; Unmark frees
    // them and clears their surroundings. Nothing for a piece without a type.
    void MarkFootprint(int32_t index);
    void UnmarkFootprint(int32_t index);
    // Follows the outer ring clockwise from two cells up and left of the first
    // occupied cell (cells of the square, neighbours tried up, right, down,
    // left), marking the moat, until it meets the moat again or finds no way
    // on; the moat is closed when the trace returned to its start.
    void TraceMoat();

    // The rectangle of the occupied cells, widened by moat kind + 6 on every
    // side when there is a moat; min (64, 64) and max (0, 0) with none.
    void GetBounds(int32_t minOut[2], int32_t maxOut[2]) const;
    // True when the cell in front of the gate piece lies on the moat.
    bool GateFacesMoat(const cCastleLayoutPiece& piece) const;

    // ---- the layout built into a battle that is being opened
    // Nothing, false, with skip. Otherwise every stored piece (cell x, y)
    // becomes a castle component of the battle of battleData (null: the
    // stand-alone battle, a battle scenario's), standing at the middle of
    // the map tile (x + originX, y + originY), ((x + originX + 0.5) * 6,
    // (y + originY + 0.5) * 6), at the height the combat map keeps for that
    // tile (the combat map record of battleData, else the one being shown).
    // A piece off the 64 x 64 square is not built, and no piece is when the
    // footprints do not all fit the map at the origin; both are logged, and
    // the latter returns false. stamps is handed to every component.
    bool BuildInBattle(cServerResourceBattleData* battleData, int32_t originX, int32_t originY, bool skip,
                       bool stamps) const;
    // Only while no editor is active: every cell with dirt or cobblestone
    // marks the third value of the combat map record's tile at origin +
    // (x, y) (0x10 dirt, 0x400 cobblestone).
    void StampGroundOnCombatMap(cServerCombatMap& combatMapRecord, int32_t originX, int32_t originY) const;
    // The component of the cell index at position (x, y, height): in a
    // single-player game a piece that the castle parcel of the battle data
    // lists as ruined gets 0 hit points; a component made is registered in
    // the combat map record under (its type's ID, the cell index).
    cServerBattleCastleComponent* CreatePieceInBattle(cServerCombatMap* map, cServerResourceBattleData* battleData,
                                                      int32_t index, const float position[3], bool stamps) const;
    // The server object of the cell index in the battle, null for an empty
    // cell, one without a type or no battle: centred on its footprint, of
    // the class its kind asks (wall, tower with the weapon of its
    // attachment, gatehouse with a drawbridge when it faces the moat, keep,
    // else plain), owned by the battle's castle owner, with the type's hit
    // points (0 with zeroHitPoints) and defense; stone does not burn and an
    // attachment type (flag bit 3) never stamps.
    cServerBattleCastleComponent* CreateBattleComponent(cServerBattle* battle, const cServerCombatMap* map,
                                                        int32_t index, const float position[3], bool stamps,
                                                        bool zeroHitPoints) const;

    // ---- the layout on the castle editor's map
    // Every stored piece becomes a component at the world position of map
    // tile (x + originX, y + originY), a progress step each; nothing, false,
    // with skip. True when every component was made.
    bool BuildOnMap(int32_t originX, int32_t originY, bool skip, int32_t createFlags);
    // The footprint of the piece at the index is marked, its server object
    // made in the editor's battle (listed in the editor's pieces) and its
    // client object on the current map, with a copy of the piece, the
    // cultural variance and its attachments. The client object, null when
    // either could not be made.
    cClientGameObject* CreateComponent(int32_t index, const float position[3], int32_t createFlags,
                                       int32_t clientFlag);
    // The map tiles of the castle editor's square show the ground: layer 4
    // for dirt, 10 for cobblestone, 0 for neither (castle editor only).
    void ApplyGroundLayers() const;

    // ---- the castle's client side
    // The client object of the piece at the cell index for the component the
    // battle already has (found in the combat map record under its type's
    // name hash and the cell index; battleData null: the battle scenario's,
    // on the combat map shown): made through the client game, given a copy
    // of the piece and the cultural variance, with its attachments; null
    // when the cell has no component.
    cClientGameObject* CreateClientComponent(cServerResourceBattleData* battleData, int32_t index) const;
    // CreateClientComponent for every stored piece, a progress step each;
    // answers how many client objects were made.
    int32_t CreateClientComponents(cServerResourceBattleData* battleData) const;
    // Adds or removes the named attachment on the object's castle component
    // graphic; false when it has none.
    static bool AttachModel(cClientGameObject* clientObject, const char* name);
    // The object's castle machine gets a copy of the piece and the variance;
    // the piece's attachments are put on (the cauldron only in the castle
    // editor, the weapons there too or with weapons).
    static void DressClientComponent(cClientGameObject* object, const cCastleLayoutPiece& piece, int32_t variance,
                                     bool weapons);
    static bool DetachModel(cClientGameObject* clientObject, const char* name);

    int32_t GetPieceCount() const { return int32_t(m_Pieces.size()); }
    const std::vector<cCastleLayoutPiece>& GetPieces() const { return m_Pieces; }

    int32_t m_iKeepX = 0, m_iKeepY = 0;
    uint8_t m_bHasKeep = 0;
    uint8_t m_bMoatClosed = 0;
    int32_t m_iMoatKind = 0;  // 0 none, 1 a moat, 2 a double thick moat
    int32_t m_iCulturalVariance = 0;
    int32_t m_iCastlePosition = 0;  // 0 centre, 1..4 the corners of the combat map
    uint8_t m_bFlatten = 1;
    int32_t m_iUserMade = 0;
    uint8_t m_Reserved = 1;

protected:
    std::vector<cCastleLayoutPiece> m_Pieces;

private:
    bool ReadFrom(cByteReader& in);
    // Calls f on every cell under the footprint of the piece at the index.
    template <typename tFn>
    void ForFootprint(int32_t index, tFn f);
};

// The castle editor's layout: every one of the 4096 cells, piece i at
// (i mod 64, i div 64).
class cEditorCastleLayout final : public cCastleLayout
{
public:
    cEditorCastleLayout() { Reset(); }
    void StorePiece(const cCastleLayoutPiece& piece) override;
    void Reset() override;
    const cCastleLayoutPiece* GetPiece(int32_t index) const override;
    using cCastleLayout::GetPiece;
};

// A layout as a file holds it: only its pieces, sorted by cell index.
class cDatabaseCastleLayout final : public cCastleLayout
{
public:
    static constexpr size_t kGrowStep = 64;

    // Inserts before the first piece whose cell index is not less.
    void StorePiece(const cCastleLayoutPiece& piece) override;
    void Reset() override;
    // A binary search by cell index.
    const cCastleLayoutPiece* GetPiece(int32_t index) const override;
    using cCastleLayout::GetPiece;
};

class cCastleLayoutEntry
{
public:
    static constexpr size_t kMaxFileName = 259;  // characters of a file name

    cCastleLayoutEntry();
    ~cCastleLayoutEntry();

    std::u16string m_FileName;  // as found in its folder, with its extension
    bool m_bUserMade = false;   // from "User Defined Castles\"
    std::unique_ptr<cDatabaseCastleLayout> m_pLayout;  // null: no layout
    int32_t m_iPrice = 0;               // what building the layout costs
    int32_t m_iConstructionPoints = 0;  // the points its construction needs
    std::unique_ptr<cBillboardSprite> m_pPortrait;  // null: no picture
    int32_t m_iID = 0;        // name hash of the entry's path
    int32_t m_iChecksum = 0;  // of the file's bytes

    // The file name without its extension for a user-made layout, else the
    // text of "T_<that name>" ("" without a text). The buffer is shared by
    // every entry and holds until the next call.
    const char16_t* GetDisplayName() const;
};

class cCastleLayoutList
{
public:
    static constexpr const char16_t* kDefaultPortrait = u"Castles\\Portraits\\Default.jpg";

    cCastleLayoutList();
    ~cCastleLayoutList();

    // Rebuilds the list: the game's layouts (a user-made one refused) with
    // their portraits "Castles\Portraits\<name>.jpg", then the user folders
    // "User Defined Castles" and "User Defined Castles\Portraits" made, then
    // the user's layouts with "User Defined Castles\Portraits\<file>.jpg".
    void LoadAll();
    // Deletes every entry with its layout and portrait, and the default
    // portrait (LoadAll makes it again).
    void Clear();
    // Deletes the portraits (their pictures are the graphics' own, which go
    // when a run ends); the entries and their layouts stay.
    void ReleasePortraits();
    // A new entry at the tail for a file of the game's or the user's folder:
    // its checksum, layout, ID, price and construction points. Null for a name
    // that is not a plain file name (empty, too long, a folder separator or "..").
    cCastleLayoutEntry* LoadEntry(const char16_t* fileName, bool bUserMade);
    // Drops the entry (and deletes it); false when the list does not hold it.
    bool Remove(const cCastleLayoutEntry* entry);
    const std::vector<std::unique_ptr<cCastleLayoutEntry>>& GetEntries() const { return m_Entries; }
    cBillboardSprite* GetDefaultPortrait() const { return m_pDefaultPortrait.get(); }

    // Look-ups; a failed one answers the empty entry (no name, no layout).
    cCastleLayoutEntry& FindByID(int32_t id);
    cCastleLayoutEntry& FindByName(const char16_t* fileName);  // without case; "" finds nothing
    cCastleLayoutEntry* FindByLayout(const cCastleLayout* layout);  // null when absent
    cCastleLayoutEntry& FindByLayoutOrDefault(const cCastleLayout* layout);
    // True when an entry has the same checksum and file name (with case).
    bool Contains(const cCastleLayoutEntry& entry) const;
    static cCastleLayoutEntry& EmptyEntry();

    static cCastleLayoutList& Get();

private:
    void LoadFolder(const char16_t* pattern, bool bUserMade);

    std::vector<std::unique_ptr<cCastleLayoutEntry>> m_Entries;
    std::unique_ptr<cBillboardSprite> m_pDefaultPortrait;
};

// A battle scenario's castle: the layout named by the scenario's
// CASTLE_NAME row, owned by its castle owner, built into the battle at the
// origin its castle position gives on the combat map being shown (the battle
// type becomes 1, a siege), and its components' client objects made for the
// battle shown. False when the scenario names no castle, the list does not
// have it or it was not built (logged).
bool BuildScenarioCastle(cServerBattle* battle);

// A combat's castle, while its battle is opened: the layout of the castle
// parcel fought over built into the combat's battle at the origin its castle
// position gives on the combat map record, and its ground stamped on the
// record. False when the combat has no layout or it was not built.
bool BuildCombatCastle(cServerResourceBattleData& battleData);

// A 32-bit shift-register checksum over every bit of the file (most
// significant bit of each byte first); 0 when the file cannot be opened.
int32_t ComputeCastleFileChecksum(const char16_t* path);
// The same over bytes in memory, going on from a running value.
uint32_t ComputeCastleChecksum(const uint8_t* data, size_t size, uint32_t value = 0);
