#pragma once

#include "backend/schema/richiesta_trasferta_record.h"
#include "componenti_a/componenti/componenti_time/quadri_time/modelli_schede_quadri.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace orv {

// The travel request card of the approval pages: the request's details, the
// approve and reject boxes, and under them the role boxes "addetto_<id>" and
// "caposquadra_<id>", open only while the request is pending.
class TimeQuadroTrasferteWidget : public QWidget {
    Q_OBJECT
public:
    // `approvaAbilitato`: only an explicit false locks the approve box.
    // `ruoloMostrato`, when given, is the role the boxes show ticked ("" none),
    // whatever the card showed before: the role an approval will send.
    TimeQuadroTrasferteWidget(RichiestaTrasfertaRecord trasfertaRecord, AsyncAction onApprova,
                              AsyncAction onRifiuta, AsyncAction onAddettoSi,
                              AsyncAction onCaposquadraSi, std::optional<bool> approvaAbilitato,
                              AsyncAction onAddettoNo, AsyncAction onCaposquadraNo,
                              bool azioneAbilitata, QWidget *parent = nullptr,
                              std::optional<QString> ruoloMostrato = std::nullopt);

    QCheckBox *boxApprova() const { return m_approva; }
    QCheckBox *boxRifiuta() const { return m_rifiuta; }
    QStringList righe() const;
    const RichiestaTrasfertaRecord &record() const { return m_record; }
    // Shows `nuovo` in place when it changed only in texts; false: the card
    // must be made again.
    bool aggiorna(const RichiestaTrasfertaRecord &nuovo);
    // Built with a role shown: the card follows the page's role choice.
    bool segueRuolo() const { return m_segueRuolo; }
    // Shows `ruolo` ("" none) in the role boxes, the role an approval sends;
    // approval waits for one.
    void mostraRuolo(const QString &ruolo);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    RichiestaTrasfertaRecord m_record;
    TimeQuadroTrasferteModel *m_model = nullptr;
    QGridLayout *m_griglia = nullptr;
    // The value labels from the name to the notes.
    QList<QLabel *> m_testi;
    QCheckBox *m_approva = nullptr;
    QCheckBox *m_rifiuta = nullptr;
    QCheckBox *m_addetto = nullptr;
    QCheckBox *m_caposquadra = nullptr;
    QColor m_bordo;
    bool m_bloccata = false;
    bool m_segueRuolo = false;
};

} // namespace orv
