#pragma once

#include "backend/schema/richieste_timbrature_record.h"
#include "componenti_a/componenti/componenti_time/quadri_time/modelli_schede_quadri.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace orv {

// The clock-in request card of the approval pages, 132 high: employee
// number, name, the clock-in asked for (with the restart icon when a
// re-evaluation was asked), the approve and reject boxes.
class TimeQuadroTimbraturaWidget : public QWidget {
    Q_OBJECT
public:
    TimeQuadroTimbraturaWidget(RichiesteTimbratureRecord timbraturaRecord, AsyncAction onApprova,
                               AsyncAction onRifiuta, bool azioneAbilitata,
                               QWidget *parent = nullptr);

    QCheckBox *boxApprova() const { return m_approva; }
    QCheckBox *boxRifiuta() const { return m_rifiuta; }
    QStringList righe() const;
    // The re-evaluation icon's tooltip, empty without the icon.
    QString suggerimentoRivalutazione() const;
    const RichiesteTimbratureRecord &record() const { return m_record; }
    // Shows `nuovo` in place when it changed only in texts; false: the card
    // must be made again.
    bool aggiorna(const RichiesteTimbratureRecord &nuovo);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    RichiesteTimbratureRecord m_record;
    TimeQuadroTimbraturaModel *m_model = nullptr;
    QGridLayout *m_griglia = nullptr;
    // The value labels of the number, name and clock-in.
    QList<QLabel *> m_testi;
    QWidget *m_icona = nullptr;
    QCheckBox *m_approva = nullptr;
    QCheckBox *m_rifiuta = nullptr;
    QColor m_bordo;
};

} // namespace orv
