// The graphics of castle components on a combat map or in the castle editor:
// walls, towers, gatehouses, keeps and castle buildings. Each puts together
// several model instances: the main piece, the pieces its state machine
// chooses as the component is damaged (damage stages, falls, connectors,
// broken edges, caps), and the doors, hanging flags in the owner's heraldry,
// drawbridge and tower weapon that are attached to bones of the main piece.
//
// The pieces are made, owned and swapped by the component's state machine
// (the client object's cClientCastleComponentASM): the graphic takes them
// from the machine's piece slots when SetModelByName or AttachPiece asks, and
// the machine may set the graphic's piece fields (the main piece is the
// model instance m_pInstance) directly as the stage changes. Doors, flag
// cloths and poles are made by the graphic itself and deleted with it; so is
// a castle building's model.
//
// Render groups: 0 a lowered drawbridge, 2 solid pieces, 4 flag cloths,
// 7 castle buildings, 8 wooden inner walls, connectors, machicolations and
// doors.
#pragma once

#include <cstdint>

#include "client/cClientGraphic.h"

class cClientCastleComponentASM;
class cServerBattleCastleComponent;

class cClientCastleComponentGraphic : public cClientModel
{
public:
    static constexpr int32_t kSlots = 8;  // door and flag positions of towers and gatehouses
    static constexpr float kHeraldryCellScale = 0.125f;

    explicit cClientCastleComponentGraphic(cClientGameObject* pOwner) : cClientModel(pOwner) {}
    // The main piece belongs to the state machine: it is not deleted here.
    ~cClientCastleComponentGraphic() override;

    // The main piece at (x, y, z), faced; the other pieces follow per class.
    void DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup) override;
    // Takes the main piece from the state machine's pieces.
    bool SetModelByName(const char* pName) override;
    // Optional pieces named by the machine or the editor; nothing here.
    virtual void AttachPiece(const char* /*pName*/) {}
    virtual void DetachPiece(const char* /*pName*/) {}

    // A hanging flag (cloth and pole, replacing those held) at the node of
    // the main piece: the damaged models while the component's hit points
    // are below their maximum (never in the castle editor), in the owner's
    // heraldry; the cloth waves at a random speed 0.4..0.697.
    void SetHangingFlag(cModelInstance** ppCloth, cModelInstance** ppPole, const char* pNode);
    // The same with the keep's flag models.
    void SetKeepFlag(cModelInstance** ppCloth, cModelInstance** ppPole, const char* pNode);
    // The owner's heraldry (a default one in the map editor) on the cloth,
    // one cell of the pattern; cloth and pole attached at the node (nothing
    // when the main piece lacks it).
    void ApplyHeraldry(cModelInstance* pCloth, cModelInstance* pPole, const char* pNode);

    // The server component shown; null outside a battle (the castle editor's
    // components have one too).
    const cServerBattleCastleComponent* GetServerComponent() const;
    // The server component's hit points are below their maximum.
    bool IsDamaged() const;
    // The component's state machine, null when the client object has none.
    cClientCastleComponentASM* GetMachine() const;
    // The machine's piece of the slot (cClientCastleComponentASM::PIECE_...),
    // null without a machine.
    cModelInstance* MachinePiece(int32_t slot) const;

    // Queues a piece at the main piece's place and facing (an attached piece
    // follows its bone).
    void QueuePiece(cModelInstance* pPiece, int32_t renderGroup, float raise = 0.0f);
    // The door model of the component type name (no animation) at the node
    // of the main piece, replacing the one held at *ppSlot; the slot stays
    // empty for an unknown name or node.
    void SetDoor(cModelInstance** ppSlot, const char* pComponentName, const char* pNode);
    // The same into slot i of the kSlots slots (other indexes are ignored).
    void SetDoorSlot(cModelInstance** ppSlots, int32_t i, const char* pComponentName, const char* pNode);
    // The wall doors and ground doors of the kSlots slots each, in group 8.
    void QueueDoors(cModelInstance* const* ppWallDoors, cModelInstance* const* ppGroundDoors);

    float m_Position[3] = {0, 0, 0};
    float m_fFacing = 0.0f;  // radians, as set on the pieces

protected:
    void SetFlag(cModelInstance** ppCloth, cModelInstance** ppPole, const char* pNode, const char16_t* pCloth,
                 const char16_t* pPole, const char16_t* pDamagedCloth, const char16_t* pDamagedPole);
};

class cClientWallCastleComponentGraphic : public cClientCastleComponentGraphic
{
public:
    explicit cClientWallCastleComponentGraphic(cClientGameObject* pOwner) : cClientCastleComponentGraphic(pOwner) {}
    ~cClientWallCastleComponentGraphic() override = default;

    void DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup) override;
    // Top, inner and outer from the machine, no ends; stone when the name
    // contains "Stone".
    bool SetModelByName(const char* pName) override;
    // The texture variant of the top, inner, outer and end pieces.
    bool SetMaterialByName(const char* pName, int32_t variant) override;
    // "Machicolations", "Cauldron_Main", "Buttress", "Ground_Door" (any case).
    void AttachPiece(const char* pName) override;
    void DetachPiece(const char* pName) override;

    cModelInstance* m_pInner = nullptr;
    cModelInstance* m_pOuter = nullptr;
    cModelInstance* m_pLeftEnd = nullptr;
    cModelInstance* m_pLeftSecond = nullptr;
    cModelInstance* m_pRightEnd = nullptr;
    cModelInstance* m_pRightSecond = nullptr;
    cModelInstance* m_pMachicolations = nullptr;
    cModelInstance* m_pCauldron = nullptr;
    cModelInstance* m_pButtressOrDoor = nullptr;
    uint8_t m_bStone = 0;
};

