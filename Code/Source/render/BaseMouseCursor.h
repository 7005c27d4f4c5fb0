// The game's own mouse cursor. The scene owns the one cursor, feeds it the
// mouse position, asks it once a frame which cursor to show (Update) and has
// it draw itself twice a frame: the three-dimensional cursor inside the scene
// (Draw(true)), the picture on top of the dialogs (Draw(false)).
//
// The cursor owns a set of kCursorCount pictures (billboard sprites drawn in
// screen pixels, never scaled to the screen), kModelCount cursor models (model
// instances of the Granny system), an optional temporary picture loaded on
// demand (a vassal's portrait while one is assigned) and the help balloon it
// opened. Cursor numbers index the set; CursorFile gives each one's file.
//
// The choice of cursor is made of small rules that answer from plain values
// (CursorForBattleCommand, CombineBattleCommand, PoliticalCursor, MergeCursor,
// EmptyGroundCursor); Update gathers the values from the game's subsystems.
#pragma once

#include <cstdint>
#include <string>

#include "core/GSObject.h"

class Scene;
class cBillboardSprite;
class cModelInstance;
class cBaseMap;
class DlgItem;
class DlgHelp;
class cServerResourceArmyData;
class cServerBattleGameObject;
class cServerBattleCastleComponent;
class cClientCompany;
class cServerResourceParcel;
class cServerResourceBattleObject;

class BaseMouseCursor
{
public:
    static constexpr int32_t kCursorCount = 35;
    static constexpr int32_t kModelCount = 3;
    static constexpr int32_t kTemporaryNameLength = 261;
    // The hot spot lies 6 pixels left of and 4 above the mouse position.
    static constexpr int32_t kHotSpotX = 6;
    static constexpr int32_t kHotSpotY = 4;
    // A facing drag shows its arrow once the right button is held this long.
    static constexpr float kFacingHoldSeconds = 0.5f;
    // The render list the three-dimensional cursor is queued in.
    static constexpr int32_t kCursorRenderList = 9;

    // Cursor numbers the choice uses by name.
    enum : int32_t {
        CURSOR_DEFAULT = 0,
        CURSOR_MELEE = 9,
        CURSOR_CHARGE = 10,
        CURSOR_INFO = 11,
        CURSOR_ENTRY_VALID = 14,
        CURSOR_ENTRY_INVALID = 15,
        CURSOR_GATEHOUSE_DOOR = 30,
    };

    BaseMouseCursor() = default;
    virtual ~BaseMouseCursor();
    BaseMouseCursor(const BaseMouseCursor&) = delete;
    BaseMouseCursor& operator=(const BaseMouseCursor&) = delete;

    // The file of a cursor number (null outside 0..34) and of a cursor model
    // (null outside 0..2), as the game names them.
    static const char16_t* CursorFile(int32_t n);
    static const char16_t* ModelFile(int32_t n);

    // LoadCursor for every cursor of the set, LoadModel... for the three models.
    void LoadCursorSet();
    // False unless 0 <= n <= 34; the picture of the file as cursor n.
    bool LoadCursor(const char16_t* pFile, int32_t n);
    void Load3DCursorSet();
    // False unless 0 <= n <= 2; with a file, an instance of its model.
    bool Load3DCursor(const char16_t* pFile, int32_t n);

    // Shows cursor n (0..34; anything else is ignored and returned): a
    // temporary picture shown until now is deleted. Returns n.
    int32_t SetCursor(int32_t n);
    // Shows the picture of the file until the next SetCursor; the same file
    // twice is loaded once.
    void SetTemporaryCursor(const char16_t* pFile);
    // Shows cursor model n (0..2); anything else shows none.
    void Set3DCursor(int32_t n);
    // Seconds of the renderer's model clock since the facing drag began.
    float GetHoldTime() const;

