#pragma once

#include <string_view>

// The executable's string table: every text that either front end shows is built from these.
namespace core::strings {
inline constexpr std::u16string_view Str1001 = u"WWWC が起動しています。終了させますか？";
inline constexpr std::u16string_view Str1002 = u"いいえ を選択すると、このプログラムは終了します。";
inline constexpr std::u16string_view Str1003 = u"WWWC が終了しませんでした。";
inline constexpr std::u16string_view Str1004 = u"WWWC を終了させてから、もう一度実行してください。";
inline constexpr std::u16string_view Str2001 = u"Marovin For WWWC 1.0 For 32Bit-Windows";
inline constexpr std::u16string_view Str2002 = u"Copyright (C) 2026 The Marovin Project";
inline constexpr std::u16string_view Str3001 = u"wwwc.ini ファイルが見つかりません。";
inline constexpr std::u16string_view Str3002 =
    u"設定より、wwwc.ini のファイルのパスを指定してください。";
inline constexpr std::u16string_view Str3003 = u" を削除してもいいですか？";
inline constexpr std::u16string_view Str3004 =
    u"設定名が見つかりません。コマンドライン引数を確認してください。";
inline constexpr std::u16string_view Str4001 = u"変更後の設定名を記入してください。";
inline constexpr std::u16string_view Str4002 = u"設定名を記入してください。";
inline constexpr std::u16string_view Str4003 = u"名前の変更";
inline constexpr std::u16string_view Str4004 = u"追加";
inline constexpr std::u16string_view Str4005 = u"Marovin For WWWC";

// Texts of the options for shells and scripts (trelvy --help); the manual page says the same.
// The usage is Str6001, the lines of the build's own (what a /p run shows), Str6001Options, and
// the build's closing lines (core::usageText).
inline constexpr std::u16string_view Str6001 =
    u"使い方: trelvy [/s] [/r] [/p 設定名]\n"
    "        trelvy --add-current 設定名\n"
    "        trelvy --tray [/s]\n"
    "        trelvy --list | --current | --help | --version\n"
    "\n"
    "  /p 設定名    設定名で始まる最初の設定 (大文字と小文字は区別しません) に切り替えて\n"
    "               終了します。設定名は行の終わり、または \" /s\"、\" /r\" の前までです。\n";
inline constexpr std::u16string_view Str6001Options =
    u"  /s           起動中の WWWC を確かめずに終了させます。WWWC が終了しなければ\n"
    "               何も切り替えません。\n"
    "  /r           切り替えのために終了させた WWWC を、切り替えの後で同じコマンド\n"
    "               ラインと作業フォルダで起動し直します。起動できなければ 1 で終了します。\n"
    "  --list       設定名を一覧の順に 1 行にひとつずつ表示します。\n"
    "  --current    wwwc.ini のプロキシ設定と同じ値を持つ最初の設定名を表示します。\n"
    "               一致する設定がなければ何も表示せず 1 で、wwwc.ini がなければ 2 で\n"
    "               終了します。\n"
    "  --add-current 設定名\n"
    "               wwwc.ini のプロキシ設定を設定名の新しい設定として trelvy.ini に\n"
    "               保存します。設定名がすでにあるとき、保存できないとき、wwwc.ini が\n"
    "               ないときは 1 で終了します。\n"
    "  --tray       通知領域にアイコンを置いて使用中の設定を示し、終了(X) まで動き続け\n"
    "               ます。メニューで選んだ設定に切り替え、終了させた WWWC を起動し直し\n"
    "               ます。/s を付けると WWWC を確かめずに終了させます。通知領域がなければ\n"
    "               2 で終了します。\n"
    "  --help, -h   この使い方を表示します。\n"
    "  --version    バージョンを表示します。\n"
    "\n"
    "--list、--current、--help、-h、--version はそれだけを、--add-current は設定名と、\n"
    "--tray は /s とだけ指定したときに働きます。\n"
    "trelvy.ini を読み込めないとき、--list、--current、/p は 2 で終了します。\n";
// Linux: a /p run needs no display, and without one its boxes are lines on standard error.
inline constexpr std::u16string_view Str6001SwitchLinux =
    u"               ディスプレイがなくても働きます (メッセージは標準エラーへ)。\n";
inline constexpr std::u16string_view Str6001EndLinux = u"/p のないときはディスプレイが要ります。\n";
// Windows: a /p run shows no window but its message boxes; the prompt does not wait for a
// program with windows.
inline constexpr std::u16string_view Str6001SwitchWindows =
    u"               ウィンドウは開きません (メッセージはメッセージボックスで)。\n";
inline constexpr std::u16string_view Str6001EndWindows =
    u"/p のないときはメインウィンドウを開きます。設定名のない /p は標準エラーへ、\n"
    "コンソールもリダイレクトもなければメッセージボックスで知らせます。\n"
    "コマンドプロンプトで終了を待って終了コードを得るには start /wait を使います。\n";
inline constexpr std::u16string_view AddCurrentNoName =
    u"--add-current の後に設定名がありません。使い方: trelvy --add-current 設定名";
// %1 is the name.
inline constexpr std::u16string_view ProfileNameTaken = u"設定名「%1」はすでにあります。";
inline constexpr std::u16string_view Str6002 = u"wwwc.ini ファイルを読み込めませんでした。";
inline constexpr std::u16string_view Str6003 = u"設定を読み込めませんでした。";
inline constexpr std::u16string_view Str6004 =
    u"trelvy: /p の後に設定名がありません。使い方: trelvy [/s] [/p 設定名]";
// A value that a code page cannot hold, or that is longer than a read returns: %1 names the
// profile and the field (or the field alone), %2 the code page, %3 the most bytes.
inline constexpr std::u16string_view Str6005 =
    u"設定「%1」の%2に、wwwc.ini の文字コード %3 で書けない文字があります。";
inline constexpr std::u16string_view Str6006 =
    u"%1に、文字コード %2 で保存できない文字があります。";
inline constexpr std::u16string_view Str6007 =
    u"%1が長すぎます。文字コード %2 で %3 バイトまでです。";
// The name of a profile's field in those messages: 設定「Office」のサーバ.
inline constexpr std::u16string_view Str6008 = u"設定「%1」の%2";
inline constexpr std::u16string_view Str6009 = u"設定名";
// The fields of a profile in those messages, each the caption of its row of core::proxyKeys.
inline constexpr std::u16string_view UseProxyField = u"プロキシを使用する";
inline constexpr std::u16string_view ServerField = u"サーバ";
inline constexpr std::u16string_view PortField = u"ポート";
inline constexpr std::u16string_view NoCacheField = u"プロキシのキャッシュは使用しない";
inline constexpr std::u16string_view UsePassField = u"このプロキシはユーザー認証が必要";
inline constexpr std::u16string_view UserField = u"ユーザ";
inline constexpr std::u16string_view PassField = u"パスワード";

// A switch whose write to wwwc.ini failed, before the file's path.
// A WWWC closed for a switch that could not be started again; the switch stays made.
inline constexpr std::u16string_view WwwcNotRestarted = u"WWWC を起動し直せませんでした。";
// The notification-area icon: its tooltip's second line (%1 the active profile), its menu, and
// the notification after a choice from it (%1 the profile chosen).
inline constexpr std::u16string_view TrayActive = u"使用中の設定: %1";
inline constexpr std::u16string_view TrayNoMatch = u"wwwc.ini の設定はどの設定とも一致しません。";
inline constexpr std::u16string_view TrayNoProfiles = u"(設定がありません)";
inline constexpr std::u16string_view TraySettings = u"設定(&S)...";
inline constexpr std::u16string_view TrayStartAtLogin = u"ログイン時に起動";
inline constexpr std::u16string_view TrayQuit = u"終了(&X)";
inline constexpr std::u16string_view TraySwitched = u"「%1」に切り替えました。";
inline constexpr std::u16string_view TrayNotSwitched = u"「%1」に切り替えられませんでした。";
inline constexpr std::u16string_view TrayProfileGone = u"設定「%1」はもうありません。";
// ログイン時に起動 could not write or remove the autostart entry: before its path (or the Run
// value's name).
inline constexpr std::u16string_view TrayStartAtLoginNotChanged =
    u"ログイン時に起動の設定を変更できませんでした。";
inline constexpr std::u16string_view WwwcNotWritten = u"wwwc.ini に書き込めませんでした。";

// The settings window's own messages. No path is set when applying or after the chooser was
// cancelled; a save that failed, before trelvy.ini's path; a name the file cannot keep on one
// line; a full list (%1 the most profiles).
inline constexpr std::u16string_view SetWwwcPath = u"wwwc.ini ファイルのパスを設定してください。";
inline constexpr std::u16string_view SettingsNotSaved = u"設定を保存できませんでした。";
inline constexpr std::u16string_view NameHasLineBreak = u"設定名に改行などの制御文字は使えません。";
inline constexpr std::u16string_view TooManyProfiles =
    u"これ以上設定を追加できません。\r\n設定は %1 個までです。";
// Apply found trelvy.ini written by another copy of the program since the window read it:
// before the file's path, and the question after it (はい overwrites, いいえ reads it again).
inline constexpr std::u16string_view SettingsChangedElsewhere =
    u"設定ファイルがほかで変更されています。";
inline constexpr std::u16string_view OverwriteOrReload =
    u"この画面の設定で上書きしますか？\r\n"
    u"いいえ を選択すると、設定ファイルを読み直し、この画面での変更は破棄されます。";

// Joins the two lines of a two-line message.
inline constexpr std::u16string_view CrLf = u"\r\n";
} // namespace core::strings
