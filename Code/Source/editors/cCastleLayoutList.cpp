/*
 * Reads, writes and edits castle layouts, and keeps the list of castle files with their prices,
 * checksums and portraits. LoadFromBytes runs ReadFrom, which converts old versions and hands each
 * piece to the StorePiece of the derived layout: the editor's holds one piece for every cell, the
 * database's only the stored pieces, sorted by cell. The list's LoadAll goes through two folders,
 * and LoadEntry reads, hashes and prices each file. Pieces hold bare pointers into the game's
 * component table, so that table must be filled before a layout is loaded and must stay while its
 * pieces are used.
 */
#include "editors/cCastleLayoutList.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

#include <strings.h>

#include "battle/cCastleComponentDatabase.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/NameHash.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "render/cBillboardSprite.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
// The feedback constant of the layout file checksum.
constexpr uint32_t kCastleChecksumFeedback = 0x2F5A91C3u;
// The block size does not affect the result, because the checksum value is carried from one block
// to the next.
constexpr size_t kCastleChecksumBlock = 1024;

// The shift register a byte at a time: steps[0][b] is eight steps from the
// value b << 24 with zero bits coming in (a bit that differs from the top bit
// feeds the constant back); steps[k][b] the same byte k bytes further up, so
// that four bytes go in at once.
constexpr std::array<std::array<uint32_t, 256>, 4> kCastleChecksumSteps = [] {
    std::array<std::array<uint32_t, 256>, 4> steps{};
    for (uint32_t b = 0; b < 256; ++b)
    {
        // For b = 1 seven shifts bring the bit to the top and the eighth shifts it out, so
        // steps[0][1] is the feedback constant itself.
        uint32_t v = b << 24;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 0x80000000u) ? (v << 1) ^ kCastleChecksumFeedback : v << 1;
        steps[0][b] = v;
    }
    // steps[0] must be complete before this loop: the byte pushed out at the top of the previous
    // table's value can be any of the 256 and is looked up there.
    for (size_t k = 1; k < 4; ++k)
        for (uint32_t b = 0; b < 256; ++b)
            steps[k][b] = (steps[k - 1][b] << 8) ^ steps[0][steps[k - 1][b] >> 24];
    return steps;
}();

// The two failures are kept apart because callers treat them differently: Load leaves the layout
// as it was for a missing file but empties it for one that is too large, and LoadEntry still
// computes a checksum for the latter.
enum class CastleFileRead
{
    kMissing,   // cannot be opened
    kTooLarge,  // larger than any layout
    kRead,
};

CastleFileRead ReadCastleFileBytes(const char16_t* path, std::vector<uint8_t>& bytes)
{
    // The size is asked first, so that an oversized file is turned away before its bytes are
    // brought into memory. A null path counts as missing.
    const int64_t size = path ? cFileSystem::FileSize(path) : -1;
    if (size < 0)
        return CastleFileRead::kMissing;
    if (size > int64_t(cCastleLayout::kMaxFileBytes))
        return CastleFileRead::kTooLarge;
    // A file whose size was found but whose bytes could not be read is reported as missing too.
    return cFileSystem::ReadWholeFile(path, bytes) ? CastleFileRead::kRead : CastleFileRead::kMissing;
}
// Rotations are raw fixed-point values with 0x10000 for the full turn, so the four directions are
// 0, 0x4000, 0x8000 and 0xC000.
constexpr int32_t kCastleQuarterTurn = 0x4000;
constexpr size_t kCastleOldNameField = 100;  // the NUL-terminated name of files before version 16
// The user folder and the extension with no name between them; Save refuses this path just as it
// refuses an empty one.
constexpr const char16_t* kCastleNoFileName = u"User Defined Castles\\.cas";

const cCastleComponentType* CastleComponentNamed(const char* name)
{
    // Without a component table every name comes back as unknown, and ReadFrom then turns each
    // named piece into kind -1.
    return gGame.m_pCastleComponents ? gGame.m_pCastleComponents->FindComponent(name) : nullptr;
}

// The component types of the names of one file: a file names few types for
// many pieces, so each name is looked up in the table once.
class CastleTypeCache
{
public:
    // A name that the table does not know is remembered as null, so it is not searched for again
    // either. The comparison is exact, so two spellings that differ in case take two places.
    const cCastleComponentType* Find(const char* name)
    {
        for (const auto& [seen, type] : m_Seen)
            if (seen == name)
                return type;
        const cCastleComponentType* type = CastleComponentNamed(name);
        // When the cache is full, further names still resolve, only through the table each time;
        // the linear search above therefore never passes over more than 64 names.
        if (m_Seen.size() < kCastleCachedNames)
            m_Seen.emplace_back(name, type);
        return type;
    }

private:
    static constexpr size_t kCastleCachedNames = 64;
    std::vector<std::pair<std::string, const cCastleComponentType*>> m_Seen;
};

// The rotation of a file before version 5: a direction 0..3.
int32_t CastleRotationOfDirection(int32_t d)
{
    // The old directions do not follow the order of the turns: 0 becomes 0x4000, 1 becomes 0, 2
    // becomes 0xC000 and 3 becomes 0x8000. An unknown direction is read as no rotation.
    switch (d)
    {
    case 0: return kCastleQuarterTurn;
    case 1: return 0;
    case 2: return 3 * kCastleQuarterTurn;
    case 3: return 2 * kCastleQuarterTurn;
    default: return 0;
    }
}

