#pragma once

#include "backend/schema/ferie_record.h"
#include "componenti_a/componenti/componenti_time/quadri_time/modelli_schede_quadri.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace orv {

// Border colour of a request card from its state.
QColor coloreBordoStato(const QWidget *context, const QString &statoRichiesta);
// Whether a card's boxes are locked: decided and not reopened by a
// re-evaluation request, or not allowed by the page.
bool azioneDisabilitata(const QString &statoRichiesta, bool rivalutazioneRichiesta,
                        bool azioneAbilitata);

// The leave request card of the approval pages: the request's details, an
// approve and a reject box. A change of a box runs the page's action; a tap
// elsewhere, or Space or Enter on the card, opens the detail sheet. Boxes are "approva_<id>" and
// "rifiuta_<id>".
class TimeQuadroFerieWidget : public QWidget {
    Q_OBJECT
public:
    TimeQuadroFerieWidget(FerieRecord ferieRecord, AsyncAction onApprova, AsyncAction onRifiuta,
                          bool azioneAbilitata, QWidget *parent = nullptr);

    QCheckBox *boxApprova() const { return m_approva; }
    QCheckBox *boxRifiuta() const { return m_rifiuta; }
    QColor coloreBordo() const { return m_bordo; }
    // The texts of the detail rows now shown, "UTENTE:" first.
    QStringList righe() const;
    const FerieRecord &record() const { return m_record; }
    // Shows `nuovo` in place when it changed only in texts; false: the card
    // must be made again.
    bool aggiorna(const FerieRecord &nuovo);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void apriDettaglio();
    QWidget *colonnaDecisione(QWidget *context);
    QCheckBox *box(const QString &nome, QColor cerchio, std::optional<bool> &valore,
                   const AsyncAction &azione, bool bloccata, QWidget *parent);
    QLabel *aggiungiRiga(const QString &etichetta, const QString &valore, bool medio,
                         QWidget *icona = nullptr);

    FerieRecord m_record;
    AsyncAction m_onApprova;
    AsyncAction m_onRifiuta;
    bool m_azioneAbilitata;
    TimeQuadroFerieModel *m_model = nullptr;
    QWidget *m_dettagli = nullptr;
    // The value labels of the name, start, end and duration.
    QList<QLabel *> m_testi;
    QWidget *m_colonna = nullptr;
    QCheckBox *m_approva = nullptr;
    QCheckBox *m_rifiuta = nullptr;
    QColor m_bordo;
    bool m_dettaglioAperto = false;
};

} // namespace orv
