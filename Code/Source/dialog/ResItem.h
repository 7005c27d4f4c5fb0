// ResItem: the base of every interface resource (bitmaps, fonts, sounds, movies,
// text dictionaries), and ResGraphic, the base of the kinds with a picture.
//
// A resource is a file that many dialog items share. Its registry (ResSys) finds it
// by name and by path; its reference count decides when the file's data is loaded
// (the first reference) and freed (the last one, unless the registry's cache keeps
// it). A size of 0 means "not counted": such a resource is never cached and never
// unloaded by releases. A release counts only for an open item (or when forced).
#pragma once

#include "core/cPtrList.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

class DlgItem;
class DlgSys;
class ResBitmap;
class ResFont;
class ResItem;
class ResPlayer;
class ResSys;

// What the resources ask of the dialog items that the items do not offer yet (the
// item drawing and attachment records come with the item drawing code). Every entry
// may be null: then nothing is drawn through the item, a detach only drops the
// resource's own user record, and the memory counter is not kept.
struct ResDlgCalls
{
    // The item removes its attachment of the resource of this name (and so calls
    // ResItem::RemoveUser).
    void (*detachResource)(DlgItem* pItem, const char16_t* pName) = nullptr;
    bool (*drawGraphic)(DlgItem* pItem, ResBitmap* pBitmap, const RECT* pRect, bool bBlend) = nullptr;
    bool (*drawText)(DlgItem* pItem, ResFont* pFont, const RECT* pRect, bool bBlend) = nullptr;
    // The item's whole rectangle (null for a null item).
    const RECT* (*itemRect)(const DlgItem* pItem) = nullptr;
    // The dialog system's memory-use counter (the one DlgItem::AccountMemory keeps).
    void (*accountMemory)(int64_t iBytes, bool bAdd) = nullptr;
};
extern ResDlgCalls g_ResDlgCalls;

// One dialog item that has the resource attached, with the link to the item's own
// attachment record.
struct ResUser
{
    DlgItem* m_pItem = nullptr;
    void* m_pLink = nullptr;
    // The item's own player of a sound or movie (owned), null for other kinds.
    ResPlayer* m_pPlayer = nullptr;
};

// The base of the per-item players of sounds and movies: it holds the resource
// it plays.
class ResPlayer
{
public:
    explicit ResPlayer(ResItem* pResource) : m_pResource(pResource) {}
    virtual ~ResPlayer() = default;
    ResPlayer(const ResPlayer&) = delete;
    ResPlayer& operator=(const ResPlayer&) = delete;
    ResItem* GetResource() const { return m_pResource; }

protected:
    ResItem* m_pResource;
};

class ResItem
{
public:
    enum : int32_t
    {
        RES_BITMAP = 0,
        RES_ANIMATION = 1,
        RES_MOVIE = 2,
        RES_SOUND = 3,
        RES_FONT = 4,
        RES_TEXTDICT = 5,
    };

    // Reference count 0, not cached, size 0; the path lower-cased, the name the file
    // name of the path without folder and extension.
    ResItem(ResSys* pOwner, const char16_t* pPath);
    virtual ~ResItem();
    ResItem(const ResItem&) = delete;
    ResItem& operator=(const ResItem&) = delete;

    // Adds (or takes away, clamped at 0) the object's own size on the memory counter.
    virtual void AccountMemory(bool bAdd);
    // Takes one reference; the first one brings the resource back from the cache or
    // loads it (the load's answer is not checked). A kind with players (sounds,
    // movies) then gives the user's record a player when it has none.
    virtual void AddRef(DlgItem* pUser);
    // Drops one reference when the user is open or bForce; the last one caches or
    // unloads a counted resource. The player of the user's record is destroyed.
    virtual void Release(DlgItem* pUser, bool bForce);
    virtual bool Load() = 0;
    virtual void SetSize(int32_t iBytes) { m_iSize = iBytes; }
    virtual int32_t GetType() const = 0;
    virtual bool IsBitmap() const { return false; }
    virtual bool IsFont() const { return false; }
    virtual bool IsMovie() const { return false; }
    virtual bool DrawCentered(DlgItem* pItem, const POINT* pCentre, bool bBlend);
    virtual bool Draw(DlgItem* pItem, const RECT* pRect, bool bBlend);
    // The base covers its whole rectangle: hit set, answer true.
    virtual bool HitTestCentered(DlgItem* pItem, const POINT* pCentre, bool bTransparent, int32_t x, int32_t y,
                                 bool* pHit);
    virtual bool HitTest(DlgItem* pItem, const RECT* pRect, bool bTransparent, int32_t x, int32_t y, bool* pHit);
    virtual bool Play(DlgItem* pUser);
    // The file whose picture the resource shows: the path itself in the base.
    virtual std::u16string GetImagePath() const { return m_Path; }
    virtual bool Unload() = 0;
    // Every user item removes its attachment; then path and name are freed.
    virtual void DetachAll();
    virtual void SetBaseImpId(int32_t) {}
    virtual int32_t GetBaseImpId() const { return 0; }
    // A new player for one user item; null for the kinds without players.
    virtual ResPlayer* MakePlayer() { return nullptr; }

    // Replace the path (lower-cased; the size becomes the file's length when it
    // opens) or the name; with bReregister the registry's tables follow.
    void SetPath(const char16_t* pPath, bool bReregister);
    void SetName(const char16_t* pName, bool bReregister);

    ResUser* AddUser(DlgItem* pUser, void* pLink);
    // Drops the user record and destroys its player.
    void RemoveUser(DlgItem* pUser, void* pLink);
    ResUser* FindUser(DlgItem* pUser);
    int32_t GetUserCount() const { return m_Users.Count(); }

    // The reference bodies of the script functions: take one; drop one (always).
    void ScriptAddRef();
    void ScriptRelease();

    const std::u16string& GetPath() const { return m_Path; }
    const std::u16string& GetName() const { return m_Name; }
    int32_t GetSize() const { return m_iSize; }
    ResSys* GetOwner() const { return m_pOwner; }
    bool IsGraphic() const { return m_bGraphic; }
    int32_t GetRefCount() const { return m_iRefCount; }
    bool IsCached() const { return m_pCacheLink != nullptr; }

    // "Images" 0, "Animations" 1, "Movies" 2, "Sounds" 3, "Fonts" 4, "Textdicts" 5
    // (exact, case-sensitive); -1 for any other word or null.
    static int32_t TypeFromName(const char16_t* pWord);

    // Links kept by the registry and by dialog items gathering resources.
    cPtrListNode<ResItem*>* m_pAllLink = nullptr;
    cPtrListNode<ResItem*>* m_pCacheLink = nullptr;
    cPtrListNode<ResItem*>* m_pSpareLink = nullptr;

protected:
    void TakeReference();
    void DropReference();
    void SetKeys(std::u16string name, std::u16string path, bool bReregister);

    ResSys* m_pOwner;
    bool m_bGraphic = false;
    std::u16string m_Path;
    std::u16string m_Name;
    int32_t m_iSize = 0;
    cPtrList<ResUser> m_Users;
    int32_t m_iRefCount = 0;
};

class ResGraphic : public ResItem
{
public:
    ResGraphic(ResSys* pOwner, const char16_t* pPath) : ResItem(pOwner, pPath) { m_bGraphic = true; }

    // Width and height of the picture in pixels.
    virtual SIZE GetSize() const = 0;
    using ResItem::GetSize;   // the byte size

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

protected:
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iReserved = 0;
};
