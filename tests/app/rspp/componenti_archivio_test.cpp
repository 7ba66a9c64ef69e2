/*
 * Tests the archive page's widgets one at a time in a bare window, without the page or a database.
 * Sizes are set by hand to reach the layout limits, clicks are sent to single child widgets, and
 * settle lets painting and asynchronous actions finish before the result is read.
 */
#include "rspp/componenti_archivio.h"
#include "rspp/vista_archivio.h"

#include "tests/support/test_support.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// The window passed as parent owns the row. Leaving out aggiungi gives an empty action, and the
// row then has no add button.
RsppDipendenteRowWidget *riga(QWidget *finestra, AsyncAction aggiungi = {}) {
    DatiRigaDipendente d;
    d.nome = QStringLiteral("Anna Bianchi");
    d.pill1 = QStringLiteral("2 doc");
    d.pill2 = QStringLiteral("scade tra 17g: FORMAZIONE");
    d.aggiungi = std::move(aggiungi);
    return new RsppDipendenteRowWidget(d, finestra);
}

TEST(ComponentiArchivio, EmployeeRowTakesTwoLinesBelow420) {
    QWidget finestra;
    finestra.resize(600, 200);
    auto *r = riga(&finestra);
    finestra.show();
    // The limit is inclusive: at 419 the row splits in two, at 420 it fits on one line.
    r->setGeometry(0, 0, 419, 80);
    EXPECT_FALSE(r->suUnaRiga());
    settle();
    salvaPng(r, QStringLiteral("archivio_riga_419"));
    r->setGeometry(0, 0, 420, 80);
    EXPECT_TRUE(r->suUnaRiga());
    EXPECT_FALSE(r->conAggiungi());
    salvaPng(r, QStringLiteral("archivio_riga_420"));
    // An action that does nothing is enough, since only its presence counts.
    EXPECT_TRUE(riga(&finestra, []() -> QCoro::Task<void> { co_return; })->conAggiungi());
}

TEST(ComponentiArchivio, EmptyLabelsReadTheirDefaults) {
    EXPECT_EQ(RsppChipWidget(QString(), Qt::white, {}).etichetta(), QStringLiteral("Gruppo"));
    // The space after "Documenti" is part of the expected first line.
    EXPECT_EQ(RsppChip2righeWidget(QString(), QString(), Qt::white, 11, true).righe(),
              (QStringList{"Documenti ", "aziendali"}));
    EXPECT_EQ(RsppBottoneCreaWidget(QString()).etichetta(),
              QStringLiteral("crea una nuova cartella"));
    EXPECT_EQ(RigaCartellaArchivio(3, false, {}).etichetta(), etichettaCartellaArchivio(3));
    EXPECT_EQ(etichettaCartellaArchivio(0), QStringLiteral("Scaduti e superati (0)"));
}

TEST(ComponentiArchivio, ChipRunsItsActionFromTheLabelOnly) {
    int tocchi = 0;
    QWidget finestra;
    auto *l = new QVBoxLayout(&finestra);
    auto *chip =
        new RsppChipWidget(QStringLiteral("Acme"), Qt::white, [&tocchi]() -> QCoro::Task<void> {
            ++tocchi;
            co_return;
        });
    l->addWidget(chip);
    finestra.show();
    settle();
    // The icon is clicked first, so the count of 1 at the end can come only from the label.
    QTest::mouseClick(chip->icona(), Qt::LeftButton);
    EXPECT_EQ(tocchi, 0);
    QTest::mouseClick(chip->findChild<QWidget *>(QStringLiteral("chip_etichetta")), Qt::LeftButton);
    // The action is a coroutine, so the event loop gets a turn before the count is read.
    settle();
    EXPECT_EQ(tocchi, 1);
}

TEST(ComponentiArchivio, TitleIsCutAfterTwoLines) {
    // Declared before its child row: r is destroyed first and leaves the window, which would
    // otherwise delete an object living on the stack.
    QWidget finestra;
    RsppDocRowWidget r(QStringLiteral("Documento di valutazione dei rischi con un titolo molto "
                                      "lungo che non sta in due righe di una riga stretta"),
                       QStringLiteral("DVR"), QStringLiteral("—"), {}, Qt::white, std::nullopt,
                       &finestra);
    finestra.resize(300, 120);
    r.setGeometry(0, 0, 300, 80);
    finestra.show();
    settle();
    auto *titolo = r.findChild<TestoRidotto *>();
    ASSERT_TRUE(titolo);
    const QStringList righe = titolo->righeMostrate();
    // Must stop the test on failure, because last() needs a list that is not empty.
    ASSERT_EQ(righe.size(), 2);
    EXPECT_TRUE(righe.last().endsWith(QStringLiteral("…")));
    // Without a view action the eye ignores taps.
    QTest::mouseClick(r.findChild<BottoneTondoArchivio *>(), Qt::LeftButton);
}

TEST(ComponentiArchivio, NonOperativeOnlyWhenSwitchedOff) {
    // Builds the record from a map in memory, so a field can be left out altogether.
    const auto utente = [](QVariantMap campi) {
        return UsersRecord(db::DocumentReference(QStringLiteral("users/u")), campi);
    };
    // A missing onOff counts as operative; only an explicit false switches the user off.
    EXPECT_FALSE(nonOperativo(utente({})));
    EXPECT_FALSE(nonOperativo(utente({{"onOff", true}})));
    EXPECT_TRUE(nonOperativo(utente({{"onOff", false}})));
}

} // namespace
} // namespace orv::test
