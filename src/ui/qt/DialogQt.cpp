#include "ui/qt/DialogQt.h"

#include "ui/qt/DialogFontPicker.h"
#include "ui/qt/DialogIconPicker.h"
#include "ui/qt/DialogOwner.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <cmath>

namespace ui::qt {

namespace {

// The initial name as the user should see it: clsDialog pads it with blanks up to the size of
// its buffer, and those blanks are no part of the name.
QString initialName(core::TextView buffer) {
    QString name = textBeforeNul(buffer);
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1) == QLatin1Char(' '))
        --end;
    name.truncate(end);
    return name;
}

void showPreview(QLabel* pane, const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        pane->clear();
        return;
    }
    const QSize box =
        pane->contentsRect().size().boundedTo(QSize(1024, 1024)).expandedTo(QSize(16, 16));
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        const QSize full = reader.size();
        // Decoding straight to the pane's size keeps large photographs cheap.
        if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
            reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (!image.isNull()) {
            if (image.width() > box.width() || image.height() > box.height())
                image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pane->setPixmap(QPixmap::fromImage(image));
            return;
        }
    }
    pane->setText(info.fileName() + QLatin1Char('\n') +
                  QStringLiteral("%1 バイト").arg(QLocale().toString(info.size())));
}

void addPreviewPane(QFileDialog& dialog) {
    auto* pane = new QLabel(&dialog);
    pane->setObjectName(QStringLiteral("previewPane"));
    pane->setFrameShape(QFrame::StyledPanel);
    pane->setAlignment(Qt::AlignCenter);
    pane->setTextFormat(Qt::PlainText); // a file's name is no markup
    pane->setWordWrap(true);
    pane->setFixedSize(200, 200);
    // The non-native dialog lays itself out in a grid; the pane takes a column of its own.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane,
                     [pane](const QString& path) { showPreview(pane, path); });
    // A typed name is previewed too once it names a file of the shown directory.
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        QObject::connect(edit, &QLineEdit::textChanged, pane, [pane, &dialog](const QString& text) {
            const QString name = text.trimmed();
            showPreview(pane, name.isEmpty() ? QString()
                                             : QDir(dialog.directory()).absoluteFilePath(name));
        });
    }
}

int runFileDialog(core::OpenFileNameRecord& ofn, bool preview) {
    QFileDialog dialog(widgetForHandle(ofn.hwndOwner));
    dialog.setObjectName(preview ? QStringLiteral("previewFileDialog")
                                 : QStringLiteral("openFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Without "must exist" the open dialog takes any name the user types, as the platform's does.
    dialog.setFileMode((ofn.Flags & core::ofnFileMustExist) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    const QString title = textBeforeNul(ofn.lpstrTitle);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("開く") : title);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));

    const QStringList filters = nameFiltersFromPairs(QString::fromStdU16String(ofn.lpstrFilter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index counts from 1; 0 means the first pair.
        const qsizetype index = ofn.nFilterIndex >= 1 ? ofn.nFilterIndex - 1 : 0;
        dialog.selectNameFilter(filters.value(index, filters.first()));
    }

    const QString name = initialName(ofn.lpstrFile);
    const QString dir = textBeforeNul(ofn.lpstrInitialDir);
    if (!name.isEmpty() && QDir::isAbsolutePath(name)) {
        // A full path, such as the previous choice, opens in its own directory.
        const QFileInfo info(name);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        if (!dir.isEmpty())
            dialog.setDirectory(dir);
        if (!name.isEmpty())
            dialog.selectFile(name);
    }
    if (preview)
        addPreviewPane(dialog);

    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return 0;
    const QString path = QDir::toNativeSeparators(chosen.first());
    ofn.lpstrFile = nulEnded(path);
    ofn.lpstrFileTitle = nulEnded(QFileInfo(chosen.first()).fileName());
    return 1;
}

} // namespace

QString textBeforeNul(core::TextView buffer) {
    const core::TextView text = buffer.substr(0, buffer.find(u'\0'));
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

core::Text nulEnded(const QString& text) {
    core::Text buffer = text.toStdU16String();
    buffer.push_back(u'\0');
    return buffer;
}

QStringList nameFiltersFromPairs(const QString& pairs) {
    QStringList filters;
    const QStringList items = pairs.split(QChar(0));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString& description = items.at(i);
        // An empty description ends the list: the pairs end with two NULs in a row.
        if (description.isEmpty())
            break;
        QStringList patterns;
        for (const QString& part : items.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = part.trimmed();
            if (pattern.isEmpty())
                continue;
            patterns.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty())
            continue;
        // The pattern list in parentheses is what QFileDialog filters by; it hides it and shows
        // the description alone.
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

QColor colorFromColorRef(quint32 colorRef) {
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

quint32 colorRefFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

int QtDialogBackend::getOpenFileName(core::OpenFileNameRecord& ofn) {
    return runFileDialog(ofn, false);
}

int QtDialogBackend::getOpenFileNamePreview(core::OpenFileNameRecord& ofn) {
    return runFileDialog(ofn, true);
}

int QtDialogBackend::chooseColor(core::ChooseColorRecord& cc) {
    // The custom colours are shared by every QColorDialog of the process; each call brings its
    // own and takes back what the user left there.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, colorFromColorRef(cc.lpCustColors[size_t(i)]));
    QColorDialog dialog(widgetForHandle(cc.hwndOwner));
    dialog.setObjectName(QStringLiteral("colorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("色の設定"));
    dialog.setCurrentColor((cc.Flags & core::ccRgbInit) ? colorFromColorRef(cc.rgbResult)
                                                        : QColor(Qt::black));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i)
        cc.lpCustColors[size_t(i)] = colorRefFromColor(QColorDialog::customColor(i));
    if (!accepted)
        return 0;
    cc.rgbResult = colorRefFromColor(dialog.selectedColor());
    return 1;
}

int QtDialogBackend::chooseFont(core::ChooseFontRecord& cf) {
    return runFontPicker(cf, logPixelsY(cf.hwndOwner));
}

int QtDialogBackend::pickIconDlg(core::PickIconRecord& pick) {
    return runIconPicker(pick);
}

int QtDialogBackend::logPixelsY(core::WindowId hwnd) {
    const QWidget* owner = widgetForHandle(hwnd);
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 0.0;
    return dpi > 0 ? int(std::lround(dpi)) : 96;
}

int QtDialogBackend::getVersionEx(core::OsVersionInfo& info) {
    constexpr std::uint32_t osVersionInfoSize = 148;
    if (info.dwOSVersionInfoSize != osVersionInfoSize)
        return 0;
    info.dwPlatformId = core::platformWin32Nt;
    return 1;
}

} // namespace ui::qt
