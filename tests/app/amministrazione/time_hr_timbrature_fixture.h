/*
 * Puts one HR user in front of the clock-in page with known data. SetUp writes the company's
 * settings and three days through giorno(); apriComeHR() then signs in, opens the page and leaves
 * it in `pagina`; the other helpers read that page or wait on the recorded server calls. A test
 * that does not use apriComeHR() has to set `pagina` itself before calling visibili().
 */
#pragma once

#include "amministrazione/elenco_giorni_hr.h"
#include "amministrazione/time_hr_timbrature_v2_widget.h"
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"
#include "custom_code/actions/action_services.h"
#include "platform/desktop/link_opener.h"
#include "platform/ui/flip_card.h"
#include "tests/app/support/pagina_test.h"

#include <QLabel>
#include <QTest>

namespace orv::test {

// An HR member of "Acme" (group Acme, Beta) on the HR clock-in page, on
// 15 January 2026, with three computed days of the month.
class TimeHRTimbratureTest : public PaginaTest {
protected:
    // Rome wall-clock time, the same zone as the page's period bounds: roma(5) is 5 January 00:00
    // there, which is 23:00 UTC on the 4th.
    static QDateTime roma(int g, int h = 0) {
        return QDateTime(QDate(2026, 1, g), QTime(h, 0), core::romeTimeZone());
    }
    void SetUp() override {
        PaginaTest::SetUp();
        m_opener = std::make_shared<desktop::FakeLinkOpener>();
        setLinkOpener(m_opener);
        scrivi(QStringLiteral("liste/acme"),
               {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Acme", "Beta"}}});
        // Person 7 has two days and person 8 one, and g5 alone carries a warning: 3 cards for
        // everyone, 2 or 1 by person, g5 by alert.
        giorno(QStringLiteral("g5"), 7, roma(5), {{"warnings", QStringList{"Manca uscita"}}});
        giorno(QStringLiteral("g12"), 7, roma(12), {});
        giorno(QStringLiteral("h12"), 8, roma(12), {});
    }
    void TearDown() override {
        setLinkOpener(nullptr);
        PaginaTest::TearDown();
    }
    // `campi` is a private copy. The fields inserted here replace the caller's values, except the
    // six zero durations, which only fill gaps.
    void giorno(const QString &id, int idUtente, QDateTime data, QVariantMap campi) {
        campi.insert(QStringLiteral("IdUtente"), idUtente);
        campi.insert(QStringLiteral("azienda"), QStringLiteral("Acme"));
        campi.insert(QStringLiteral("data"), data);
        campi.insert(QStringLiteral("nomeUtente"), QStringLiteral("Dipendente %1").arg(idUtente));
        campi.insert(QStringLiteral("stato"), QStringLiteral("chiuso"));
        campi.insert(QStringLiteral("wsHM"), QStringLiteral("08:00"));
        campi.insert(QStringLiteral("effectiveHM"), QStringLiteral("08:00"));
        campi.insert(QStringLiteral("realEffectiveMinutes"), 480);
        // With `data` at midnight the punches fall at 08:00 and 16:00, matching the 480 minutes
        // above.
        campi.insert(QStringLiteral("timbrature"),
                     QVariantList{data.addSecs(8 * 3600), data.addSecs(16 * 3600)});
        for (const char *zero : {"overtimeHM", "straordinarioNotturnoHM", "permitHM",
                                 "permitAutoHM", "ferieHM", "forfeHM"})
            if (!campi.contains(QString::fromLatin1(zero)))
                campi.insert(QString::fromLatin1(zero), QStringLiteral("00:00"));
        scrivi(QStringLiteral("timeComputoGiornaliero/") + id, campi);
    }
    // Opens the page and waits for `schede` days listed (the three of the month by default).
    void apriComeHR(int schede = 3) {
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"name", "Giulia"},
                                               {"surname", "Neri"},
                                               {"numeroID", 1},
                                               {"privacy", true}});
        avvia();
        accedi(QStringLiteral("hr@acme.it"));
        m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
        pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
        ASSERT_TRUE(QTest::qWaitFor(
            [this, schede] {
                return pagina->elenco() && pagina->elenco()->giorniMostrati() == schede;
            },
            5000));
        settle();
    }
    // Filtered cards stay in schede() and are only hidden, so counting schede() would not show the
    // filter's effect.
    QStringList visibili() const {
        QStringList out;
        for (auto *s : pagina->elenco()->schede())
            if (!s->isHidden())
                out << s->objectName();
        return out;
    }
    // `quante` is the total since the test began, not the number of new calls.
    void attendiChiamata(const QString &nome, int quante = 1) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return chiamate(nome).size() >= quante; }, 5000))
            << nome.toStdString();
        settle();
    }
    void attendiMessaggio() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !messaggio().isEmpty(); }, 5000));
    }

    // Turns null when the page is destroyed, so a test that covers the page has to fetch it again.
    QPointer<TimeHRTimbratureV2Widget> pagina;
    std::shared_ptr<desktop::FakeLinkOpener> m_opener;
};

} // namespace orv::test
