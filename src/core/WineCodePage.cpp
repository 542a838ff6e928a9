// Which ANSI code page Wine gives a Win32 program for the user's locale, measured with a
// program that prints GetACP() under Wine 8.0 (tests/wine/codepage-check.sh compares the two).
#include "core/WineCodePage.h"

namespace core {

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

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (isUpper(c))
            c = char(c - 'A' + 'a');
    return out;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (isLower(c))
            c = char(c - 'a' + 'A');
    return out;
}

// Whether country is one of the blank-separated names of list.
bool listed(std::string_view list, std::string_view country) {
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        if (list.substr(0, blank) == country)
            return true;
        if (blank == std::string_view::npos)
            break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

} // namespace

int wineAnsiCodePage(std::string_view localeName) {
    // language[_COUNTRY][.codeset][@modifier]
    std::string_view name = localeName;
    std::string modifier;
    if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
        modifier = asciiLower(name.substr(at + 1));
        name = name.substr(0, at);
    }
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::string country;
    if (const std::size_t bar = name.find('_'); bar != std::string_view::npos) {
        country = asciiUpper(name.substr(bar + 1));
        name = name.substr(0, bar);
    }
    const std::string language = asciiLower(name);
    if (language == "zh") {
        if (country.empty() || country == "CN" || country == "SG")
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
        if (country.empty() || std::string_view(l.countries).empty() ||
            listed(l.countries, country))
            return l.codePage;
        return kDefault;
    }
    return kDefault;
}

std::string codesetOfCodePage(int codePage) {
    return codePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
}

} // namespace core
