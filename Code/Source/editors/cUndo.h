// The editors' undo stack: every change an editor tool makes to the current
// map is an action on one stack of at most 1250, grouped by the stroke it
// belongs to; one undo reverts the whole newest group. Nothing is recorded
// while no editor is active.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cFixed.h"

class cClientGameObject;
class cRiver;
class cRiverSegment;

class cUndoAction
{
public:
    explicit cUndoAction(int32_t group) : m_iUndoNumber(group) {}
    virtual ~cUndoAction() = default;
    cUndoAction(const cUndoAction&) = delete;
    cUndoAction& operator=(const cUndoAction&) = delete;

    // Reverts the change; true on success.
    virtual bool Undo() { return true; }
    virtual bool IsElevation() const { return false; }
    virtual bool IsSprite() const { return false; }
    virtual bool IsTerrain() const { return false; }
    virtual bool IsRiverMove() const { return false; }
    virtual bool IsRiverAdd() const { return false; }
    // The tile the action changes; false for actions without one.
    virtual bool GetTile(int32_t&, int32_t&) const { return false; }
    // The river the action refers to; null for the others.
    virtual const cRiver* GetRiver() const { return nullptr; }

    int32_t m_iUndoNumber;  // the group number when the action was made
};

// A road bit (0x0008) of a tile and its former state.
class cUndoRoad : public cUndoAction
{
public:
    cUndoRoad(int32_t group, int32_t x, int32_t y, bool bFormer)
        : cUndoAction(group), m_iX(x), m_iY(y), m_bFormer(bFormer ? 1 : 0) {}
    bool Undo() override;
    bool GetTile(int32_t& x, int32_t& y) const override { x = m_iX, y = m_iY; return true; }
    int32_t m_iX, m_iY;
    uint8_t m_bFormer;
};

// A tile's river and ford bits with its river overlay page, as they were.
class cUndoRiverTile : public cUndoAction
{
public:
    cUndoRiverTile(int32_t group, int32_t x, int32_t y, uint16_t formerBits, int32_t formerPage)
        : cUndoAction(group), m_iX(x), m_iY(y), m_uFormerBits(formerBits), m_iFormerPage(formerPage) {}
    bool Undo() override;
    bool GetTile(int32_t& x, int32_t& y) const override { x = m_iX, y = m_iY; return true; }
    int32_t m_iX, m_iY;
    uint16_t m_uFormerBits;  // the river (0x0040) and ford (0x0080) bits
    int32_t m_iFormerPage;   // the overlay value of the river page, -1 none
};

// A tile's elevation and its former value.
class cUndoElevation : public cUndoAction
{
public:
    cUndoElevation(int32_t group, int32_t x, int32_t y, double former)
        : cUndoAction(group), m_iX(x), m_iY(y), m_dFormer(former) {}
    bool Undo() override;
    bool IsElevation() const override { return true; }
    bool GetTile(int32_t& x, int32_t& y) const override { x = m_iX, y = m_iY; return true; }
    int32_t m_iX, m_iY;
    double m_dFormer;
};

// A tile's top tile-set layer and its former value.
class cUndoTerrain : public cUndoAction
{
public:
    cUndoTerrain(int32_t group, int32_t x, int32_t y, int32_t former)
        : cUndoAction(group), m_iX(x), m_iY(y), m_iFormer(former) {}
    bool Undo() override;
    bool IsTerrain() const override { return true; }
    bool GetTile(int32_t& x, int32_t& y) const override { x = m_iX, y = m_iY; return true; }
    int32_t m_iX, m_iY, m_iFormer;
};

// A placed client object: undoing removes it again.
class cUndoSprite : public cUndoAction
{
public:
    cUndoSprite(int32_t group, cClientGameObject* pObject) : cUndoAction(group), m_pObject(pObject) {}
    bool Undo() override;
    bool IsSprite() const override { return true; }
    cClientGameObject* m_pObject;
};

// An object the editor deleted: undoing places it anew.
class cRedoSprite : public cUndoAction
{
public:
    explicit cRedoSprite(int32_t group) : cUndoAction(group) {}
    bool Undo() override;
    float m_Position[3] = {0, 0, 0};
    std::string m_Name;
    cFixed m_Rotation;
    float m_Scale[3] = {1, 1, 1};
    int32_t m_iPieceKind = 0;
    int32_t m_iCellX = -1, m_iCellY = -1;
};

