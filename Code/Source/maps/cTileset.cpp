/*
 * Stores what is known about each terrain type and works out which tile graphics fit a tile, given
 * the values of its eight neighbours. Rules come in through AddRule, which marks them unsorted;
 * the next match sorts them first, and that step also sets the range of rules to search. A match
 * turns neighbour values into bits, tests them against the rules of one type and leaves the result
 * in tables inside that type, so a returned pointer shows only the type's latest match. Textures
 * are counted references held by raw pointers, so they are released before the types are dropped.
 */
#include "maps/cTileset.h"

#include <algorithm>
#include <cstdarg>
#include <new>

#include "core/WideFormat.h"
#include "core/cLogFile.h"
#include "render/cMaterialManager.h"
#include "render/cTextureManager.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace
{
constexpr size_t kTilesetNameChars = 49;
constexpr size_t kTextureChars = 259;
// Sides are stored in uint8_t fields, so 255 is the largest that fits.
constexpr int32_t kMaxMacroSide = 255;
constexpr int32_t kMaxMacroCells = 255;
const char16_t* const kErrorCaption = u" Error";
// Tile textures load in the renderer's interface class; the ground and the page
// textures as CPU images that the tile render map copies cells from, the water
// textures as plain model textures.
constexpr int32_t kTilesetTextureClass = 2;
constexpr int32_t kTerrainTextureGround = 2;
constexpr int32_t kTerrainTextureWater = 1;

// Null gives an empty string; longer text is cut after limit char16_t units.
std::u16string TilesetCapped(const char16_t* p, size_t limit)
{
    std::u16string s;
    if (!p)
        return s;
    for (; *p && s.size() < limit; ++p)
        s.push_back(*p);
    return s;
}

// Match uses graphic ids as direct indexes into its 256-entry tables, so ids are checked here
// before they are stored.
bool IsGraphicId(int32_t g)
{
    return g >= 0 && g < kTilesetGraphics;
}
}

cMaterial* LoadTilesetTexture(const std::u16string& stored, int32_t type)
{
    if (!g_pMaterialManager)
        return nullptr;
    const std::u16string name = MakeTextureFileName(stored, kTilesetCellSize);
    // The texture class goes through a global, set before the material is requested. It keeps this
    // value afterwards.
    g_iTextureClass = kTilesetTextureClass;
    return g_pMaterialManager->GetMaterial(name.c_str(), nullptr, type, false);
}

