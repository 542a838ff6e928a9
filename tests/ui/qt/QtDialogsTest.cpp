// The real dialogs, driven as a user would: each test waits for the modal dialog, types or
// clicks in it, and checks what comes back through core::clsDialog.
#include "core/clsDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "ui/qt/DialogFontPicker.h"
#include "ui/qt/DialogIconPicker.h"
#include "ui/qt/DialogOwner.h"
#include "ui/qt/DialogQt.h"
#include "ui/qt/InstalledDialogs.h"
#include "ui/qt/QtText.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ui::qt {

namespace {

// Waits for the next modal dialog and hands it to the test's actions. A dialog that is still
// open after the actions, or that never appears, fails the test and is closed, so a test cannot
// hang. The timers die with the driver.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> action) : m_action(std::move(action)) {
        QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] { poll(); });
        m_poll.start(20);
    }

    bool ran() const { return m_ran; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_ran && modal && modal->isVisible()) {
            m_ran = true;
            m_dialog = modal;
            m_action(modal);
            m_deadline = QDeadlineTimer(10000);
            return;
        }
        if (m_deadline.hasExpired()) {
            m_poll.stop();
            ADD_FAILURE() << (m_ran ? "the dialog stayed open" : "no dialog appeared");
            if (QWidget* open = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(open))
                    dialog->reject();
            }
        }
    }

    std::function<void(QWidget*)> m_action;
    QObject m_context;
    QTimer m_poll;
    QPointer<QWidget> m_dialog;
    QDeadlineTimer m_deadline{10000};
    bool m_ran = false;
};

template <typename T> T* child(QWidget* parent, const char* name = nullptr) {
    T* found = name ? parent->findChild<T*>(QString::fromLatin1(name)) : parent->findChild<T*>();
    EXPECT_NE(found, nullptr) << "no child " << (name ? name : "of the wanted type");
    return found;
}

QAbstractButton* buttonWithRole(QWidget* dialog, QDialogButtonBox::ButtonRole role) {
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == role)
                return button;
        }
    }
    ADD_FAILURE() << "no button of role " << role;
    return nullptr;
}

void clickItem(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr) << "row " << row;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

QByteArray icoOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Qt writes one image per .ico; several are joined under one directory here. Each single file
// is a 6-byte header, one 16-byte entry (its last two fields the data's size and offset), data.
QByteArray icoWithImages(const QList<QImage>& images) {
    constexpr int header = 6, entry = 16;
    QByteArray directory;
    QByteArray payloads;
    QDataStream out(&directory, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    const qsizetype dataStart = header + entry * images.size();
    for (const QImage& image : images) {
        QByteArray single = icoOf(image);
        QDataStream in(&single, QIODevice::ReadOnly);
        in.setByteOrder(QDataStream::LittleEndian);
        in.skipRawData(header);
        char fields[8];
        quint32 size = 0, offset = 0;
        in.readRawData(fields, sizeof fields);
        in >> size >> offset;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        out.writeRawData(fields, sizeof fields);
        out << size << quint32(dataStart + payloads.size());
        payloads += single.mid(offset, size);
    }
    return directory + payloads;
}

QImage filled(int side, QColor color) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { ui::qt::setDialogBackend(nullptr); }
};

