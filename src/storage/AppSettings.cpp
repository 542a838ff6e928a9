#include "storage/AppSettings.h"

#include "storage/IniLayout.h"
#include "storage/clsIniFiles.h"
#include "storage/modProfile.h"

AppSettings AppSettings::load(const QString& iniPath) {
    clsIniFiles ini;
    ini.IniFileName(iniPath);
    AppSettings settings;
    settings.iniPath = iniPath;
    settings.names = modProfile::profileNames(ini);
    settings.wwwcIniPath = ini.ReadData(iniLayout::profile, iniLayout::wwwcIni, QString());
    return settings;
}
