#pragma once

// The control IDs of trelvy.exe's windows under the design's names. The main window's and the
// settings window's headers both name their list IDC_CBOSETNAME, so each header's IDs are taken
// into a namespace of their own before the next one is read.
#include "ui/win32/resource.h"

namespace e2e::frmMain {
inline constexpr int cboSetName = IDC_CBOSETNAME;
inline constexpr int cmdChange = IDC_CMDCHANGE;
inline constexpr int cmdSet = IDC_CMDSET;
inline constexpr int lblVersion0 = IDC_LBLVERSION_0;
inline constexpr int lblVersion1 = IDC_LBLVERSION_1;
} // namespace e2e::frmMain

#undef IDC_CBOSETNAME
#include "ui/win32/SettingsIds.h"

namespace e2e::frmSet {
inline constexpr int txtWWWC = IDC_TXTWWWC;
inline constexpr int cmdRef = IDC_CMDREF;
inline constexpr int cboSetName = IDC_CBOSETNAME;
inline constexpr int cmdMenu = IDC_CMDMENU;
inline constexpr int chkUseProxy = IDC_CHKUSEPROXY;
inline constexpr int txtServer = IDC_TXTSERVER;
inline constexpr int txtPort = IDC_TXTPORT;
inline constexpr int chkUseChach = IDC_CHKUSECHACH;
inline constexpr int chkUsePass = IDC_CHKUSEPASS;
inline constexpr int txtUser = IDC_TXTUSER;
inline constexpr int txtPass = IDC_TXTPASS;
inline constexpr int cmdOK = IDC_CMDOK;
inline constexpr int cmdCancel = IDC_CMDCANCEL;
inline constexpr int cmdCange = IDC_CMDCANGE;
// mnuProfileItem(0), (1) and (3): rename, delete, add.
inline constexpr int mnuRename = IDM_PROFILEITEM_0;
inline constexpr int mnuDelete = IDM_PROFILEITEM_1;
inline constexpr int mnuAdd = IDM_PROFILEITEM_3;
} // namespace e2e::frmSet

// The input box of rename and add.
namespace e2e::inputBox {
inline constexpr int prompt = IDC_INPUTPROMPT;
inline constexpr int text = IDC_INPUTTEXT;
inline constexpr int ok = IDC_INPUTOK;
inline constexpr int cancel = IDC_INPUTCANCEL;
} // namespace e2e::inputBox

// The common open-file dialog (Windows' own IDs): the file name box and its OK and Cancel.
namespace e2e::openFile {
inline constexpr int fileName = 0x047C;    // cmb13, the name box of the Explorer-style dialog
inline constexpr int fileNameOld = 0x0480; // edt1, the older dialog's
} // namespace e2e::openFile
