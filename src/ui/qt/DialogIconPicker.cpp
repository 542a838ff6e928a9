#include "ui/qt/DialogIconPicker.h"

#include "ui/qt/DialogOwner.h"
#include "ui/qt/DialogQt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

namespace ui::qt {

namespace {

// An .ico directory counts its images in 16 bits; a damaged one must not keep us reading.
constexpr int kMostIcons = 4096;
constexpr int kIconSide = 32;

class IconPickerDialog : public QDialog {
public:
    explicit IconPickerDialog(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("iconPicker"));
        setWindowTitle(QStringLiteral("アイコンの変更"));
        m_path = new QLineEdit(this);
        m_path->setObjectName(QStringLiteral("pathEdit"));
        auto* browse = new QPushButton(QStringLiteral("参照..."), this);
        browse->setObjectName(QStringLiteral("browseButton"));
        browse->setAutoDefault(false);
        m_icons = new QListWidget(this);
        m_icons->setObjectName(QStringLiteral("iconList"));
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setMovement(QListView::Static);
        m_icons->setIconSize(QSize(kIconSide, kIconSide));
        m_icons->setGridSize(QSize(kIconSide + 12, kIconSide + 12));
        m_icons->setMinimumSize(360, 120);
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("status"));
        auto* buttons = new QDialogButtonBox(this);
        m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);

        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(QStringLiteral("このファイル内のアイコンを検索:"), this), 0, 0,
                        1, 2);
        grid->addWidget(m_path, 1, 0);
        grid->addWidget(browse, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("一覧からアイコンを選択してください:"), this), 2,
                        0, 1, 2);
        grid->addWidget(m_icons, 3, 0, 1, 2);
        grid->addWidget(m_status, 4, 0, 1, 2);
        grid->addWidget(buttons, 5, 0, 1, 2);

        connect(buttons, &QDialogButtonBox::accepted, this, &IconPickerDialog::confirm);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Enter in the path box reaches confirm(), which loads a changed path instead of closing;
        // leaving the box loads it too.
        connect(m_path, &QLineEdit::editingFinished, this, [this] {
            if (!m_path->hasFocus())
                load(m_path->text(), 0);
        });
        connect(browse, &QPushButton::clicked, this, [this] { browseForFile(); });
        connect(m_icons, &QListWidget::currentRowChanged, this,
                [this](int row) { m_ok->setEnabled(row >= 0); });
        connect(m_icons, &QListWidget::itemDoubleClicked, this, [this] { confirm(); });
    }

    void load(const QString& path, int selected) {
        if (path == m_loadedPath && m_icons->count() > 0)
            return;
        m_loadedPath = path;
        m_path->setText(path);
        m_icons->clear();
        const QList<QImage> images = path.isEmpty() ? QList<QImage>() : iconsInFile(path);
        for (qsizetype i = 0; i < images.size(); ++i) {
            QPixmap pixmap;
            if (!images[i].isNull())
                pixmap = QPixmap::fromImage(images[i].scaled(
                    kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            auto* item = new QListWidgetItem(QIcon(pixmap), QString(), m_icons);
            item->setToolTip(QString::number(i));
        }
        m_status->setText(images.isEmpty() && !path.isEmpty()
                              ? QStringLiteral("このファイルにはアイコンがありません。")
                              : QString());
        if (m_icons->count() > 0)
            m_icons->setCurrentRow(selected >= 0 && selected < m_icons->count() ? selected : 0);
        m_ok->setEnabled(m_icons->currentRow() >= 0);
    }

    QString path() const { return m_loadedPath; }
    int selected() const { return m_icons->currentRow(); }

private:
    // A path typed but not yet looked at is loaded first, as Enter in the path box would.
    void confirm() {
        if (m_path->text() != m_loadedPath) {
            load(m_path->text(), 0);
            return;
        }
        if (m_icons->currentRow() >= 0)
            accept();
    }

    void browseForFile() {
        QFileDialog dialog(this, QStringLiteral("アイコンの変更"), QFileInfo(m_loadedPath).path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            {QStringLiteral("アイコン ファイル (*.ico)"),
             QStringLiteral("画像ファイル (*.ico *.png *.bmp *.gif *.jpg *.jpeg)"),
             QStringLiteral("全てのファイル (*)")});
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            load(QDir::toNativeSeparators(dialog.selectedFiles().first()), 0);
    }

    QLineEdit* m_path = nullptr;
    QListWidget* m_icons = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_loadedPath;
};

} // namespace

QList<QImage> iconsInFile(const QString& path) {
    QList<QImage> images;
    QImageReader reader(path);
    if (!reader.canRead())
        return images;
    if (reader.format() == "ico") {
        const int count = std::min(reader.imageCount(), kMostIcons);
        for (int i = 0; i < count; ++i) {
            images.append(reader.jumpToImage(i) ? reader.read() : QImage());
        }
        // A directory whose images all fail to decode holds no icon.
        if (std::all_of(images.cbegin(), images.cend(), [](const QImage& i) { return i.isNull(); }))
            images.clear();
        return images;
    }
    const QImage image = reader.read();
    if (!image.isNull())
        images.append(image);
    return images;
}

int runIconPicker(core::PickIconRecord& pick) {
    IconPickerDialog dialog(widgetForHandle(pick.hwndOwner));
    dialog.load(textBeforeNul(pick.pszIconPath), pick.piIconIndex ? *pick.piIconIndex : 0);
    if (dialog.exec() != QDialog::Accepted || dialog.selected() < 0)
        return 0;
    pick.pszIconPath = nulEnded(dialog.path());
    if (pick.piIconIndex)
        *pick.piIconIndex = dialog.selected();
    return 1;
}

} // namespace ui::qt