// The fewest bytes one piece takes in a file of the version.
size_t CastlePieceBytes(int32_t v)
{
    // These conditions must match the reads and skips in the loop of ReadFrom. Version 16 gives 20
    // + 4 + 2 + 1 = 27 bytes with an empty name, version 8 gives 20 + 8 + 4 + 2 + 100 = 134.
    size_t n = 16 + 4;  // x, y, kind, flags; rotation
    if (v >= 12)
        n += 4;
    if (v < 11)
        n += 8;
    if (v >= 7 && v <= 10)
        n += 4;
    if (v >= 8)
        n += 2;
    n += v >= 16 ? 1 : kCastleOldNameField;
    return n;
}

// Brings a 64-bit sum into 32 bits without wrapping: 3000000000 becomes 2147483647 rather than a
// negative price.
int32_t CastleSaturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int32_t(v); }

// A file name that stays in its folder: not empty, not too long, no folder
// separator, drive or "..".
bool IsPlainCastleFileName(const char16_t* name)
{
    if (!name || !*name)
        return false;
    const std::u16string_view text(name);
    if (text.size() > cCastleLayoutEntry::kMaxFileName || text == u"." || text == u"..")
        return false;
    // The pair of dots is refused anywhere in the name, so "a..cas" does not pass although it
    // names no other folder.
    return text.find_first_of(u"\\/:") == std::u16string_view::npos && text.find(u"..") == std::u16string_view::npos;
}

// Cuts at the last dot only: "a.b.cas" gives "a.b", and a name without a dot comes back whole.
std::u16string CastleFileStem(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

void CastleRefusal(const char16_t* key) { QueueMessageBoxCall(key, true, false, nullptr, false); }
}  // namespace

// ---- pieces ---------------------------------------------------------------------------

bool cCastleLayoutPiece::Clear()
{
    // Kind 3 is the keep. The answer has to be taken before the kind is overwritten; ClearPieceAt
    // uses it to drop the layout's keep fields as well. The piece keeps its x and y, because an
    // emptied cell still has its place in the square.
    const bool wasKeep = m_iKind == 3;
    m_iKind = -1;
    m_uFlags = 0;
    m_BattleFlags = 0;
    m_SecondByte = 0;
    m_Rotation = cFixed::FromRaw(kHalfTurn);
    m_pComponentType = nullptr;
    return wasKeep;
}

const char* cCastleLayoutPiece::GetComponentName() const
{
    // Never null, so WriteTo can store a piece without a type as a name of length zero.
    return m_pComponentType ? m_pComponentType->m_Name.c_str() : "";
}

// ---- the layout -----------------------------------------------------------------------

void cCastleLayout::ClearFields()
{
    // Both Reset methods start from these values, and ReadFrom relies on them for fields that an
    // older file does not have: a file before version 19, for instance, leaves m_bFlatten at 1.
    m_iKeepX = m_iKeepY = 0;
    m_bHasKeep = 0;
    m_bMoatClosed = 0;
    m_iMoatKind = 0;
    m_iCulturalVariance = 0;
    m_iCastlePosition = 0;
    m_bFlatten = 1;
    m_iUserMade = 0;
    m_Reserved = 1;
}

// Returns false for a missing file without touching the layout, while a file that is too large or
// cannot be parsed leaves it empty. The editor is brought up to date after a failed parse too, and
// then shows the reset position 0.
bool cCastleLayout::Load(const char16_t* path)
{
    std::vector<uint8_t> bytes;
    switch (ReadCastleFileBytes(path, bytes))
    {
    case CastleFileRead::kMissing: return false;
    case CastleFileRead::kTooLarge: Reset(); return false;
    case CastleFileRead::kRead: break;
    }
    const bool ok = LoadFromBytes(bytes.data(), bytes.size());
    // The castle editor's components take the editor layout's variant, and
    // its position list shows this layout's castle position.
    GetMapEditor().ApplyCulturalVariance();
    if (GetMapEditor().m_cEditMode == cMapEditor::kCastleEditMode && g_pDlgSys)
        if (DlgItem* pItem = g_pDlgSys->FindItem(u"Castle_Editor_Position", false))
        {
            // The position control may be a list box or a combo box, and the cast is only valid
            // for the kind the item reports.
            if (pItem->GetItemType() == DLG_KIND_LISTBOX)
                static_cast<DlgListbox*>(pItem)->SelectItem(m_iCastlePosition);
            else if (pItem->GetItemType() == DLG_KIND_COMBOBOX)
                static_cast<DlgCombobox*>(pItem)->SelectItem(m_iCastlePosition);
        }
    return ok;
}

bool cCastleLayout::LoadFromBytes(const uint8_t* data, size_t size)
{
    cByteReader in(data, size);
    if (ReadFrom(in))
        return true;
    // ReadFrom may stop halfway with some pieces already stored, so a failure empties the layout
    // instead of leaving part of a castle.
    Reset();
    return false;
}