TEST_F(QtDialogsTest, OpenFileDialogReturnsTheTypedFile) {
    TempDir dir;
    const QString wanted = dir.write("wwwc.ini", "[PROXY]\n");
    dir.write("other.txt", "x");
    QWidget owner;
    owner.show();

    core::clsDialog dlg(ui::qt::installedDialogBackend(), {});
    dlg.hWnd(ui::qt::windowHandle(&owner));
    dlg.Filter(u"wwwc.ini|wwwc.ini|");
    dlg.FileName(u"wwwc.ini");
    dlg.Title(u"wwwc.ini の選択");
    dlg.CurrentDir(ui::qt::coreText(dir.root()));

    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), &owner);
        EXPECT_EQ(dialog->windowTitle(), "wwwc.ini の選択");
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.root()).canonicalPath());
        EXPECT_EQ(dialog->nameFilters(), QStringList{"wwwc.ini (wwwc.ini)"});
        auto* edit = child<QLineEdit>(dialog, "fileNameEdit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "wwwc.ini") << "the padding blanks are not shown";
        QTest::keyClick(edit, Qt::Key_Return);
    });
    dlg.ShowOpen();
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(QFileInfo(ui::qt::qtText(dlg.FileName())).canonicalFilePath(),
              QFileInfo(wanted).canonicalFilePath());

    // Escape is a cancel.
    ModalDriver cancel([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    dlg.ShowOpen();
    EXPECT_TRUE(cancel.ran());
    EXPECT_EQ(dlg.FileName(), u"");
}

TEST(QtDialogsFilterTest, NameFiltersFromPairs) {
    const QChar n(0);
    struct Case {
        QString pairs;
        QStringList filters;
    };
    const Case cases[] = {
        {QStringLiteral("全てのファイル (*.*)") + n + "*.*" + n + n,
         {QStringLiteral("全てのファイル (*.*) (*)")}},
        {"Text" + QString(n) + "*.txt; *.log" + n + "INI" + n + "*.ini" + n + n,
         {"Text (*.txt *.log)", "INI (*.ini)"}},
        {"Lone" + QString(n) + n, {}},
        {QString(n) + n, {}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::qt::nameFiltersFromPairs(c.pairs), c.filters);
}

TEST_F(QtDialogsTest, PreviewDialogShowsPicturesAndReturnsTheChoice) {
    TempDir dir;
    const QString picture = dir.path("sea.png");
    ASSERT_TRUE(filled(400, Qt::blue).save(picture));
    dir.write("notes.txt", "hello");

    core::clsDialog dlg(ui::qt::installedDialogBackend(), {});
    dlg.CurrentDir(ui::qt::coreText(dir.root()));
    dlg.Filter(u"全て|*.*|");
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* pane = child<QLabel>(dialog, "previewPane");
        auto* edit = child<QLineEdit>(dialog, "fileNameEdit");
        ASSERT_TRUE(pane && edit);
        EXPECT_EQ(edit->text(), QString()) << "the preview dialog starts without a name";
        // The dialog lists the folder in the background; typed names select files in the list
        // only once it is there, as they would for a user who waits to see it.
        auto* view = child<QListView>(dialog, "listView");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 2; }));
        // Typing replaces the list's selection only while the name box has the focus.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
        QTest::keyClicks(edit, "notes.txt");
        EXPECT_TRUE(pane->text().contains("notes.txt")) << pane->text().toStdString();
        EXPECT_TRUE(pane->text().contains("5")) << "the size is shown";
        edit->selectAll();
        QTest::keyClicks(edit, "sea.png");
        const QPixmap shown = pane->pixmap();
        ASSERT_FALSE(shown.isNull())
            << pane->text().toStdString() << "/" << edit->text().toStdString();
        EXPECT_LE(shown.width(), pane->width()) << "the picture is scaled to the pane";
        QTest::keyClick(edit, Qt::Key_Return);
    });
    dlg.ShowPrevOpen();
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(QFileInfo(ui::qt::qtText(dlg.FileName())).canonicalFilePath(),
              QFileInfo(picture).canonicalFilePath());
}

