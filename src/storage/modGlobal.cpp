#include "storage/modGlobal.h"

namespace modGlobal {

void reset() {
    OwnIni.reset();
    WwwcIni.reset();
    WwwcIniPath.clear();
    Profiles.clear();
    ProfileMax = -1;
}

} // namespace modGlobal
