#include "settings/AppSettings.h"

#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/ProfileList.h"
#include "platform/QtText.h"
#include "platform/posix/ProcessServices.h"

AppSettings AppSettings::load(const QString& iniPath) {
    const core::IniView ini(posix::processIniStore(), platform::corePath(iniPath),
                            posix::ownCodePage());
    AppSettings settings;
    settings.iniPath = iniPath;
    for (const core::Bytes& name : core::profileNames(ini))
        settings.names.append(platform::qtText(ini.codePage().decode(name)));
    settings.wwwcIniPath =
        platform::qtText(ini.readText(core::iniLayout::profile, core::iniLayout::wwwcIni));
    return settings;
}
