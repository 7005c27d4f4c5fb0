// Castle layouts for tests: an entry of the game's folder in the game's layout
// list, with the components in the given cells and its price and points.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "battle/cCastleComponentDatabase.h"
#include "editors/cCastleLayoutList.h"

// A component type of the kind, price (column 9) and construction points (column 10).
inline cCastleComponentType TestComponentType(const char* name, int32_t kind, int32_t price, int32_t points)
{
    cCastleComponentType type;
    type.m_Name = name;
    type.m_iKind = kind;
    type.m_iPrice = price;
    type.m_iConstructionPoints = points;
    return type;
}

inline cCastleLayoutEntry& AddTestCastleLayout(const char16_t* file,
                                               const std::vector<std::pair<int32_t, const cCastleComponentType*>>& pieces,
                                               int32_t price = 0, int32_t points = 0)
{
    cCastleLayoutEntry& entry = *cCastleLayoutList::Get().LoadEntry(file, false);
    entry.m_pLayout = std::make_unique<cDatabaseCastleLayout>();
    for (const auto& [cell, type] : pieces)
    {
        cCastleLayoutPiece piece;
        piece.m_iX = cell % 64;
        piece.m_iY = cell / 64;
        piece.m_iKind = type->m_iKind;
        piece.m_pComponentType = type;
        entry.m_pLayout->StorePiece(piece);
    }
    entry.m_iPrice = price;
    entry.m_iConstructionPoints = points;
    return entry;
}