    // The choice of one frame; true. Unless the tick-pause flag 0x8 freezes
    // the cursor, the caches are invalidated and the first of these chooses:
    // the political map ("pli_dlg" open without "VictoryConditions"), a
    // facing drag, info mode, an editor, a battle (combat map, not paused),
    // any map but the kingdom map, the kingdom map (at the scene's mouse tile).
    virtual bool Update(Scene* pScene);
    // The world pass queues the cursor model at its tile (the facing arrow at
    // the anchor tile, turned toward the tile under the mouse); the other
    // pass draws the picture at the hot spot. Both draw the political hover
    // text.
    virtual bool Draw(bool bWorldPass);
    // "region\nkingdom" of the region under the mouse while a political
    // dialog is the current one; empty otherwise.
    std::u16string PoliticalHoverText() const;

    // The help balloon: shown unless the server game waits for a player, in
    // the font "balloon_silver", colour 0x8080FF, opacity 50, after the dialog
    // system's delay, its text justified 1; hidden and forgotten.
    void ShowMouseHelp(const char16_t* pText);
    void HideMouseHelp();
    // The army's mouse-help text from its client object, when it has one.
    void ShowArmyHelp(cServerResourceArmyData* pArmy);
    // The name of the parcel's region, with " (Port)" for a port, else
    // " (Landing)" when its parcel region has a castle site.
    void ShowParcelHelp(cServerResourceParcel* pParcel);

    // Deletes the models, the pictures and a temporary picture; false (and
    // nothing done) while the program shuts down.
    bool Release();

    // ---- the rules of the choice, from plain values
    // The cursor of a battle command kind (Update's battle branch).
    static int32_t CursorForBattleCommand(int32_t kind, bool valid, bool allCanCharge);
    // Folds the command kind k of one more selected company into kind; false
    // when they do not agree (kind becomes 0 and the walk stops).
    static bool CombineBattleCommand(int32_t& kind, int32_t k);
    // The diplomacy cursor of a political action mode over a parcel, or -1
    // for no change. relation is that of the two houses; crusadeForMe: the
    // crusading house of the pair is the player.
    static int32_t PoliticalCursor(int32_t mode, bool ownParcel, int32_t relation, bool crusadeForMe);
    // The merge cursor once the selected armies were tried against the
    // target: -1 without another selected army or when both company limits
    // are exceeded; a failed merge gives 15 or 22 (Entry_Invalid for a
    // besieging target), a merge 14 or 21.
    static int32_t MergeCursor(bool anyOtherSelected, bool allMerge, bool besieging, int32_t troops, int32_t others,
                               int32_t maxTroops, int32_t maxSiege);
    // What the selected armies do on empty ground, first match: embark (26)
    // onto a water tile the army can move to, disembark (27) onto a landing
    // tile, force march (28), withdrawn (29); -1 for none.
    struct GroundFacts {
        bool onFriendlyParcel = false, onShip = false, forceMarch = false, retreating = false;
        bool tileInMap = false, tileMovable = false, tileWater = false, tileLanding = false;
    };
    static int32_t EmptyGroundCursor(const GroundFacts& f);
    // The facing arrow's turn in radians from the anchor tile to the picked one.
    static float FacingAngle(int32_t anchorX, int32_t anchorY, int32_t pickedX, int32_t pickedY);

    // The tile (x, y) lies in the map's selection drag: false unless a drag is
    // active; the tiles under its two corners, clamped to the grid and ordered,
    // bound a closed range.
    static bool IsTileInDragRect(cBaseMap* pMap, int32_t x, int32_t y);

    // ---- what lies under the mouse on the kingdom map (tile x, y)
    // The first field army (no garrison) exactly on the tile, highlighted;
    // every army's highlight is cleared first, and every army in the kingdom
    // map's selection drag is highlighted too.
    cServerResourceArmyData* GetArmyUnderMouse(int32_t x, int32_t y);
    // The first parcel whose 5 x 5 tiles from its object tile hold the tile,
    // its main building highlighted; every parcel's highlight is cleared first.
    cServerResourceParcel* GetParcelUnderMouse(int32_t x, int32_t y);
    // The first port whose landing site is within one tile of (x, y).
    cServerResourceParcel* FindPortParcelNear(int32_t x, int32_t y);
    // The first field army besieging the parcel.
    cServerResourceArmyData* FindBesiegingArmy(int32_t parcelId);
    // The combat on the tile (x, y) of the map, or else on the first of its
    // eight neighbours inside the map that has one, in the order (-1,-1),
    // (0,-1), (1,-1), (1,0), (1,1), (0,1), (-1,1), (-1,0); outX, outY are left
    // at the tile tried last.
    static cServerResourceBattleObject* FindCombatNear(const cBaseMap* pMap, int32_t x, int32_t y, int32_t& outX,
                                                 int32_t& outY);
    // The selected armies tried against the target (MergeCursor).
    int32_t GetMergeCursor(cServerResourceArmyData* pTarget);

