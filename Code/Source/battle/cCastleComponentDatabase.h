// The castle component types of "Graphics\CastleModels.txt": walls, towers,
// gates, keeps and buildings that castle layouts are made of, looked up by
// name. So far a row gives its type the name (column 0) and the stone flag;
// kind, footprint, model and values come with the castles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cTabDelimitedFile.h"

class cCastleComponentType
{
public:
    std::string m_Name;
    bool m_bStone = false;  // the name contains "Stone"
    int32_t m_iKind = 0;    // 0 wall, 1 tower, 2 gate, 3 keep, 4 building, 5 other, 8 custom
    int32_t m_iPrice = 0;               // column 9: crowns, also what repairing it costs
    int32_t m_iConstructionPoints = 0;  // column 10: points to build it, also to repair it
};

class cCastleComponentDatabase final : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\CastleModels.txt";

    cCastleComponentDatabase() = default;
    ~cCastleComponentDatabase() = default;

    // The first type of the name (compared without case); null for a null
    // or unknown name.
    const cCastleComponentType* FindComponent(const char* name) const;
    int32_t GetCount() const { return int32_t(m_Types.size()); }

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    std::vector<std::unique_ptr<cCastleComponentType>> m_Types;
};
