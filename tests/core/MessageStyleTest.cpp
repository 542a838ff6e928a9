#include "core/MessageStyle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace box = core::box;

// The buttons a style shows, and the one Enter (or a run with no one to answer) presses.
TEST(MessageStyleTest, EachStyleHasItsButtonsAndItsDefault) {
    const struct {
        const char* name;
        int style;
        std::vector<int> answers;
        int defaultAnswer;
    } cases[] = {
        {"a message", box::stop, {box::answerOk}, box::answerOk},
        {"WWWC's question",
         box::exclamation | box::yesNo,
         {box::answerYes, box::answerNo},
         box::answerYes},
        {"the delete question, No first",
         box::question | box::yesNo | box::secondDefault,
         {box::answerYes, box::answerNo},
         box::answerNo},
        {"OK and Cancel", box::okCancel, {box::answerOk, box::answerCancel}, box::answerOk},
        {"OK and Cancel, Cancel first",
         box::okCancel | box::secondDefault,
         {box::answerOk, box::answerCancel},
         box::answerCancel},
        {"three buttons",
         box::exclamation | box::yesNoCancel,
         {box::answerYes, box::answerNo, box::answerCancel},
         box::answerYes},
        {"three buttons, the third first",
         box::yesNoCancel | box::thirdDefault,
         {box::answerYes, box::answerNo, box::answerCancel},
         box::answerCancel},
        {"a second default that one button lacks",
         box::stop | box::secondDefault,
         {box::answerOk},
         box::answerOk},
        {"a third default that two buttons lack",
         box::yesNo | box::thirdDefault,
         {box::answerYes, box::answerNo},
         box::answerYes},
        {"a button set the program does not use shows OK", 5, {box::answerOk}, box::answerOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box::answers(c.style), c.answers);
        EXPECT_EQ(box::defaultAnswer(c.style), c.defaultAnswer);
    }
}

} // namespace