    // ---- what lies under the mouse on the battle map
    // Battle tiles are 6 world units across.
    static constexpr float kBattleTileSize = 6.0f;
    // The battle tile under the mouse; false for none.
    bool PickBattleTile(int32_t tile[2]) const;
    // The battle object under the mouse (cached for one Update): among the
    // objects within 6 units of the picked tile's ground point, an enemy
    // before an own one, an own siege unit before an own other, and among
    // enemies a siege unit or the higher ordering value. Own objects hit, and
    // own objects in the battle map's selection drag, get their company
    // highlighted.
    cServerBattleGameObject* GetCompanyUnderMouse();
    // The castle component under the mouse (cached), from the map editor's
    // castle data with the tile relative to the castle origin.
    cServerBattleCastleComponent* GetCastlePieceUnderMouse();
    // The company attached to the castle component under the mouse, else the
    // company under the mouse, else null.
    cClientCompany* GetTargetCompany();
    // What a right click would order the selected companies (cached): the
    // commands of every selected company of the player combined, valid while
    // all are; allCanCharge while every one can charge.
    void GetBattleCommand(int32_t& kind, bool& valid);

    // ---- state, as the scene, the maps and the tests reach it
    bool setCursorActive = true;
    char16_t temporaryName[kTemporaryNameLength] = {};
    cBillboardSprite* currentSprite = nullptr;
    cBillboardSprite* sprites[kCursorCount] = {};
    cModelInstance* current3D = nullptr;
    cModelInstance* models3D[kModelCount] = {};
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    // The mouse position of the last choice that went to its end (every
    // branch of Update but those that stop early).
    int32_t previousMouseX = 0, previousMouseY = 0;
    bool overInterface = false;  // the dialog system took the last mouse message
    uint32_t callbackType = 0;
    uint32_t callbackValue = 0;
    int32_t anchorX = 0, anchorY = 0;  // tile where a facing drag began
    float holdStart = -1.0f;           // model clock when it began; -1 none
    bool companyCached = false, pieceCached = false, commandCached = false;
    cServerBattleGameObject* hoverCompany = nullptr;
    cServerBattleCastleComponent* hoverPiece = nullptr;
    int32_t commandKind = 0;
    bool commandValid = true;
    bool allCanCharge = false;
    DlgHelp* helpBalloon = nullptr;
    int32_t cursorIndex = -1;
    int32_t hoverRegion = -1;
    int32_t m_iUpdates = 0;  // calls of Update

private:
    void DeleteTemporary();
    // The kingdom map's choice at the mouse tile (x, y).
    void ChooseOnKingdomMap(int32_t x, int32_t y, bool paused);
    // The political map's choice over the overview's parcel under the mouse.
    // False when the choice stopped (the player has no house in the game).
    bool ChooseOnPoliticalMap();
    void KeepMousePosition() { previousMouseX = mouseX, previousMouseY = mouseY; }
    int32_t ParcelCursor(cServerResourceParcel* pParcel);
    int32_t GroundCursor(int32_t x, int32_t y);
    bool PoliticalMapShown() const;
    bool BalloonMayStay() const;
    void DrawPoliticalHoverText() const;
    cBillboardSprite* m_pTemporary = nullptr;  // owned while setCursorActive is false
};

// setcursorcallback (null-terminated).
extern const GSOperatorEntry g_CursorFunctions[];
