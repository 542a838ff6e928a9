#include "ui/win32/InputBox.h"
#include "ui/win32/SettingsIds.h"

#include "core/SettingsEdit.h"
#include "platform/win32/Win32CodePages.h"

#include "ui/win32/BoxScript.h"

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
        EXPECT_EQ(ui::win32::inputBox(nullptr, c.prompt, c.title, c.defaultText), c.answer);
        const auto seen = boxes.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, c.shownTitle);
        // The prompt is plain text: "&" marks no access key.
        EXPECT_EQ(seen[0].text, c.prompt);
        EXPECT_EQ(seen[0].field, c.defaultText);
        EXPECT_EQ(seen[0].defaultButton, IDC_INPUTOK);
    }
}

// A name goes into trelvy.ini: what its code page cannot hold, or more than a read returns,
// is refused as it is typed or pasted, and the box stays open with the name it had.
TEST(InputBoxTest, AnEditThatTheRuleRefusesIsUndoneAndTheBoxStaysOpen) {
    const core::CodePage cp932 = platform::win32::codePage(932);
    const ui::win32::LineRule rule = [&cp932](core::TextView text, std::size_t& cursor) {
        return core::lineInput(text, cursor, {&cp932});
    };
    struct Case {
        const char* name;
        Text input;
        bool pastes;
        Text kept;
    };
    const Case cases[] = {
        {"ä € typed", u"office\u00e4\u20ac", false, u"Office"},
        {"ä € pasted", u"office\u00e4\u20ac", true, u"Office"},
        {"2,000 長 pasted", Text(2000, u'長'), true, u"Office"},
        {"a line with its break", u"会社\r\n", true, u"会社"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxScript boxes;
        if (c.pastes)
            boxes.paste(IDC_INPUTTEXT, c.input, IDC_INPUTOK);
        else
            boxes.type(IDC_INPUTTEXT, c.input, IDC_INPUTOK);
        EXPECT_EQ(ui::win32::inputBox(nullptr, u"p", u"追加", u"Office", rule), c.kept);
        const auto seen = boxes.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].typed, c.kept);
        EXPECT_TRUE(seen[0].openAfterTyping);
    }
}

} // namespace
