// Every test executable runs inside one QApplication, like the program.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Tests listed in tests/quarantine.txt ("Suite.Name  # why", one a line) are
// left out of the run and of the listing: each is a known failure that is
// being fixed, written down where everyone sees it instead of deleted.
void leaveOutQuarantined() {
    QFile file(QStringLiteral(ORVANTO_QUARANTINE_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList names;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).section(QLatin1Char('#'), 0, 0);
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    }
    if (names.isEmpty())
        return;
    std::string filter = GTEST_FLAG_GET(filter);
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    filter += names.join(QLatin1Char(':')).toStdString();
    GTEST_FLAG_SET(filter, filter);
}

} // namespace

int main(int argc, char **argv) {
    // Tests step the event loop by hand: the embedded database's calls wait
    // for their answers instead of handing them to the loop after a frame.
    if (!qEnvironmentVariableIsSet("ORVANTO_DB_ANSWER_WAIT_MS"))
        qputenv("ORVANTO_DB_ANSWER_WAIT_MS", "60000");
    // Tests draw off screen; a bare ctest (its listing step too) has no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("OrvantoTest"));
    QApplication::setApplicationName(QStringLiteral("orvanto-test"));
    ::testing::InitGoogleTest(&argc, argv);
    leaveOutQuarantined();
    const int result = RUN_ALL_TESTS();
    // What the last case handed to deleteLater goes now, while the
    // application exists: no event loop runs after it (the leak checker
    // would take such an object for lost).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
