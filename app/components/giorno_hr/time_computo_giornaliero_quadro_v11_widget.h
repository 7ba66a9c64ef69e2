#pragma once

#include "backend/schema/time_computo_giornaliero_record.h"
#include "components/giorno_hr/logica_card_giorno.h"

#include "platform/ui/messages.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class TesselFlowTheme;

namespace ui {
class FlipCard;
}

// One employee's computed day on the HR clock-in page: a front with the day's
// figures and a back with its details, turned by a tap.
class TimeComputoGiornalieroQuadroV11Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeComputoGiornalieroQuadroV11Widget(
        DatiCardGiorno dati, QWidget *parent = nullptr,
        std::optional<TimeComputoGiornalieroRecord> record = std::nullopt);

    // New inputs from the page; the period texts are asked again only when the
    // day, employee, leave hours or absence kind changed.
    void impostaDati(DatiCardGiorno dati);
    // The day's document, which the HR actions of the back work on; without
    // it the back shows no action.
    void impostaRecord(TimeComputoGiornalieroRecord record);
    // Both at once, with one rebuild of the faces (a list's live update).
    void impostaRecordEDati(TimeComputoGiornalieroRecord record, DatiCardGiorno dati);

    ui::FlipCard *card() const { return m_card; }
    const DatiCardGiorno &dati() const { return m_dati; }
    const std::optional<QString> &periodoFerie() const { return m_periodoFerie; }
    const std::optional<QString> &periodoAssenza() const { return m_periodoAssenza; }

Q_SIGNALS:
    // A period text arrived and the faces were rebuilt.
    void periodiAggiornati();

private:
    // The face shown now, and the other when it is turned to (the hidden
    // face keeps its widgets until then).
    void ricostruisci();
    void aggiornaFaccia(bool fronte);
    void costruisciFronte();
    void costruisciRetro();
    void caricaPeriodi();
    QCoro::Task<void> caricaFerie(int generazione);
    QCoro::Task<void> caricaAssenza(int generazione);

    // The HR actions of the back (their own source file).
    AzioniGiorno azioni() const;
    QWidget *rigaAzioni(QWidget *parent);
    QWidget *orariConElimina(QWidget *parent);
    QCoro::Task<void> apriFoglio(QWidget *foglio);
    QCoro::Task<void> apriFoglioMalattia(QWidget *foglio);
    QCoro::Task<void> eliminaTimbratura(QDateTime orario);
    QCoro::Task<void> eliminaAssenza();
    QCoro::Task<void> eliminaFerie();
    QCoro::Task<void> protocolloMalattia();
    QCoro::Task<void> dividiNotturne();
    QCoro::Task<void> ricalcolaComputo();
    void messaggio(const QString &testo);
    ui::MessageStyle stileMessaggio() const;
    // A deletion's outcome: on the card and rebuilt when it is still shown,
    // else in the window it was in.
    static void esitoAncheDaChiusa(const QPointer<TimeComputoGiornalieroQuadroV11Widget> &io,
                                   const QPointer<QWidget> &finestra, const ui::MessageStyle &stile,
                                   const QString &testo);

    // What decides the front's labels and colours (see formaFronte).
    struct FormaFronte {
        QRgb coloreStato = 0;
        QRgb coloreIcona = 0;
        QRgb coloreOrario = 0;
        bool orarioPersonalizzato = false;
        int orari = 0;
        QList<int> righe;
        bool operator==(const FormaFronte &) const = default;
    };
    // The front's labels that take the day's texts.
    struct PezziFronte {
        FormaFronte forma;
        QLabel *nome = nullptr;
        QLabel *data = nullptr;
        QLabel *sessione = nullptr;
        QLabel *numTimb = nullptr;
        QLabel *orarioPersonale = nullptr;
        QList<QLabel *> orari;
        QList<QLabel *> etichette;
        QList<QLabel *> valori;
        QList<QLabel *> totali;
    };
    FormaFronte formaFronte(const TesselFlowTheme &t, const QList<RigaCifra> &righe) const;

    std::optional<TimeComputoGiornalieroRecord> m_record;
    // Set while the front holds the widgets built for its shape.
    std::optional<PezziFronte> m_pezziFronte;

    DatiCardGiorno m_dati;
    std::optional<QString> m_periodoFerie;
    std::optional<QString> m_periodoAssenza;
    int m_generazione = 0;
    QWidget *m_fronte = nullptr;
    QWidget *m_retro = nullptr;
    ui::FlipCard *m_card = nullptr;
    bool m_fronteVecchio = false;
    bool m_retroVecchio = false;
};

} // namespace orv
