// Server functions are called by the areas' backend files, never by a page:
// a page gets typed arguments and a typed result.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

TEST(ChiamateFuoriPagineTest, NoPageOrPanelFileCallsAServerFunctionDirectly) {
    static const QRegularExpression kFilePagina(
        QStringLiteral("^(.*_widget|.*_page|.*_sheet.*|popup_.*|dialog_.*|pannello_.*)\\.cpp$"));
    const QString radice = QStringLiteral(ORVANTO_APP_DIR);
    QStringList colpevoli;
    int letti = 0;
    for (QDirIterator it(radice, {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        it.next();
        if (!kFilePagina.match(it.fileName()).hasMatch())
            continue;
        QFile file(it.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << it.filePath().toStdString();
        ++letti;
        if (file.readAll().contains("callCloudFunction"))
            colpevoli << it.filePath().mid(radice.size() + 1);
    }
    // A wrong folder would pass with nothing read.
    EXPECT_GT(letti, 50);
    EXPECT_TRUE(colpevoli.isEmpty()) << colpevoli.join(QStringLiteral(", ")).toStdString();
}

} // namespace
} // namespace orv::test
