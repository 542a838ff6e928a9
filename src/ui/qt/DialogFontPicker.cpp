#include "ui/qt/DialogFontPicker.h"

#include "ui/qt/DialogOwner.h"
#include "ui/qt/DialogQt.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ui::qt {

namespace {

const QList<int> kUsualSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A range wider than this is not listed size by size.
constexpr qint64 kLongestList = 200;

struct FontChoice {
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

class FontPickerDialog : public QDialog {
public:
    FontPickerDialog(QWidget* parent, const QList<int>& sizes) : QDialog(parent) {
        setObjectName(QStringLiteral("fontDialog"));
        setWindowTitle(QStringLiteral("フォント"));
        m_families = new QListWidget(this);
        m_families->setObjectName(QStringLiteral("familyList"));
        m_families->addItems(QFontDatabase::families());
        m_sizes = new QListWidget(this);
        m_sizes->setObjectName(QStringLiteral("sizeList"));
        for (int size : sizes)
            m_sizes->addItem(QString::number(size));
        m_bold = makeCheck("boldCheck", "太字");
        m_italic = makeCheck("italicCheck", "斜体");
        m_underline = makeCheck("underlineCheck", "下線");
        m_strikeOut = makeCheck("strikeOutCheck", "取り消し線");
        m_sample = new QLabel(QStringLiteral("AaBbYyZz あア亜"), this);
        m_sample->setObjectName(QStringLiteral("sample"));
        m_sample->setAlignment(Qt::AlignCenter);
        m_sample->setFrameShape(QFrame::StyledPanel);
        m_sample->setMinimumHeight(60);
        m_buttons = new QDialogButtonBox(this);
        m_ok = m_buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        m_buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);

        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(QStringLiteral("フォント名:"), this), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("サイズ:"), this), 0, 1);
        grid->addWidget(m_families, 1, 0, 5, 1);
        grid->addWidget(m_sizes, 1, 1, 5, 1);
        grid->addWidget(m_bold, 1, 2);
        grid->addWidget(m_italic, 2, 2);
        grid->addWidget(m_underline, 3, 2);
        grid->addWidget(m_strikeOut, 4, 2);
        grid->addWidget(m_sample, 6, 0, 1, 3);
        grid->addWidget(m_buttons, 7, 0, 1, 3);
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 1);

        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_families, &QListWidget::currentRowChanged, this, [this] { update(); });
        connect(m_sizes, &QListWidget::currentRowChanged, this, [this] { update(); });
        for (QCheckBox* box : {m_bold, m_italic, m_underline, m_strikeOut})
            connect(box, &QCheckBox::toggled, this, [this] { update(); });
        update();
    }

    void setChoice(const FontChoice& choice) {
        const auto found = m_families->findItems(choice.family, Qt::MatchFixedString);
        if (!choice.family.isEmpty() && !found.isEmpty())
            m_families->setCurrentItem(found.first());
        // The nearest size offered.
        int best = -1;
        for (int row = 0; row < m_sizes->count(); ++row) {
            if (best < 0 || std::abs(sizeAt(row) - choice.pointSize) <
                                std::abs(sizeAt(best) - choice.pointSize))
                best = row;
        }
        if (best >= 0)
            m_sizes->setCurrentRow(best);
        m_bold->setChecked(choice.bold);
        m_italic->setChecked(choice.italic);
        m_underline->setChecked(choice.underline);
        m_strikeOut->setChecked(choice.strikeOut);
        update();
    }

    FontChoice choice() const {
        FontChoice c;
        if (const QListWidgetItem* item = m_families->currentItem())
            c.family = item->text();
        c.pointSize = m_sizes->currentRow() >= 0 ? sizeAt(m_sizes->currentRow()) : 0;
        c.bold = m_bold->isChecked();
        c.italic = m_italic->isChecked();
        c.underline = m_underline->isChecked();
        c.strikeOut = m_strikeOut->isChecked();
        return c;
    }

private:
    QCheckBox* makeCheck(const char* name, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    }

    int sizeAt(int row) const { return m_sizes->item(row)->text().toInt(); }

    // A font is complete with a family and a size; only then can it be confirmed.
    void update() {
        const FontChoice c = choice();
        m_ok->setEnabled(!c.family.isEmpty() && c.pointSize > 0);
        QFont font(c.family.isEmpty() ? m_sample->font().family() : c.family);
        font.setPointSize(std::clamp(c.pointSize > 0 ? c.pointSize : 10, 1, 72));
        font.setBold(c.bold);
        font.setItalic(c.italic);
        font.setUnderline(c.underline);
        font.setStrikeOut(c.strikeOut);
        m_sample->setFont(font);
    }

    QListWidget* m_families = nullptr;
    QListWidget* m_sizes = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QCheckBox* m_strikeOut = nullptr;
    QLabel* m_sample = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace

QList<int> fontSizesOffered(qint32 nSizeMin, qint32 nSizeMax, bool limited) {
    if (!limited)
        return kUsualSizes;
    const qint64 low = std::max<qint64>(1, std::min(nSizeMin, nSizeMax));
    const qint64 high = std::max(nSizeMin, nSizeMax);
    QList<int> sizes;
    if (high < low)
        return sizes;
    if (high - low < kLongestList) {
        for (qint64 size = low; size <= high; ++size)
            sizes.append(int(size));
        return sizes;
    }
    sizes.append(int(low));
    for (int size : kUsualSizes) {
        if (size > low && size < high)
            sizes.append(size);
    }
    sizes.append(int(high));
    return sizes;
}

int runFontPicker(core::ChooseFontRecord& cf, int logPixelsY) {
    core::LogFontRecord fallback;
    core::LogFontRecord& logFont = cf.lpLogFont ? *cf.lpLogFont : fallback;
    const int dpi = logPixelsY > 0 ? logPixelsY : 96;

    FontChoice start;
    if (cf.Flags & core::cfInitToLogFontStruct) {
        start.family = textBeforeNul(logFont.lfFaceName);
        start.bold = logFont.lfWeight >= 700;
        start.italic = logFont.lfItalic != 0;
        start.underline = logFont.lfUnderline != 0;
        start.strikeOut = logFont.lfStrikeOut != 0;
    }
    if ((cf.Flags & core::cfInitToLogFontStruct) && logFont.lfHeight != 0)
        start.pointSize = int(std::lround(std::abs(double(logFont.lfHeight)) * 72.0 / dpi));
    else
        start.pointSize = cf.iPointSize / 10;

    FontPickerDialog dialog(
        widgetForHandle(cf.hwndOwner),
        fontSizesOffered(cf.nSizeMin, cf.nSizeMax, cf.Flags & core::cfLimitSize));
    dialog.setChoice(start);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const FontChoice chosen = dialog.choice();
    if (chosen.family.isEmpty() || chosen.pointSize <= 0)
        return 0;
    // Character height, given as a negative cell height as the platform's font dialog does.
    logFont.lfHeight = -int(std::lround(double(chosen.pointSize) * dpi / 72.0));
    logFont.lfWeight = chosen.bold ? 700 : 400;
    logFont.lfItalic = chosen.italic ? 1 : 0;
    logFont.lfUnderline = chosen.underline ? 1 : 0;
    logFont.lfStrikeOut = chosen.strikeOut ? 1 : 0;
    logFont.lfFaceName = chosen.family.left(core::faceNameSize - 1)
                             .leftJustified(core::faceNameSize, QChar(0))
                             .toStdU16String();
    cf.iPointSize = chosen.pointSize * 10;
    return 1;
}

} // namespace ui::qt
