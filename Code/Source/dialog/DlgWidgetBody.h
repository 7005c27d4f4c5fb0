// The four constructors every widget class has, and its kind and class word.
// A widget's own defaults go in its InitClassDefaults, which the constructors
// run after the base defaults; what depends on the first rectangle goes in
// OnPlaced.
#pragma once

#include "dialog/DlgItem.h"

#define DLG_WIDGET_BODY(Class, Kind, Word)                                                              \
public:                                                                                                 \
    explicit Class(const RECT* pRect = nullptr) : DlgItem(pRect) { InitClassDefaults(); }               \
    Class(DlgSys* pDlgSys, const RECT* pRect) : DlgItem(pDlgSys, pRect)                                 \
    {                                                                                                   \
        InitClassDefaults();                                                                            \
        Attach(pDlgSys, pRect);                                                                         \
        OnPlaced();                                                                                     \
    }                                                                                                   \
    Class(const Class& other, DlgSys* pDlgSys, const POINT* pOffset, bool bFresh)                       \
        : DlgItem(other, pDlgSys, pOffset, bFresh)                                                      \
    {                                                                                                   \
        InitClassDefaults();                                                                            \
        CopyClassFields(other);                                                                         \
    }                                                                                                   \
    int32_t GetItemType() const override { return Kind; }                                               \
    void ClassHook() override {}                                                                        \
    const char16_t* GetTypeName() const override { return Word; }

class ResBitmap;

// A named picture of the interface resources of the item's dialog manager
// (the global one for an unowned item), referenced on its first use and kept;
// null when there is none.
ResItem* DlgFindWidgetGraphic(const DlgItem* pItem, const char16_t* pName);
// Draws cell i of a horizontal strip (cells of the bitmap's border width and
// height, less its gutter) stretched into the rectangle.
bool DlgDrawStripCell(ResBitmap* pBitmap, int32_t iCell, const RECT& rect);