bool cCastleLayout::ReadFrom(cByteReader& in)
{
    // Fields are read strictly in file order, each under the versions that contain it. Individual
    // reads are not checked; the reader remembers a failure and Failed is asked at the points
    // where the values matter.
    Reset();
    int32_t v = 0;
    if (!in.ReadS32(v) || v < 1 || v > kVersion)
        return false;
    if (v >= 19)
        in.ReadU8(m_bFlatten);
    if (v >= 16)
    {
        in.ReadS32(m_iUserMade);
        in.ReadU8(m_Reserved);
        // Versions 16 and 17 do contain these two fields, so they must be read to keep the
        // position right, but their values are replaced by the defaults.
        if (v < 18)
        {
            m_iUserMade = 0;
            m_Reserved = 1;
        }
    }
    if (v == 15 || v == 16)
        in.Skip(6 * 4);
    int32_t count = 0;
    in.ReadS32(count);
    // Files before version 12 hold a piece for every cell, so the count field is read past and
    // replaced by the number of cells.
    if (v < 12)
        count = kCells;
    // Compares the smallest possible size of all pieces with what is left, so a wrong count fails
    // before the loop starts. A count of 100 in version 16, for example, needs at least 2700
    // bytes.
    if (in.Failed() || count < 0 || count > kCells || size_t(count) * CastlePieceBytes(v) > in.Remaining())
        return false;
    CastleTypeCache types;
    for (int32_t i = 0; i < count; ++i)
    {
        cCastleLayoutPiece piece;
        if (v >= 12)
            in.Skip(4);  // the cell index: the piece goes by its own x and y
        in.ReadS32(piece.m_iX);
        in.ReadS32(piece.m_iY);
        in.ReadS32(piece.m_iKind);
        in.ReadU32(piece.m_uFlags);
        if (v < 11)
            in.Skip(4);
        int32_t rotation = 0;
        in.ReadS32(rotation);
        piece.m_Rotation = cFixed::FromRaw(v >= 5 ? rotation : CastleRotationOfDirection(rotation));
        // At most 255 bytes, or a 100-byte field, and room for "Single".
        char name[256 + 8] = {};
        if (v >= 16)
        {
            uint8_t length = 0;
            in.ReadU8(length);
            in.ReadBytes(name, length);
            // The length is a single byte, so the terminator lands at index 255 at most, inside
            // the 264 bytes of the buffer.
            name[length] = 0;
        }
        else
        {
            in.ReadBytes(name, kCastleOldNameField);
            name[kCastleOldNameField] = 0;
        }
        if (v < 11)
            in.Skip(4);
        if (v >= 7 && v <= 10)
            in.Skip(4);
        if (v >= 8)
        {
            in.ReadU8(piece.m_BattleFlags);
            in.ReadU8(piece.m_SecondByte);
        }
        // One piece off the square or cut short rejects the whole file, not just that piece.
        if (in.Failed() || CellIndex(piece.m_iX, piece.m_iY) < 0)
            return false;
        // Old names are replaced before the look-up, since the component is searched for under its
        // present name. The added "Single" applies to versions up to 5, whose names come from the
        // 100-byte field, so it fits.
        if (v < 20 && strcasecmp(name, "Cauldron_Small") == 0)
            std::strcpy(name, "Cauldron_Main");
        if (v <= 5 && (strcasecmp(name, "SmStoneWall") == 0 || strcasecmp(name, "LgStoneWall") == 0))
            std::strcat(name, "Single");
        if (*name)
        {
            piece.m_pComponentType = types.Find(name);
            // A piece of an unknown type loses its kind but is still stored, so its cell keeps the
            // flags it was saved with. A piece without a name keeps the kind from the file.
            if (!piece.m_pComponentType)
                piece.m_iKind = -1;
        }
        StorePiece(piece);
    }
    // StorePiece does not derive the keep from the pieces; the keep fields are taken from the file
    // as they stand.
    in.ReadU8(m_bHasKeep);
    in.ReadS32(m_iKeepX);
    in.ReadS32(m_iKeepY);
    if (v >= 9)
    {
        int32_t moatKind = 0;
        in.ReadS32(moatKind);
        // The value has to be read from version 9 on to stay in step with the file, but before
        // version 21 it is dropped and the castle has no moat. The closed flag below is handled
        // the same way.
        m_iMoatKind = v >= 21 ? moatKind : 0;
    }
    if (v >= 10)
    {
        uint8_t closed = 0;
        in.ReadU8(closed);
        m_bMoatClosed = v >= 21 ? closed : 0;
    }
    if (v >= 13)
        in.ReadS32(m_iCulturalVariance);
    if (v >= 14)
        in.ReadS32(m_iCastlePosition);
    return !in.Failed();
}

