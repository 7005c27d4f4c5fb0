// How an item reads its block of a dialog project: the base keys shared by
// every item class and the event handlers with their procedure text.
#include <algorithm>
#include <string>

#include "dialog/DlgEventHandler.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgItemKeys.h"
#include "dialog/DlgSys.h"
#include "dialog/TextItem.h"
#include "dialog/DlgWidgets.h"
#include <iterator>
#include "core/TextUtil.h"

// Turns the text of one item block into calls on the item. ReadProperties walks the lines, finds
// each key's index by comparing it with the names from GetPropertyName, and passes the value to
// ReadBaseProperty for indexes below 54 or to ReadClassProperty for the rest. What a line needs
// from earlier ones, such as the current event handler or the last parent found, travels in a
// DlgReadState that lasts for one block. Because of that, line order matters for handlers, sounds
// and help settings. The numbers in this table must stay equal to the DLG_KEY_ constants, which
// the switch in ReadBaseProperty relies on.
const DlgKeyRow kDlgItemKeys[kDlgBaseKeyCount] = {
    {u"DIALOG_TYPE", 0},     {u"ITEM", 1},           {u"FOLDER", 2},          {u"SUBFOLDER", 3},
    {u"POS", 4},             {u"SIZE", 5},           {u"RESIZEABLE", 6},      {u"AUTORESIZE", 7},
    {u"SNAPTOGRID", 8},      {u"GLOBALGRID", 9},     {u"AUTOBEVEL", 10},      {u"TRANSPARENT", 11},
    {u"TILED", 12},          {u"SIZETOCONTENT", 13}, {u"GRIDSIZE", 14},       {u"OPACITY", 15},
    {u"CONTAINER", 16},      {u"STYLE", 17},         {u"RESOURCE", 18},       {u"PARENT", 19},
    {u"LINK", 20},           {u"TEXT", 21},          {u"FONT", 22},           {u"FONTSIZE", 23},
    {u"JUSTIFICATION", 24},  {u"EDITLENGTH", 25},    {u"MULTILINE", 26},      {u"WORDWRAP", 27},
    {u"TEXTTOKEN", 28},      {u"HANDLER", 29},       {u"EVENT", 30},          {u"STARTPROC", 31},
    {u"ENDPROC", 32},        {u"NEXTSLOT", 33},      {u"PANEL_ITEM", 34},     {u"BUTTON_ITEM", 35},
    {u"SLIDER_ITEM", 36},    {u"TEXTBOX_ITEM", 37},  {u"EDITBOX_ITEM", 38},   {u"LISTBOX_ITEM", 39},
    {u"COMBOBOX_ITEM", 40},  {u"HSCROLLBAR_ITEM", 41}, {u"VSCROLLBAR_ITEM", 42}, {u"HELPTEXT", 43},
    {u"HELPFONT", 44},       {u"HELPBGD", 45},       {u"HELPOPACITY", 46},    {u"HELPBGDCOLOR", 47},
    {u"MOVEABLE", 48},       {u"HELPUSETOKEN", 49},  {u"TAB_STOP", 50},       {u"UNSELECTABLE", 51},
    {u"MODAL", 52},          {u"TOPDOWNSORT", 53},
};

// What one block's reading carries from line to line.
struct DlgReadState
{
    // The handler chosen by the last HANDLER line; null before the first one and after a name that
    // matches no event, and then EVENT lines have no effect.
    DlgEventHandler* m_pHandler = nullptr;
    const char16_t* m_pProcStart = nullptr;   // set while procedure text is collected
    std::u16string m_ParentName;
    // With m_ParentName, remembers the last PARENT lookup so that a repeat of the same name needs
    // no second search.
    DlgItem* m_pParent = nullptr;
    // The caller's slot counter, not owned; it may be null.
    int32_t* m_pSlot = nullptr;
};

