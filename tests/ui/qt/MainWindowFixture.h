#pragma once

#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "ui/qt/frmMain.h"
#include "ui/qt/modMain.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ui::qt {

// Each case is a fresh start of the program with its own settings folder: trelvy.ini lives in
// <temp>/trelvy/ and a wwwc.ini beside it.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", dir.root().toLocal8Bit());
        dir.write(QStringLiteral("trelvy/.keep"), {});
    }
    void TearDown() override {
        if (modMain::mainForm())
            modMain::mainForm()->Unload();
        modMain::releaseMainForm();
        m_form.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString iniName() const { return QStringLiteral("trelvy/trelvy.ini"); }
    void writeIni(const QByteArray& text) { dir.write(iniName(), text); }
    QByteArray ini() const { return dir.read(iniName()); }

    frmMain& load() {
        m_form = std::make_unique<frmMain>();
        m_form->Load();
        return *m_form;
    }

    TempDir dir;
    ScriptedMessages messages;
    std::unique_ptr<frmMain> m_form;
};

} // namespace ui::qt
