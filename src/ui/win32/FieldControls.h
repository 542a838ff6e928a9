#pragma once

#include "core/ProxyKeys.h"
#include "ui/win32/SettingsIds.h"

#include <array>
#include <cstddef>

namespace ui::win32 {

// The control of each row of core::proxyKeys in the settings window's template, in its order: a
// flag's check box, or another value's box with the caption beside it.
struct FieldControl {
    int control = 0;
    int caption = 0;
};

inline constexpr std::array<FieldControl, core::proxyKeys.size()> fieldControls = {{
    {IDC_CHKUSEPROXY},
    {IDC_TXTSERVER, IDC_LBL_1_1},
    {IDC_TXTPORT, IDC_LBL_1_2},
    {IDC_CHKUSECHACH},
    {IDC_CHKUSEPASS},
    {IDC_TXTUSER, IDC_LBL_1_3},
    {IDC_TXTPASS, IDC_LBL_1_4},
}};

// The row of core::proxyKeys whose control id is; proxyKeys.size() for none.
constexpr std::size_t fieldKey(int id) {
    for (std::size_t k = 0; k < fieldControls.size(); ++k) {
        if (fieldControls[k].control == id)
            return k;
    }
    return fieldControls.size();
}

namespace detail {
constexpr bool everyRowHasItsControl() {
    for (std::size_t k = 0; k < fieldControls.size(); ++k) {
        const FieldControl& field = fieldControls[k];
        // A check box carries its own caption; a box stands beside one.
        const bool flag = core::proxyKeys[k].kind == core::ValueKind::Flag;
        if (field.control == 0 || fieldKey(field.control) != k || (field.caption == 0) != flag)
            return false;
    }
    return true;
}
} // namespace detail
// The template's controls themselves are checked by the window's test.
static_assert(detail::everyRowHasItsControl(),
              "each row of core::proxyKeys needs its control in the settings window");

} // namespace ui::win32