namespace
{
constexpr int32_t kValueCapacity = 1000;

bool Quoted(const char16_t* pValue, std::u16string& out) { return ParseQuotedValues(pValue, out, 1, kValueCapacity); }

// The result starts as false, so a value that ParseBoolValue does not set switches the option off.
// The number keys differ: they keep the old setting when parsing fails.
bool Bool(const char16_t* pValue)
{
    bool b = false;
    ParseBoolValue(pValue, &b);
    return b;
}

// Project coordinates stay within +-2^24, so that widths, heights and centres
// computed from them never overflow.
constexpr int64_t kCoordinateLimit = int64_t(1) << 24;

// The sum is made in 64 bits and clamped before it is narrowed. A base of 16777000 plus 1000 would
// be 16778000 and becomes 16777216.
LONG Coordinate(LONG base, int32_t delta)
{
    return static_cast<LONG>(std::clamp<int64_t>(int64_t(base) + delta, -kCoordinateLimit, kCoordinateLimit));
}

// The words must match exactly, in capitals; any other word gives DLG_CONTAINER_NONE.
uint8_t ContainerRuleOf(const std::u16string& word)
{
    if (word == u"ENCLOSED")
        return DLG_CONTAINER_ENCLOSED;
    if (word == u"INTERSECT")
        return DLG_CONTAINER_INTERSECT;
    if (word == u"ALWAYS")
        return DLG_CONTAINER_ALWAYS;
    return DLG_CONTAINER_NONE;
}
}  // namespace

// The class keys of buttons, edit boxes, sliders, list boxes and combo boxes,
// read here by kind.
namespace
{
// Points at a constant name table and owns nothing. A kind without keys of its own has a null
// table and a count of 0.
struct ClassKeys
{
    const char16_t* const* m_ppNames;
    int32_t m_iCount;
};

// The position of a name in its table plus 54 is its property index, so the tables must keep the
// same order as the constants below.
ClassKeys ClassKeysOf(int32_t iKind)
{
    switch (iKind)
    {
    case DLG_KIND_BUTTON: return {kDlgButtonKeys, int32_t(std::size(kDlgButtonKeys))};
    case DLG_KIND_EDITBOX: return {kDlgEditboxKeys, int32_t(std::size(kDlgEditboxKeys))};
    case DLG_KIND_SLIDER: return {kDlgSliderKeys, int32_t(std::size(kDlgSliderKeys))};
    case DLG_KIND_LISTBOX: return {kDlgListboxKeys, int32_t(std::size(kDlgListboxKeys))};
    case DLG_KIND_COMBOBOX: return {kDlgComboboxKeys, int32_t(std::size(kDlgComboboxKeys))};
    default: return {nullptr, 0};
    }
}

// The numbers are reused from kind to kind: 54 is BUTTON_REPEATING for a button and
// SLIDER_HORIZONTAL for a slider. A value means something only together with the item's class.
enum : int32_t
{
    BUTTON_REPEATING = 54, BUTTON_NO_DEFAULT_SOUND, BUTTON_GROUPID,
    EDITBOX_MASK_TEXT = 54,
    SLIDER_HORIZONTAL = 54, SLIDER_SHOWTICKS, SLIDER_PROGRESSBAR, SLIDER_TICKFREQ, SLIDER_MINRANGE, SLIDER_MAXRANGE,
    SLIDER_GRAPHIC,
    LISTBOX_SELGRAPHICS = 54, LISTBOX_SELTYPE, LISTBOX_ALWAYS_SELECT, LISTBOX_NUM_COLUMNS, LISTBOX_COLUMN_HEADERS,
    // The column keys lie in blocks of ten: widths from 59, headings from 69, sort orders from 79,
    // token switches from 89 and token strings from 99.
    LISTBOX_WIDTH1, LISTBOX_HEADING1 = LISTBOX_WIDTH1 + 10, LISTBOX_SORT_ORDER1 = LISTBOX_HEADING1 + 10,
    LISTBOX_USESTOKEN1 = LISTBOX_SORT_ORDER1 + 10, LISTBOX_TOKENSTRING1 = LISTBOX_USESTOKEN1 + 10,
    COMBOBOX_TOTALHEIGHT = 54, COMBOBOX_KEEPALPHA,
};
// Must equal the step of 10 between the column blocks in the enum, since ReadListboxKey divides by
// it to find block and column.
constexpr int32_t kListboxKeyedColumns = 10;
constexpr int32_t kGraphicCapacity = 200000;

// The position in the word list is the selection type, so the order of the words matters. The
// comparison is case-sensitive, and an unknown word gives -1.
int32_t SelectionTypeOf(const std::u16string& word)
{
    static constexpr const char16_t* kWords[] = {u"Single", u"MouseOver", u"Multiple", u"None"};
    for (int32_t i = 0; i < int32_t(std::size(kWords)); ++i)
        if (word == kWords[i])
            return i;
    return -1;
}

void ReadListboxKey(DlgListbox* pList, const DlgSys* pOwner, int32_t iIndex, const char16_t* pValue)
{
    std::u16string text;
    int32_t i = 0;
    if (iIndex >= LISTBOX_WIDTH1)
    {
        // Five keys for each of the columns 1 to 10.
        const int32_t iGroup = (iIndex - LISTBOX_WIDTH1) / kListboxKeyedColumns;
        // Columns count from 0 here. Index 72 is 13 past LISTBOX_WIDTH1, which gives block 1 and
        // column 3: the heading of the fourth column.
        const int32_t c = (iIndex - LISTBOX_WIDTH1) % kListboxKeyedColumns;
        switch (iGroup)
        {
        case 0:
            if (ParseIntValue(pValue, &i))
                pList->SetColumnWidth(c, i);
            break;
        case 1:
            if (Quoted(pValue, text))
                pList->SetColumnHeading(c, text.c_str());
            break;
        case 2:
            if (ParseIntValue(pValue, &i))
                pList->SetColumnSortOrder(c, i);
            break;
        case 3: pList->SetColumnUsesToken(c, Bool(pValue)); break;
        default:
            if (Quoted(pValue, text))
                pList->SetColumnTokenString(c, text.c_str());
            break;
        }
        return;
    }
    switch (iIndex)
    {
    case LISTBOX_SELGRAPHICS:
        // Resources are looked up by name in the owner, so a list without an owner skips this key.
        if (pOwner && Quoted(pValue, text))
            pList->SetSelectionGraphic(pOwner->FindResource(text.c_str()));
        break;
    case LISTBOX_SELTYPE:
        if (Quoted(pValue, text))
            pList->SetSelectionType(SelectionTypeOf(text));
        break;
    case LISTBOX_ALWAYS_SELECT: pList->SetAlwaysSelect(Bool(pValue)); break;
    case LISTBOX_NUM_COLUMNS:
        if (ParseIntValue(pValue, &i))
            pList->SetColumnCount(i);
        break;
    case LISTBOX_COLUMN_HEADERS: pList->SetColumnHeaders(Bool(pValue)); break;
    default: break;
    }
}
}  // namespace

