#include "platform/AsciiCase.h"

namespace platform {

namespace {

char16_t foldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}
char16_t codeOf(QChar c) {
    return c.unicode();
}
// Bytes above 127 never fold, whatever the sign of char.
char16_t codeOf(char c) {
    return static_cast<unsigned char>(c);
}

template <typename View> bool equalIgnoringAsciiCase(View a, View b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(codeOf(a[i])) != foldAscii(codeOf(b[i])))
            return false;
    }
    return true;
}

} // namespace

bool equalsIgnoringAsciiCase(QStringView a, QStringView b) {
    return equalIgnoringAsciiCase(a, b);
}

bool equalsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b) {
    return equalIgnoringAsciiCase(a, b);
}

} // namespace platform
