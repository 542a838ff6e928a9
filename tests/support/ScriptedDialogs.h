#pragma once

#include "support/Printers.h"
#include "ui/qt/InstalledDialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

// Answers the standard dialogs from a script and keeps a copy of every record as it was handed
// over, for assertions. Installs itself as the dialog backend for its lifetime. A dialog that
// the script did not expect fails the test and is cancelled, so a test never hangs on it.
class ScriptedDialogs : public core::DialogBackend {
public:
    // Each answer may change the record and returns the dialog's result; it may also throw to
    // play a dialog that cannot be shown.
    using OpenAnswer = std::function<int(core::OpenFileNameRecord&)>;
    using ColorAnswer = std::function<int(core::ChooseColorRecord&)>;
    using FontAnswer = std::function<int(core::ChooseFontRecord&)>;
    using IconAnswer = std::function<int(core::PickIconRecord&)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void expectOpen(OpenAnswer answer) { m_open.push_back(std::move(answer)); }
    void expectOpenChoice(const QString& path);
    void expectOpenCancel();
    void expectOpenFailure(); // the dialog cannot be shown: the backend throws
    void expectPreview(OpenAnswer answer) { m_preview.push_back(std::move(answer)); }
    void expectPreviewChoice(const QString& path);
    void expectPreviewCancel();
    void expectColor(ColorAnswer answer) { m_color.push_back(std::move(answer)); }
    void expectColorChoice(std::uint32_t rgb);
    void expectColorCancel();
    void expectFont(FontAnswer answer) { m_font.push_back(std::move(answer)); }
    void expectFontCancel();
    void expectIcon(IconAnswer answer) { m_icon.push_back(std::move(answer)); }
    void expectIconChoice(const QString& path, std::int32_t index);
    void expectIconCancel();

    void setLogPixelsY(int dpi) { m_logPixelsY = dpi; }
    // The platform the version query answers (core::platformWin32Nt unless set); a negative id
    // makes the query fail.
    void setPlatformId(int platformId) { m_platformId = platformId; }

    // The records as each dialog received them (the font record's face block copied in).
    const std::vector<core::OpenFileNameRecord>& opens() const { return m_opens; }
    const std::vector<core::OpenFileNameRecord>& previews() const { return m_previews; }
    const std::vector<core::ChooseColorRecord>& colors() const { return m_colors; }
    const std::vector<core::ChooseFontRecord>& fonts() const { return m_fonts; }
    const std::vector<core::LogFontRecord>& logFonts() const { return m_logFonts; }
    const std::vector<core::PickIconRecord>& icons() const { return m_icons; }
    // The icon index each picker started on.
    const std::vector<std::int32_t>& iconIndexes() const { return m_iconIndexes; }

    int getOpenFileName(core::OpenFileNameRecord& ofn) override;
    int getOpenFileNamePreview(core::OpenFileNameRecord& ofn) override;
    int chooseColor(core::ChooseColorRecord& cc) override;
    int chooseFont(core::ChooseFontRecord& cf) override;
    int pickIconDlg(core::PickIconRecord& pick) override;
    int logPixelsY(core::WindowId hwnd) override;
    int getVersionEx(core::OsVersionInfo& info) override;

private:
    std::deque<OpenAnswer> m_open;
    std::deque<OpenAnswer> m_preview;
    std::deque<ColorAnswer> m_color;
    std::deque<FontAnswer> m_font;
    std::deque<IconAnswer> m_icon;
    std::vector<core::OpenFileNameRecord> m_opens;
    std::vector<core::OpenFileNameRecord> m_previews;
    std::vector<core::ChooseColorRecord> m_colors;
    std::vector<core::ChooseFontRecord> m_fonts;
    std::vector<core::LogFontRecord> m_logFonts;
    std::vector<core::PickIconRecord> m_icons;
    std::vector<std::int32_t> m_iconIndexes;
    int m_logPixelsY = 96;
    int m_platformId = static_cast<int>(core::platformWin32Nt);
};