void cCastleLayout::WriteTo(cByteWriter& out) const
{
    // The order and widths here must match what ReadFrom expects for kVersion; a new field needs a
    // higher version and a matching condition there.
    out.WriteS32(kVersion);
    out.WriteU8(m_bFlatten);
    out.WriteS32(m_iUserMade);
    out.WriteU8(m_Reserved);
    // An empty cell is left out unless it carries moat, cobblestone or dirt, which would otherwise
    // be lost. The same test gives the count and picks the pieces, so the two cannot disagree.
    const auto written = [](const cCastleLayoutPiece& p) {
        return p.m_iKind != -1 ||
               (p.m_uFlags & (cCastleLayoutPiece::FLAG_MOAT | cCastleLayoutPiece::FLAG_COBBLESTONE |
                              cCastleLayoutPiece::FLAG_DIRT)) != 0;
    };
    out.WriteS32(int32_t(std::count_if(m_Pieces.begin(), m_Pieces.end(), written)));
    // Both kinds of layout keep their pieces in ascending cell index.
    for (const cCastleLayoutPiece& p : m_Pieces)
    {
        if (!written(p))
            continue;
        out.WriteS32(p.GetCellIndex());
        out.WriteS32(p.m_iX);
        out.WriteS32(p.m_iY);
        out.WriteS32(p.m_iKind);
        out.WriteU32(p.m_uFlags);
        out.WriteS32(p.m_Rotation.raw);
        // The length goes into one byte, so a longer name is cut at 255 characters.
        const std::string_view name = std::string_view(p.GetComponentName()).substr(0, 255);
        out.WriteU8(uint8_t(name.size()));
        out.WriteBytes(name.data(), name.size());
        out.WriteU8(p.m_BattleFlags);
        out.WriteU8(p.m_SecondByte);
    }
    out.WriteU8(m_bHasKeep);
    out.WriteS32(m_iKeepX);
    out.WriteS32(m_iKeepY);
    out.WriteS32(m_iMoatKind);
    out.WriteU8(m_bMoatClosed);
    out.WriteS32(m_iCulturalVariance);
    out.WriteS32(m_iCastlePosition);
}

// Checks the keep and the path before changing anything, and each failure queues its own message
// for the player.
bool cCastleLayout::Save(const char16_t* path)
{
    if (!m_bHasKeep)
    {
        CastleRefusal(u"T_Castle_Must_Have_Keep");
        return false;
    }
    if (!path || !*path || WStrCmp(path, kCastleNoFileName) == 0)
    {
        CastleRefusal(u"T_Enter_Valid_Castle_Filename");
        return false;
    }
    const int32_t userMade = m_iUserMade;
    const uint8_t reserved = m_Reserved;
    // Both fields are part of the file, so they must be set before WriteTo. If the write fails
    // they go back to their old values, and the layout in memory is as it was.
    m_iUserMade = 1;
    m_Reserved = 1;
    cByteWriter out;
    WriteTo(out);
    if (!cFileSystem::WriteWholeFile(path, out.Data(), out.Size()))
    {
        m_iUserMade = userMade;
        m_Reserved = reserved;
        CastleRefusal(u"T_Cannot_Save_Castle");
        return false;
    }
    return true;
}

// The index is a position in m_Pieces. In the editor's layout, which has a piece for every cell,
// that is also the cell index. The piece's own x and y are not changed, and a keep copies them
// into the layout's keep fields.
cCastleLayoutPiece* cCastleLayout::SetPiece(int32_t index, int32_t kind, uint32_t flags, cFixed rotation,
                                            const cCastleComponentType* componentType, uint8_t battleFlags,
                                            uint8_t secondByte)
{
    if (index < 0 || index >= GetPieceCount())
        return nullptr;
    cCastleLayoutPiece& p = m_Pieces[size_t(index)];
    p.m_iKind = kind;
    p.m_uFlags = flags;
    p.m_Rotation = rotation;
    p.m_pComponentType = componentType;
    p.m_BattleFlags = battleFlags;
    p.m_SecondByte = secondByte;
    if (kind == 3)
    {
        m_iKeepX = p.m_iX;
        m_iKeepY = p.m_iY;
        m_bHasKeep = 1;
    }
    return &p;
}

void cCastleLayout::ClearPieceAt(int32_t index)
{
    if (cCastleLayoutPiece* p = GetPiece(index); p && p->Clear())
        ClearKeep();
}

void cCastleLayout::ClearKeep()
{
    m_iKeepX = m_iKeepY = 0;
    m_bHasKeep = 0;
}

namespace
{
// The piece of a cell by the map editor's look-up, null off the square.
cCastleLayoutPiece* CastlePieceAt(cCastleLayout& layout, int32_t x, int32_t y)
{
    const int32_t index = GetMapEditor().CellIndexAt(x, y);
    return index < 0 ? nullptr : layout.GetPiece(index);
}

// Calls f on every piece of the rectangle (x0, y0) .. (x1, y1), inclusive.
template <typename tFn>
void ForCastleCells(cCastleLayout& layout, int32_t x0, int32_t y0, int32_t x1, int32_t y1, tFn f)
{
    // The rectangle may reach beyond the square, because cells without a piece are passed over. A
    // piece at x = 0 asks for cells from x = -2 when its outer ring is marked.
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            if (cCastleLayoutPiece* p = CastlePieceAt(layout, x, y))
                f(*p);
}

// The footprint of a piece for its rotation; false without a type.
bool CastleFootprint(const cCastleLayoutPiece& piece, int32_t& w, int32_t& d)
{
    if (!piece.m_pComponentType)
        return false;
    piece.m_pComponentType->GetFootprint(piece.m_Rotation, w, d);
    return true;
}
}  // namespace

