// Tile sets: the terrain types of one kind of map.
//
// For every terrain type a tile set keeps its colour in the map bitmaps, its name,
// its movement properties, its texture of tile graphics, its matching rules and its
// macro tiles. A rule names graphics (with weights) for one pattern of the eight
// neighbours: masks[d] accepts a neighbour value v when bit (v mod 32) is set, so
// (1 << t) demands terrain t in that direction, 0x80000000 (value 255) its absence,
// and both accept either. A match collects the graphics of every rule that accepts
// all eight neighbour values, in rule order, summing their weights per graphic.
//
// Directions: 0 (0, -1), then clockwise to 7 (-1, -1), y growing to the next row.
//
// Rules and the match tables are shared with the overlay tile sets (cOverlayTileset):
// cTilesetBase holds the set-up values and the rule operations over the types of
// either kind. Graphic ids are 0..255 (the match tables have 256 entries); a rule or
// macro tile naming another id is refused with a line in "Logs\messages.txt".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cMaterial;

constexpr int32_t kTilesetGraphics = 256;    // graphic ids 0..255
constexpr int32_t kTilesetDirections = 8;
constexpr int32_t kTilesetTypes = 32;        // terrain types of a set-up tile set
constexpr int32_t kTilesetRenderLevels = 6;
constexpr int32_t kTilesetCellSize = 32;     // level-0 cell size in texture names

// One rule: graphics with their weights for one neighbour pattern.
struct cTilesetRule
{
    std::vector<int32_t> graphics;
    std::vector<int32_t> weights;   // parallel to graphics
    int32_t key = 0;                // the type that owns the rule
    uint32_t masks[kTilesetDirections] = {};
};

// The rules of one type and the tables of its last match.
struct cTilesetMatchRules
{
    std::vector<std::unique_ptr<cTilesetRule>> rules;   // insertion order until sorted
    std::vector<int32_t> matchResult;   // distinct graphics of the last match, first appearance first
    int32_t matchWeight[kTilesetGraphics] = {};
    int32_t matchCount[kTilesetGraphics] = {};
    int32_t firstRule = 0;
    int32_t ruleCount = 0;
    bool defined = false;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    std::u16string name;            // at most 49 characters
};

// A graphic that spans width x height tiles.
struct cTilesetMacroTile
{
    std::vector<int32_t> graphics;  // width x height, row by row
    int32_t weight = 0;
    uint8_t width = 0;              // 2..255
    uint8_t height = 0;
    uint8_t type = 0;
    uint8_t secondType = 0;         // the owning type when none was given
    bool eligible = false;          // scratch mark of the matching pass
};

struct cTilesetTerrainType : cTilesetMatchRules
{
    // [0] movement flags: bit 0 land, bit 1 water, the value 4 blocked;
    // [1] movement value (entry cost 6 - value); [2] stored only.
    int32_t properties[3] = {};
    std::u16string textureFile;     // at most 259 characters
    std::vector<cTilesetMacroTile> macroTiles;
    int32_t macroMaxWidth = 0;
    int32_t macroMaxHeight = 0;
    cMaterial* textures[kTilesetRenderLevels] = {};   // only level 0 is loaded
};

enum : int32_t
{
    TERRAIN_MOVE_LAND = 1,
    TERRAIN_MOVE_WATER = 2,
    TERRAIN_MOVE_BLOCKED = 4,
};

// What the terrain and the overlay tile sets share: the set-up values and the rules.
class cTilesetBase
{
public:
    virtual ~cTilesetBase() = default;

    virtual int32_t GetTypeCount() const = 0;
    // Re-creates the types at game initialisation: a set-up tile set with its cells,
    // any other with 256 types.
    virtual void ResetTypes() = 0;
    virtual bool LoadTextures() = 0;
    virtual void ClearTextures() = 0;

    // Type outside the range: "cTileset::AddRule - invalid self", false. Otherwise a
    // rule of the same type and masks takes the graphic and weight as one more entry;
    // without one the rule is appended. The rules become unsorted.
    bool AddRule(int32_t graphic, int32_t type, const uint32_t masks[kTilesetDirections], int32_t weight);
    // Every type's rules by first graphic id (a stable sort: equal rules keep their
    // order, so every platform picks the same graphics).
    void SortRules();
    // The rules of the type with the tables of a fresh match against the eight
    // neighbour values (its matchResult may be empty); null for a type outside the
    // range, after "cTileset::CalculateMatches - invalid self".
    const cTilesetMatchRules* CalculateMatches(int32_t type, const uint8_t values[kTilesetDirections]);
    // The same with all eight values equal to the type. A type outside the range
    // falls back to type 0 (null when there are no types).
    const cTilesetMatchRules* CalculateBaseMatches(int32_t type);

