// The animation state machines of castle components (walls, towers,
// gatehouses, keeps and castle buildings) on a combat map or in the castle
// editor.
//
// A machine builds the component's pieces by naming convention from the
// castle component table (every piece is a model instance the machine owns
// and deletes with itself; the component graphic shows the ones the machine
// hands it), follows the server component's hit points through its damage
// stages to the collapse, runs a gatehouse's gate or drawbridge, chooses wall
// ends, doors and hanging flags from the neighbouring components, and lets
// the castle editor toggle doors and flags by clicking tiles.
//
// Stages: non-wall 0 -> 1 (damaged) -> 2 (at half) -> 7 (falling) -> 8
// (fallen); wall 0 -> 4 -> 5 -> 6 -> 7 -> 8. They only move forward.
//
// Gatehouse states (gate or drawbridge): 2 closed, 4 about to open, 5
// opening, 7 waiting for the opening to end, 6 open, 0 about to close, 1
// closing, 3 waiting for the closing to end; broken: 8 -> 9 -> 11 -> 10 from
// closed, 10 at once from open.
#pragma once

#include <cstdint>
#include <string>

#include "client/cClientASM.h"
// The inline emitter operations of the base need the whole emitter type.
#include "render/cParticleEmitter.h"
#include "client/cClientCastleGraphics.h"
#include "core/cFixed.h"

class cCastleComponentType;
class cClientCastleComponentGraphic;
class cCastleLayoutPiece;
class cModelInstance;
class cServerBattleCastleComponent;
class cServerBattleCastleComponentGatehouse;

class cClientCastleComponentASM : public cClientASM
{
public:
    // Pieces, by slot. Every class uses the slots of its own pieces.
    enum Piece : int32_t
    {
        PIECE_MAIN = 0,  // the wall's top
        PIECE_DAMAGE1,
        PIECE_DAMAGE2,
        PIECE_FALL,
        // tower
        PIECE_CAP,
        PIECE_CAP_DAMAGE1,
        PIECE_CAP_DAMAGE2,
        PIECE_CAP_FALL,
        PIECE_CATAPULT,
        PIECE_BALLISTA,
        PIECE_MANGONEL,
        // gatehouse
        PIECE_DOOR,
        PIECE_DOOR_OPENING,
        PIECE_DOOR_CLOSING,
        PIECE_DOOR_OPENED,
        PIECE_DOOR_FALL,
        PIECE_GATE,
        PIECE_GATE_OPENING,
        PIECE_GATE_CLOSING,
        PIECE_GATE_OPENED,
        PIECE_GATE_FALL,
        PIECE_CHAINS,
        PIECE_CHAINS_OPENING,
        PIECE_CHAINS_CLOSING,
        PIECE_CONNECTOR,
        // wall
        PIECE_INNER,
        PIECE_INNER_DAMAGE1,
        PIECE_INNER_DAMAGE2,
        PIECE_INNER_DAMAGE3,
        PIECE_OUTER,
        PIECE_OUTER_DAMAGE1,
        PIECE_OUTER_DAMAGE2,
        PIECE_OUTER_DAMAGE3,
        PIECE_CAP_LEFT,
        PIECE_CAP_RIGHT,
        PIECE_CONNECTOR_3FT_LEFT,
        PIECE_CONNECTOR_3FT_RIGHT,
        PIECE_CONNECTOR_6FT_LEFT,
        PIECE_CONNECTOR_6FT_RIGHT,
        PIECE_CONNECTOR_3FT_LEFT_MACH,
        PIECE_CONNECTOR_3FT_RIGHT_MACH,
        PIECE_CONNECTOR_6FT_LEFT_MACH,
        PIECE_CONNECTOR_6FT_RIGHT_MACH,
        PIECE_BROKEN_EDGE_LEFT,
        PIECE_BROKEN_EDGE_RIGHT,
        PIECE_BROKEN_EDGE_LEFT_MACH,
        PIECE_BROKEN_EDGE_RIGHT_MACH,
        PIECE_CAP_LEFT_MACH,
        PIECE_CAP_RIGHT_MACH,
        PIECE_BUTTRESS,
        PIECE_BUTTRESS_DAMAGE1,
        PIECE_BUTTRESS_DAMAGE2,
        PIECE_BUTTRESS_FALL,
        PIECE_MACHICOLATIONS,
        PIECE_CAULDRON,
        PIECE_GROUND_DOOR,
        PIECE_LADDER,
        PIECE_COUNT
    };
    enum Stage : int32_t
    {
        STAGE_INTACT = 0,
        STAGE_DAMAGED = 1,
        STAGE_HALF = 2,
        STAGE_WALL_DAMAGE1 = 4,
        STAGE_WALL_DAMAGE2 = 5,
        STAGE_WALL_DAMAGE3 = 6,
        STAGE_FALLING = 7,
        STAGE_FALLEN = 8,
    };
    // Bits of the layout cell's flag word.
    enum : uint32_t
    {
        LAYOUT_MACHICOLATED = 0x4,
        LAYOUT_BUTTRESS = 0x40,
        LAYOUT_TOWER_CAP = 0x400,
        LAYOUT_BUTTRESS_GOES = 0x4000,
    };
    // The component's cell of its castle layout.
    struct sLayoutCell
    {
        int32_t m_iTileX = 0, m_iTileY = 0;
        int32_t m_iValue = 0;
        uint32_t m_uFlags = 0;
        uint8_t m_uGroundDoorMask = 0;
        uint8_t m_uFlagMask = 0;
        cFixed m_Rotation;
        const cCastleComponentType* m_pType = nullptr;
    };
    // A row of the editor's toggle tables: the clicked tile's offset from
    // the component's tile and the bit it stands for.
    struct sToggleEntry
    {
        int32_t dx, dy;
        uint8_t bit;
    };