int32_t DlgItem::GetItemKindByFolder(const char16_t* pWord) { return pWord ? ItemKindFromName(pWord) : -1; }

int32_t DlgItem::GetPropertyCount() const { return kDlgBaseKeyCount + ClassKeysOf(GetItemType()).m_iCount; }

// Base keys come first, then those of the item's kind. For a slider, index 57 is entry 3 of its
// table, SLIDER_TICKFREQ. An index past the last class key gives null.
const char16_t* DlgItem::GetPropertyName(int32_t iIndex) const
{
    if (iIndex < kDlgBaseKeyCount)
        return KeyNameOf(iIndex, kDlgItemKeys, 0, kDlgBaseKeyCount);
    const ClassKeys keys = ClassKeysOf(GetItemType());
    return iIndex - kDlgBaseKeyCount < keys.m_iCount ? keys.m_ppNames[iIndex - kDlgBaseKeyCount] : nullptr;
}

// Chooses by the object's C++ class, while GetPropertyName chose the key's name by GetItemType.
// The two must agree, or an index would be read as another kind's key. The first cast that
// succeeds wins, so a class derived from one tested earlier would be treated as that one.
void DlgItem::ReadClassProperty(int32_t iIndex, const char16_t* pValue)
{
    int32_t i = 0;
    if (auto* pButton = dynamic_cast<DlgButton*>(this))
    {
        if (iIndex == BUTTON_REPEATING)
            pButton->SetRepeating(Bool(pValue));
        else if (iIndex == BUTTON_NO_DEFAULT_SOUND)
            pButton->SetNoDefaultSound(Bool(pValue));
        else if (iIndex == BUTTON_GROUPID && ParseIntValue(pValue, &i))
            pButton->SetGroupId(i);
    }
    else if (auto* pEdit = dynamic_cast<DlgEditbox*>(this))
    {
        if (iIndex == EDITBOX_MASK_TEXT)
            pEdit->SetMasked(Bool(pValue));
    }
    else if (auto* pSlider = dynamic_cast<DlgSlider*>(this))
    {
        std::u16string name;
        switch (iIndex)
        {
        case SLIDER_HORIZONTAL: pSlider->SetHorizontal(Bool(pValue)); break;
        case SLIDER_SHOWTICKS: pSlider->SetShowTicks(Bool(pValue)); break;
        case SLIDER_PROGRESSBAR: pSlider->SetProgressBar(Bool(pValue)); break;
        case SLIDER_TICKFREQ:
            if (ParseIntValue(pValue, &i))
                pSlider->SetTickFrequency(i);
            break;
        case SLIDER_MINRANGE:
            if (ParseIntValue(pValue, &i))
                pSlider->SetMinimum(i);
            break;
        case SLIDER_MAXRANGE:
            if (ParseIntValue(pValue, &i))
                pSlider->SetMaximum(i);
            break;
        case SLIDER_GRAPHIC:
            if (m_pOwner && ParseQuotedValues(pValue, name, 1, kGraphicCapacity))
                pSlider->SetGraphic(m_pOwner->FindResource(name.c_str()));
            break;
        default: break;
        }
    }
    else if (auto* pList = dynamic_cast<DlgListbox*>(this))
    {
        ReadListboxKey(pList, m_pOwner, iIndex, pValue);
    }
    else if (auto* pCombo = dynamic_cast<DlgCombobox*>(this))
    {
        if (iIndex == COMBOBOX_TOTALHEIGHT && ParseIntValue(pValue, &i))
            pCombo->SetTotalHeight(i);
        else if (iIndex == COMBOBOX_KEEPALPHA && ParseIntValue(pValue, &i))
            pCombo->SetKeepAlpha(i);
    }
}

