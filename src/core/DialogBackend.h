#pragma once

#include "core/Text.h"

#include <array>
#include <cstdint>

// The standard dialogs (open file, preview open, colour, font, icon) as plain records and one
// backend interface, so that clsDialog fills the same members it would hand to the platform,
// each front end shows them with its own dialogs, and tests answer them from a script.
//
// Where the platform takes a NUL-ended character buffer the Text holds the whole buffer, NULs
// included; a backend reads a text up to its first NUL and writes its answer followed by a NUL.
namespace core {

// The flags and ids of the Windows records, under names of their own (windows.h defines the
// originals as macros).

// Open-file flags.
inline constexpr std::uint32_t ofnHideReadOnly = 0x4;
inline constexpr std::uint32_t ofnFileMustExist = 0x1000;
inline constexpr std::uint32_t ofnExplorer = 0x80000;

// Colour and font flags.
inline constexpr std::uint32_t ccRgbInit = 0x1;
inline constexpr std::uint32_t cfScreenFonts = 0x1;
inline constexpr std::uint32_t cfPrinterFonts = 0x2;
inline constexpr std::uint32_t cfInitToLogFontStruct = 0x40;
inline constexpr std::uint32_t cfLimitSize = 0x2000;

// Platform ids of the version query.
inline constexpr std::uint32_t platformWin32s = 0;
inline constexpr std::uint32_t platformWin32Windows = 1;
inline constexpr std::uint32_t platformWin32Nt = 2;

// A window handle as the records carry it, 32 bits as the design has it: a front end's own
// number for its window (a Win32 handle's significant bits).
using WindowId = std::int32_t;

// Open-file request of the open dialog and its preview variant.
struct OpenFileNameRecord {
    std::uint32_t lStructSize = 0;
    WindowId hwndOwner = 0;
    // Pairs of description and pattern, each item ended by a NUL, the list by one more NUL.
    Text lpstrFilter;
    std::int32_t nFilterIndex = 0;
    // In: the initial name, possibly padded with blanks up to the buffer's size.
    // Out: the chosen full path followed by a NUL.
    Text lpstrFile;
    std::int32_t nMaxFile = 0;
    Text lpstrFileTitle; // out: the chosen file's name without its directory
    std::int32_t nMaxFileTitle = 0;
    Text lpstrInitialDir;
    Text lpstrTitle;
    std::uint32_t Flags = 0;
};

// Colours are Windows colour values: red in the low byte, then green, then blue.
struct ChooseColorRecord {
    std::uint32_t lStructSize = 0;
    WindowId hwndOwner = 0;
    std::uint32_t rgbResult = 0;
    // The dialog's sixteen custom colours, read and written by the dialog.
    std::array<std::uint32_t, 16> lpCustColors{};
    std::uint32_t Flags = 0;
};

inline constexpr int faceNameSize = 32;

struct LogFontRecord {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    // faceNameSize characters: the face name, a NUL, then padding.
    Text lfFaceName;
};

struct ChooseFontRecord {
    std::uint32_t lStructSize = 0;
    WindowId hwndOwner = 0;
    // In and out: the font that the dialog starts on and the one chosen.
    LogFontRecord* lpLogFont = nullptr;
    std::int32_t iPointSize = 0; // tenths of a point
    std::uint32_t Flags = 0;
    std::uint32_t rgbColors = 0;
    std::int32_t nSizeMin = 0;
    std::int32_t nSizeMax = 0;
};

// The icon picker's arguments: a path buffer of iconPathSize characters and the icon's index, which
// the picker reads as the initial selection and writes when an icon is chosen.
inline constexpr int iconPathSize = 260;

struct PickIconRecord {
    WindowId hwndOwner = 0;
    Text pszIconPath;
    // True when the buffer travels as UTF-16, false when it travels in the ANSI code page.
    bool unicode = true;
    std::int32_t* piIconIndex = nullptr;
};

struct OsVersionInfo {
    std::uint32_t dwOSVersionInfoSize = 0;
    std::uint32_t dwPlatformId = 0;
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
    virtual int logPixelsY(WindowId hwnd) = 0;
    // Fills dwPlatformId when dwOSVersionInfoSize is the record's size (148) and returns
    // non-zero; otherwise leaves the record alone and returns 0.
    virtual int getVersionEx(OsVersionInfo& info) = 0;
};

// The text of a character buffer: everything before its first NUL.
Text textBeforeNul(TextView buffer);

} // namespace core
