// The keys of an item block in a dialog project: the 54 base keys every item
// class shares (indexes 0..53), and the keys the widget classes append from 54
// on. Key names are matched without regard to case.
#pragma once

#include <cstdint>

#include "dialog/ProjFile.h"

enum : int32_t
{
    DLG_KEY_DIALOG_TYPE = 0, DLG_KEY_ITEM, DLG_KEY_FOLDER, DLG_KEY_SUBFOLDER, DLG_KEY_POS, DLG_KEY_SIZE,
    DLG_KEY_RESIZEABLE, DLG_KEY_AUTORESIZE, DLG_KEY_SNAPTOGRID, DLG_KEY_GLOBALGRID, DLG_KEY_AUTOBEVEL,
    DLG_KEY_TRANSPARENT, DLG_KEY_TILED, DLG_KEY_SIZETOCONTENT, DLG_KEY_GRIDSIZE, DLG_KEY_OPACITY,
    DLG_KEY_CONTAINER, DLG_KEY_STYLE, DLG_KEY_RESOURCE, DLG_KEY_PARENT, DLG_KEY_LINK, DLG_KEY_TEXT, DLG_KEY_FONT,
    DLG_KEY_FONTSIZE, DLG_KEY_JUSTIFICATION, DLG_KEY_EDITLENGTH, DLG_KEY_MULTILINE, DLG_KEY_WORDWRAP,
    DLG_KEY_TEXTTOKEN, DLG_KEY_HANDLER, DLG_KEY_EVENT, DLG_KEY_STARTPROC, DLG_KEY_ENDPROC, DLG_KEY_NEXTSLOT,
    DLG_KEY_PANEL_ITEM, DLG_KEY_BUTTON_ITEM, DLG_KEY_SLIDER_ITEM, DLG_KEY_TEXTBOX_ITEM, DLG_KEY_EDITBOX_ITEM,
    DLG_KEY_LISTBOX_ITEM, DLG_KEY_COMBOBOX_ITEM, DLG_KEY_HSCROLLBAR_ITEM, DLG_KEY_VSCROLLBAR_ITEM, DLG_KEY_HELPTEXT,
    DLG_KEY_HELPFONT, DLG_KEY_HELPBGD, DLG_KEY_HELPOPACITY, DLG_KEY_HELPBGDCOLOR, DLG_KEY_MOVEABLE,
    DLG_KEY_HELPUSETOKEN, DLG_KEY_TAB_STOP, DLG_KEY_UNSELECTABLE, DLG_KEY_MODAL, DLG_KEY_TOPDOWNSORT,
    kDlgBaseKeyCount
};

extern const DlgKeyRow kDlgItemKeys[kDlgBaseKeyCount];

// The class keys from 54 on, for the widget classes that read them.
inline constexpr const char16_t* kDlgButtonKeys[] = {u"BUTTON_REPEATING", u"BUTTON_DONNOTUSEDEAFULTSOUND",
                                                     u"BUTTON_GROUPID"};
inline constexpr const char16_t* kDlgEditboxKeys[] = {u"EDITBOX_MASK_TEXT"};
inline constexpr const char16_t* kDlgSliderKeys[] = {u"SLIDER_HORIZONTAL", u"SLIDER_SHOWTICKS",
                                                     u"SLIDER_PROGRESSBAR", u"SLIDER_TICKFREQ",
                                                     u"SLIDER_MINRANGE",   u"SLIDER_MAXRANGE",
                                                     u"SLIDER_GRAPHIC"};
