// The server objects of the kingdom map. Every one is a small handle that
// owns its state record (a cServerResourceObjectData subclass) and, for the
// objects that act by themselves, an AI; it carries a type code, the tick of
// its AI, loading and saving through its record, and the link to the client
// object that presents it (set by the client game, never owned).
//
// Type codes: 1 plain object (and knights), 2 tree, 3 building, 5 combat,
// 6 army, 7 ship. Deleting a handle deletes its AI first, then its record.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/cServerResourceAI.h"
#include "core/cDynArray.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceObjectData.h"

class cByteReader;
class cByteWriter;
class cClientGameObject;
class cServerResourceArmyData;

class cServerResourceObject
{
public:
    enum : int32_t
    {
        TYPE_OBJECT = 1,
        TYPE_TREE = 2,
        TYPE_BUILDING = 3,
        TYPE_BATTLE_OBJECT = 5,
        TYPE_ARMY = 6,
        TYPE_SHIP = 7,
    };
    // No record.
    cServerResourceObject() = default;
    // A plain record of that object ID, map object type and position (the
    // client game's mirror of a tree or building).
    cServerResourceObject(int32_t objectId, int32_t typeId, const float position[3]);
    explicit cServerResourceObject(std::unique_ptr<cServerResourceObjectData> data) : m_pData(std::move(data)) {}
    virtual ~cServerResourceObject();
    cServerResourceObject(const cServerResourceObject&) = delete;
    cServerResourceObject& operator=(const cServerResourceObject&) = delete;

    virtual int32_t GetType() const { return TYPE_OBJECT; }

    // The record's own load and save; nothing without a record (a load then fails).
    bool Load(cByteReader& in, int32_t version);
    void Save(cByteWriter& out) const;
    // One tick of the AI, when the object has one.
    void TickAI()
    {
        if (m_pAI)
            m_pAI->Tick();
    }

    bool HasData() const { return m_pData != nullptr; }
    cServerResourceObjectData& GetData() const { return *m_pData; }
    cServerResourceAI* GetAI() const { return m_pAI.get(); }
    // Replaces the AI (the creator links it to this object).
    void SetAI(std::unique_ptr<cServerResourceAI> ai) { m_pAI = std::move(ai); }

    cClientGameObject* m_pClientObject = nullptr;

protected:
    std::unique_ptr<cServerResourceObjectData> m_pData;
    std::unique_ptr<cServerResourceAI> m_pAI;
};

class cServerResourceTree : public cServerResourceObject
{
public:
    using cServerResourceObject::cServerResourceObject;
    int32_t GetType() const override { return TYPE_TREE; }
};

class cServerResourceBuilding : public cServerResourceObject
{
public:
    cServerResourceBuilding() : cServerResourceObject(std::make_unique<cServerResourceBuildingData>()) {}
    explicit cServerResourceBuilding(std::unique_ptr<cServerResourceBuildingData> data)
        : cServerResourceObject(std::move(data))
    {
    }
    int32_t GetType() const override { return TYPE_BUILDING; }
    cServerResourceBuildingData& GetBuildingData() const { return static_cast<cServerResourceBuildingData&>(*m_pData); }
    // The map object type the building was made from, kept in its record.
    void SetBaseType(int32_t value) { GetBuildingData().m_iCreationValue = value; }
    // The client graphic shows the owner, whether the parcel is an estate and
    // whether it stands vacant.
    void UpdateGraphic(int32_t ownerPlayerID, bool estate, bool vacant);
};

// A resource-level combat's object. While its tactical battle is fought it
// records the armies deployed into it and three groups of the troop companies
// of the battle's designated side (cavalry, foot without ranged attack, ranged
// foot), each as three parallel arrays: the knight's index in the army, the
// company's index in the knight and the army's index in the deployed list.
class cServerResourceBattleObject : public cServerResourceObject
{
public:
    static constexpr int32_t kGroups = 3;
    cServerResourceBattleObject();
    int32_t GetType() const override { return TYPE_BATTLE_OBJECT; }
    cServerResourceBattleData& GetBattleData() const { return static_cast<cServerResourceBattleData&>(*m_pData); }
    bool HasTacticalBattleOpen() const { return GetBattleData().HasTacticalBattleOpen(); }
    // Records the army's troop companies with at least one man (group 3 for
    // mounted types, 2 for types without a ranged attack, else 1).
    void AddArmyCompanies(int32_t armyIndex, const cServerResourceArmyData& army);
    int32_t GetGroupSize(int32_t group) const;

    // The data records of the deployed armies (handles of 32 bits: their army IDs).
    cDynArray<int32_t> m_DeployedArmies;
    struct Group
    {
        cDynArray<int32_t> m_KnightIndex, m_CompanyIndex, m_ArmyIndex;
    };
    Group m_Groups[kGroups];
};

class cServerResourceShipData;

class cServerResourceShip : public cServerResourceObject
{
public:
    cServerResourceShip();
    int32_t GetType() const override { return TYPE_SHIP; }
    cServerResourceShipData& GetShipData() const;
};
