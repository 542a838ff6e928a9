#include <QApplication>
#include <gtest/gtest.h>

// Tables of cases, in every test program: a local array of structs, each row with a name (or a
// comment that says what the row is about), run in a loop under SCOPED_TRACE(name) so that a
// failure names its row; a row that needs a fresh start sets it up inside the loop. New tables
// use this style only; the few TEST_P suites with INSTANTIATE_TEST_SUITE_P change over when
// they are touched anyway.

// Every test program owns one QApplication, as the real program does.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
