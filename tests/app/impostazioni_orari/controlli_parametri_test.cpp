/*
 * Drives the small parameter controls with mouse and hover events and a clock moved by hand. The
 * fixture installs the manual clock and shows a window with a layout. Each test puts one control
 * in it through aggiungi, acts on it, and checks either the values its handler collected or
 * whether a tooltip is up. Tooltip times pass when the test advances the clock, so no test sleeps.
 */
#include "amministrazione/time_h_rsetting_v2/controlli_parametri.h"
#include "components/info_parametro/info_parametro.h"

#include "platform/core/clock.h"
#include "tests/support/test_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

class ControlliParametriTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::setClock(&m_clock);
        m_finestra.resize(420, 200);
        new QHBoxLayout(&m_finestra);
        m_finestra.show();
    }
    void TearDown() override { core::setClock(nullptr); }

    // The layout gives the widget to m_finestra as its child, so the raw pointer needs no delete;
    // settling lays the control out before a test clicks it.
    template <typename W> W *aggiungi(W *w) {
        m_finestra.layout()->addWidget(w);
        test::settle();
        return w;
    }

    core::ManualClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC)};
    QWidget m_finestra;
};

TEST_F(ControlliParametriTest, InterruttoreRiferisceSoloConUnGestore) {
    QList<bool> ricevuti;
    auto *interruttore = aggiungi(new InterruttoreParametro(false, nullptr));
    EXPECT_FALSE(interruttore->isEnabled());
    QTest::mouseClick(interruttore, Qt::LeftButton);
    EXPECT_TRUE(ricevuti.isEmpty());

    // The value is still false; the handler alone enables the switch. A click reports the opposite
    // of the value held, here true.
    interruttore->imposta(false, [&](bool v) { ricevuti << v; });
    QTest::mouseClick(interruttore, Qt::LeftButton);
    EXPECT_EQ(ricevuti, QList<bool>{true});
    EXPECT_FALSE(interruttore->isChecked()); // the caller has not stored it yet
    test::salvaPng(&m_finestra, QStringLiteral("interruttore_parametro"));
}

TEST_F(ControlliParametriTest, SceltaClusterFerieAncheSullaPillolaGiaScelta) {
    QList<bool> ricevuti;
    auto *scelta = aggiungi(new SceltaClusterFerie(false, [&](bool v) { ricevuti << v; }));
    auto *giornata = scelta->findChild<QWidget *>(QStringLiteral("clusterFerieGiornataIntera"));
    auto *ore = scelta->findChild<QWidget *>(QStringLiteral("clusterFerieAOre"));
    ASSERT_TRUE(giornata && ore);
    // The scelta starts on false, so this pill is already chosen, yet its click is reported too.
    QTest::mouseClick(giornata, Qt::LeftButton);
    QTest::mouseClick(ore, Qt::LeftButton);
    EXPECT_EQ(ricevuti, (QList<bool>{false, true}));
    test::salvaPng(scelta, QStringLiteral("scelta_cluster_ferie"));

    scelta->imposta(true, nullptr);
    QTest::mouseClick(giornata, Qt::LeftButton);
    EXPECT_EQ(ricevuti.size(), 2);
}

TEST_F(ControlliParametriTest, InfoParametroDopoIlToccoEDopoLAttesa) {
    const QString testo = QStringLiteral("  Un aiuto con spazi  ");
    auto *info = aggiungi(new InfoParametro(QStringLiteral("snapM"), testo));
    EXPECT_EQ(info->objectName(), QStringLiteral("info_snapM"));

    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_TRUE(info->tooltip());
    EXPECT_EQ(info->tooltip()->text(), testo); // not trimmed
    test::salvaPng(&m_finestra, QStringLiteral("info_parametro_tooltip"));
    // Still up at 11.9 s and gone at 12.1 s: the two steps bracket the closing time.
    m_clock.advance(11900ms);
    EXPECT_TRUE(info->tooltip());
    m_clock.advance(200ms);
    EXPECT_FALSE(info->tooltip());

    QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(info, &entra);
    // Hovering opens it later than a tap: not yet at 250 ms, but up by 350 ms.
    m_clock.advance(250ms);
    EXPECT_FALSE(info->tooltip());
    m_clock.advance(100ms);
    EXPECT_TRUE(info->tooltip());
    QEvent esce(QEvent::Leave);
    QCoreApplication::sendEvent(info, &esce);
    EXPECT_FALSE(info->tooltip());
}

TEST_F(ControlliParametriTest, InfoParametroSenzaTestoNonMostraNulla) {
    // Blank text counts as none, although real text keeps its outer spaces.
    auto *info = aggiungi(new InfoParametro(QStringLiteral("x"), QStringLiteral("   ")));
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(info->size(), QSize(0, 0));
}

} // namespace
} // namespace orv