// Lays two rings around the footprint, or only clears them when setRings is false. With x = 10 and
// a width of 3 the footprint covers 10 to 12, the first pass 9 to 13 and the second 8 to 14. Ring
// flags that neighbours put on these cells are cleared as well, until those neighbours are marked
// again.
void cCastleLayoutPiece::MarkSurroundings(cCastleLayout& layout, bool setRings) const
{
    int32_t w = 0, d = 0;
    if (!CastleFootprint(*this, w, d))
        return;
    ForCastleCells(layout, m_iX - 1, m_iY - 1, m_iX + w, m_iY + d, [&](cCastleLayoutPiece& p) {
        p.m_uFlags &= ~(FLAG_OUTER_RING | FLAG_MOAT | FLAG_INNER_RING);
        if (setRings && !(p.m_uFlags & FLAG_OCCUPIED))
            p.m_uFlags |= FLAG_INNER_RING;
    });
    // This pass must come second: it leaves the inner ring flags in place and uses them to keep
    // the outer ring off those cells, including the inner ring cells of neighbours.
    ForCastleCells(layout, m_iX - 2, m_iY - 2, m_iX + w + 1, m_iY + d + 1, [&](cCastleLayoutPiece& p) {
        p.m_uFlags &= ~(FLAG_OUTER_RING | FLAG_MOAT);
        if (setRings && !(p.m_uFlags & (FLAG_OCCUPIED | FLAG_INNER_RING)))
            p.m_uFlags |= FLAG_OUTER_RING;
    });
}

void cCastleLayout::MarkFootprint(int32_t index)
{
    ForFootprint(index, [](cCastleLayoutPiece& p) {
        // An occupied cell carries no ring or moat flag, so a piece placed over a neighbour's ring
        // takes those cells out of it.
        p.m_uFlags |= cCastleLayoutPiece::FLAG_OCCUPIED;
        p.m_uFlags &= ~(cCastleLayoutPiece::FLAG_OUTER_RING | cCastleLayoutPiece::FLAG_MOAT |
                        cCastleLayoutPiece::FLAG_INNER_RING);
    });
}

// Must run while the piece still has its type and rotation, since the footprint is worked out from
// them; after Clear it would do nothing. Footprint cells that have no type of their own only lose
// the occupied flag.
void cCastleLayout::UnmarkFootprint(int32_t index)
{
    ForFootprint(index, [this](cCastleLayoutPiece& p) {
        p.m_uFlags &= ~cCastleLayoutPiece::FLAG_OCCUPIED;
        p.MarkSurroundings(*this, false);
    });
}

template <typename tFn>
void cCastleLayout::ForFootprint(int32_t index, tFn f)
{
    const cCastleLayoutPiece* piece = GetPiece(index);
    int32_t w = 0, d = 0;
    // The rectangle is inclusive, hence the -1: a width of 3 at x = 10 ends at 12.
    if (piece && CastleFootprint(*piece, w, d))
        ForCastleCells(*this, piece->m_iX, piece->m_iY, piece->m_iX + w - 1, piece->m_iY + d - 1, f);
}

// Walks along the outer ring cells left by MarkSurroundings and flags each cell it steps on as
// moat. Every step flags a cell and meeting a flagged one ends the walk, so it cannot go on
// forever. The moat counts as closed only when the walk comes back to its start.
void cCastleLayout::TraceMoat()
{
    for (int32_t i = 0; i < kCells; ++i)
        if (cCastleLayoutPiece* p = GetPiece(i))
            p->m_uFlags &= ~cCastleLayoutPiece::FLAG_MOAT;
    int32_t first = -1;
    for (int32_t i = 0; i < kCells && first < 0; ++i)
        if (const cCastleLayoutPiece* p = GetPiece(i); p && (p->m_uFlags & cCastleLayoutPiece::FLAG_OCCUPIED))
            first = i;
    if (first < 0)
        return;
    // The first occupied cell is the leftmost of the topmost row, so two cells up and two left is
    // the corner of the outer ring there: from (10, 10) the walk starts at (8, 8).
    int32_t x = first % kSide - 2, y = first / kSide - 2;
    const int32_t start = CellIndex(x, y);
    m_bMoatClosed = 0;
    int32_t previous = -1, current = start;
    // The order of the steps leads the walk clockwise. Around a single cell at (10, 10) it goes
    // right to (12, 8), down to (12, 12), left to (8, 12) and up to (8, 8), which is 16 steps.
    static constexpr int32_t kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // up, right, down, left
    for (bool done = false; !done;)
    {
        bool taken = false;
        for (const auto& step : kSteps)
        {
            const int32_t index = CellIndex(x + step[0], y + step[1]);
            // The cell just left is flagged by now, so without this test the walk would take its
            // own last step for the end of the moat.
            if (index == -1 || index == previous)
                continue;
            cCastleLayoutPiece* next = GetPiece(index);
            if (!next)
                continue;
            if (next->m_uFlags & cCastleLayoutPiece::FLAG_MOAT)
            {
                done = true;
                if (index == start)
                    m_bMoatClosed = 1;
            }
            if (next->m_uFlags & cCastleLayoutPiece::FLAG_OUTER_RING)
            {
                // The start is not flagged when the walk leaves it, only when it is stepped on
                // again.
                previous = current;
                current = index;
                x += step[0];
                y += step[1];
                next->m_uFlags |= cCastleLayoutPiece::FLAG_MOAT;
                taken = true;
                break;
            }
        }
        if (!taken)
            break;
        if (current == start)
        {
            done = true;
            m_bMoatClosed = 1;
        }
    }
}

