// Every test executable runs inside one QApplication, like the program.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Tests step the event loop by hand: the embedded database's calls wait
    // for their answers instead of handing them to the loop after a frame.
    if (!qEnvironmentVariableIsSet("ORVANTO_DB_ANSWER_WAIT_MS"))
        qputenv("ORVANTO_DB_ANSWER_WAIT_MS", "60000");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("OrvantoTest"));
    QApplication::setApplicationName(QStringLiteral("orvanto-test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
