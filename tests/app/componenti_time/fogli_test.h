#pragma once

#include "tests/app/support/pagina_test.h"

#include <QCalendarWidget>
#include <QDate>
#include <QJsonObject>
#include <QStringList>
#include <QTime>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orv::test {

// The request sheets opened over the signed-in employee's page as the
// requests page opens them, with the steps a user takes on their pickers.
class FogliRichiestaTest : public PaginaTest {
public:
    // An employee of grade 1 with a head of department and a manager; an
    // invalid value in `modifiche` removes the field.
    static QVariantMap dipendente(const QVariantMap &modifiche = {});
    // Signs in as the employee `campi` describes, the program started.
    void entra(const QVariantMap &campi);
    void apri(QWidget *foglio);
    bool foglioAperto() const { return m_foglio && !m_foglio->isReady(); }

    // A user's steps: the button `bottone` opens the pickers, which are then
    // answered.
    void giorno(const QString &bottone, QDate giorno);
    void giornoAnnullato(const QString &bottone);
    void momento(const QString &bottone, QDate giorno, QTime ora);
    void oraAnnullata(const QString &bottone, QDate giorno);
    void ora(const QString &bottone, QTime ora);
    void soloOraAnnullata(const QString &bottone);
    void premi(const QString &nome) { clicca(nome); }
    void compila(const QString &nome, const QString &testo) { digita(nome, testo); }
    // Sets the clock to a wall-clock time in Rome.
    void adesso(QDate giorno, QTime ora);

    QCalendarWidget *calendario() const;
    QString testo(const QString &nome) const;
    bool attivo(const QString &nome) const;
    bool visibile(const QString &nome) const { return trova(nome) != nullptr; }
    // The one call made to `funzione` (fails the test otherwise).
    Chiamata unicaChiamata(const QString &funzione) const;

protected:
    void scegliGiorno(QDate giorno);
    void scegliOra(QTime ora);

    std::optional<QCoro::Task<void>> m_foglio;
};

// One row of a sheet's table: the employee's record, the sheet, what the user
// does before pressing send, and what follows.
struct CasoFoglio {
    const char *nome;
    std::function<QWidget *()> foglio;
    QString funzione;
    QVariantMap modifiche;
    std::function<void(FogliRichiestaTest &)> passi;
    // Arguments that must be sent with these values; empty: nothing is sent.
    QJsonObject inviati;
    QStringList assenti;
    QString messaggio;
    // The sheet stays open (a refusal on the sheet itself).
    bool resta = false;
    // A `liste` document written before the sheet opens, when given.
    QVariantMap liste = {};
    // The server's answer (an empty success when not given).
    std::optional<functions::CallResult> risposta = {};
};

class CasiFoglio : public FogliRichiestaTest, public ::testing::WithParamInterface<CasoFoglio> {};

inline std::string nomeCaso(const ::testing::TestParamInfo<CasoFoglio> &info) {
    return info.param.nome;
}

} // namespace orv::test
