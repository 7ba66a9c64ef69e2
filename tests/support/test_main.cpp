// Every test executable runs inside one QApplication, like the program.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("OrvantoTest"));
    QApplication::setApplicationName(QStringLiteral("orvanto-test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
