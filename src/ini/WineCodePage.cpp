// Which ANSI code page Wine gives a Win32 program for the user's locale, measured with a
// program that prints GetACP() under Wine 8.0 (tests/wine/codepage-check.sh compares the two).
#include "ini/AnsiCodePage.h"

#include <QByteArrayList>
#include <cstdlib>
#include <locale.h>

namespace platform {

namespace {

// Wine turns the locale's language, country and script into a Windows locale and answers that
// locale's ANSI code page. A pair it does not know (ja_US, sr_RS without a script) is no
// locale to it, and it falls back to 1252.
struct Language {
    const char* name;
    int codePage;
    // The only countries Windows pairs the language with; empty for "any".
    const char* countries = "";
};

constexpr Language kLanguages[] = {
    {"ja", 932, "JP"},
    {"ko", 949, "KR"},
    {"th", 874, "TH"},
    {"vi", 1258, "VN"},
    {"el", 1253, "GR CY"},
    {"tr", 1254, "TR CY"},
    {"he", 1255, "IL"},
    {"lt", 1257, "LT"},
    {"lv", 1257, "LV"},
    {"et", 1257, "EE"},
    {"ar", 1256},
    {"fa", 1256, "IR AF"},
    {"ur", 1256, "PK IN"},
    {"cs", 1250, "CZ"},
    {"hu", 1250, "HU"},
    {"pl", 1250, "PL"},
    {"ro", 1250, "RO MD"},
    {"hr", 1250, "HR BA"},
    {"sk", 1250, "SK"},
    {"sl", 1250, "SI"},
    {"sq", 1250, "AL MK XK"},
    {"ru", 1251},
    {"uk", 1251, "UA"},
    {"be", 1251, "BY"},
    {"bg", 1251, "BG"},
    {"mk", 1251, "MK"},
    {"tt", 1251, "RU"},
    {"mn", 1251, "MN"},
    {"ky", 1251, "KG"},
    {"tg", 1251, "TJ"},
    {"ba", 1251, "RU"},
    {"sah", 1251, "RU"},
    // Windows writes these only in Unicode; Wine answers UTF-8.
    {"hi", 65001, "IN"},
    {"ka", 65001, "GE"},
    {"hy", 65001, "AM"},
    {"kk", 65001, "KZ"},
    {"bn", 65001, "BD IN"},
    {"ta", 65001, "IN LK"},
    {"te", 65001, "IN"},
    {"ml", 65001, "IN"},
    {"kn", 65001, "IN"},
    {"mr", 65001, "IN"},
    {"gu", 65001, "IN"},
    {"pa", 65001, "IN"},
    {"ne", 65001, "NP"},
    {"si", 65001, "LK"},
    {"km", 65001, "KH"},
    {"lo", 65001, "LA"},
    {"am", 65001, "ET"},
};

// Serbian, Uzbek, Azerbaijani and Bosnian name their script in the modifier; without one Wine
// knows no such locale.
struct Scripted {
    const char* name;
    const char* modifier;
    int codePage;
};

constexpr Scripted kScripted[] = {
    {"sr", "latin", 1250},    {"sr", "cyrillic", 1251}, {"uz", "latin", 1254},
    {"uz", "cyrillic", 1251}, {"az", "latin", 1254},    {"az", "cyrillic", 1251},
    {"bs", "latin", 1250},    {"bs", "cyrillic", 1251},
};

constexpr int kDefault = 1252;

} // namespace

int wineAnsiCodePage(const QByteArray& localeName) {
    // language[_COUNTRY][.codeset][@modifier]
    QByteArray name = localeName;
    QByteArray modifier;
    if (const qsizetype at = name.indexOf('@'); at >= 0) {
        modifier = name.mid(at + 1).toLower();
        name.truncate(at);
    }
    if (const qsizetype dot = name.indexOf('.'); dot >= 0)
        name.truncate(dot);
    QByteArray country;
    if (const qsizetype bar = name.indexOf('_'); bar >= 0) {
        country = name.mid(bar + 1).toUpper();
        name.truncate(bar);
    }
    const QByteArray language = name.toLower();
    if (language == "zh") {
        if (country.isEmpty() || country == "CN" || country == "SG")
            return 936;
        return country == "TW" || country == "HK" || country == "MO" ? 950 : kDefault;
    }
    bool scripted = false;
    for (const Scripted& s : kScripted) {
        if (language != s.name)
            continue;
        if (modifier == s.modifier)
            return s.codePage;
        scripted = true;
    }
    if (scripted)
        return kDefault;
    for (const Language& l : kLanguages) {
        if (language != l.name)
            continue;
        const QByteArrayList countries = QByteArray(l.countries).split(' ');
        if (country.isEmpty() || QByteArray(l.countries).isEmpty() || countries.contains(country))
            return l.codePage;
        return kDefault;
    }
    return kDefault;
}

int wineAnsiCodePage() {
    QByteArray name;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = qgetenv(variable);
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        return kDefault;
    // Wine sets the locale from the environment; one the C library cannot load leaves it at C.
    locale_t loc = newlocale(LC_CTYPE_MASK, name.constData(), locale_t(nullptr));
    if (loc == locale_t(nullptr))
        return kDefault;
    freelocale(loc);
    return wineAnsiCodePage(name);
}

QByteArray codesetOfCodePage(int codePage) {
    return codePage == 65001 ? QByteArrayLiteral("UTF-8") : "CP" + QByteArray::number(codePage);
}

} // namespace platform