TEST_F(QtDialogsTest, ColorDialogReturnsTheTypedColour) {
    core::clsDialog dlg(ui::qt::installedDialogBackend(), {});
    dlg.Color(0x0000FF); // red
    QColorDialog::setCustomColor(3, Qt::yellow);
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::red));
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            EXPECT_EQ(QColorDialog::customColor(i), QColor(Qt::black)) << "custom colour " << i;
        QLineEdit* html = nullptr;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            if (edit->text().startsWith('#'))
                html = edit;
        }
        ASSERT_NE(html, nullptr);
        html->selectAll();
        QTest::keyClicks(html, "#102030");
        QTest::mouseClick(buttonWithRole(dialog, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    });
    dlg.ShowColor();
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(dlg.Color(), 0x302010);

    // Cancelled; the next dialog starts on the low 24 bits of -1, white.
    ModalDriver cancel([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    dlg.ShowColor();
    EXPECT_EQ(dlg.Color(), -1);
    ModalDriver white([](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::white));
        QTest::mouseClick(buttonWithRole(dialog, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    });
    dlg.ShowColor();
    EXPECT_EQ(dlg.Color(), 0xFFFFFF);
}

TEST_F(QtDialogsTest, FontDialogOffersOnlyMinToMax) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.last().left(31);
    core::clsDialog dlg(ui::qt::installedDialogBackend(), {});
    dlg.FontName(ui::qt::coreText(family));
    dlg.FontSize(10);
    dlg.FontItalic(true);
    dlg.Min(8);
    dlg.Max(12);
    ModalDriver driver([&](QWidget* modal) {
        auto* families = child<QListWidget>(modal, "familyList");
        auto* sizes = child<QListWidget>(modal, "sizeList");
        auto* bold = child<QCheckBox>(modal, "boldCheck");
        auto* italic = child<QCheckBox>(modal, "italicCheck");
        ASSERT_TRUE(families && sizes && bold && italic);
        ASSERT_NE(families->currentItem(), nullptr);
        EXPECT_EQ(families->currentItem()->text().left(31), family);
        QStringList offered;
        for (int row = 0; row < sizes->count(); ++row)
            offered << sizes->item(row)->text();
        EXPECT_EQ(offered, (QStringList{"8", "9", "10", "11", "12"}));
        ASSERT_NE(sizes->currentItem(), nullptr);
        EXPECT_EQ(sizes->currentItem()->text(), "10");
        EXPECT_TRUE(italic->isChecked());
        EXPECT_FALSE(bold->isChecked());
        clickItem(sizes, 4);
        QTest::mouseClick(bold, Qt::LeftButton);
        QTest::mouseClick(buttonWithRole(modal, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    });
    dlg.ShowFont();
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(ui::qt::qtText(dlg.FontName()), family);
    EXPECT_EQ(dlg.FontSize(), 12);
    EXPECT_TRUE(dlg.FontBold());
    EXPECT_TRUE(dlg.FontItalic());
    EXPECT_FALSE(dlg.FontUnderline());
    EXPECT_EQ(dlg.Color(), 0);

    ModalDriver cancel([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    dlg.ShowFont();
    EXPECT_EQ(dlg.FontName(), u"");
    EXPECT_EQ(dlg.FontSize(), 12);
}

TEST(QtDialogsFontTest, SizesOffered) {
    using L = QList<int>;
    EXPECT_EQ(ui::qt::fontSizesOffered(8, 12, true), (L{8, 9, 10, 11, 12}));
    EXPECT_EQ(ui::qt::fontSizesOffered(12, 10, true), (L{10, 11, 12}));
    EXPECT_EQ(ui::qt::fontSizesOffered(-5, 2, true), (L{1, 2}));
    EXPECT_EQ(ui::qt::fontSizesOffered(-5, -1, true), L{});
    EXPECT_EQ(ui::qt::fontSizesOffered(8, 72, true).size(), 65);
    // A huge range must not build a huge list.
    EXPECT_EQ(ui::qt::fontSizesOffered(1, 0x7FFFFFFF, true),
              (L{1, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 0x7FFFFFFF}));
    EXPECT_EQ(ui::qt::fontSizesOffered(0, 0, false).first(), 8);
    EXPECT_EQ(ui::qt::fontSizesOffered(0, 0, false).last(), 72);
}

TEST(QtDialogsIconTest, IconsInFile) {
    TempDir dir;
    const QString ico =
        dir.write("two.ico", icoWithImages({filled(16, Qt::red), filled(32, Qt::green)}));
    const QList<QImage> icons = ui::qt::iconsInFile(ico);
    ASSERT_EQ(icons.size(), 2);
    EXPECT_EQ(icons[0].size(), QSize(16, 16));
    EXPECT_EQ(icons[1].pixelColor(5, 5), QColor(Qt::green));

    const QString png = dir.path("one.png");
    ASSERT_TRUE(filled(20, Qt::blue).save(png));
    EXPECT_EQ(ui::qt::iconsInFile(png).size(), 1);

    EXPECT_TRUE(ui::qt::iconsInFile(dir.write("text.txt", "no picture")).isEmpty());
    EXPECT_TRUE(ui::qt::iconsInFile(dir.path("missing.ico")).isEmpty());
    // A directory that promises many images but holds none of them.
    QByteArray damaged(6, '\0');
    damaged[2] = 1;
    damaged[4] = char(0xFF);
    damaged[5] = char(0xFF);
    EXPECT_TRUE(ui::qt::iconsInFile(dir.write("damaged.ico", damaged)).isEmpty());
}

TEST_F(QtDialogsTest, IconPickerReturnsTheClickedIcon) {
    TempDir dir;
    const QString ico = dir.write(
        "three.ico",
        icoWithImages({filled(16, Qt::red), filled(16, Qt::green), filled(16, Qt::blue)}));
    core::clsDialog dlg(ui::qt::installedDialogBackend(), {});
    dlg.IconFile(ui::qt::coreText(ico));
    dlg.IconIndex(1);
    ModalDriver driver([&](QWidget* modal) {
        auto* list = child<QListWidget>(modal, "iconList");
        auto* path = child<QLineEdit>(modal, "pathEdit");
        ASSERT_TRUE(list && path);
        EXPECT_EQ(path->text(), ico) << "the NUL padding is not shown";
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentRow(), 1);
        clickItem(list, 2);
        QTest::mouseClick(buttonWithRole(modal, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    });
    dlg.ShowIcon();
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(ui::qt::qtText(dlg.IconFile()), ico);
    EXPECT_EQ(dlg.IconIndex(), 2);

    ModalDriver cancel([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    dlg.ShowIcon();
    EXPECT_EQ(dlg.IconFile(), u"");
    EXPECT_EQ(dlg.IconIndex(), 2);
}

// A wrapper made before a test's script was put in place still shows its dialogs through the
// script: the installed backend is asked when a dialog is shown. The owner's handle, the names
// and the title go to the dialog as they are.
TEST(InstalledDialogsTest, TheBackendInUseWhenShownAndTheOwnersHandle) {
    core::clsDialog dlg(ui::qt::installedDialogBackend(), u"C:\\start");
    ScriptedDialogs dialogs;
    QWidget window;
    const qint32 handle = ui::qt::windowHandle(&window);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(ui::qt::windowHandle(&window), handle);
    EXPECT_EQ(ui::qt::widgetForHandle(handle), &window);
    dlg.hWnd(handle);
    dlg.Filter(u"wwwc.ini|wwwc.ini|");
    dlg.FileName(u"wwwc.ini");
    dlg.Title(u"wwwc.ini の選択");
    dialogs.expectOpenChoice("/data/wwwc.ini");
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName(), u"/data/wwwc.ini");
    const auto& ofn = dialogs.opens().at(0);
    EXPECT_EQ(ofn.hwndOwner, handle);
    EXPECT_EQ(ofn.lpstrInitialDir, u"C:\\start");
    EXPECT_EQ(ofn.lpstrTitle, u"wwwc.ini の選択");
}

TEST(InstalledDialogsTest, WindowHandlesOfGoneWindowsAreForgotten) {
    qint32 handle = 0;
    {
        QWidget window;
        QWidget child(&window);
        handle = ui::qt::windowHandle(&child);
        EXPECT_EQ(handle, ui::qt::windowHandle(&window)) << "a child names its window";
    }
    EXPECT_EQ(ui::qt::widgetForHandle(handle), nullptr);
    EXPECT_EQ(ui::qt::windowHandle(nullptr), 0);
    EXPECT_EQ(ui::qt::widgetForHandle(0), nullptr);
}

// This system answers the version query as Windows NT does, for a record of the right size only.
TEST(InstalledDialogsTest, QtDialogsAnswerTheVersionQueryAsWindowsNt) {
    ui::qt::QtDialogBackend qtDialogs;
    core::OsVersionInfo info;
    info.dwOSVersionInfoSize = 148;
    EXPECT_NE(qtDialogs.getVersionEx(info), 0);
    EXPECT_EQ(info.dwPlatformId, core::platformWin32Nt);
    core::OsVersionInfo wrongSize;
    EXPECT_EQ(qtDialogs.getVersionEx(wrongSize), 0);
    EXPECT_EQ(wrongSize.dwPlatformId, 0u);
}

} // namespace ui::qt
