#include <QApplication>
#include <gtest/gtest.h>

// Every test program owns one QApplication, as the real program does.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