// Reads up to the end of the block and returns where the caller should go on: after the closing
// brace, at the start of a section line, or at the end of the text. Unknown keys and lines without
// an equals sign are skipped.
const char16_t* DlgItem::ReadProperties(ProjFile* pLoader, const char16_t* pText, int32_t* pSlot)
{
    DlgReadState state;
    state.m_pSlot = pSlot;
    const int32_t iCount = GetPropertyCount();
    const char16_t* p = pText;
    while (p && *p)
    {
        const char16_t* pLineStart = p;
        const ProjLine line = ReadProjLine(p);
        p = line.m_pNext;
        // While procedure text is collected only ENDPROC is recognised, so braces, section lines
        // and assignments inside a procedure are not taken for project syntax. A procedure that is
        // never closed runs to the end of the text and is not stored.
        if (state.m_pProcStart)
        {
            if (line.m_Text == u"ENDPROC")
            {
                // The source runs from the line after STARTPROC up to the start of the ENDPROC
                // line, which is why pLineStart is kept for each line.
                const std::u16string_view source =
                    TrimLine(std::u16string_view(state.m_pProcStart, size_t(pLineStart - state.m_pProcStart)));
                if (state.m_pHandler)
                    state.m_pHandler->SetSource(std::u16string(source).c_str(),
                                                m_pOwner ? m_pOwner->GetInterpreter() : nullptr, true);
                state.m_pProcStart = nullptr;
            }
            continue;
        }
        // Returns the start of this line, not the next one, so that the caller still gets to see
        // the section line.
        if (IsSectionLine(line.m_Text))
            return pLineStart;
        if (line.m_Text == u"STARTPROC")
        {
            if (state.m_pHandler)
                state.m_pProcStart = p;
            continue;
        }
        if (line.m_Text == u"}")
            return p;
        // Only the first equals sign splits the line; later ones stay part of the value, as in a
        // text that contains one.
        const size_t eq = line.m_Text.find(u'=');
        if (eq == std::u16string_view::npos)
            continue;
        const std::u16string_view key = TrimLine(line.m_Text.substr(0, eq));
        // A copy is needed because the value readers take a null-terminated pointer, while the
        // line is only a view into the longer text.
        const std::u16string value(TrimLine(line.m_Text.substr(eq + 1)));
        // The first letters decide most comparisons at once.
        const char16_t first = key.empty() ? char16_t(0) : WToLower(key[0]);
        // The search stops at the first match, and base keys come before class keys. An empty key
        // has first letter 0 and matches no name.
        int32_t iKey = -1;
        for (int32_t i = 0; i < iCount && iKey < 0; ++i)
        {
            const char16_t* pName = GetPropertyName(i);
            if (pName && WToLower(pName[0]) == first && WStrICmp(key, pName) == 0)
                iKey = i;
        }
        if (iKey >= kDlgBaseKeyCount)
            ReadClassProperty(iKey, value.c_str());
        else if (iKey >= 0)
            ReadBaseProperty(pLoader, iKey, value.c_str(), state);
    }
    return p;
}

