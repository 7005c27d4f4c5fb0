// ProjFile: the reader of a dialog project (".idp"), which describes the whole
// interface: global settings, the interface resources and every dialog item
// with its keys and script event handlers. It lives for one load.
//
// File frame: a 12-byte head that is not text; when its first two 16-bit
// units are ";" and "T" (bytes 3B 00 54 00) the rest is UTF-16 little-endian
// text, otherwise 8-bit text in the system code page. Lines end at CR LF, LF
// or CR alike and are trimmed of characters up to code 32;
// a line "Z<digit>..._KEY=VALUE" reads as "KEY=VALUE". Sections begin with a
// line "[NAME]": GLOBALS, RESOURCES, DIALOGS, CUSTOM_CONTROLS (without case).
// Item blocks in DIALOGS are flat; each item reads its own block
// (DlgItem::ReadProperties) and the tree is built by the PARENT key, which
// hands the item to the named container by that container's rule.
//
// Paths inside the project are taken relative to the project's own folder;
// the process's current folder is left as it is. Bad lines, keys and values
// are skipped; the only message is a missing closing quote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class DlgItem;
class DlgSys;
class ResItem;

// Name and number rows of a key table.
struct DlgKeyRow
{
    const char16_t* m_pName;
    int32_t m_iNumber;
};

// ----- value parsers shared with the item readers ---------------------------------
// True exactly for "TRUE" without regard to case; never fails.
bool ParseBoolValue(std::u16string_view text, bool* pOut);
// The first 19 characters read as a decimal integer (leading blanks and a sign);
// false only for a null text.
bool ParseIntValue(const char16_t* pText, int32_t* pOut);
bool ParsePairValue(std::u16string_view text, int32_t* pX, int32_t* pY);
bool ParseTripleValue(std::u16string_view text, int32_t* pA, int32_t* pB, int32_t* pC);
// Reads count double-quoted strings with backslash escapes; out holds the last
// one. A string reaching capacity - 3 characters is cut there and fails; a
// missing closing quote shows the message box and fails; a missing opening
// quote fails silently.
bool ParseQuotedValues(std::u16string_view text, std::u16string& out, int32_t iCount, int32_t iCapacity);
const char16_t* KeyNameOf(int32_t iNumber, const DlgKeyRow* pTable, int32_t iFirst, int32_t iEnd);
int32_t KeyIndexOf(std::u16string_view name, const DlgKeyRow* pTable, int32_t iFirst, int32_t iEnd);
// Characters up to code 32 removed at both ends.
std::u16string_view TrimLine(std::u16string_view line);
// A line "Z<digit>...": what follows its first "_"; other lines unchanged.
std::u16string_view StripOrderPrefix(std::u16string_view line);

// One line of a project text: its trimmed, prefix-stripped content and where
// the next line starts (never beyond the terminator).
struct ProjLine
{
    std::u16string_view m_Text;
    const char16_t* m_pNext;
};
ProjLine ReadProjLine(const char16_t* pAt);
// A line that begins with "[" and contains "]".
bool IsSectionLine(std::u16string_view line);
// The kind of a DIALOG_TYPE word ("Panels" 0 ... "Combo Boxes" 6), else -1.
int32_t ItemKindFromName(std::u16string_view word);

class ProjFile
{
public:
    static constexpr int32_t kGlobalCapacity = 260;
    enum : int32_t { SECTION_GLOBALS = 0, SECTION_RESOURCES = 1, SECTION_DIALOGS = 2, SECTION_CUSTOM = 3 };
    enum : int32_t
    {
        GLOBAL_GRID = 0, GLOBAL_GRIDSIZE, GLOBAL_HOMEPAGE, GLOBAL_DIALOGNUM, GLOBAL_RESOURCENUM, GLOBAL_DEFAULTFONT,
        GLOBAL_FIELD_FONT_SIZE, GLOBAL_FIELD_FONT_JUSTIFICATION, GLOBAL_FIELD_FONT_VCENTER,
        GLOBAL_FIELD_FONT_MULTILINE, GLOBAL_DEFAULTSOUND, GLOBAL_DLLFILENAME, GLOBAL_COUNT
    };
    enum : int32_t
    {
        RES_KEY_RESOURCE_TYPE = 0, RES_KEY_FOLDER, RES_KEY_SUBFOLDER, RES_KEY_ITEM, RES_KEY_TILE, RES_KEY_BORDER,
        RES_KEY_TRANSCOLOR, RES_KEY_DIRUP, RES_KEY_GUTTER_SIZE, RES_KEY_COUNT
    };

    explicit ProjFile(DlgSys* pDlgSys);
    virtual ~ProjFile() = default;
    ProjFile(const ProjFile&) = delete;
    ProjFile& operator=(const ProjFile&) = delete;

    virtual bool IsEditor() const { return false; }
    // Reads the file and parses it; false for an empty path or an unreadable file.
    virtual bool Load(const char16_t* pPath);
    virtual bool Parse();
    // There is no open-file dialog here: false.
    virtual bool LoadWithFileDialog() { return false; }
    virtual DlgItem* CreateCustomItem(const char16_t*, int32_t) { return nullptr; }
    // The container adopts the child when its rule accepts it (false, and the
    // child stays where it was, otherwise).
    virtual bool AddToContainer(DlgItem* pChild, DlgItem* pContainer);
    virtual const char16_t* ReadGlobals(const char16_t* pAt);
    virtual const char16_t* ReadDialogs(const char16_t* pAt, int32_t* pSlot);
    virtual const char16_t* ReadResources(const char16_t* pAt);
    virtual const char16_t* ReadCustomControls(const char16_t* pAt) { return pAt; }
    virtual void SetItemSlot(DlgItem*, int32_t) {}
    virtual ResItem* CreateResourceItem(const char16_t* pPath, const char16_t* pName, int32_t iType);
    virtual bool ParseResourceType(const char16_t* pText, int32_t* pType);
    virtual bool SetFolder(const char16_t*) { return true; }
    virtual bool SetSubfolder(const char16_t*) { return true; }
    virtual void OnDirUp() {}
    virtual DlgItem* CreateItem(const char16_t* pName, int32_t iKind);

    // The part of Load after the file is read: the whole file's bytes.
    bool ParseFileBytes(const uint8_t* pBytes, size_t size);
    // Parses a project text directly.
    bool ParseText(std::u16string text);
    // A project path made absolute against the project's folder.
    std::u16string FullPath(const char16_t* pPath) const;

    // The [GLOBALS] strings, as DlgSys::ReadGlobal stores them.
    std::u16string m_HomePage, m_DefaultFont, m_DefaultSound, m_DllFileName;
    DlgSys* GetDlgSys() const { return m_pDlgSys; }
    const std::u16string& GetText() const { return m_Text; }

private:
    std::u16string m_Text;
    std::u16string m_Folder;   // the project's folder ("\" form), "" for the current one
    DlgSys* m_pDlgSys;
};
