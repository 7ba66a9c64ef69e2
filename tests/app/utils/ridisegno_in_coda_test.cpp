/*
 * Checks that redraw requests made through RidisegnoInCoda are merged and run later from the Qt
 * event loop, and are dropped once the owner or the helper is destroyed. The tests count the
 * callback's runs and move on by processing pending events.
 */
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace orv::test {
namespace {

void turnoDelCiclo() {
    QCoreApplication::processEvents();
}

TEST(RidisegnoInCodaTest, RequestsOfOneTurnGiveOneRedrawInTheNextTurn) {
    QObject proprietario;
    int ridisegni = 0;
    RidisegnoInCoda coda(&proprietario, [&] { ++ridisegni; });

    coda.chiedi();
    coda.chiedi();
    coda.chiedi();
    EXPECT_EQ(ridisegni, 0); // never inside the call that asks
    EXPECT_TRUE(coda.inCoda());
    turnoDelCiclo();
    EXPECT_EQ(ridisegni, 1);
    EXPECT_FALSE(coda.inCoda());

    // A later request is a new redraw.
    coda.chiedi();
    turnoDelCiclo();
    EXPECT_EQ(ridisegni, 2);
}

TEST(RidisegnoInCodaTest, ARequestDuringTheRedrawGivesOneMore) {
    QObject proprietario;
    int ridisegni = 0;
    // Declared before the helper is made, because the callback captures this pointer by reference
    // and asks again through it.
    std::unique_ptr<RidisegnoInCoda> coda;
    coda = std::make_unique<RidisegnoInCoda>(&proprietario, [&] {
        if (++ridisegni == 1)
            coda->chiedi();
    });
    coda->chiedi();
    turnoDelCiclo();
    turnoDelCiclo();
    EXPECT_EQ(ridisegni, 2);
}

TEST(RidisegnoInCodaTest, NothingRunsOnceTheOwnerOrTheHelperIsGone) {
    int ridisegni = 0;
    {
        auto *proprietario = new QObject;
        RidisegnoInCoda coda(proprietario, [&] { ++ridisegni; });
        coda.chiedi();
        // The helper outlives its owner here, so both the pending request and the next one must
        // come to nothing.
        delete proprietario;
        turnoDelCiclo();
        coda.chiedi(); // asked after the owner went: ignored
        turnoDelCiclo();
    }
    QObject proprietario;
    {
        auto coda = std::make_unique<RidisegnoInCoda>(&proprietario, [&] { ++ridisegni; });
        // This time the helper goes first, with a request pending and the owner alive.
        coda->chiedi();
    }
    turnoDelCiclo();
    EXPECT_EQ(ridisegni, 0);
}

} // namespace
} // namespace orv::test
