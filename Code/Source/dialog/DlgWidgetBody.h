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
