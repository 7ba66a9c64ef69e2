#pragma once

#include "tests/app/support/pagina_test.h"

#include <QDate>
#include <QJsonObject>
#include <QTime>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

class QCalendarWidget;

namespace orv::test {

// The request sheets opened over the signed-in employee's page as the
// requests page opens them, with helpers for their pickers.
class FogliRichiestaTest : public PaginaTest {
protected:
    // An employee of grade 1 with a head of department and a manager.
    static QVariantMap dipendente(const QVariantMap &modifiche = {});
    // Signs in as the employee `campi` describes, the program started.
    void entra(const QVariantMap &campi);
    void apri(QWidget *foglio);
    bool foglioAperto() const { return m_foglio && !m_foglio->isReady(); }

    // Picker steps, as a user takes them on the picker shown.
    QCalendarWidget *calendario() const;
    void scegliGiorno(QDate giorno);
    void annullaGiorno();
    void scegliOra(QTime ora);
    void annullaOra();

    QString testo(const QString &nome) const;
    bool attivo(const QString &nome) const;
    // The one call made to `funzione` (fails the test otherwise).
    Chiamata unicaChiamata(const QString &funzione) const;
    // Sets the clock to a wall-clock time in Rome.
    void orologio(QDate giorno, QTime ora);

    std::optional<QCoro::Task<void>> m_foglio;
};

} // namespace orv::test
