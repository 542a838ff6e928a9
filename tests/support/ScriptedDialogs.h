#pragma once

#include "dialogs/DialogBackend.h"
#include "support/Printers.h"

#include <QString>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

// Answers the standard dialogs from a script and keeps a copy of every record as it was handed
// over, for assertions. Installs itself as the dialog backend for its lifetime. A dialog that
// the script did not expect fails the test and is cancelled, so a test never hangs on it.
class ScriptedDialogs : public platform::DialogBackend {
public:
    // Each answer may change the record and returns the dialog's result; it may also throw to
    // play a dialog that cannot be shown.
    using OpenAnswer = std::function<int(platform::OpenFileNameRecord&)>;
    using ColorAnswer = std::function<int(platform::ChooseColorRecord&)>;
    using FontAnswer = std::function<int(platform::ChooseFontRecord&)>;
    using IconAnswer = std::function<int(platform::PickIconRecord&)>;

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
    void expectColorChoice(quint32 rgb);
    void expectColorCancel();
    void expectFont(FontAnswer answer) { m_font.push_back(std::move(answer)); }
    void expectFontCancel();
    void expectIcon(IconAnswer answer) { m_icon.push_back(std::move(answer)); }
    void expectIconChoice(const QString& path, qint32 index);
    void expectIconCancel();

    void setLogPixelsY(int dpi) { m_logPixelsY = dpi; }

    // The records as each dialog received them (the font record's face block copied in).
    const std::vector<platform::OpenFileNameRecord>& opens() const { return m_opens; }
    const std::vector<platform::OpenFileNameRecord>& previews() const { return m_previews; }
    const std::vector<platform::ChooseColorRecord>& colors() const { return m_colors; }
    const std::vector<platform::ChooseFontRecord>& fonts() const { return m_fonts; }
    const std::vector<platform::LogFontRecord>& logFonts() const { return m_logFonts; }
    const std::vector<platform::PickIconRecord>& icons() const { return m_icons; }
    // The icon index each picker started on.
    const std::vector<qint32>& iconIndexes() const { return m_iconIndexes; }

    int getOpenFileName(platform::OpenFileNameRecord& ofn) override;
    int getOpenFileNamePreview(platform::OpenFileNameRecord& ofn) override;
    int chooseColor(platform::ChooseColorRecord& cc) override;
    int chooseFont(platform::ChooseFontRecord& cf) override;
    int pickIconDlg(platform::PickIconRecord& pick) override;
    int logPixelsY(qint32 hwnd) override;

private:
    std::deque<OpenAnswer> m_open;
    std::deque<OpenAnswer> m_preview;
    std::deque<ColorAnswer> m_color;
    std::deque<FontAnswer> m_font;
    std::deque<IconAnswer> m_icon;
    std::vector<platform::OpenFileNameRecord> m_opens;
    std::vector<platform::OpenFileNameRecord> m_previews;
    std::vector<platform::ChooseColorRecord> m_colors;
    std::vector<platform::ChooseFontRecord> m_fonts;
    std::vector<platform::LogFontRecord> m_logFonts;
    std::vector<platform::PickIconRecord> m_icons;
    std::vector<qint32> m_iconIndexes;
    int m_logPixelsY = 96;
};
