// Every widget class the dialog manager makes by kind number (0 panel,
// 1 button, 2 slider, 3 text box, 4 edit box, 5 list box, 6 combo box), the
// scroll bars items make for themselves and the balloon window.
#pragma once

#include "dialog/DlgButton.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgScrollBar.h"
#include "dialog/DlgSlider.h"
#include "dialog/DlgTextBox.h"