    explicit cClientCastleComponentASM(cClientGameObject* pOwner);
    // Deletes every piece.
    ~cClientCastleComponentASM() override;

    // Hides the client object once the hit points are not above 0; then the
    // flames.
    void Update(float time) override;
    void Render() override {}
    virtual void BuildPieces(const char* /*pName*/) {}
    virtual void SetMaterialVariant(const char* /*pName*/, int32_t /*variant*/) {}
    virtual void RebuildAttachments() {}
    virtual void ToggleGroundDoorAt(int32_t /*tileX*/, int32_t /*tileY*/) {}
    virtual void ToggleFlagAt(int32_t /*tileX*/, int32_t /*tileY*/) {}

    // The castle editor and the castle builder place the component.
    void CopyLayoutPiece(const cCastleLayoutPiece& piece);

    // Deletes the slot's instance; for a name the castle component table
    // knows, a new instance of its model, and with an animation component
    // the animation of that component's model file added as an inactive
    // control playing once at speed 1.0. The new instance (or null).
    cModelInstance* MakePiece(int32_t slot, const char* pName, const char* pAnimationName = nullptr);
    void RemovePiece(int32_t slot);
    cModelInstance* GetPiece(int32_t slot) const
    {
        return slot >= 0 && slot < PIECE_COUNT ? m_pPieces[slot] : nullptr;
    }
    // Starts the animation of the named component's model file on the
    // instance; randomise: speed - 0.05 + (random 0..99) x 0.001.
    static void PlayPieceAnimation(cModelInstance* pInstance, const char* pName, bool bRandomise, float speed,
                                   int32_t loopCount);
    // True when the instance has no control of the animation, or its
    // control has no time left (it is then made inactive).
    static bool IsPieceAnimationDone(cModelInstance* pInstance, const char* pName);

    // The server component shown (null in the castle editor) and its hit
    // points (h, m of the stages).
    cServerBattleCastleComponent* GetComponent() const;
    bool GetHitPoints(float& hitPoints, float& maxHitPoints) const;
    // The layout cell's type, else the type of the component's name.
    const cCastleComponentType* GetType() const;
    // The type is of stone (without a type: the name says "Stone").
    bool IsStoneComponent() const;
    // The layout cell's rotation once one was copied, else the server
    // component's facing; and it rounded to quarters (0..3).
    cFixed GetRotation() const;
    int32_t GetQuarterTurn() const;
    int32_t GetStage() const { return m_iStage; }
    const std::string& GetComponentName() const { return m_Name; }
    cClientCastleComponentGraphic* GetCastleGraphic() const;
    // Alive, or without server hit points (the castle editor).
    bool IsAliveOrEditor() const;
    // The machine of the castle's component covering the layout tile (the
    // battle's components, or the castle editor's pieces), null when none.
    const cClientCastleComponentASM* FindNeighbourAt(int32_t tileX, int32_t tileY) const;

    // Set to 0 by the client game when it makes the component.
    int32_t m_iStage;
    sLayoutCell m_Layout;
    bool m_bLayoutCopied = false;
    // The attachments are built at the first update, once the castle's other
    // components exist.
    bool m_bAttachmentsBuilt = false;
    std::string m_Name;
    cModelInstance* m_pPieces[PIECE_COUNT] = {};
    // The pieces that stand for the component at the moment (the graphic
    // draws them; null where the component has none).
    struct sShownPieces
    {
        cModelInstance* m_pMain = nullptr;  // a wall's top
        cModelInstance* m_pInner = nullptr;
        cModelInstance* m_pOuter = nullptr;
        cModelInstance* m_pCap = nullptr;
        cModelInstance* m_pButtress = nullptr;
    };
    sShownPieces m_Shown;

protected:
    // The four pieces of a part that shows damage: intact, damage 1, damage 2
    // and the fall with its animation, in consecutive slots from the first,
    // named by the formats with the component's name.
    void MakeStagePieces(int32_t firstSlot, const char* const (&formats)[4]);
    // The first update builds the attachments.
    void BuildAttachmentsOnce();
    // The slot's piece becomes the graphic's main piece; with flags the
    // hanging and keep flags are made again on it (a damaged component's
    // flags are the damaged ones).
    void ShowMain(int32_t slot, bool bFlags);
    // The collapse: the fall animation on the piece, the sound, the editor's
    // piece list refreshed.
    void PlayCollapse(int32_t slot, const char* pFormat);
    // A piece that goes is no longer shown anywhere.
    void ForgetShownPiece(const cModelInstance* pPiece);
    // The editor's toggles: the bit of the clicked tile (the index turned by
    // the rotation's offsets) flips in the mask, the cell is placed again
    // and the attachments rebuilt.
    void ToggleMaskAt(int32_t tileX, int32_t tileY, const sToggleEntry* pTable, int32_t count,
                      const int32_t (&turns)[4], uint8_t& mask);
    void PlaceLayoutCell();
};

