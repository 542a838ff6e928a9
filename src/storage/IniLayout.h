#pragma once

#include "core/Target.h"

#include <QString>
#include <array>

// The names of the sections and keys in trelvy.ini and in WWWC's wwwc.ini, spelled here only.
namespace iniLayout {

// trelvy.ini: [PROFILE] holds PROFILE.COUNT (the highest index), the names under PROFILE.i and
// the path of wwwc.ini; each profile's seven values live in a section [PROFILE.i] of their own.
inline const QString profile = QStringLiteral("PROFILE");
inline const QString profileCount = QStringLiteral("PROFILE.COUNT");
inline const QString profilePrefix = QStringLiteral("PROFILE.");
inline const QString wwwcIni = QStringLiteral("WWWC.INI");

// trelvy.ini: where the main window was when it closed, in twips.
inline const QString winPos = QStringLiteral("WINPOS");
inline const QString left = QStringLiteral("Left");
inline const QString top = QStringLiteral("Top");

// wwwc.ini's section that a switch rewrites; a profile's section uses the same seven keys.
inline const QString proxy =
    QString::fromLatin1(core::wwwc.section.data(), qsizetype(core::wwwc.section.size()));
inline const QString useProxy = QStringLiteral("Proxy");
inline const QString server = QStringLiteral("pServer");
inline const QString port = QStringLiteral("pPort");
inline const QString noCache = QStringLiteral("pNoCache");
inline const QString usePass = QStringLiteral("pUsePass");
inline const QString user = QStringLiteral("pUser");
inline const QString pass = QStringLiteral("pPass");

// The seven keys in the order a switch writes them.
inline const std::array<QString, 7> proxyKeys = {useProxy, server, port, noCache,
                                                 usePass,  user,   pass};

} // namespace iniLayout