void cCastleLayout::GetBounds(int32_t minOut[2], int32_t maxOut[2]) const
{
    // Starting values turned round, so that the first occupied cell replaces them. Without a moat,
    // a castle with no occupied cell keeps a minimum above its maximum.
    minOut[0] = minOut[1] = kSide;
    maxOut[0] = maxOut[1] = 0;
    for (int32_t i = 0; i < kCells; ++i)
    {
        const cCastleLayoutPiece* p = GetPiece(i);
        if (!p || !(p->m_uFlags & cCastleLayoutPiece::FLAG_OCCUPIED))
            continue;
        const int32_t x = i % kSide, y = i / kSide;
        minOut[0] = std::min(minOut[0], x);
        minOut[1] = std::min(minOut[1], y);
        maxOut[0] = std::max(maxOut[0], x);
        maxOut[1] = std::max(maxOut[1], y);
    }
    if (m_iMoatKind != 0)
    {
        // Moat kind 1 widens each side by 7 cells, kind 2 by 8. The result is not held to the
        // square and can be negative or exceed kSide, so it must not be used as a cell without a
        // check.
        const int32_t widen = m_iMoatKind + 6;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            minOut[axis] -= widen;
            maxOut[axis] += widen;
        }
    }
}

bool cCastleLayout::GateFacesMoat(const cCastleLayoutPiece& piece) const
{
    if (m_iMoatKind == 0)
        return false;
    // Picks one cell in front of the gate, where the outer ring runs: for a gate at (20, 30) it is
    // (25, 32), (22, 35), (18, 32) or (22, 28) for the four turns from 0 up. The 5 is the outer
    // ring's distance for a footprint four cells deep. A rotation between the quarter turns tests
    // the piece's own cell.
    int32_t x = piece.m_iX, y = piece.m_iY;
    switch (piece.m_Rotation.raw)
    {
    case 0: x += 5, y += 2; break;
    case kCastleQuarterTurn: x += 2, y += 5; break;
    case 2 * kCastleQuarterTurn: x -= 2, y += 2; break;
    case 3 * kCastleQuarterTurn: x += 2, y -= 2; break;
    default: break;
    }
    const int32_t index = CellIndex(x, y);
    const cCastleLayoutPiece* front = index < 0 ? nullptr : GetPiece(index);
    return front && (front->m_uFlags & cCastleLayoutPiece::FLAG_MOAT);
}

// ---- the editor's and the file's layouts ----------------------------------------------

void cEditorCastleLayout::StorePiece(const cCastleLayoutPiece& piece)
{
    const int32_t index = CellIndex(piece.m_iX, piece.m_iY);
    // The cell's previous piece is overwritten, so of several pieces for one cell in a file the
    // last one stays.
    if (index >= 0 && index < GetPieceCount())
        m_Pieces[size_t(index)] = piece;
}

void cEditorCastleLayout::Reset()
{
    ClearFields();
    // Every cell empty at its own x and y, made once and copied.
    static const std::vector<cCastleLayoutPiece> s_Empty = [] {
        std::vector<cCastleLayoutPiece> cells(static_cast<size_t>(kCells));
        for (int32_t i = 0; i < kCells; ++i)
        {
            cells[size_t(i)].m_iX = i % kSide;
            cells[size_t(i)].m_iY = i / kSide;
        }
        return cells;
    }();
    // The vector must always have all cells in index order, because GetPiece and SetPiece use the
    // index directly as the position.
    m_Pieces = s_Empty;
}

const cCastleLayoutPiece* cEditorCastleLayout::GetPiece(int32_t index) const
{
    return index >= 0 && index < GetPieceCount() ? &m_Pieces[size_t(index)] : nullptr;
}

void cDatabaseCastleLayout::StorePiece(const cCastleLayoutPiece& piece)
{
    const int32_t key = piece.GetCellIndex();
    // The pieces are sorted: the first whose key is not less is the lower bound.
    auto at = std::lower_bound(m_Pieces.begin(), m_Pieces.end(), key,
                               [](const cCastleLayoutPiece& p, int32_t k) { return p.GetCellIndex() < k; });
    // Grows by a fixed step instead of leaving it to insert, which keeps spare memory small for
    // the many layouts of the list. Reserving moves the pieces, so the position is carried over as
    // an offset, and pointers from GetPiece do not outlive a store.
    if (m_Pieces.size() == m_Pieces.capacity())
    {
        const size_t offset = size_t(at - m_Pieces.begin());
        m_Pieces.reserve(m_Pieces.capacity() + kGrowStep + 1);
        at = m_Pieces.begin() + ptrdiff_t(offset);
    }
    // Pieces of the same cell are all kept, the newer one in front of the older.
    m_Pieces.insert(at, piece);
}

void cDatabaseCastleLayout::Reset()
{
    ClearFields();
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<cCastleLayoutPiece>().swap(m_Pieces);
}

