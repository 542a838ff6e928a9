#pragma once

// Resource and control ids of the settings window, its profile menu and the input box, shared by
// the .rc templates and the code (and the tests, which find controls by them). 200 to 399 belong
// to these windows.

// Templates.
#define IDD_FRMSET 200
#define IDD_INPUTBOX 201
#define IDM_PROFILE 202

// frmSet's controls, in tab order.
#define IDC_LBLPATH 210
#define IDC_TXTWWWC 211
#define IDC_CMDREF 212
#define IDC_LBL_1_0 213
#define IDC_CBOSETNAME 214
#define IDC_CMDMENU 215
#define IDC_LIN3D 216
#define IDC_CHKUSEPROXY 217
#define IDC_LBL_1_1 218
#define IDC_TXTSERVER 219
#define IDC_LBL_1_2 220
#define IDC_TXTPORT 221
#define IDC_CHKUSECHACH 222
#define IDC_CHKUSEPASS 223
#define IDC_LBL_1_3 224
#define IDC_TXTUSER 225
#define IDC_LBL_1_4 226
#define IDC_TXTPASS 227
#define IDC_CMDOK 228
#define IDC_CMDCANCEL 229
#define IDC_CMDCANGE 230

// The items of the profile menu: mnuProfileItem(0), (1), (3) and (4); (2) is its separator.
#define IDM_PROFILEITEM_0 240
#define IDM_PROFILEITEM_1 241
#define IDM_PROFILEITEM_3 243
#define IDM_PROFILEITEM_4 244

// The input box.
#define IDC_INPUTPROMPT 300
#define IDC_INPUTTEXT 301
#define IDC_INPUTOK 302
#define IDC_INPUTCANCEL 303
