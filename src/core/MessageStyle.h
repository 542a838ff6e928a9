#pragma once

#include <vector>

// A message box's style and answers, numbered as the design numbers them (Windows' own MB_ and
// ID numbers), and which button a box with no one to answer it takes. Every front end's boxes
// and every headless stand-in read them from here.
namespace core::box {

inline constexpr int ok = 0;
inline constexpr int okCancel = 1;
inline constexpr int yesNoCancel = 3;
inline constexpr int yesNo = 4;
inline constexpr int stop = 16;
inline constexpr int question = 32;
inline constexpr int exclamation = 48;
inline constexpr int information = 64;
inline constexpr int secondDefault = 256;
inline constexpr int thirdDefault = 512;

inline constexpr int answerOk = 1;
inline constexpr int answerCancel = 2;
inline constexpr int answerYes = 6;
inline constexpr int answerNo = 7;

// The parts of a style: its button set, its icon, its default button.
inline constexpr int buttonMask = 0x7;
inline constexpr int iconMask = 0x70;
inline constexpr int defaultMask = 0x300;

// The answers of a style's buttons, in the order they stand: OK; OK, Cancel; Yes, No, Cancel;
// Yes, No. A button set the program does not use shows OK alone.
std::vector<int> answers(int style);

// The answer of the style's default button: the first button, or the second or third that the
// style names when it has that many. Enter answers it, and so does a box with no one to answer.
int defaultAnswer(int style);

} // namespace core::box
