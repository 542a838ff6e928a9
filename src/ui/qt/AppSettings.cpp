#include "ui/qt/AppSettings.h"

#include "core/IniLayout.h"
#include "core/IniView.h"
#include "core/ProfileList.h"
#include "platform/posix/ProcessServices.h"
#include "ui/qt/QtText.h"

namespace ui::qt {

AppSettings AppSettings::load(const QString& iniPath) {
    const core::IniView ini(platform::posix::processIniStore(), ui::qt::corePath(iniPath),
                            platform::posix::ownCodePage());
    AppSettings settings;
    settings.iniPath = iniPath;
    for (const core::Bytes& name : core::profileNames(ini))
        settings.names.append(ui::qt::qtText(ini.codePage().decode(name)));
    settings.wwwcIniPath =
        ui::qt::qtText(ini.readText(core::iniLayout::profile, core::iniLayout::wwwcIni));
    return settings;
}

} // namespace ui::qt