// Non-wall components (castle buildings and the rest use the plain machine):
// main, damage 1, damage 2 and fall pieces.
class cClientCastleNonWallComponentASM : public cClientCastleComponentASM
{
public:
    using cClientCastleComponentASM::cClientCastleComponentASM;
    // main = name, "%s_Damage1", "%s_Damage2", "%s_Fall" with its animation.
    void BuildPieces(const char* pName) override;
    void SetMaterialVariant(const char* pName, int32_t variant) override;
    // The stages of a non-wall component from the hit points (then the
    // flames).
    void UpdateStage();
};

class cClientCastleTowerComponentASM : public cClientCastleNonWallComponentASM
{
public:
    using cClientCastleNonWallComponentASM::cClientCastleNonWallComponentASM;
    void Update(float time) override;
    // As non-wall; a stone tower also gets its caps; then the weapons.
    void BuildPieces(const char* pName) override;
    // Wall doors towards the neighbouring walls, ground doors and hanging
    // flags by the masks.
    void RebuildAttachments() override;
    void ToggleGroundDoorAt(int32_t tileX, int32_t tileY) override;
    void ToggleFlagAt(int32_t tileX, int32_t tileY) override;
};

class cClientCastleGateComponentASM : public cClientCastleNonWallComponentASM
{
public:
    enum : int32_t
    {
        GATE_CLOSING = 0,
        GATE_CLOSE_PLAY = 1,
        GATE_CLOSED = 2,
        GATE_CLOSE_WAIT = 3,
        GATE_OPENING = 4,
        GATE_OPEN_PLAY = 5,
        GATE_OPEN = 6,
        GATE_OPEN_WAIT = 7,
        GATE_BROKEN = 8,
        GATE_FALL_PLAY = 9,
        GATE_FALLEN = 10,
        GATE_FALL_WAIT = 11,
    };

    using cClientCastleNonWallComponentASM::cClientCastleNonWallComponentASM;
    void Update(float time) override;
    void BuildPieces(const char* pName) override;
    void RebuildAttachments() override;
    void ToggleGroundDoorAt(int32_t tileX, int32_t tileY) override;

    // One step of the gate (kind 6) or drawbridge (kind 7) sequence.
    void UpdateDrawbridge(bool bOpenWanted, bool bBroken, bool bDrawbridge);
    // Whether the gatehouse's gate is a drawbridge (in the castle editor: the
    // layout cell in front of the gate carries the moat).
    bool IsDrawbridge() const;
    cServerBattleCastleComponentGatehouse* GetGatehouse() const;
    // Hands the pieces of the slots (-1 none) to the graphic's drawbridge.
    void ShowDrawbridge(int32_t piece, int32_t chains, bool bConnector);

    int32_t m_iDrawbridgeState = GATE_CLOSED;
    std::string m_DoorName, m_GateName, m_ChainsName;
};

class cClientCastleKeepComponentASM : public cClientCastleNonWallComponentASM
{
public:
    using cClientCastleNonWallComponentASM::cClientCastleNonWallComponentASM;
    void Update(float time) override;
};

class cClientCastleWallComponentASM : public cClientCastleComponentASM
{
public:
    cClientCastleWallComponentASM(cClientGameObject* pOwner, bool bMachicolated);
    void Update(float time) override;
    void BuildPieces(const char* pName) override;
    void SetMaterialVariant(const char* pName, int32_t variant) override;
    // The end pieces at both ends of the wall from its neighbours.
    void RebuildAttachments() override;
    // The editor turns the wall half a turn; the ends are rebuilt.
    void FlipWall();

    bool HasButtress() const { return m_pPieces[PIECE_BUTTRESS] != nullptr; }
    // Inner, outer (slots, -1 none) and, for a wall with a buttress, the
    // buttress piece (-1 keeps it) become the ones shown.
    void ShowWallPieces(int32_t inner, int32_t outer, int32_t buttress);
    // The ladder raised against the wall: made once, drawn while the wall
    // stands.
    void UpdateLadder(bool bAlive);

    bool m_bMachicolated;
};
