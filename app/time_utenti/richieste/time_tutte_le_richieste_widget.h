#pragma once

#include "components/navigazione/componenti_condivisi.h"

#include <QString>

#include <optional>

namespace orv {

class TimeTutteLeRichiesteModel : public TesselFlowModel {
public:
    void initState(QWidget *) override {}
    void dispose() override {}
};

// What one request card shows and does.
struct DatiRigaRichiesta {
    QString titolo;
    QString testoPrincipale;
    QString testoSecondario;
    AsyncAction cestino;
    bool mostraCestino = false;
    std::optional<AsyncAction> tocco;
    bool offriRivalutazione = false;
    bool rivalutazioneRichiesta = false;
    AsyncAction rivalutazione;
};

// One request in a column of the requests page. Elements: "riga_titolo",
// "riga_principale", "riga_secondario", "riga_chiedi_rivalutazione",
// "riga_rivalutazione_richiesta", "riga_cestino".
class TimeTutteLeRichiesteWidget : public RiquadroNav {
    Q_OBJECT
public:
    explicit TimeTutteLeRichiesteWidget(DatiRigaRichiesta dati, QWidget *parent = nullptr);
    ~TimeTutteLeRichiesteWidget() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<AsyncAction> m_tocco;
    TimeTutteLeRichiesteModel *m_model = nullptr;
    bool m_premuta = false;
};

} // namespace orv
