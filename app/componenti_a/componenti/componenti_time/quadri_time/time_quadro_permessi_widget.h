#pragma once

#include "backend/schema/richieste_record.h"
#include "componenti_a/componenti/componenti_time/quadri_time/modelli_schede_quadri.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace orv {

// The permit request card of the approval pages: the request's details, an
// approve and a reject box ("approva_<id>", "rifiuta_<id>"); a change of a
// box runs the page's action. A tap on the card does nothing.
class TimeQuadroPermessiWidget : public QWidget {
    Q_OBJECT
public:
    TimeQuadroPermessiWidget(RichiesteRecord permessoRecord, AsyncAction onApprova,
                             AsyncAction onRifiuta, bool azioneAbilitata,
                             QWidget *parent = nullptr);

    QCheckBox *boxApprova() const { return m_approva; }
    QCheckBox *boxRifiuta() const { return m_rifiuta; }
    QColor coloreBordo() const { return m_bordo; }
    // The texts of the detail rows, "UTENTE:" first.
    QStringList righe() const;
    const RichiesteRecord &record() const { return m_record; }
    // Shows `nuovo` in place when it changed only in texts; false: the card
    // must be made again.
    bool aggiorna(const RichiesteRecord &nuovo);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    RichiesteRecord m_record;
    TimeQuadroPermessiModel *m_model = nullptr;
    QGridLayout *m_griglia = nullptr;
    // The value labels of the name, start, end and duration.
    QList<QLabel *> m_testi;
    QCheckBox *m_approva = nullptr;
    QCheckBox *m_rifiuta = nullptr;
    QColor m_bordo;
};

} // namespace orv
