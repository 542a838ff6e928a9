#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The standard dialogs (open file, preview open, colour, font, icon) as plain records and one
// backend interface, so that clsDialog fills the same members it would hand to the platform and
// tests can answer every dialog from a script instead of a real window.
//
// Texts travel as QString. Where the platform takes a NUL-ended character buffer the QString
// holds the whole buffer, NULs included; a backend reads a text up to its first NUL and writes
// its answer followed by a NUL.
namespace platform {

// Open-file flags that the Qt backend honours.
constexpr quint32 OFN_HIDEREADONLY = 0x4;
constexpr quint32 OFN_FILEMUSTEXIST = 0x1000;
constexpr quint32 OFN_EXPLORER = 0x80000;

// Colour and font flags.
constexpr quint32 CC_RGBINIT = 0x1;
constexpr quint32 CF_SCREENFONTS = 0x1;
constexpr quint32 CF_PRINTERFONTS = 0x2;
constexpr quint32 CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr quint32 CF_LIMITSIZE = 0x2000;

// Platform ids of the version query.
constexpr quint32 VER_PLATFORM_WIN32s = 0;
constexpr quint32 VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr quint32 VER_PLATFORM_WIN32_NT = 2;

// Open-file request of the open dialog and its preview variant.
struct OpenFileNameRecord {
    quint32 lStructSize = 0;
    qint32 hwndOwner = 0;
    // Pairs of description and pattern, each item ended by a NUL, the list by one more NUL.
    QString lpstrFilter;
    qint32 nFilterIndex = 0;
    // In: the initial name, possibly padded with blanks up to the buffer's size.
    // Out: the chosen full path followed by a NUL (whole, even when longer than nMaxFile).
    QString lpstrFile;
    qint32 nMaxFile = 0;
    QString lpstrFileTitle; // out: the chosen file's name without its directory
    qint32 nMaxFileTitle = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    quint32 Flags = 0;
};

// Colours are Windows colour values: red in the low byte, then green, then blue.
struct ChooseColorRecord {
    quint32 lStructSize = 0;
    qint32 hwndOwner = 0;
    quint32 rgbResult = 0;
    // The dialog's sixteen custom colours, read and written by the dialog.
    std::array<quint32, 16> lpCustColors{};
    quint32 Flags = 0;
};

constexpr int LF_FACESIZE = 32;

struct LogFontRecord {
    qint32 lfHeight = 0;
    qint32 lfWidth = 0;
    qint32 lfWeight = 0;
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    // LF_FACESIZE characters: the face name, a NUL, then padding.
    QString lfFaceName;
};

struct ChooseFontRecord {
    quint32 lStructSize = 0;
    qint32 hwndOwner = 0;
    // In and out: the font that the dialog starts on and the one chosen.
    LogFontRecord* lpLogFont = nullptr;
    qint32 iPointSize = 0; // tenths of a point
    quint32 Flags = 0;
    quint32 rgbColors = 0;
    qint32 nSizeMin = 0;
    qint32 nSizeMax = 0;
};

// The icon picker's arguments: a path buffer of MAX_PATH characters and the icon's index, which
// the picker reads as the initial selection and writes when an icon is chosen.
constexpr int MAX_PATH = 260;

struct PickIconRecord {
    qint32 hwndOwner = 0;
    QString pszIconPath;
    // True when the buffer travels as UTF-16, false when it travels in the ANSI code page.
    bool unicode = true;
    qint32* piIconIndex = nullptr;
};

struct OsVersionInfo {
    quint32 dwOSVersionInfoSize = 0;
    quint32 dwPlatformId = 0;
};

// One method per dialog. Each shows its dialog modally to the record's owner window and returns
// non-zero when the user confirmed (the font dialog returns 1), 0 on a cancel or a failure that
// the dialog reports itself. A dialog that cannot be shown at all throws.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual int getOpenFileName(OpenFileNameRecord& ofn) = 0;
    virtual int getOpenFileNamePreview(OpenFileNameRecord& ofn) = 0;
    virtual int chooseColor(ChooseColorRecord& cc) = 0;
    virtual int chooseFont(ChooseFontRecord& cf) = 0;
    virtual int pickIconDlg(PickIconRecord& pick) = 0;
    // Pixels per logical inch along the height of the owner window's screen (96 when unknown).
    virtual int logPixelsY(qint32 hwnd) = 0;
};

// Replaces the backend in use (not owned); nullptr goes back to the Qt dialogs.
void setDialogBackend(DialogBackend* backend);
DialogBackend& dialogBackend();

// The text of a character buffer: everything before its first NUL.
QString textBeforeNul(const QString& buffer);

// Fills dwPlatformId when dwOSVersionInfoSize is the record's size (148) and returns non-zero;
// otherwise leaves the record alone and returns 0.
int getVersionEx(OsVersionInfo& info);

// This system answers VER_PLATFORM_WIN32_NT: its dialogs take Unicode text. Tests may pretend
// to be another platform; a negative id makes the query fail.
void setPlatformIdForTesting(int platformId);
void resetPlatformIdForTesting();

} // namespace platform
