#pragma once

#include "support/Printers.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A scratch folder for one test, with small helpers to lay down and read back files.
class TempDir {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString root() const { return m_dir.path(); }
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    // Copies tests/fixtures/<fixture> into the folder under name.
    QString copyFixture(const QString& fixture, const QString& name) const;

private:
    QTemporaryDir m_dir;
};
