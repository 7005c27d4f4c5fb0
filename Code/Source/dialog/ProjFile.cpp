/*
 * Reads a dialog project and builds its resources and dialogs through the DlgSys it was given.
 * Load fetches the bytes and notes the folder, ParseFileBytes drops the head and widens the rest,
 * ParseText cuts and stores the text, and Parse hands each section to its reader. A reader takes a
 * position in m_Text and returns the one where reading goes on, so m_Text must not change during a
 * parse. Line order matters: a resource or dialog item depends on the type lines before it, while
 * default font, default sound, links and home page wait until the last section is done.
 */
#include "dialog/ProjFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgItemKeys.h"
#include "dialog/DlgSys.h"
#include "dialog/ResBitmap.h"
#include "dialog/ResItem.h"
#include "platform/win/WinApi.h"

namespace
{
constexpr size_t kHeadBytes = 12;
constexpr size_t kMaxProjectBytes = 64u << 20;
constexpr size_t kMaxSectionName = 500;
constexpr int32_t kResourceCapacity = 200000;
constexpr int32_t kNameCapacity = 520;
constexpr int32_t kValueCapacity = 1000;

// Parse uses the row index as the section number in its switch, so the rows must keep this order.
const DlgKeyRow kSections[] = {
    {u"GLOBALS", 0}, {u"RESOURCES", 1}, {u"DIALOGS", 2}, {u"CUSTOM_CONTROLS", 3}};

const DlgKeyRow kGlobalKeys[] = {
    {u"GRID", 0},          {u"GRIDSIZE", 1},         {u"HOMEPAGE", 2},
    {u"DIALOGNUM", 3},     {u"RESOURCENUM", 4},      {u"DEFAULTFONT", 5},
    {u"FIELD_FONT_SIZE", 6}, {u"FIELD_FONT_JUSTIFICATION", 7}, {u"FIELD_FONT_VCENTER", 8},
    {u"FIELD_FONT_MULTILINE", 9}, {u"DEFAULTSOUND", 10}, {u"DLLFILENAME", 11}};

const DlgKeyRow kResourceKeys[] = {
    {u"RESOURCE_TYPE", 0}, {u"FOLDER", 1}, {u"SUBFOLDER", 2}, {u"ITEM", 3},       {u"TILE", 4},
    {u"BORDER", 5},        {u"TRANSCOLOR", 6}, {u"DIRUP", 7}, {u"GUTTER_SIZE", 8}};

// The position of a word is the kind number ItemKindFromName returns. Words are compared exactly,
// case included, so they must stay as the project files spell them.
const char16_t* const kItemKindWords[] = {u"Panels",     u"Buttons",    u"Sliders",    u"TCHAR * Boxes",
                                          u"Edit Boxes", u"List Boxes", u"Combo Boxes"};

// Every code up to 32 counts, so tabs and other control characters are trimmed along with spaces.
bool IsLineBlank(char16_t c) { return c <= 32; }

// The part of a key line before and after its first "=".
bool SplitKeyLine(std::u16string_view line, std::u16string_view* pKey, std::u16string_view* pValue)
{
    // A later "=" stays in the value: ITEM = "a=b" gives the key ITEM and the value "a=b" with its
    // quotes. Without any "=" the outputs are left alone.
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos)
        return false;
    *pKey = TrimLine(line.substr(0, eq));
    *pValue = TrimLine(line.substr(eq + 1));
    return true;
}

// Hands each line of a section to the visitor, which answers where reading
// goes on; answers the position of the next section line or the end.
template <typename Visitor>
const char16_t* WalkSection(const char16_t* p, Visitor&& visit)
{
    while (*p)
    {
        const ProjLine line = ReadProjLine(p);
        // The position returned is the start of the section line, not the line after it, because
        // Parse has to read that line again to get its name.
        if (IsSectionLine(line.m_Text))
            return p;
        // The visitor chooses the next position because a dialog item consumes its whole block. It
        // must never answer a position at or before the current line, or the walk would not end.
        p = visit(line.m_Text, line.m_pNext);
    }
    return p;
}

