// The client objects: the presentation of one server object. A client object
// owns the graphic that draws it and the animation state machine that animates
// it, and knows the server object it shows (never owned).
//
// cClientGameObject is the base of every presented object (the battle-level
// ones show a server battle object); cClientResourceObject shows an object of
// the kingdom map (tree, building, border piece, ship, army) and
// cClientResourceBattleObject a resource-level combat, owning its client
// battle info.
//
// Deleting a client object deletes, in this order, the client battle info
// (battle objects), the state machine, the graphic and the name. A kingdom-map
// object and its server object point to each other: whichever of the two goes
// first clears the other's pointer, so neither is left pointing at freed
// memory.
#pragma once

#include <cstdint>
#include <string>

class cClientASM;
class cClientGraphic;
class cClientObjectRegistry;
class cClientResourceBattleInfo;
class cServerBattleGameObject;
class cServerResourceObject;

class cClientGameObject
{
public:
    enum : uint32_t
    {
        FLAG_HIDDEN = 0x1,  // the graphic neither draws nor takes selection marks
    };

    cClientGameObject() = default;
    virtual ~cClientGameObject();
    cClientGameObject(const cClientGameObject&) = delete;
    cClientGameObject& operator=(const cClientGameObject&) = delete;

    virtual bool IsResourceObject() const { return false; }
    // The text of the cursor's help balloon for the object; false (and the
    // text left empty) when it has none.
    virtual bool GetMouseHelpText(std::u16string& /*text*/) const { return false; }
    // A building's graphic shows its parcel's owner, whether the parcel is an
    // estate and whether it stands vacant.
    virtual void UpdateGraphic(int32_t /*owner*/, bool /*estate*/, bool /*vacant*/) {}
    // The server object that showed this one is being deleted.
    virtual void DetachServerObject() {}

    // Frees the old name; stores a copy of the text when one is given.
    void SetName(const char* pName);
    void FreeName();
    const char* GetName() const { return m_bHasName ? m_Name.c_str() : nullptr; }

    bool IsHidden() const { return (m_uFlags & FLAG_HIDDEN) != 0; }

    // Owned; null until set. Setting one replaces (and deletes) the former.
    void SetGraphic(cClientGraphic* pGraphic);
    void SetASM(cClientASM* pASM);
    cClientGraphic* m_pGraphic = nullptr;
    cClientASM* m_pASM = nullptr;
    // The battle-level server object shown; null for kingdom-map objects.
    cServerBattleGameObject* m_pServerBattleObject = nullptr;
    uint32_t m_uFlags = 0;
    // The sound instance the sound manager attached to the object (-1 none).
    int32_t m_iSoundInstance = -1;
    // Whether the object was visible in the previous frame.
    uint8_t m_bDrawn = 0;
    // The registry the object is listed in (null when none) and its key
    // there; deleting the object removes its entry.
    cClientObjectRegistry* m_pRegistry = nullptr;
    int32_t m_iRegistryKey = -1;

private:
    std::string m_Name;
    bool m_bHasName = false;
};

class cClientResourceObject : public cClientGameObject
{
public:
    // Kinds given at creation (armies keep KIND_NONE).
    enum : int32_t
    {
        KIND_NONE = 0,
        KIND_TREE = 2,
        KIND_BUILDING = 3,
        KIND_BORDER_PIECE = 4,
        KIND_SHIP = 7,
    };

    cClientResourceObject(cServerResourceObject* pServerObject, int32_t kind)
        : m_pServerObject(pServerObject), m_iKind(kind)
    {
    }
    // The server object no longer points here.
    ~cClientResourceObject() override;

    bool IsResourceObject() const override { return true; }
    // An army's status lines while the debug flag word has 0x400; false for
    // anything else.
    bool GetMouseHelpText(std::u16string& text) const override;
    void DetachServerObject() override { m_pServerObject = nullptr; }

    cServerResourceObject* GetServerObject() const { return m_pServerObject; }
    int32_t GetKind() const { return m_iKind; }

private:
    cServerResourceObject* m_pServerObject;
    int32_t m_iKind;
};

class cClientResourceBattleObject : public cClientResourceObject
{
public:
    cClientResourceBattleObject(cServerResourceObject* pServerObject, cClientResourceBattleInfo* pInfo);
    ~cClientResourceBattleObject() override;
    cClientResourceBattleInfo* GetBattleInfo() const { return m_pBattleInfo; }

private:
    cClientResourceBattleInfo* m_pBattleInfo;  // owned
};

// The army status text of the mouse help (the lines end in "\n").
class cServerResourceArmy;
std::u16string GetArmyStatusText(const cServerResourceArmy& army);
