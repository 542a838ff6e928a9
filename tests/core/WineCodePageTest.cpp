#include "core/WineCodePage.h"

#include <gtest/gtest.h>

namespace {

// Measured with a Win32 program printing GetACP() under Wine 8.0 (tests/wine compares the
// table with Wine for every locale it can build).
TEST(WineCodePageTest, CodePageOfALocaleNameIsItsLanguagesWhateverItsCodeset) {
    const struct {
        const char* locale;
        int codePage;
    } cases[] = {
        {"ja_JP.UTF-8", 932},
        {"ja_JP.eucJP", 932},
        {"ja_JP.SJIS", 932},
        {"ja_JP", 932},
        {"ja", 932},
        {"ja_US.UTF-8", 1252},
        {"en_US.UTF-8", 1252},
        {"en_JP.UTF-8", 1252},
        {"C", 1252},
        {"C.UTF-8", 1252},
        {"POSIX", 1252},
        {"de_DE", 1252},
        {"de_DE.UTF-8@euro", 1252},
        {"ru_RU.KOI8-R", 1251},
        {"uk_UA.UTF-8", 1251},
        {"zh_CN", 936},
        {"zh_SG.UTF-8", 936},
        {"zh_TW", 950},
        {"zh_HK.UTF-8", 950},
        {"ko_KR.EUC-KR", 949},
        {"th_TH.UTF-8", 874},
        {"pl_PL.UTF-8", 1250},
        {"el_GR.UTF-8", 1253},
        {"tr_TR.UTF-8", 1254},
        {"he_IL.UTF-8", 1255},
        {"ar_EG.UTF-8", 1256},
        {"lt_LT.UTF-8", 1257},
        {"vi_VN.UTF-8", 1258},
        {"hi_IN.UTF-8", 65001},
        {"sr_RS.UTF-8", 1252},
        {"sr_RS.UTF-8@latin", 1250},
        {"uz_UZ.UTF-8@cyrillic", 1251},
        {"xx_YY.UTF-8", 1252},
        {"", 1252},
        // Each part of the name is matched regardless of ASCII case.
        {"JA_jp.utf-8", 932},
        {"sr_RS.UTF-8@LATIN", 1250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::wineAnsiCodePage(c.locale), c.codePage) << c.locale;
    EXPECT_EQ(core::codesetOfCodePage(932), "CP932");
    EXPECT_EQ(core::codesetOfCodePage(1252), "CP1252");
    EXPECT_EQ(core::codesetOfCodePage(65001), "UTF-8");
}

} // namespace