std::u16string WidenProjectBytes(const uint8_t* pData, size_t n)
{
    // The body is judged as a whole. A lone byte E9 before a space is not valid UTF-8, so all of
    // the text is then read as code page 1252, where that byte is é.
    const std::string_view bytes(reinterpret_cast<const char*>(pData), n);
    // Text beyond the system code page: UTF-8 when the bytes are valid UTF-8.
    return IsValidUtf8(bytes) ? Utf8ToU16(bytes) : Cp1252ToU16(bytes);
}
}  // namespace

// ---------------------------------------------------------------------------
// Value parsers

std::u16string_view TrimLine(std::u16string_view line)
{
    // Both loops stop where b meets e, so a line of blanks ends as an empty view. The result
    // points into the caller's text and lives no longer than that text.
    size_t b = 0, e = line.size();
    while (b < e && IsLineBlank(line[b]))
        ++b;
    while (e > b && IsLineBlank(line[e - 1]))
        --e;
    return line.substr(b, e - b);
}

// Drops an order mark, a Z and a digit up to the first underscore: "Z12_ITEM" becomes "ITEM".
// "ZOOM" stays because no digit follows the Z, and "Z12" stays because it has no underscore. Only
// the first character after the Z is checked for a digit.
std::u16string_view StripOrderPrefix(std::u16string_view line)
{
    if (line.size() < 2 || line[0] != u'Z' || line[1] < u'0' || line[1] > u'9')
        return line;
    const size_t under = line.find(u'_');
    return under == std::u16string_view::npos ? line : line.substr(under + 1);
}

ProjLine ReadProjLine(const char16_t* pAt)
{
    // At the end of the text p stops on the terminator and the next position is that terminator,
    // which ends the callers' loops. Anywhere else at least one character is passed.
    const char16_t* p = pAt;
    while (*p && *p != u'\r' && *p != u'\n')
        ++p;
    const std::u16string_view raw(pAt, static_cast<size_t>(p - pAt));
    // A line ends at CR LF, LF or CR alike, whatever the rest of the file uses.
    const char16_t* pNext = p;
    // At most one CR and then one LF are taken, so "a\r\nb" goes on at b, while two LFs in a row
    // give an empty line between them.
    if (*pNext == u'\r')
        ++pNext;
    if (*pNext == u'\n')
        ++pNext;
    return ProjLine{StripOrderPrefix(TrimLine(raw)), pNext};
}

// Text after the bracket is allowed, so "[GLOBALS] x" is a section line. Since "[" is at 0, the
// "]" is at 1 or later, which Parse relies on when it subtracts 1 from that position.
bool IsSectionLine(std::u16string_view line)
{
    return !line.empty() && line[0] == u'[' && line.find(u']') != std::u16string_view::npos;
}

// Any word other than TRUE, such as 1 or YES, gives false. The return value is true in every case,
// so it does not tell whether the text was a valid word.
bool ParseBoolValue(std::u16string_view text, bool* pOut)
{
    *pOut = WStrICmp(TrimLine(text), u"TRUE") == 0;
    return true;
}

bool ParseIntValue(const char16_t* pText, int32_t* pOut)
{
    if (!pText)
        return false;
    // Room for 19 characters and the terminator. Wider characters become "?", where strtoll stops
    // just as it does at a comma, which lets ParseIntList pass the rest of its list.
    char narrow[20] = {};
    for (int i = 0; i < 19 && pText[i]; ++i)
        narrow[i] = pText[i] < 128 ? static_cast<char>(pText[i]) : '?';
    // Text without digits gives 0 and still counts as success. Large values are held to the 32-bit
    // range: "3000000000" gives 2147483647.
    const long long v = std::strtoll(narrow, nullptr, 10);
    *pOut = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    return true;
}

namespace
{
// Integers separated by commas; each comma searched from the character after
// the start of the previous number.
bool ParseIntList(std::u16string_view text, int32_t* pOut[], int n)
{
    // The copy supplies the terminator that ParseIntValue needs, which a view does not have.
    const std::u16string s(TrimLine(text));
    size_t start = 0;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
        {
            // In "10,20" the comma is found at 2 and the next number starts at 3. An empty field
            // is not accepted in the middle: in "1,,3" the second number starts at 2, the search
            // from 3 finds no comma, and the list is refused.
            const size_t comma = s.find(u',', start + 1);
            if (comma == std::u16string::npos)
                return false;
            start = comma + 1;
        }
        ParseIntValue(s.c_str() + start, pOut[i]);
    }
    return true;
}
}  // namespace

