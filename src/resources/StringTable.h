#pragma once

#include <QString>

// The executable's string table: every text that the program shows is built from these.
namespace res {
inline const QString Str1001 = QStringLiteral("WWWC が起動しています。終了させますか？");
inline const QString Str1002 = QStringLiteral("いいえ を選択すると、このプログラムは終了します。");
inline const QString Str1003 = QStringLiteral("WWWC が終了しませんでした。");
inline const QString Str1004 = QStringLiteral("WWWC を終了させてから、もう一度実行してください。");
inline const QString Str2001 = QStringLiteral("Marovin For WWWC 1.0 For 32Bit-Windows");
inline const QString Str2002 = QStringLiteral("Copyright (C) 2026 The Marovin Project");
inline const QString Str3001 = QStringLiteral("wwwc.ini ファイルが見つかりません。");
inline const QString Str3002 =
    QStringLiteral("設定より、wwwc.ini のファイルのパスを指定してください。");
inline const QString Str3003 = QStringLiteral(" を削除してもいいですか？");
inline const QString Str3004 =
    QStringLiteral("設定名が見つかりません。コマンドライン引数を確認してください。");
inline const QString Str4001 = QStringLiteral("変更後の設定名を記入してください。");
inline const QString Str4002 = QStringLiteral("設定名を記入してください。");
inline const QString Str4003 = QStringLiteral("名前の変更");
inline const QString Str4004 = QStringLiteral("追加");
inline const QString Str4005 = QStringLiteral("Marovin For WWWC");

// Texts of the options for shells and scripts (trelvy --help); the manual page says the same.
inline const QString Str6001 = QStringLiteral(
    "使い方: trelvy [/s] [/p 設定名]\n"
    "        trelvy --list | --current | --help | --version\n"
    "\n"
    "  /p 設定名    設定名で始まる最初の設定 (大文字と小文字は区別しません) に切り替えて\n"
    "               終了します。設定名は行の終わり、または \" /s\" の前までです。\n"
    "               ディスプレイがなくても働きます (メッセージは標準エラーへ)。\n"
    "  /s           起動中の WWWC を確かめずに終了させます。WWWC が終了しなければ\n"
    "               何も切り替えません。\n"
    "  --list       設定名を一覧の順に 1 行にひとつずつ表示します。\n"
    "  --current    wwwc.ini のプロキシ設定と同じ値を持つ最初の設定名を表示します。\n"
    "               一致する設定がなければ何も表示せず 1 で、wwwc.ini がなければ 2 で\n"
    "               終了します。\n"
    "  --help, -h   この使い方を表示します。\n"
    "  --version    バージョンを表示します。\n"
    "\n"
    "--list、--current、--help、-h、--version はそれだけを指定したときに働きます。\n"
    "trelvy.ini を読み込めないとき、--list、--current、/p は 2 で終了します。\n"
    "/p のないときはディスプレイが要ります。\n");
inline const QString Str6002 = QStringLiteral("wwwc.ini ファイルを読み込めませんでした。");
inline const QString Str6003 = QStringLiteral("設定を読み込めませんでした。");
inline const QString Str6004 =
    QStringLiteral("trelvy: /p の後に設定名がありません。使い方: trelvy [/s] [/p 設定名]");
// A value that a code page cannot hold, or that is longer than a read returns: %1 names the
// profile and the field (or the field alone), %2 the code page, %3 the most bytes.
inline const QString Str6005 =
    QStringLiteral("設定「%1」の%2に、wwwc.ini の文字コード %3 で書けない文字があります。");
inline const QString Str6006 = QStringLiteral("%1に、文字コード %2 で保存できない文字があります。");
inline const QString Str6007 =
    QStringLiteral("%1が長すぎます。文字コード %2 で %3 バイトまでです。");
// The name of a profile's field in those messages: 設定「Office」のサーバ.
inline const QString Str6008 = QStringLiteral("設定「%1」の%2");
inline const QString Str6009 = QStringLiteral("設定名");
// The fields of a profile, in the order of the keys a switch writes (iniLayout::proxyKeys).
inline const QString ProxyFieldNames[7] = {QStringLiteral("プロキシを使用する"),
                                           QStringLiteral("サーバ"),
                                           QStringLiteral("ポート"),
                                           QStringLiteral("プロキシのキャッシュは使用しない"),
                                           QStringLiteral("このプロキシはユーザー認証が必要"),
                                           QStringLiteral("ユーザ"),
                                           QStringLiteral("パスワード")};

// Joins the two lines of a two-line message.
inline const QString CrLf = QStringLiteral("\r\n");
} // namespace res
