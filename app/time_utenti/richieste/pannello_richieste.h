#pragma once

#include "backend/backend.h"
#include "platform/core/stream.h"
#include "platform/ui/long_list.h"
#include "time_utenti/richieste/logica_ricerca_richieste.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QStackedWidget;

namespace orv {

// The taps of the rows that the page handles.
struct GestoriRichieste {
    std::function<QCoro::Task<void>(VoceRichiesta)> elimina;
    std::function<QCoro::Task<void>(VoceRichiesta)> rivaluta;
    std::function<QCoro::Task<void>(VoceRichiesta)> malattia;
    std::function<void()> azzeraRicerca;
};

// The view row of a stored request.
VoceRichiesta voceDa(const TutteLeRichiesteRecord &record);
// "ferie - ", "A.Giustificata - Malattia · Prot. 123".
QString titoloRiga(const VoceRichiesta &voce);

// The employee's requests of the company, one live list per state ("zero",
// "positivo", "negativo"), delivered together once each has answered. With no
// number (0) or no company it reads nothing and gives three empty lists.
core::Stream<std::vector<QList<TutteLeRichiesteRecord>>>
richiesteDelDipendente(int numero, const QString &azienda);

// The three tabs and their columns. Elements: "linguetta_zero",
// "linguetta_positivo", "linguetta_negativo" (clickable tabs, text in their
// "linguetta_testo"), "colonna_zero"… (the columns), in an empty column
// "colonna_vuota" and "azzera_ricerca"; each row is named "riga-" and its id.
class CorpoRichieste : public QWidget {
    Q_OBJECT
public:
    CorpoRichieste(GestoriRichieste gestori, QWidget *parent = nullptr);
    void mostra(const std::array<QList<VoceRichiesta>, 3> &colonne, bool ricercaAttiva);
    void scegliScheda(int indice);
    int scheda() const;

    // The list of a column (its rows exist only near the view).
    ui::LongListView *vista(int indice) const { return m_viste[indice]; }

private:
    void aggiornaColonna(int indice, const QList<VoceRichiesta> &voci, bool ricercaAttiva);
    QWidget *vuota(bool ricercaAttiva);
    QWidget *riga(const VoceRichiesta &voce, bool conCestino, QWidget *parent);

    GestoriRichieste m_gestori;
    std::array<QWidget *, 3> m_linguette{};
    QStackedWidget *m_colonne = nullptr;
    std::array<ui::KeyedListModel<VoceRichiesta> *, 3> m_voci{};
    std::array<ui::LongListView *, 3> m_viste{};
    std::array<QPointer<QWidget>, 3> m_vuote{};
    std::array<std::optional<bool>, 3> m_vuotaRicerca{};
};

// The lower part of the requests page: the live queries, the search applied
// to them and the tabs. Elements while waiting "richieste_attesa"; on a failed
// read "richieste_errore" and its button "richieste_riprova".
class PannelloRichieste : public QWidget {
    Q_OBJECT
public:
    explicit PannelloRichieste(GestoriRichieste gestori, QWidget *parent = nullptr);

    // Reopens the queries when the number or the company changed.
    void impostaDipendente(int numero, const QString &azienda);
    // Filters again what was delivered.
    void impostaRicerca(const QString &query, std::optional<TipoRiga> tipo);
    // The tab shown; one chosen before the first answer is shown with it.
    int scheda() const;
    void scegliScheda(int indice);
    CorpoRichieste *corpo() const { return m_corpo; }
    // How many times the queries were opened (for tests).
    int aperture() const { return m_aperture; }

private:
    void apri();
    void mostra();
    void sostituisci(QWidget *nuovo);

    GestoriRichieste m_gestori;
    std::optional<int> m_numero;
    QString m_azienda;
    QString m_query;
    std::optional<TipoRiga> m_tipo;
    core::Subscription m_sub;
    std::optional<std::vector<QList<TutteLeRichiesteRecord>>> m_dati;
    bool m_errore = false;
    int m_aperture = 0;
    int m_scheda = 0;
    QPointer<QWidget> m_vista;
    QPointer<CorpoRichieste> m_corpo;
};

} // namespace orv