bool ParsePairValue(std::u16string_view text, int32_t* pX, int32_t* pY)
{
    // Parsed into locals first, so a list that is too short leaves the caller's values as they
    // were. ParseTripleValue does the same.
    int32_t x = 0, y = 0;
    int32_t* out[] = {&x, &y};
    if (!ParseIntList(text, out, 2))
        return false;
    *pX = x, *pY = y;
    return true;
}

bool ParseTripleValue(std::u16string_view text, int32_t* pA, int32_t* pB, int32_t* pC)
{
    int32_t a = 0, b = 0, c = 0;
    int32_t* out[] = {&a, &b, &c};
    if (!ParseIntList(text, out, 3))
        return false;
    *pA = a, *pB = b, *pC = c;
    return true;
}

// Returns the last of iCount quoted strings, since each pass empties out again. With a count of 2,
// "a.tga" "Logo" gives Logo; the first string is still parsed in full to find where it closes. On
// false, out may hold part of a value.
bool ParseQuotedValues(std::u16string_view text, std::u16string& out, int32_t iCount, int32_t iCapacity)
{
    out.clear();
    if (iCount < 1 || iCapacity < 4)
        return false;
    // A capacity of 520 gives a limit of 517, and reaching the limit is a failure, so the longest
    // accepted value has 516 characters. The test for a capacity below 4 keeps the limit at 1 or
    // more.
    const size_t limit = static_cast<size_t>(iCapacity - 3);
    size_t i = 0;
    for (int32_t k = 0; k < iCount; ++k)
    {
        const size_t open = text.find(u'"', i);
        if (open == std::u16string_view::npos)
            return false;
        out.clear();
        i = open + 1;
        for (;;)
        {
            // Also catches a backslash as the last character, so the read of text[i + 1] further
            // down stays inside the text.
            if (i >= text.size() || (text[i] == u'\\' && i + 1 >= text.size()))
            {
                const std::u16string message = WFormat(
                    u"Error while parsing value %s: did not find closing quote.\nThis may be the result of a "
                    u"trailing, bare backslash.\n(Backslashes should be escaped using a double-backslash.)",
                    std::u16string(text).c_str());
                MessageBoxW(HWND(), message.c_str(), u"Dialog System Error", MB_OK);
                return false;
            }
            const char16_t c = text[i];
            if (c == u'"')
            {
                ++i;
                break;
            }
            if (c == u'\\')
            {
                const char16_t n = text[i + 1];
                i += 2;
                // A backslash with n becomes a line feed, and before a quote or another backslash
                // it vanishes. Before a real line end both are dropped, with CR LF or LF CR taken
                // as one, so the value goes on in the next line. Before any other character, as in
                // \t, both characters are kept.
                if (n == u'n')
                    out += u'\n';
                else if (n == u'"' || n == u'\\')
                    out += n;
                else if (n == u'\r' || n == u'\n')
                {
                    const char16_t other = n == u'\r' ? u'\n' : u'\r';
                    if (i < text.size() && text[i] == other)
                        ++i;
                }
                else
                {
                    out += u'\\';
                    out += n;
                }
            }
            else
            {
                out += c;
                ++i;
            }
            // An unknown escape adds two characters at once and can overshoot the limit by one, so
            // the text is cut back to it before failing.
            if (out.size() >= limit)
            {
                out.resize(limit);
                return false;
            }
        }
    }
    return true;
}

const char16_t* KeyNameOf(int32_t iNumber, const DlgKeyRow* pTable, int32_t iFirst, int32_t iEnd)
{
    // Tries the row where the number would stand in a table sorted without gaps: with iFirst 10,
    // number 12 is looked for in row 2. The scan below serves tables in another order. The table
    // must have iEnd - iFirst rows.
    if (iNumber >= iFirst && iNumber < iEnd && pTable[iNumber - iFirst].m_iNumber == iNumber)
        return pTable[iNumber - iFirst].m_pName;
    for (int32_t i = 0; i < iEnd - iFirst; ++i)
        if (pTable[i].m_iNumber == iNumber)
            return pTable[i].m_pName;
    return nullptr;
}

