#pragma once

// Resource and control numbers of trelvy.exe's main window; read by the resource compiler as
// well as by the C++ code. The settings window's numbers are 200 to 399.

// The dialog template of frmMain, the program's icon.
#define IDD_FRMMAIN 100
#define IDI_TRELVY 101
// frmMain's window class, its own so that another copy of the program can find it.
#define FRMMAIN_CLASS "TrelvyMainWindow"

// frmMain's controls, in tab order.
#define IDC_LBL_1 110
#define IDC_CBOSETNAME 111
#define IDC_CMDCHANGE 112
#define IDC_CMDSET 113
#define IDC_LBLVERSION_0 114
#define IDC_LBLVERSION_1 115

// frmMain's layout in twips, a row of the design's table each: (left, top, width, height); the
// window's client area 3900 by 1440. The template takes them through DialogUnits.h, the window
// places its controls from them in pixels when it is made.
#define FRMMAIN_WIDTH 3900
#define FRMMAIN_HEIGHT 1440
#define LBL_1_TWIPS (240, 240, 975, 195)
#define CBOSETNAME_TWIPS (1260, 180, 2415, 300)
#define CMDCHANGE_TWIPS (1680, 600, 975, 375)
#define CMDSET_TWIPS (2700, 600, 975, 375)
// The version labels are sized to their text when the window opens.
#define LBLVERSION_0_TWIPS (60, 1080, 3780, 360)
#define LBLVERSION_1_TWIPS (75, 1095, 3780, 360)
