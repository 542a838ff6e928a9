#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
    return file;
}

QByteArray TempDir::read(const QString& name) const {
    QFile in(path(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString TempDir::copyFixture(const QString& fixture, const QString& name) const {
    QFile in(QStringLiteral(TRELVY_FIXTURES "/") + fixture);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return write(name, in.readAll());
}
