// The castle component types of "Graphics\CastleModels.txt": walls, towers,
// gates, keeps and buildings that castle layouts are made of, looked up by
// name.
//
// One row per type, cells by column:
//   0 name (the look-up key)   1 kind ("WALL", "TOWER", "GATE", "KEEP",
//   "BUILDING", "OTHER", "CUSTOM", without case; any other text a wall)
//   2, 3 footprint a and b     4 a value the castle editor sorts by
//   5 model name               6, 7 flag bits 0 and 1 ("1" sets, else clear)
//   8 height offset of the model in world units
//   9 price in crowns (also what a repair costs)
//   10 construction points (also what a repair needs)
//   11..16 values kept for the castle editor and the battle's components
//   17 flag bit 3            18 and beyond ignored
// Numbers are read with the C library's integer conversion (an empty cell is
// 0, a value beyond 32 bits is held at the nearest end). Flag bit 2 is set
// when the name contains "Stone" (case kept). A type keeps every field zero
// that its row does not give. The first row of a name keeps the name; a later
// row of the same name is read but never found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GSObject.h"
#include "core/cFixed.h"
#include "core/cNameCodeTable.h"
#include "core/cTabDelimitedFile.h"

class cModel;

class cCastleComponentType
{
public:
    enum Kind : int32_t
    {
        KIND_WALL = 0,
        KIND_TOWER = 1,
        KIND_GATE = 2,
        KIND_KEEP = 3,
        KIND_BUILDING = 4,
        KIND_OTHER = 5,
        KIND_CUSTOM = 8,
    };
    enum Flag : uint32_t
    {
        FLAG_COLUMN6 = 0x1,
        FLAG_COLUMN7 = 0x2,
        FLAG_STONE = 0x4,
        FLAG_COLUMN17 = 0x8,
    };

    int32_t m_iKind = KIND_WALL;
    std::u16string m_ModelName;
    std::string m_Name;
    int32_t m_iNameHash = 0;
    int32_t m_iFootprintA = 0;
    int32_t m_iFootprintB = 0;
    int32_t m_iColumn4 = 0;
    cModel* m_pLoadedModel = nullptr;  // the client's model of the type; not owned
    uint32_t m_uFlags = 0;
    int32_t m_iHeightOffset = 0;
    int32_t m_iPrice = 0;               // column 9
    int32_t m_iConstructionPoints = 0;  // column 10
    int32_t m_iColumns11To14[4] = {};
    int32_t m_iColumn15 = 0;            // the castle editor's sort key
    int32_t m_iColumn16 = 0;

    bool IsStone() const { return (m_uFlags & FLAG_STONE) != 0; }
    // The tiles the type covers at a rotation (1.0 a full turn): footprint a
    // then b, but b then a at a rotation of exactly 0 or one half turn.
    void GetFootprint(cFixed rotation, int32_t& first, int32_t& second) const;
};

class cCastleComponentDatabase final : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\CastleModels.txt";
    static constexpr int32_t kNameBuckets = 50;  // rounded down to a prime

    cCastleComponentDatabase() = default;
    ~cCastleComponentDatabase() = default;

    // The first type of the name (compared without case, cut at 255
    // characters); null for a null or unknown name.
    const cCastleComponentType* FindComponent(const char* name) const;
    int32_t GetCount() const { return int32_t(m_Types.size()); }
    // The types in the order they were read.
    const std::vector<std::unique_ptr<cCastleComponentType>>& GetTypes() const { return m_Types; }

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    std::vector<std::unique_ptr<cCastleComponentType>> m_Types;
    cNameCodeTable<cCastleComponentType*> m_Names{kNameBuckets};
    cCastleComponentType* m_pCurrent = nullptr;
};

// getcastlecomponentmousehelp
extern const GSOperatorEntry g_CastleComponentFunctions[];
