// The orders of an army on the kingdom map. The army record keeps them in a
// list whose first order is the current one; the army AI carries it out and
// removes it when it is done. Each order holds its kind code and the
// parameters of its kind; the counters and working values are the AI's.
//
// Save record: the kind as one byte, then the parameters (int32 each unless
// noted): 1 Move target column, row, start column, row (the start tile from
// resource-data version 7 on); 2 MergeArmy and 5 AttackArmy army ID, last
// column, last row, reserved; 3 MoveToParcel parcel ID, target column, row;
// 4 AttackParcel parcel ID, target column, row, check counter; 6 GotoCombat
// combat ID, leave flag (int8), check counter; 7 Pillaging parcel ID, tiles
// pillaged, tick counter, food remainder and crowns remainder (float32 each);
// 8 Retreat target column, row, retreat parcel ID, attempts; 9 SeaTravel
// boarding parcel ID, destination parcel ID, two reserved, check counter. The
// working values of Pillaging and Retreat are not saved.
//
// A check counter paces an order's progress check, which acts only on every
// second call.
#pragma once

#include <cstdint>
#include <memory>

class cByteReader;
class cByteWriter;

class cServerArmyOrder
{
public:
    enum Kind : int32_t
    {
        KIND_MOVE = 1,
        KIND_MERGE_ARMY,
        KIND_MOVE_TO_PARCEL,
        KIND_ATTACK_PARCEL,
        KIND_ATTACK_ARMY,
        KIND_GOTO_COMBAT,
        KIND_PILLAGING,
        KIND_RETREAT,
        KIND_SEA_TRAVEL,
    };
    // The resource-data version from which a Move order carries its start tile.
    static constexpr int32_t kMoveStartVersion = 7;

    explicit cServerArmyOrder(int32_t kind) : m_iKind(kind) {}
    virtual ~cServerArmyOrder() = default;

    // The order's first parameter names this target (an army, parcel or combat).
    virtual bool IsTarget(int32_t /*id*/) const { return false; }
    // Reads the kind byte and the parameters; false for a record that is cut
    // short or names another kind.
    virtual bool Load(cByteReader& in, int32_t version);
    virtual void Save(cByteWriter& out) const;

    int32_t GetKind() const { return m_iKind; }

protected:
    virtual void LoadFields(cByteReader& in, int32_t version) = 0;
    virtual void SaveFields(cByteWriter& out) const = 0;

    int32_t m_iKind;
};

// An order aimed at another army: its ID, where that army stood when the
// march was last aimed, and the check counter (saved in the reserved slot of
// the record: 2 MergeArmy and 5 AttackArmy army ID, last column, last row,
// check counter).
class cServerArmyOrderArmy : public cServerArmyOrder
{
public:
    using cServerArmyOrder::cServerArmyOrder;
    bool IsTarget(int32_t id) const override { return id == m_iArmyID; }

    int32_t m_iArmyID = -1;
    int32_t m_iLastColumn = -1;
    int32_t m_iLastRow = -1;
    int32_t m_iCheckCounter = 0;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

class cServerArmyOrderMergeArmy : public cServerArmyOrderArmy
{
public:
    cServerArmyOrderMergeArmy() : cServerArmyOrderArmy(KIND_MERGE_ARMY) {}
};

class cServerArmyOrderAttackArmy : public cServerArmyOrderArmy
{
public:
    cServerArmyOrderAttackArmy() : cServerArmyOrderArmy(KIND_ATTACK_ARMY) {}
};

// An order bound to a resource-level combat.
class cServerArmyOrderCombat : public cServerArmyOrder
{
public:
    using cServerArmyOrder::cServerArmyOrder;
    bool IsTarget(int32_t id) const override { return id == m_iCombatID; }

    int32_t m_iCombatID = -1;
    // Set when the army is to leave the combat (0 when the order is made).
    uint8_t m_uLeave = 0;
    int32_t m_iCheckCounter = 0;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

class cServerArmyOrderGotoCombat : public cServerArmyOrderCombat
{
public:
    cServerArmyOrderGotoCombat() : cServerArmyOrderCombat(KIND_GOTO_COMBAT) {}
};

class cServerArmyOrderMove : public cServerArmyOrder
{
public:
    cServerArmyOrderMove() : cServerArmyOrder(KIND_MOVE) {}

    int32_t m_iTargetColumn = -1;
    int32_t m_iTargetRow = -1;
    int32_t m_iStartColumn = -1;
    int32_t m_iStartRow = -1;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

class cServerArmyOrderMoveToParcel : public cServerArmyOrder
{
public:
    cServerArmyOrderMoveToParcel() : cServerArmyOrder(KIND_MOVE_TO_PARCEL) {}
    bool IsTarget(int32_t id) const override { return id == m_iParcelID; }

    int32_t m_iParcelID = -1;
    int32_t m_iTargetColumn = 0;
    int32_t m_iTargetRow = 0;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

class cServerArmyOrderAttackParcel : public cServerArmyOrder
{
public:
    cServerArmyOrderAttackParcel() : cServerArmyOrder(KIND_ATTACK_PARCEL) {}
    bool IsTarget(int32_t id) const override { return id == m_iParcelID; }

    int32_t m_iParcelID = -1;
    int32_t m_iTargetColumn = -1;
    int32_t m_iTargetRow = -1;
    int32_t m_iCheckCounter = 0;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

class cServerArmyOrderPillaging : public cServerArmyOrder
{
public:
    cServerArmyOrderPillaging() : cServerArmyOrder(KIND_PILLAGING) {}

    int32_t m_iParcelID = -1;
    int32_t m_iTotalPillaged = 0;  // tiles taken so far
    int32_t m_iTickCounter = 0;    // 0 until the order's first tick
    // The fractions carried to the next pass: of the tiles to take (not
    // saved), of the food and of the crowns (saved as floats in the two
    // last fields).
    float m_fRaiderRemainder = 0.0f;
    float m_fFoodRemainder = 0.0f;
    float m_fCrownsRemainder = 0.0f;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

class cServerArmyOrderRetreat : public cServerArmyOrder
{
public:
    cServerArmyOrderRetreat() : cServerArmyOrder(KIND_RETREAT) {}

    int32_t m_iTargetColumn = -1;
    int32_t m_iTargetRow = -1;
    int32_t m_iRetreatParcelID = -1;
    int32_t m_iCheckCounter = 0;  // not saved
    // The retreat targets chosen so far.
    int32_t m_iAttempts = 0;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

class cServerArmyOrderSeaTravel : public cServerArmyOrder
{
public:
    cServerArmyOrderSeaTravel() : cServerArmyOrder(KIND_SEA_TRAVEL) {}

    int32_t m_iBoardingParcelID = -1;
    int32_t m_iDestinationParcelID = -1;
    int32_t m_Reserved[2] = {0, 0};
    int32_t m_iCheckCounter = 0;

protected:
    void LoadFields(cByteReader& in, int32_t version) override;
    void SaveFields(cByteWriter& out) const override;
};

// A new order of kind 1..9 with its initial values; null for another kind.
cServerArmyOrder* CreateArmyOrder(int32_t kind);