// Taking the pointer by reference lets the caller's field become null, so a second release of the
// same field does nothing.
void ReleaseTilesetTexture(cMaterial*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

void StepTilesetProgress()
{
    if (gpCurrentProgressBar)
    {
        gpCurrentProgressBar->Iterate(0);
        gpCurrentProgressBar->Update();
    }
}

void LogMapMessage(const char16_t* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    // The text is formatted first and then logged through "%s", so a percent sign in the result is
    // not read as a format again.
    const std::u16string text = WFormatV(pFormat, args);
    va_end(args);
    LogPrintf(kMessagesLog, u"a", u"%s", text.c_str());
}

// ---------------------------------------------------------------------------
// Rules shared by both kinds of tile set

void cTilesetBase::StoreSetup(int32_t a, int32_t b, int32_t columns, int32_t rows)
{
    // Once the flag is set, ResetTypes rebuilds from these columns and rows instead of the
    // 256-type default.
    m_iSetupA = a;
    m_iSetupB = b;
    m_iGraphicColumns = columns;
    m_iGraphicRows = rows;
    m_bIsSetUp = true;
}

bool cTilesetBase::IsTypeDefined(int32_t type) const
{
    const cTilesetMatchRules* p = GetRules(type);
    return p && p->defined;
}

const cTilesetMatchRules* cTilesetBase::GetRules(int32_t type) const
{
    // The cast lets derived classes supply a single Rules lookup. Nothing is changed here and the
    // result is const again.
    return const_cast<cTilesetBase*>(this)->Rules(type);
}

bool cTilesetBase::AddRule(int32_t graphic, int32_t type, const uint32_t masks[kTilesetDirections], int32_t weight)
{
    cTilesetMatchRules* pRules = Rules(type);
    if (!pRules)
    {
        GetBaseGame()->MessageBox(u"cTileset::AddRule - invalid self", kErrorCaption, 0, false);
        return false;
    }
    if (!IsGraphicId(graphic))
    {
        LogMapMessage(u"cTileset::AddRule - iType=%d graphic %d outside 0..255, rule refused\n", type, graphic);
        return false;
    }
    // One pattern is kept as one rule. A graphic added twice with the same masks gets two entries,
    // which Match adds up: weights 10 and 20 give weight 30 and count 2.
    for (const std::unique_ptr<cTilesetRule>& p : pRules->rules)
        if (p->key == type && std::equal(masks, masks + kTilesetDirections, p->masks))
        {
            p->graphics.push_back(graphic);
            p->weights.push_back(weight);
            m_bRulesSorted = false;
            return true;
        }
    std::unique_ptr<cTilesetRule> pRule(new (std::nothrow) cTilesetRule);
    if (!pRule)
    {
        GetBaseGame()->MessageBox(u"cTileset::AddRule - Out of memory", kErrorCaption, 0, false);
        return false;
    }
    pRule->graphics.push_back(graphic);
    pRule->weights.push_back(weight);
    pRule->key = type;
    std::copy(masks, masks + kTilesetDirections, pRule->masks);
    pRules->rules.push_back(std::move(pRule));
    // ruleCount does not cover the new rule until SortRules runs, so without this mark a later
    // match could pass over it.
    m_bRulesSorted = false;
    return true;
}

void cTilesetBase::SortRules()
{
    const int32_t count = GetTypeCount();
    for (int32_t t = 0; t < count; ++t)
    {
        cTilesetMatchRules& r = *Rules(t);
        // AddRule sets key to the owning type, so within a type the first graphic id decides the
        // order. front() is valid because AddRule gives a rule its first graphic before appending
        // it.
        if (r.rules.size() > 1)
            std::stable_sort(r.rules.begin(), r.rules.end(),
                             [](const std::unique_ptr<cTilesetRule>& a, const std::unique_ptr<cTilesetRule>& b) {
                                 if (a->key != b->key)
                                     return a->key < b->key;
                                 return a->graphics.front() < b->graphics.front();
                             });
        r.firstRule = 0;
        r.ruleCount = int32_t(r.rules.size());
    }
    // One mark covers all types, which is why the loop sorts every type and not just the one being
    // matched.
    m_bRulesSorted = true;
}

const cTilesetMatchRules* cTilesetBase::Match(cTilesetMatchRules& r, const uint32_t bits[kTilesetDirections])
{
    if (!m_bRulesSorted)
        SortRules();
    // Only the graphics of the last match have entries in the tables.
    for (int32_t g : r.matchResult)
        r.matchWeight[g] = r.matchCount[g] = 0;
    r.matchResult.clear();
    // The upper limit keeps the search inside the list even if the stored range is longer.
    const int32_t end = std::min(r.firstRule + r.ruleCount, int32_t(r.rules.size()));
    for (int32_t i = r.firstRule; i < end; ++i)
    {
        const cTilesetRule& rule = *r.rules[size_t(i)];
        bool accepts = true;
        for (int32_t d = 0; d < kTilesetDirections && accepts; ++d)
            accepts = (bits[d] & rule.masks[d]) != 0;
        if (!accepts)
            continue;
        for (size_t k = 0; k < rule.graphics.size(); ++k)
        {
            const int32_t g = rule.graphics[k];
            // The count, not the weight, shows whether a graphic is already listed, because a
            // weight may be 0. Testing before the increment lists each graphic once.
            if (r.matchCount[g] == 0)
                r.matchResult.push_back(g);
            ++r.matchCount[g];
            r.matchWeight[g] += rule.weights[k];
        }
    }
    return &r;
}

const cTilesetMatchRules* cTilesetBase::CalculateMatches(int32_t type, const uint8_t values[kTilesetDirections])
{
    cTilesetMatchRules* pRules = Rules(type);
    if (!pRules)
    {
        GetBaseGame()->MessageBox(u"cTileset::CalculateMatches - invalid self", kErrorCaption, 0, false);
        return nullptr;
    }
    uint32_t bits[kTilesetDirections];
    // The remainder keeps the shift below 32, as C++ requires. Value 3 gives bit 3, and 255 gives
    // 255 % 32 = 31, the top bit.
    for (int32_t d = 0; d < kTilesetDirections; ++d)
        bits[d] = 1u << (values[d] % 32);
    return Match(*pRules, bits);
}

const cTilesetMatchRules* cTilesetBase::CalculateBaseMatches(int32_t type)
{
    if (!InRange(type))
    {
        GetBaseGame()->MessageBox(u"cTileset::CalculateMatches - invalid self", kErrorCaption, 0, false);
        // Type 0 can stand in only if at least one type exists; past this point Rules(type) is not
        // null.
        if (GetTypeCount() <= 0)
            return nullptr;
        type = 0;
    }
    uint32_t bits[kTilesetDirections];
    for (uint32_t& b : bits)
        b = 1u << (uint32_t(type) % 32);
    return Match(*Rules(type), bits);
}

// ---------------------------------------------------------------------------
// Terrain tile sets

bool cTileset::Setup(int32_t a, int32_t b, int32_t columns, int32_t rows)
{
    // Clearing the vector would drop the texture pointers without releasing them, so this comes
    // first.
    ClearTextures();
    m_Types.clear();
    // The values are stored before Init checks them, so the set counts as set up even when Init
    // answers false.
    StoreSetup(a, b, columns, rows);
    return Init(kTilesetTypes, columns * rows, columns * rows + 5, true);
}

// Only count decides how many types are made; the two cell numbers are used just for validation.
// The old types are gone even when the answer is false.
bool cTileset::Init(int32_t count, int32_t cells, int32_t cellsPlusFive, bool validate)
{
    ClearTextures();
    m_Types.clear();
    m_bRulesSorted = false;
    if (validate && (count <= 0 || cells <= 0 || cellsPlusFive <= 0))
        return false;
    if (count <= 0)
        return true;
    m_Types.resize(size_t(count));
    return true;
}

void cTileset::ResetTypes()
{
    if (m_bIsSetUp)
        Init(kTilesetTypes, m_iGraphicColumns * m_iGraphicRows, m_iGraphicColumns * m_iGraphicRows + 5, false);
    else
        Init(kTilesetGraphics, kTilesetGraphics, kTilesetGraphics, false);
}

uint32_t cTileset::SetTerrainType(const char16_t* pTextureFile, int32_t type, int32_t red, int32_t green,
                                  int32_t blue, const char16_t* pName, int32_t p0, int32_t p1, int32_t p2)
{
    if (!InRange(type))
        return 0;
    cTilesetTerrainType& t = m_Types[size_t(type)];
    t.red = red;
    t.green = green;
    t.blue = blue;
    t.name = TilesetCapped(pName, kTilesetNameChars);
    // A null file name keeps the earlier one, whereas a null pName empties the name.
    if (pTextureFile)
        t.textureFile = TilesetCapped(pTextureFile, kTextureChars);
    t.properties[0] = p0;
    t.properties[1] = p1;
    t.properties[2] = p2;
    t.defined = true;
    // The answer can be used directly as a rule mask. With more than 32 types the bits repeat:
    // type 33 gives 2, the same as type 1.
    return 1u << (type & 31);
}

bool cTileset::AddMacroTile(int32_t type, int32_t width, int32_t height, const int32_t* pGraphics, int32_t weight,
                            int32_t secondType)
{
    if (!InRange(type))
        return false;
    if (secondType < 0)
        secondType = type;
    if (width < 2 || width > kMaxMacroSide || height < 2 || height > kMaxMacroSide)
        return false;
    // Both sides are at most 255, so the product cannot overflow. 15 x 17 = 255 cells is accepted,
    // 16 x 16 = 256 is not.
    const int32_t cells = width * height;
    if (cells > kMaxMacroCells)
    {
        LogMapMessage(u"cTileset::AddMacroTile - iType=%d %dx%d is more than 255 cells, refused\n", type, width,
                      height);
        return false;
    }
    for (int32_t i = 0; i < cells; ++i)
        if (!IsGraphicId(pGraphics[i]))
        {
            LogMapMessage(u"cTileset::AddMacroTile - iType=%d graphic %d outside 0..255, refused\n", type,
                          pGraphics[i]);
            return false;
        }
    cTilesetTerrainType& t = m_Types[size_t(type)];
    // Room is added ten at a time. Growing moves the elements, so pointers to single macro tiles
    // do not survive an add.
    if (t.macroTiles.size() == t.macroTiles.capacity())
        t.macroTiles.reserve(t.macroTiles.size() + 10);
    cTilesetMacroTile m;
    m.graphics.assign(pGraphics, pGraphics + cells);
    m.weight = weight;
    m.width = uint8_t(width);
    m.height = uint8_t(height);
    m.type = uint8_t(type);
    m.secondType = uint8_t(secondType);
    t.macroTiles.push_back(std::move(m));
    t.macroMaxWidth = t.macroMaxHeight = 0;
    for (const cTilesetMacroTile& mt : t.macroTiles)
        if (mt.type == uint8_t(type))
        {
            t.macroMaxWidth = std::max<int32_t>(t.macroMaxWidth, mt.width);
            t.macroMaxHeight = std::max<int32_t>(t.macroMaxHeight, mt.height);
        }
    return true;
}

// AddMacroTile refuses sides below 2, so a type that was given no macro tile reports 0 x 0 and
// false.
bool cTileset::GetMacroTileExtent(int32_t type, int32_t& maxWidth, int32_t& maxHeight) const
{
    if (!InRange(type))
    {
        maxWidth = maxHeight = 0;
        return false;
    }
    const cTilesetTerrainType& t = m_Types[size_t(type)];
    maxWidth = t.macroMaxWidth;
    maxHeight = t.macroMaxHeight;
    return maxWidth > 1 || maxHeight > 1;
}

// The vector can be changed by the caller, but the stored largest sides are updated only in
// AddMacroTile. The pointer is valid until the types are created again.
std::vector<cTilesetMacroTile>* cTileset::GetMacroTiles(int32_t type)
{
    return InRange(type) ? &m_Types[size_t(type)].macroTiles : nullptr;
}

int32_t cTileset::GetTerrainProperty(int32_t type, int32_t i) const
{
    if (!InRange(type) || i < 0 || i > 2)
        return -1;
    return m_Types[size_t(type)].properties[i];
}

int32_t cTileset::GetTerrainColor(int32_t type, int32_t& red, int32_t& green, int32_t& blue) const
{
    if (!InRange(type))
        return -1;
    const cTilesetTerrainType& t = m_Types[size_t(type)];
    red = t.red;
    green = t.green;
    blue = t.blue;
    return type;
}

int32_t cTileset::GetTerrainColorRGB(int32_t type) const
{
    if (!InRange(type))
        return -1;
    const cTilesetTerrainType& t = m_Types[size_t(type)];
    // Red 16, green 32, blue 48 give 0x102030. The parts are not masked, so each must be within
    // 0..255 to stay in its own byte.
    return (t.red << 16) | (t.green << 8) | t.blue;
}

const char16_t* cTileset::GetTerrainName(int32_t type) const
{
    // Points into the stored string, so it holds only until the type is set again or the types are
    // re-created.
    return InRange(type) ? m_Types[size_t(type)].name.c_str() : nullptr;
}

const char16_t* cTileset::GetTextureFile(int32_t type) const
{
    return InRange(type) ? m_Types[size_t(type)].textureFile.c_str() : nullptr;
}

cMaterial* cTileset::GetTypeTexture(int32_t type, int32_t level) const
{
    if (!InRange(type) || level < 0 || level >= kTilesetRenderLevels)
        return nullptr;
    return m_Types[size_t(type)].textures[level];
}

// Pointers are overwritten without a release, so ClearTextures has to run before a repeated load.
// The answer is true even when a texture comes back null.
bool cTileset::LoadTextures()
{
    for (size_t t = 0; t < m_Types.size(); ++t)
        if (m_Types[t].defined)
        {
            // Types 7 and 8 get the water material type, the others the ground type.
            const int32_t type = (t == 7 || t == 8) ? kTerrainTextureWater : kTerrainTextureGround;
            m_Types[t].textures[0] = LoadTilesetTexture(m_Types[t].textureFile, type);
            StepTilesetProgress();
        }
    return true;
}

void cTileset::ClearTextures()
{
    for (cTilesetTerrainType& t : m_Types)
        for (cMaterial*& p : t.textures)
            ReleaseTilesetTexture(p);
}

bool IsLandBlockingTerrainType(int32_t type)
{
    return type == 2 || type == 4;
}

std::u16string MakeTextureFileName(const std::u16string& stored, uint32_t cellSize)
{
    const size_t dot = stored.find(u'.');
    // At least two characters must precede the dot, or dot - 2 would wrap around.
    if (dot == std::u16string::npos || dot < 2)
        return stored;
    const std::u16string base = stored.substr(0, dot - 2);
    // Four characters are taken from the dot on, so "rock00.jpeg" becomes "rock32.jpe".
    const std::u16string extension = stored.substr(dot, 4);
    return base + WFormat(u"%02u", cellSize) + extension;
}
