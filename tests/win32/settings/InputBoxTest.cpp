#include "win32/settings/InputBox.h"
#include "win32/settings/SettingsIds.h"

#include "win32/settings/BoxScript.h"

#include <gtest/gtest.h>

namespace {

using core::Text;

TEST(InputBoxTest, AnswersTheFieldOnOkAndNothingOnCancel) {
    struct Case {
        Text title, prompt, defaultText, typed;
        int button;
        Text shownTitle, answer;
    };
    const Case cases[] = {
        {u"追加", u"設定名を記入してください。", u"", u"Office", IDC_INPUTOK, u"追加", u"Office"},
        {u"名前の変更", u"A & B", u"Old", u"New", IDC_INPUTCANCEL, u"名前の変更", u""},
        // Without a title of its own the box carries the program's.
        {u"", u"p", u"kept", u"kept", IDOK, u"Marovin For WWWC", u"kept"},
        // One line: line breaks that arrive pasted go.
        {u"t", u"p", u"", u"a\r\nb\nc", IDC_INPUTOK, u"t", u"abc"},
    };
    for (const Case& c : cases) {
        BoxScript boxes;
        boxes.type(IDC_INPUTTEXT, c.typed, c.button);
        EXPECT_EQ(win32ui::inputBox(nullptr, c.prompt, c.title, c.defaultText), c.answer);
        const auto seen = boxes.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, c.shownTitle);
        // The prompt is plain text: "&" marks no access key.
        EXPECT_EQ(seen[0].text, c.prompt);
        EXPECT_EQ(seen[0].field, c.defaultText);
        EXPECT_EQ(seen[0].defaultButton, IDC_INPUTOK);
    }
}

} // namespace