int32_t KeyIndexOf(std::u16string_view name, const DlgKeyRow* pTable, int32_t iFirst, int32_t iEnd)
{
    // The first letter is a cheap filter before the full comparison. An empty name gets 0 here, so
    // it can match only a row whose name is empty too. The answer is the row's own number, not its
    // position.
    const char16_t first = name.empty() ? char16_t(0) : WToLower(name[0]);
    for (int32_t i = 0; i < iEnd - iFirst; ++i)
        if (pTable[i].m_pName && WToLower(pTable[i].m_pName[0]) == first && WStrICmp(name, pTable[i].m_pName) == 0)
            return pTable[i].m_iNumber;
    return -1;
}

int32_t ItemKindFromName(std::u16string_view word)
{
    for (int32_t i = 0; i < 7; ++i)
        if (word == kItemKindWords[i])
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// The reader

ProjFile::ProjFile(DlgSys* pDlgSys) : m_pDlgSys(pDlgSys) {}

bool ProjFile::Load(const char16_t* pPath)
{
    m_Text.clear();
    if (!pPath || !*pPath || !m_pDlgSys)
        return false;
    FILE* pFile = OsFileOpen(pPath, u"rb");
    if (!pFile)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    bool bTooLarge = false;
    // The size is tested before each append, so the buffer never grows past kMaxProjectBytes,
    // however long the file turns out to be.
    while ((n = std::fread(chunk, 1, sizeof chunk, pFile)) > 0)
    {
        if (bytes.size() + n > kMaxProjectBytes)
        {
            bTooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // Closed before the size verdict, so both ways out leave no open file.
    std::fclose(pFile);
    if (bTooLarge)
        return false;

    // The project's folder: relative paths inside the project start there.
    char16_t full[OS_MAX_PATH] = {};
    char16_t drive[OS_MAX_DRIVE] = {}, dir[OS_MAX_DIR] = {};
    // Only the directory part is stored; the drive is split off and not kept. This must come
    // before the parse, because FullPath and the text library both put m_Folder in front of
    // relative names. They add no separator, so the folder has to end in one.
    if (OsFullPath(full, pPath, OS_MAX_PATH))
    {
        OsSplitPath(full, drive, dir, nullptr, nullptr);
        m_Folder = dir;
    }

    return ParseFileBytes(bytes.data(), bytes.size());
}

bool ProjFile::ParseFileBytes(const uint8_t* pBytes, size_t size)
{
    std::u16string text;
    // With 12 bytes or fewer there is no body; the text stays empty and is still parsed, which
    // succeeds with nothing read. The same test makes the look at the first four bytes safe to
    // index.
    if (pBytes && size > kHeadBytes)
    {
        const uint8_t* pBody = pBytes + kHeadBytes;
        const size_t body = size - kHeadBytes;
        const bool bWide = pBytes[0] == 0x3B && pBytes[1] == 0x00 && pBytes[2] == 0x54 && pBytes[3] == 0x00;
        if (bWide)
        {
            // Two bytes make one character, low byte first. An odd last byte is dropped: a body of
            // 7 bytes gives 3 characters.
            text.resize(body / 2);
            for (size_t i = 0; i < text.size(); ++i)
                text[i] = static_cast<char16_t>(pBody[2 * i] | (pBody[2 * i + 1] << 8));
        }
        else
        {
            text = WidenProjectBytes(pBody, body);
        }
    }
    return ParseText(std::move(text));
}

bool ProjFile::ParseText(std::u16string text)
{
    // The text ends at its first terminator, as the file's text would.
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    // Stored before Parse runs, because the line views and positions used there point into this
    // member.
    m_Text = std::move(text);
    return Parse();
}

std::u16string ProjFile::FullPath(const char16_t* pPath) const
{
    std::u16string path = pPath ? pPath : u"";
    // A leading slash or a colon in second place leaves the path as given. Otherwise the folder
    // goes in front: "art\x" in the folder "\Dialogs\" becomes "\Dialogs\art\x" before it is made
    // full.
    const bool bRooted = !path.empty() && (path[0] == u'\\' || path[0] == u'/' || (path.size() > 1 && path[1] == u':'));
    if (!bRooted && !m_Folder.empty())
        path = m_Folder + path;
    char16_t full[OS_MAX_PATH] = {};
    return OsFullPath(full, path.c_str(), OS_MAX_PATH) ? std::u16string(full) : std::u16string();
}

bool ProjFile::Parse()
{
    // Loading stays on until every section is read and the links are resolved. A new early return
    // in between would leave it on.
    m_pDlgSys->SetLoading(true);
    // Cleared so that a key absent from this text does not keep its value from an earlier parse.
    m_HomePage.clear();
    m_DefaultFont.clear();
    m_DefaultSound.clear();
    m_DllFileName.clear();

    int32_t iLast = -1;
    // Handed by address to every DIALOGS section, so a second one goes on from the value the first
    // one left.
    int32_t iSlot = 0;
    const char16_t* p = m_Text.c_str();
    while (*p)
    {
        const ProjLine line = ReadProjLine(p);
        p = line.m_pNext;
        if (!IsSectionLine(line.m_Text))
            continue;
        // In "[GLOBALS]" the "]" is at 8, so 7 characters are taken from position 1.
        const std::u16string_view name = line.m_Text.substr(1, std::min(line.m_Text.find(u']') - 1, kMaxSectionName));
        // The section after the one matched last is tried first.
        int32_t iSection = -1;
        for (int32_t k = 1; k <= 4; ++k)
        {
            // At the start iLast is -1 and the first try is 0. After DIALOGS, number 2, the order
            // is 3, 0, 1, 2, so a repeated section is still found, on the last try.
            const int32_t i = (iLast + k + 4) % 4;
            if (WStrICmp(name, kSections[i].m_pName) == 0)
            {
                iSection = i;
                break;
            }
        }
        // The lines of an unknown section need no skipping of their own: this loop passes over
        // everything that is not a section line.
        if (iSection < 0)
            continue;
        iLast = iSection;
        switch (iSection)
        {
        case SECTION_GLOBALS:
            p = ReadGlobals(p);
            // Done as soon as GLOBALS is read, ahead of the sections after it. When a text library
            // is already present, the one named by the project is not loaded.
            if (!m_DllFileName.empty() && !DlgSys::HasTextLibrary())
                DlgSys::LoadTextLibrary(m_DllFileName.c_str(), m_Folder.c_str());
            break;
        case SECTION_RESOURCES: p = ReadResources(p); break;
        case SECTION_DIALOGS: p = ReadDialogs(p, &iSlot); break;
        default: p = ReadCustomControls(p); break;
        }
    }

    // An empty font or sound leaves the dialog manager's setting alone, whereas a missing home
    // page is passed on as null below.
    if (!m_DefaultFont.empty())
        m_pDlgSys->SetDefaultFont(m_DefaultFont.c_str());
    if (!m_DefaultSound.empty())
        m_pDlgSys->SetDefaultSound(m_DefaultSound.c_str());
    m_pDlgSys->ResolveLinks();
    m_pDlgSys->SetLoading(false);
    m_pDlgSys->SetHomePage(m_HomePage.empty() ? nullptr : m_HomePage.c_str());
    return true;
}

const char16_t* ProjFile::ReadGlobals(const char16_t* pAt)
{
    return WalkSection(pAt, [this](std::u16string_view line, const char16_t* pNext) {
        std::u16string_view key, value;
        if (!SplitKeyLine(line, &key, &value))
            return pNext;
        const int32_t iKey = KeyIndexOf(key, kGlobalKeys, 0, GLOBAL_COUNT);
        // The value is a view into the middle of m_Text with no terminator at its end, so it is
        // copied before its pointer is handed on.
        if (iKey >= 0)
            m_pDlgSys->ReadGlobal(this, iKey, std::u16string(value).c_str());
        return pNext;
    });
}

void DlgSys::ReadGlobal(ProjFile* pProject, int32_t iKey, const char16_t* pValue)
{
    std::u16string quoted;
    // The four string keys only pick their target in the switch and share the quoted parse after
    // it. The other cases return, so the target is set whenever that parse is reached.
    std::u16string* pTarget = nullptr;
    switch (iKey)
    {
    case ProjFile::GLOBAL_GRID:
    {
        bool b = false;
        ParseBoolValue(pValue, &b);
        return;
    }
    case ProjFile::GLOBAL_GRIDSIZE:
    {
        int32_t x = 0, y = 0;
        if (ParsePairValue(pValue, &x, &y))
            SetGridSize(x, y);
        return;
    }
    case ProjFile::GLOBAL_HOMEPAGE: pTarget = &pProject->m_HomePage; break;
    case ProjFile::GLOBAL_DEFAULTFONT: pTarget = &pProject->m_DefaultFont; break;
    case ProjFile::GLOBAL_DEFAULTSOUND: pTarget = &pProject->m_DefaultSound; break;
    case ProjFile::GLOBAL_DLLFILENAME: pTarget = &pProject->m_DllFileName; break;
    case ProjFile::GLOBAL_DIALOGNUM:
    case ProjFile::GLOBAL_RESOURCENUM:
    {
        // The counts given by the file are read and dropped; nothing is sized by them.
        int32_t i = 0;
        ParseIntValue(pValue, &i);
        return;
    }
    default: return;   // the field font keys are recognised and ignored
    }
    // The strings fit their 260-character fields.
    if (ParseQuotedValues(pValue, quoted, 1, ProjFile::kGlobalCapacity))
        *pTarget = quoted;
}

const char16_t* ProjFile::ReadResources(const char16_t* pAt)
{
    // These outlive the single line: a RESOURCE_TYPE line holds for the ITEM lines after it, and
    // TILE, BORDER and GUTTER_SIZE act on the resource in pLast.
    int32_t iType = -1;
    ResItem* pLast = nullptr;
    std::u16string quoted;
    return WalkSection(pAt, [&](std::u16string_view line, const char16_t* pNext) {
        std::u16string_view key, value;
        // A line that matches no key leaves -1 and falls to the default case. DIRUP is accepted
        // both as a bare word and with an "=".
        int32_t iKey = -1;
        if (SplitKeyLine(line, &key, &value))
            iKey = KeyIndexOf(key, kResourceKeys, 0, RES_KEY_COUNT);
        else if (WStrICmp(line, u"DIRUP") == 0)
            iKey = RES_KEY_DIRUP;
        // Null when the last resource is not a bitmap, so picture settings after another type are
        // read without effect.
        ResBitmap* pBitmap = pLast && pLast->IsBitmap() ? static_cast<ResBitmap*>(pLast) : nullptr;
        switch (iKey)
        {
        case RES_KEY_RESOURCE_TYPE:
            if (ParseQuotedValues(value, quoted, 1, kResourceCapacity))
                ParseResourceType(quoted.c_str(), &iType);
            break;
        case RES_KEY_FOLDER:
            if (ParseQuotedValues(value, quoted, 1, kResourceCapacity))
                SetFolder(quoted.c_str());
            break;
        case RES_KEY_SUBFOLDER:
            if (ParseQuotedValues(value, quoted, 1, kResourceCapacity))
                SetSubfolder(quoted.c_str());
            break;
        case RES_KEY_ITEM:
        {
            if (iType == -1 || !ParseQuotedValues(value, quoted, 1, kResourceCapacity))
                break;
            // The value holds two quoted strings, the path and then the name. The path must be
            // taken now, since the parse with a count of 2 overwrites quoted with the name.
            const std::u16string path = FullPath(quoted.c_str());
            if (path.empty() || !ParseQuotedValues(value, quoted, 2, kNameCapacity))
                break;
            if (ResItem* pResource = CreateResourceItem(path.c_str(), quoted.c_str(), iType))
                pLast = pResource;
            break;
        }
        case RES_KEY_TILE:
        {
            bool b = false;
            ParseBoolValue(value, &b);
            if (pBitmap)
                pBitmap->SetTiled(b);
            break;
        }
        case RES_KEY_BORDER:
        {
            int32_t x = 0, y = 0;
            if (pBitmap && ParsePairValue(value, &x, &y))
                pBitmap->SetBorder(x, y);
            break;
        }
        case RES_KEY_GUTTER_SIZE:
        {
            int32_t g = 0;
            if (pBitmap && ParseIntValue(std::u16string(value).c_str(), &g))
                pBitmap->SetGutter(g);
            break;
        }
        case RES_KEY_TRANSCOLOR:
        {
            // The colour is parsed and dropped; no resource receives it.
            int32_t r = 0, g = 0, b = 0;
            ParseTripleValue(value, &r, &g, &b);
            break;
        }
        case RES_KEY_DIRUP: OnDirUp(); break;
        default: break;
        }
        return pNext;
    });
}

ResItem* ProjFile::CreateResourceItem(const char16_t* pPath, const char16_t* pName, int32_t iType)
{
    ResItem* pResource = m_pDlgSys->CreateResource(pPath, iType);
    if (pResource)
    {
        pResource->SetPath(pPath, true);
        pResource->SetName(pName, true);
    }
    return pResource;
}

// The type is written even when the name is unknown. It is then -1, and ReadResources skips ITEM
// lines until a known type follows.
bool ProjFile::ParseResourceType(const char16_t* pText, int32_t* pType)
{
    *pType = ResItem::TypeFromName(pText);
    return *pType != -1;
}

DlgItem* ProjFile::CreateItem(const char16_t* pName, int32_t iKind) { return m_pDlgSys->CreateItem(iKind, pName); }

// The container's own rule decides (a button takes no children); an item
// that moves to another container leaves its old one first.
bool ProjFile::AddToContainer(DlgItem* pChild, DlgItem* pContainer)
{
    // All refusals come before the child leaves its old container, so a child refused here stays
    // where it was. The descendant test keeps the tree free of loops: a container cannot go into
    // something it holds.
    if (!pChild || !pContainer || pChild == pContainer || pContainer->IsDescendantOf(pChild) ||
        !pContainer->IsContainer() || !pContainer->AcceptsChild(pChild))
        return false;
    if (DlgItem* pOld = pChild->GetParent(); pOld && pOld != pContainer)
        pOld->RemoveChild(pChild, true);
    return pContainer->TryAdopt(pChild);
}

const char16_t* ProjFile::ReadDialogs(const char16_t* pAt, int32_t* pSlot)
{
    // Set by a DIALOG_TYPE line and kept for the plain ITEM lines after it. It starts at -1, so an
    // ITEM line before any type creates nothing.
    int32_t iKind = -1;
    std::u16string quoted;
    return WalkSection(pAt, [&](std::u16string_view line, const char16_t* pNext) {
        std::u16string_view key, value;
        if (line == u"STARTPROC" || line == u"{" || line == u"}" || !SplitKeyLine(line, &key, &value))
            return pNext;
        const int32_t iKey = KeyIndexOf(key, kDlgItemKeys, 0, kDlgBaseKeyCount);
        if (iKey < 0 || !ParseQuotedValues(value, quoted, 1, kValueCapacity))
            return pNext;
        // DIALOG_TYPE = "Buttons" sets iKind to 1, and a following ITEM creates kind 1. The keys
        // from DLG_KEY_PANEL_ITEM on carry their kind themselves, as the distance from that first
        // key, and leave iKind unchanged. An unknown type word gives -1 and so turns plain ITEM
        // lines off.
        int32_t iCreate = -1;
        if (iKey == DLG_KEY_DIALOG_TYPE)
            iKind = ItemKindFromName(quoted);
        else if (iKey == DLG_KEY_ITEM)
            iCreate = iKind;
        else if (iKey >= DLG_KEY_PANEL_ITEM && iKey <= DLG_KEY_COMBOBOX_ITEM)
            iCreate = iKey - DLG_KEY_PANEL_ITEM;
        // When no item is made, reading simply goes on with the next line.
        DlgItem* pItem = iCreate >= 0 ? CreateItem(quoted.c_str(), iCreate) : nullptr;
        // A created item reads its own block at once.
        return pItem ? pItem->ReadProperties(this, pNext, pSlot) : pNext;
    });
}
