#pragma once

#include "backend/schema/time_computo_giornaliero_record.h"
#include "platform/core/clock.h"
#include "platform/ui/overlay.h"
#include "tests/app/support/pagina_test.h"
#include "time_utenti/malattia/mostra_sheet_malattia.h"

#include <QDateTime>
#include <QLabel>
#include <QTest>

#include <optional>

namespace orv::test {

// The HR day sheets over the page of a signed-in HR member, opened as the
// daily time card opens them (a modal bottom sheet).
class FogliHRTest : public PaginaTest {
protected:
    static QDateTime roma(int anno, int mese, int giorno, int ora = 0, int minuto = 0) {
        return QDateTime(QDate(anno, mese, giorno), QTime(ora, minuto), core::romeTimeZone());
    }

    // Starts the program and signs in Giulia Neri of the HR office of "Acme".
    void entraComeHR() {
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"name", "Giulia"},
                                               {"surname", "Neri"},
                                               {"numeroID", 1},
                                               {"privacy", true}});
        avvia();
        accedi(QStringLiteral("hr@acme.it"));
    }

    // Employee 7's day of 4 March 2025 at "Acme", with `campi` over the defaults.
    TimeComputoGiornalieroRecord giorno(QVariantMap campi = {}) {
        const QVariantMap base{{"IdUtente", 7},
                               {"nomeUtente", "Mario Rossi"},
                               {"codiceTimbrComp", "7 - 04/03/2025"},
                               {"azienda", "Acme"},
                               {"data", roma(2025, 3, 4)}};
        for (auto it = base.cbegin(); it != base.cend(); ++it) {
            if (!campi.contains(it.key()))
                campi.insert(it.key(), it.value());
        }
        scrivi(QStringLiteral("timeComputoGiornaliero/g1"), campi);
        const auto letto = esegui(TimeComputoGiornalieroRecord::getDocumentOnce(
            db::DocumentReference(QStringLiteral("timeComputoGiornaliero/g1"))));
        EXPECT_TRUE(letto.ok());
        return letto.value();
    }

    // Shows the sheet over the current page; `chiuso` tells when it has gone.
    void apri(QWidget *foglio) {
        m_foglio = foglio;
        m_chiuso = false;
        static_cast<void>(attendi(paginaCorrente(), foglio, &m_chiuso));
        settle();
    }
    // The same through the way the sickness and absence sheets are shown.
    void apriMalattia(QWidget *foglio) {
        m_foglio = foglio;
        m_chiuso = false;
        static_cast<void>(attendiMalattia(paginaCorrente(), foglio, &m_chiuso));
        settle();
    }
    static QCoro::Task<void> attendi(QWidget *pagina, QWidget *foglio, bool *chiuso) {
        co_await ui::showBottomSheet(pagina, foglio);
        *chiuso = true;
    }
    static QCoro::Task<void> attendiMalattia(QWidget *pagina, QWidget *foglio, bool *chiuso) {
        co_await mostraSheetMalattia(pagina, foglio);
        *chiuso = true;
    }
    // Clicks the dimmed window above the topmost sheet, which closes it.
    void chiudiFuori() {
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
        ASSERT_FALSE(aperti.isEmpty());
        QTest::mouseClick(aperti.last(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        settle();
    }
    bool chiuso() {
        settle();
        return m_chiuso;
    }
    bool attendiChiusura() {
        return QTest::qWaitFor([this] { return chiuso(); }, 5000);
    }

    QString testo(const QString &nome) const {
        auto *l = trova<QLabel>(nome);
        return l ? l->text() : QString();
    }
    QString errore() const { return testo(QStringLiteral("avviso_errore")); }

    // The one document of a collection, as read (fails the test unless there is exactly one).
    QVariantMap unico(const QString &collezione) {
        const auto letti = esegui(m_db->get(db::Query(db::CollectionReference(collezione))));
        EXPECT_TRUE(letti.ok());
        EXPECT_EQ(letti.value().size(), 1) << collezione.toStdString();
        if (letti.value().size() != 1)
            return {};
        return leggi(letti.value().docs.first().reference().path());
    }

    QPointer<QWidget> m_foglio;
    bool m_chiuso = false;
};

} // namespace orv::test