// A binary search by cell index, which depends on the order StorePiece keeps. A cell without a
// stored piece gives null, so callers that go through all cells have to test for it.
const cCastleLayoutPiece* cDatabaseCastleLayout::GetPiece(int32_t index) const
{
    int32_t low = 0, high = GetPieceCount() - 1;
    while (low <= high)
    {
        const int32_t middle = (low + high) / 2;
        const int32_t key = m_Pieces[size_t(middle)].GetCellIndex();
        if (key == index)
            return &m_Pieces[size_t(middle)];
        if (key < index)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// ---- the checksum ---------------------------------------------------------------------

uint32_t ComputeCastleChecksum(const uint8_t* data, size_t size, uint32_t value)
{
    // Four bytes at a time (most significant first), then byte by byte.
    const auto& t = kCastleChecksumSteps;
    // With a value of 0 the single byte 1 gives steps[0][1], the feedback constant. No data
    // returns the value unchanged, and a buffer may be split anywhere, since both loops advance
    // the value in the same way.
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
    {
        value ^= uint32_t(data[i]) << 24 | uint32_t(data[i + 1]) << 16 | uint32_t(data[i + 2]) << 8 | data[i + 3];
        // The top byte has three more bytes coming after it, so it goes through the table that is
        // three bytes further up; the lowest byte has none and uses the first table.
        value = t[3][value >> 24] ^ t[2][(value >> 16) & 0xFFu] ^ t[1][(value >> 8) & 0xFFu] ^ t[0][value & 0xFFu];
    }
    for (; i < size; ++i)
        value = (value << 8) ^ t[0][((value >> 24) ^ data[i]) & 0xFFu];
    return value;
}

// Reads in blocks, so LoadEntry can also identify a file too large to load. A file that cannot be
// opened gives 0, the same value LoadEntry stores for a missing one.
int32_t ComputeCastleFileChecksum(const char16_t* path)
{
    FILE* file = path ? cFileSystem::Open(path, "rb") : nullptr;
    if (!file)
        return 0;
    uint8_t block[kCastleChecksumBlock];
    uint32_t value = 0;
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
        value = ComputeCastleChecksum(block, n, value);
    std::fclose(file);
    return int32_t(value);
}

// ---- the list -------------------------------------------------------------------------

cCastleLayoutEntry::cCastleLayoutEntry() = default;
cCastleLayoutEntry::~cCastleLayoutEntry() = default;

const char16_t* cCastleLayoutEntry::GetDisplayName() const
{
    // One string serves all entries, so the returned pointer only holds until the next call for
    // any entry; copy the text to keep it.
    static std::u16string s_Shared;
    const std::u16string stem = CastleFileStem(m_FileName);
    if (m_pLayout && m_pLayout->m_iUserMade)
        s_Shared = stem;
    else
    {
        // A castle not made in the editor is named by a text token: "Fort.cas" looks up "T_Fort".
        // A token without text gives an empty name.
        const std::u16string key = u"T_" + stem;
        const char16_t* text = DlgSys::GetTokenText(key.c_str());
        s_Shared = text ? text : u"";
    }
    return s_Shared.c_str();
}

cCastleLayoutList::cCastleLayoutList() = default;
cCastleLayoutList::~cCastleLayoutList() = default;

cCastleLayoutList& cCastleLayoutList::Get()
{
    // Never destroyed: the game's clean-up, which runs from the game object's
    // own destructor at exit, still finds the list whole.
    static cCastleLayoutList* s_pList = new cCastleLayoutList;
    return *s_pList;
}

void cCastleLayoutList::Clear()
{
    // Destroys the entries with their layouts, so pointers and references handed out by the list
    // end here.
    m_Entries.clear();
    m_pDefaultPortrait.reset();
}

void cCastleLayoutList::ReleasePortraits()
{
    for (auto& entry : m_Entries)
        entry->m_pPortrait.reset();
    m_pDefaultPortrait.reset();
}

void cCastleLayoutList::LoadAll()
{
    Clear();
    if (!m_pDefaultPortrait)
        m_pDefaultPortrait = std::make_unique<cBillboardSprite>();
    m_pDefaultPortrait->Load(kDefaultPortrait, nullptr);
    // The game's own castles are loaded first, so FindByName finds them before a user castle of
    // the same file name.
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
        // In a do loop continue goes on to the condition, so OsFindNext still moves to the next
        // file.
        if (found.attrib & OS_A_SUBDIR)
            continue;
        cCastleLayoutEntry* entry = LoadEntry(found.name, bUserMade);
        if (!entry)
            continue;
        if (!bUserMade && entry->m_pLayout->m_iUserMade)
        {
            // A layout of the castle editor does not belong to the game's own.
            Remove(entry);
            continue;
        }
        // User portraits keep the whole file name, as in "Fort.cas.jpg", while the game's own use
        // the stem, as in "Fort.jpg".
        const std::u16string portrait =
            bUserMade ? u"User Defined Castles\\Portraits\\" + entry->m_FileName + u".jpg"
                      : u"Castles\\Portraits\\" + CastleFileStem(entry->m_FileName) + u".jpg";
        if (cFileSystem::FileSize(portrait) >= 0)  // a file, not a folder
        {
            entry->m_pPortrait = std::make_unique<cBillboardSprite>();
            entry->m_pPortrait->Load(portrait.c_str(), nullptr);
        }
    } while (OsFindNext(handle, &found) == 0);
    OsFindClose(handle);
}

// Returns null only for a name that is not plain. A file that cannot be read still gets an entry,
// with an empty layout and a price of 0. The list owns the entry; its address stays the same while
// the list grows, until Remove or Clear.
cCastleLayoutEntry* cCastleLayoutList::LoadEntry(const char16_t* fileName, bool bUserMade)
{
    if (!IsPlainCastleFileName(fileName))
        return nullptr;
    auto entry = std::make_unique<cCastleLayoutEntry>();
    entry->m_FileName = fileName;
    entry->m_bUserMade = bUserMade;
    const std::u16string path = (bUserMade ? u"User Defined Castles\\" : u"Castles\\") + entry->m_FileName;
    entry->m_pLayout = std::make_unique<cDatabaseCastleLayout>();
    // The file is read once for its checksum and its layout.
    std::vector<uint8_t> bytes;
    bool bad = false;
    switch (ReadCastleFileBytes(path.c_str(), bytes))
    {
    case CastleFileRead::kMissing: entry->m_iChecksum = 0; break;
    case CastleFileRead::kTooLarge:
        entry->m_iChecksum = ComputeCastleFileChecksum(path.c_str());
        bad = true;
        break;
    case CastleFileRead::kRead:
        entry->m_iChecksum = int32_t(ComputeCastleChecksum(bytes.data(), bytes.size()));
        bad = !entry->m_pLayout->LoadFromBytes(bytes.data(), bytes.size());
        break;
    }
    if (bad)
        gGame.m_MainLog.Printf(u"cCastleLayoutList: the castle layout %s cannot be read; it is empty\n", path.c_str());
    // The folder is part of the hashed path, so the ID depends on where the file lies as well as
    // on its name.
    entry->m_iID = HashWideName(path);

    static const char* const kWeapons[] = {"Ballista", "Catapult", "Mangonel", "Cauldron_Main"};
    // Runs parallel to kWeapons: both must have the same order, since one index picks the flag and
    // the price.
    static const uint32_t kWeaponFlags[] = {cCastleLayoutPiece::FLAG_BALLISTA, cCastleLayoutPiece::FLAG_CATAPULT,
                                            cCastleLayoutPiece::FLAG_MANGONEL, cCastleLayoutPiece::FLAG_CAULDRON};
    const cCastleComponentType* weapons[4];
    for (size_t w = 0; w < 4; ++w)
        weapons[w] = CastleComponentNamed(kWeapons[w]);
    int64_t price = 0, points = 0;
    // Every cell of the square counts its piece once: the stored pieces in
    // cell order, and of several pieces of one cell the one GetPiece answers.
    const std::vector<cCastleLayoutPiece>& stored = entry->m_pLayout->GetPieces();
    for (size_t i = 0; i < stored.size(); ++i)
    {
        // Pieces of one cell lie next to each other, so looking at both neighbours finds every
        // shared cell. With cells 5, 5 and 9 the search of GetPiece hits the second piece first,
        // so that one is counted and the first is passed over.
        const int32_t cell = stored[i].GetCellIndex();
        const bool shared = (i > 0 && stored[i - 1].GetCellIndex() == cell) ||
                            (i + 1 < stored.size() && stored[i + 1].GetCellIndex() == cell);
        if (shared && entry->m_pLayout->GetPiece(cell) != &stored[i])
            continue;
        const cCastleLayoutPiece* piece = &stored[i];
        if (const cCastleComponentType* type = piece->m_pComponentType)
        {
            price += type->m_iPrice;
            points += type->m_iConstructionPoints;
        }
        for (size_t w = 0; w < 4; ++w)
            if (piece->m_uFlags & kWeaponFlags[w])
            {
                if (weapons[w])
                    price += weapons[w]->m_iPrice;
                // Only the first matching weapon is charged, even if a piece has several weapon
                // flags. Its price is added to the piece's own, but its construction points are
                // not.
                break;
            }
    }
    entry->m_iPrice = CastleSaturate(price);
    entry->m_iConstructionPoints = CastleSaturate(points);
    m_Entries.push_back(std::move(entry));
    return m_Entries.back().get();
}

bool cCastleLayoutList::Remove(const cCastleLayoutEntry* entry)
{
    auto at = std::find_if(m_Entries.begin(), m_Entries.end(), [entry](const auto& e) { return e.get() == entry; });
    if (at == m_Entries.end())
        return false;
    m_Entries.erase(at);
    return true;
}

cCastleLayoutEntry& cCastleLayoutList::EmptyEntry()
{
    // Stands in for an entry that was not found, so the callers always get a valid reference. It
    // is shared and not part of the list: whatever is written to it shows up in every later miss.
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

// Compares addresses, not contents: a copy of a listed layout is not found.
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

// Compares checksum and exact file name, so an entry from elsewhere can match. The folder is not
// considered.
bool cCastleLayoutList::Contains(const cCastleLayoutEntry& entry) const
{
    for (const auto& e : m_Entries)
        if (e->m_iChecksum == entry.m_iChecksum && e->m_FileName == entry.m_FileName)
            return true;
    return false;
}
