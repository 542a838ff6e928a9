#include "core/SettingsMessages.h"

#include <gtest/gtest.h>

namespace {

using core::FieldProblem;
using core::SettingsEdit;
using core::Text;
using Refusal = SettingsEdit::Refusal;

const FieldProblem unfit{FieldProblem::Kind::Unfit, "CP932"};
const FieldProblem tooLong{FieldProblem::Kind::TooLong, "UTF-8"};

TEST(SettingsMessagesTest, ARefusalSaysWhyOrNothing) {
    const std::pair<SettingsEdit::ListOutcome, std::optional<Text>> cases[] = {
        {{Refusal::LineBreak, std::nullopt}, u"設定名に改行などの制御文字は使えません。"},
        {{Refusal::Unfit, unfit}, u"設定名に、文字コード CP932 で保存できない文字があります。"},
        {{Refusal::TooLong, tooLong},
         u"設定名が長すぎます。文字コード UTF-8 で 1023 バイトまでです。"},
        {{Refusal::TooMany, std::nullopt},
         u"これ以上設定を追加できません。\r\n設定は 32768 個までです。"},
        {{Refusal::Blank, std::nullopt}, std::nullopt},
        {{Refusal::NoEntry, std::nullopt}, std::nullopt},
        {{Refusal::None, std::nullopt}, std::nullopt},
    };
    for (const auto& [outcome, message] : cases)
        EXPECT_EQ(core::refusalMessage(outcome), message) << int(outcome.refusal);
}

TEST(SettingsMessagesTest, AnUnfitFieldIsNamedWithItsProfile) {
    EXPECT_EQ(core::unfitFieldMessage({1, 5, unfit}, u"Home"),
              u"設定「Home」のユーザに、文字コード CP932 で保存できない文字があります。");
    EXPECT_EQ(core::unfitFieldMessage({0, -1, tooLong}, u"Home"),
              u"設定名が長すぎます。文字コード UTF-8 で 1023 バイトまでです。");
    EXPECT_EQ(core::notSavedMessage(u"C:\\trelvy\\trelvy.ini"),
              u"設定を保存できませんでした。\r\nC:\\trelvy\\trelvy.ini");
}

TEST(SettingsMessagesTest, AFileChangedElsewhereAsksWhetherToOverwriteOrReload) {
    EXPECT_EQ(core::changedElsewhereMessage(u"/home/taro/.config/trelvy/trelvy.ini"),
              u"設定ファイルがほかで変更されています。\r\n/home/taro/.config/trelvy/trelvy.ini\r\n"
              u"この画面の設定で上書きしますか？\r\n"
              u"いいえ を選択すると、設定ファイルを読み直し、この画面での変更は破棄されます。");
    EXPECT_EQ(core::changedElsewhereStyle, 48 + 3 + 512);
    using Choice = core::ChangedElsewhereChoice;
    const std::pair<int, Choice> answers[] = {
        {6, Choice::Overwrite}, {7, Choice::Reload}, {2, Choice::GoBack}, {0, Choice::GoBack}};
    for (const auto& [answer, choice] : answers)
        EXPECT_EQ(core::changedElsewhereChoice(answer), choice) << answer;
}

} // namespace