void DlgItem::ReadBaseProperty(ProjFile* pLoader, int32_t iKey, const char16_t* pValue, DlgReadState& state)
{
    std::u16string text;
    int32_t x = 0, y = 0;
    switch (iKey)
    {
    case DLG_KEY_POS:
        // The pair is added to all four edges, so it moves the rectangle and keeps its size. From
        // an empty rectangle at 0,0, POS 10,20 and SIZE 100,50 ask for 10,20,110,70 in either
        // order. A second POS line moves the item further.
        if (ParsePairValue(pValue, &x, &y))
            SetRect(RECT{Coordinate(m_Rect.left, x), Coordinate(m_Rect.top, y), Coordinate(m_Rect.right, x),
                         Coordinate(m_Rect.bottom, y)},
                    true, false);
        break;
    case DLG_KEY_SIZE:
        if (ParsePairValue(pValue, &x, &y))
            SetRect(RECT{m_Rect.left, m_Rect.top, Coordinate(m_Rect.left, x), Coordinate(m_Rect.top, y)}, true, false);
        break;
    case DLG_KEY_RESIZEABLE: SetFlag(DLG_FLAG_RESIZEABLE, Bool(pValue)); break;
    case DLG_KEY_AUTORESIZE: SetFlag(DLG_FLAG_AUTORESIZE, Bool(pValue)); break;
    case DLG_KEY_SNAPTOGRID: SetFlag(DLG_FLAG_SNAPTOGRID, Bool(pValue)); break;
    case DLG_KEY_GLOBALGRID: SetFlag(DLG_FLAG_GLOBALGRID, Bool(pValue)); break;
    case DLG_KEY_AUTOBEVEL: SetFlag(DLG_FLAG_AUTOBEVEL, Bool(pValue)); break;
    case DLG_KEY_TRANSPARENT: SetFlag(DLG_FLAG_TRANSPARENT, Bool(pValue)); break;
    case DLG_KEY_TILED: SetFlag(DLG_FLAG_TILED, Bool(pValue)); break;
    // Measures only the resources attached so far; AttachResource calls ReapplySizeToContent for
    // those that follow.
    case DLG_KEY_SIZETOCONTENT: SetSizeToContent(Bool(pValue)); break;
    case DLG_KEY_GRIDSIZE:
        if (ParsePairValue(pValue, &x, &y))
            m_iGridX = x, m_iGridY = y;
        break;
    // Stored without a range check; DrawGraphic clamps it when it draws.
    case DLG_KEY_OPACITY: ParseIntValue(pValue, &m_iOpacity); break;
    case DLG_KEY_CONTAINER:
        if (IsContainer() && Quoted(pValue, text))
            m_uContainerRule = ContainerRuleOf(text);
        break;
    case DLG_KEY_STYLE:
        // Only the exact word Popup selects the popup style; another word gives the normal one.
        // Items that are not containers ignore the key.
        if (IsContainer() && Quoted(pValue, text))
            m_uStyle = text == u"Popup" ? DLG_STYLE_POPUP : DLG_STYLE_NORMAL;
        break;
    case DLG_KEY_RESOURCE:
        if (m_pOwner && Quoted(pValue, text))
            m_pOwner->AssignResource(this, text.c_str());
        break;
    case DLG_KEY_PARENT:
    {
        if (!m_pOwner || !Quoted(pValue, text))
            break;
        // The remembered parent is reused when the name matches without regard to case. A failed
        // search leaves a null parent, so the same name is searched for again next time.
        DlgItem* pParent = state.m_pParent && WStrICmp(text, state.m_ParentName) == 0
                               ? state.m_pParent
                               : m_pOwner->FindItem(text.c_str(), true);
        state.m_ParentName = text;
        state.m_pParent = pParent;
        // Without a loader the parent is still looked up and remembered, but the item is not added
        // to it.
        if (pParent && pLoader)
            pLoader->AddToContainer(this, pParent);
        break;
    }
    case DLG_KEY_LINK:
        if (Quoted(pValue, text))
            SetLinkName(text.c_str());
        break;
    case DLG_KEY_TEXT:
    case DLG_KEY_TEXTTOKEN:
        if (Quoted(pValue, text))
            SetText(text.c_str(), iKey == DLG_KEY_TEXTTOKEN, true);
        break;
    case DLG_KEY_FONT:
        if (Quoted(pValue, text))
            SetFontByName(text.c_str());
        break;
    case DLG_KEY_FONTSIZE:
        // An unknown size word gives a negative number and leaves the font size as it was.
        if (Quoted(pValue, text) && TextItem::FontSizeFromName(text.c_str()) >= 0)
            SetFontSize(TextItem::FontSizeFromName(text.c_str()));
        break;
    case DLG_KEY_JUSTIFICATION:
        if (ParseIntValue(pValue, &x))
            SetJustification(x);
        break;
    case DLG_KEY_EDITLENGTH:
        if (ParseIntValue(pValue, &x))
            SetEditLength(x);
        break;
    case DLG_KEY_MULTILINE: SetMultiline(Bool(pValue)); break;
    case DLG_KEY_WORDWRAP: SetWordWrap(Bool(pValue)); break;
    case DLG_KEY_HANDLER:
    {
        // Cleared first, so that after an unreadable or unknown name the following sounds do not
        // go to the previous event's handler.
        state.m_pHandler = nullptr;
        if (!Quoted(pValue, text))
            break;
        for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
        {
            if (WStrICmp(text, kDlgEventNames[i]) == 0)
            {
                // An existing handler is reused, so a second HANDLER line for the same event adds
                // to it instead of creating another.
                state.m_pHandler = GetEventHandler(i) ? GetEventHandler(i) : CreateEventHandler(i);
                break;
            }
        }
        break;
    }
    case DLG_KEY_EVENT:
        // Adds to the handler of the last HANDLER line, so that line must come first. Several
        // EVENT lines give one handler several sounds.
        if (state.m_pHandler && m_pOwner && Quoted(pValue, text))
            if (ResItem* pSound = m_pOwner->FindResource(text.c_str()))
                state.m_pHandler->AddSound(pSound);
        break;
    case DLG_KEY_NEXTSLOT:
        // The value of the line is ignored. A counter at 0 stays at 0, so only a caller that
        // starts it at another number has its slots counted.
        if (state.m_pSlot && *state.m_pSlot != 0)
            ++*state.m_pSlot;
        break;
    case DLG_KEY_HELPTEXT:
        // Comes before the other help keys in a block: they test m_pHelp and are dropped while the
        // item has no help.
        if (Quoted(pValue, text))
            CreateHelp(text.c_str());
        break;
    case DLG_KEY_HELPFONT:
    case DLG_KEY_HELPBGD:
        if (m_pHelp && m_pOwner && Quoted(pValue, text))
            (iKey == DLG_KEY_HELPFONT ? m_pHelp->m_pFont : m_pHelp->m_pBackground) =
                m_pOwner->FindResource(text.c_str());
        break;
    case DLG_KEY_HELPOPACITY:
        if (m_pHelp && ParseIntValue(pValue, &x))
            m_pHelp->m_iOpacity = static_cast<uint8_t>(x);
        break;
    case DLG_KEY_HELPBGDCOLOR:
        if (m_pHelp && ParseIntValue(pValue, &x))
            m_pHelp->m_uColour = static_cast<uint32_t>(x);
        break;
    case DLG_KEY_HELPUSETOKEN:
        // Unlike the other switches this one is read as a number; any value but 0 turns it on, and
        // one that does not parse changes nothing.
        if (m_pHelp && ParseIntValue(pValue, &x))
            m_pHelp->m_bUseToken = x != 0 ? 1 : 0;
        break;
    case DLG_KEY_MOVEABLE: SetFlag(DLG_FLAG_MOVEABLE, Bool(pValue)); break;
    case DLG_KEY_TAB_STOP: SetFlag(DLG_FLAG_TABSTOP, Bool(pValue)); break;
    case DLG_KEY_UNSELECTABLE:
        if (Bool(pValue))
            SetUnselectable();
        else
            SetSelectable();
        break;
    case DLG_KEY_MODAL: SetFlag(DLG_FLAG_MODAL, Bool(pValue)); break;
    case DLG_KEY_TOPDOWNSORT: SetFlag(DLG_FLAG_TOPDOWNSORT, Bool(pValue)); break;
    default: break;   // the project reader's keys, and STARTPROC / ENDPROC outside a handler
    }
}