class cClientTowerCastleComponentGraphic : public cClientCastleComponentGraphic
{
public:
    explicit cClientTowerCastleComponentGraphic(cClientGameObject* pOwner) : cClientCastleComponentGraphic(pOwner)
    {
    }
    // Deletes the doors, flags and poles.
    ~cClientTowerCastleComponentGraphic() override;

    void DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup) override;
    // "TowerCap" → the machine's cap; "Catapult", "Ballista", "Mangonel" →
    // that weapon.
    void AttachPiece(const char* pName) override;
    void DetachPiece(const char* pName) override;

    void SetWallDoor(int32_t i, const char* pComponentName, const char* pNode);
    void SetGroundDoor(int32_t i, const char* pComponentName, const char* pNode);
    void SetHangingFlagAt(int32_t i, const char* pNode);
    // Every door and flag goes.
    void ReleaseDoors();
    void ReleaseFlags();

    cModelInstance* m_pCap = nullptr;
    cModelInstance* m_pWeapon = nullptr;
    cModelInstance* m_pWallDoors[kSlots] = {};
    cModelInstance* m_pGroundDoors[kSlots] = {};
    cModelInstance* m_pFlagPoles[kSlots] = {};
    cModelInstance* m_pFlagCloths[kSlots] = {};
};

class cClientKeepCastleComponentGraphic : public cClientCastleComponentGraphic
{
public:
    explicit cClientKeepCastleComponentGraphic(cClientGameObject* pOwner) : cClientCastleComponentGraphic(pOwner) {}
    // Deletes the flags and poles.
    ~cClientKeepCastleComponentGraphic() override;

    void DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup) override;
    // Main from the machine, the hanging flag at "HangingFlag_Attachment_NodeA"
    // and the keep flag at "Flag_Attachment_Node".
    bool SetModelByName(const char* pName) override;

    virtual cModelInstance* GetHangingFlagCloth() const { return m_pHangingCloth; }
    virtual cModelInstance* GetHangingFlagPole() const { return m_pHangingPole; }
    virtual cModelInstance* GetKeepFlagCloth() const { return m_pKeepCloth; }
    virtual cModelInstance* GetKeepFlagPole() const { return m_pKeepPole; }
    // The keep flag goes (a destroyed keep).
    void RemoveKeepFlag();

    cModelInstance* m_pHangingCloth = nullptr;  // a gatehouse's flag A
    cModelInstance* m_pHangingPole = nullptr;
    cModelInstance* m_pKeepCloth = nullptr;
    cModelInstance* m_pKeepPole = nullptr;
};

class cClientGateCastleComponentGraphic : public cClientKeepCastleComponentGraphic
{
public:
    explicit cClientGateCastleComponentGraphic(cClientGameObject* pOwner) : cClientKeepCastleComponentGraphic(pOwner)
    {
    }
    // Deletes the doors, flags and poles.
    ~cClientGateCastleComponentGraphic() override;

    void DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup) override;
    // Main from the machine, the hanging flags at
    // "HangingFlag_Attachment_NodeA" and "...NodeB".
    bool SetModelByName(const char* pName) override;

    virtual cModelInstance* GetDrawbridgeChains() const { return m_pChains; }
    virtual cModelInstance* GetDrawbridgeConnector() const { return m_pConnector; }

    void SetWallDoor(int32_t i, const char* pComponentName, const char* pNode);
    void SetGroundDoor(int32_t i, const char* pComponentName, const char* pNode);
    void ReleaseDoors();
    // The drawbridge (or gate) piece and its chains (either may be null)
    // attached at the main piece's "Drawbridge_Attachment_Node", with the
    // machine's connector when asked; nothing without that bone.
    void SetDrawbridgePieces(cModelInstance* pPiece, cModelInstance* pChains, bool bConnector);

    cModelInstance* m_pHangingClothB = nullptr;
    cModelInstance* m_pHangingPoleB = nullptr;
    cModelInstance* m_pDrawbridge = nullptr;
    cModelInstance* m_pChains = nullptr;
    cModelInstance* m_pConnector = nullptr;
    cModelInstance* m_pWallDoors[kSlots] = {};
    cModelInstance* m_pGroundDoors[kSlots] = {};
    uint8_t m_bDrawbridgeSet = 0;
};

class cClientBuildingCastleComponentGraphic : public cClientCastleComponentGraphic
{
public:
    explicit cClientBuildingCastleComponentGraphic(cClientGameObject* pOwner)
        : cClientCastleComponentGraphic(pOwner)
    {
    }
    // The building's model and flag are its own: both are deleted.
    ~cClientBuildingCastleComponentGraphic() override;

    void DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup) override;
    // The model of the name; a garrison barracks gets "GarrisonBarracks" and
    // the flag of its troops, waving.
    bool SetModelByName(const char* pName) override;

    cModelInstance* m_pFlag = nullptr;
};
