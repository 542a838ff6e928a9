#include "core/Format.h"

namespace core {

Text formatMessage(TextView pattern, std::initializer_list<TextView> arguments) {
    Text out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' &&
            pattern[i + 1] <= u'9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - u'1');
            if (n < arguments.size()) {
                out.append(*(arguments.begin() + n));
                ++i;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

Text asciiText(std::string_view ascii) {
    return Text(ascii.begin(), ascii.end());
}

} // namespace core