    bool IsTypeDefined(int32_t type) const;
    const cTilesetMatchRules* GetRules(int32_t type) const;
    int32_t GetGraphicColumns() const { return m_iGraphicColumns; }
    int32_t GetGraphicRows() const { return m_iGraphicRows; }
    int32_t GetSetupA() const { return m_iSetupA; }
    int32_t GetSetupB() const { return m_iSetupB; }
    bool IsSetUp() const { return m_bIsSetUp; }
    bool AreRulesSorted() const { return m_bRulesSorted; }

protected:
    virtual cTilesetMatchRules* Rules(int32_t type) = 0;
    bool InRange(int32_t type) const { return type >= 0 && type < GetTypeCount(); }
    void StoreSetup(int32_t a, int32_t b, int32_t columns, int32_t rows);
    const cTilesetMatchRules* Match(cTilesetMatchRules& rules, const uint32_t bits[kTilesetDirections]);

    bool m_bRulesSorted = false;
    int32_t m_iGraphicColumns = 0;
    int32_t m_iGraphicRows = 0;
    int32_t m_iSetupA = 0;
    int32_t m_iSetupB = 0;
    bool m_bIsSetUp = false;
};

class cTileset : public cTilesetBase
{
public:
    cTileset() = default;
    ~cTileset() override { ClearTextures(); }
    cTileset(const cTileset&) = delete;
    cTileset& operator=(const cTileset&) = delete;

    // Frees the types, stores the set-up values, then Init(32, columns x rows,
    // columns x rows + 5, validate).
    bool Setup(int32_t a, int32_t b, int32_t columns, int32_t rows);
    // count fresh undefined types; with validate, any of the three at 0 or below
    // leaves no types and answers false.
    bool Init(int32_t count, int32_t cells = kTilesetGraphics, int32_t cellsPlusFive = kTilesetGraphics,
              bool validate = true);
    // Type outside 0..typeCount - 1: 0 and nothing changed; else the fields are stored
    // (rules and macro tiles stay), the type is defined and 1 << type is answered.
    uint32_t SetTerrainType(const char16_t* pTextureFile, int32_t type, int32_t red, int32_t green,
                            int32_t blue, const char16_t* pName, int32_t p0, int32_t p1, int32_t p2);
    // width x height graphics row by row. secondType < 0 is the type itself. False for
    // a type outside the range, a side outside 2..255, more than 255 cells or a
    // graphic id outside 0..255.
    bool AddMacroTile(int32_t type, int32_t width, int32_t height, const int32_t* pGraphics, int32_t weight,
                      int32_t secondType);
    // The largest macro tile sides of the type; true when either exceeds 1.
    bool GetMacroTileExtent(int32_t type, int32_t& maxWidth, int32_t& maxHeight) const;
    std::vector<cTilesetMacroTile>* GetMacroTiles(int32_t type);

    // properties[i]; -1 when type or i (0..2) is out of range.
    int32_t GetTerrainProperty(int32_t type, int32_t i) const;
    // type, or -1 out of range (outputs untouched).
    int32_t GetTerrainColor(int32_t type, int32_t& red, int32_t& green, int32_t& blue) const;
    // (red << 16) | (green << 8) | blue; -1 out of range.
    int32_t GetTerrainColorRGB(int32_t type) const;
    const char16_t* GetTerrainName(int32_t type) const;
    const char16_t* GetTextureFile(int32_t type) const;
    cMaterial* GetTypeTexture(int32_t type, int32_t level) const;
    bool IsTerrainTypeDefined(int32_t type) const { return IsTypeDefined(type); }
    int32_t GetDefaultGraphic() const { return m_iDefaultGraphic; }

    int32_t GetTypeCount() const override { return int32_t(m_Types.size()); }
    void ResetTypes() override;
    // Every defined type's texture, by its name with "32" in front of its extension,
    // from the renderer's material cache (nothing without one); a missing file gives
    // what the cache gives for it.
    bool LoadTextures() override;
    void ClearTextures() override;

protected:
    cTilesetMatchRules* Rules(int32_t type) override { return InRange(type) ? &m_Types[size_t(type)] : nullptr; }

private:
    std::vector<cTilesetTerrainType> m_Types;
    int32_t m_iDefaultGraphic = 0;
};

// Terrain types 2 and 4 block armies on land.
bool IsLandBlockingTerrainType(int32_t type);

// A texture name with the two characters in front of its first "." replaced by the
// cell size printed with "%02u" ("grass00.tga" -> "grass32.tga"); the extension is
// the "." and the three characters after it. A name without a "." or with fewer
// than two characters before it stays as it is.
std::u16string MakeTextureFileName(const std::u16string& stored, uint32_t cellSize);

// A tile set texture from the material cache (type: the material type asked for);
// null without a cache. Release gives the reference back and forgets it.
cMaterial* LoadTilesetTexture(const std::u16string& stored, int32_t type);
void ReleaseTilesetTexture(cMaterial*& p);
// One step of the progress section the tile set list opened for its texture load.
void StepTilesetProgress();

// Appends a line to the map diagnostics log "Logs\messages.txt".
void LogMapMessage(const char16_t* pFormat, ...);