// A river control point and its former place.
class cUndoRiverMove : public cUndoAction
{
public:
    cUndoRiverMove(int32_t group, cRiver* pRiver, cRiverSegment* pSegment, int32_t point, float x, float y)
        : cUndoAction(group), m_pRiver(pRiver), m_pSegment(pSegment), m_iPoint(point), m_fX(x), m_fY(y) {}
    bool Undo() override;
    bool IsRiverMove() const override { return true; }
    const cRiver* GetRiver() const override { return m_pRiver; }
    cRiver* m_pRiver;
    cRiverSegment* m_pSegment;
    int32_t m_iPoint;
    float m_fX, m_fY;
};

// A segment appended to a river.
class cUndoRiverAdd : public cUndoAction
{
public:
    cUndoRiverAdd(int32_t group, cRiver* pRiver) : cUndoAction(group), m_pRiver(pRiver) {}
    bool Undo() override;
    bool IsRiverAdd() const override { return true; }
    const cRiver* GetRiver() const override { return m_pRiver; }
    cRiver* m_pRiver;
};

class cUndo
{
public:
    static constexpr int32_t kMaxActions = 1250;

    cUndo() = default;
    ~cUndo() { Release(); }
    cUndo(const cUndo&) = delete;
    cUndo& operator=(const cUndo&) = delete;

    // The group number of new actions: raised on every release of the left
    // button and by a tool after acting outside a stroke.
    static int32_t m_UndoNumber;

    // Each records its action under the current group number; null (nothing
    // recorded) while no editor is active.
    cUndoAction* AddRoad(int32_t x, int32_t y, bool bFormer);
    cUndoAction* AddElevation(int32_t x, int32_t y, double former);
    cUndoAction* AddTerrain(int32_t x, int32_t y, int32_t formerLayer);
    cUndoAction* AddSprite(cClientGameObject* pObject);
    cUndoAction* AddRiverMove(cRiver* pRiver, cRiverSegment* pSegment, int32_t point);
    cUndoAction* AddRiverAdd(cRiver* pRiver);
    cUndoAction* AddRedoSprite(cClientGameObject* pObject, int32_t kind, cFixed rotation, const float scale[3]);
    // Pushes an action (taking it); null for none or while no editor is
    // active. A full stack first drops its oldest group; when that frees
    // nothing the stack is emptied.
    cUndoAction* AddAction(std::unique_ptr<cUndoAction> pAction);

    // Reverts the newest group, newest action first, with one repaint of the
    // terrain and one rebuild of the elevations over what it touched; then
    // the edit callback with CB_UNDOBUTTON, also when nothing was undone.
    void DoUndo();
    // Every action gone.
    void Clear();
    // The actions of the object, before it is deleted by other means.
    void RemoveSpriteActions(const cClientGameObject* pObject);
    // The actions of the river, before it is freed.
    void RemoveRiverActions(const cRiver* pRiver);
    // The actions of river pFrom refer to pTo (null: they do nothing), with
    // their segments at the same places; with bSwap those of pTo also go to
    // pFrom. Nothing leaves the stack, so an undo may call it.
    void RetargetRiverActions(cRiver* pFrom, cRiver* pTo, bool bSwap);
    // Every action of the lowest group number goes.
    void DropOldestGroup();
    // The final clear; a second one does nothing.
    void Release();

    int32_t GetCount() const { return int32_t(m_Actions.size()); }
    bool CanUndo() const { return !m_Actions.empty(); }
    // The action n places below the newest (0 the newest); null outside.
    const cUndoAction* GetAction(int32_t n) const
    {
        return n >= 0 && n < GetCount() ? m_Actions[m_Actions.size() - 1 - size_t(n)].get() : nullptr;
    }

    // How many repaints the last undo asked of the map (terrain rematches and
    // elevation rebuilds together).
    int32_t m_iLastRepaints = 0;

private:
    // Newest last.
    std::vector<std::unique_ptr<cUndoAction>> m_Actions;
    int32_t m_iNextKey = 1;
    bool m_bReleased = false;
};

// The editor's stack (null before the editor exists).
cUndo* GetEditorUndo();
