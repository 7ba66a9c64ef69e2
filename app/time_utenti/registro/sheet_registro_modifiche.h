#pragma once

#include "backend/schema/time_computo_giornaliero_record.h"
#include "components/navigazione/componenti_condivisi.h"
#include "platform/db/snapshot.h"
#include "time_utenti/registro/logica_registro.h"

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace orv {

// The register of HR interventions on one employee, read 50 at a time, newest
// first, with the ones of the shown day on top; and what the day's record says
// of clock-ins added or removed.
class SheetRegistroModifiche : public RiquadroNav {
    Q_OBJECT
public:
    static constexpr int kPagina = 50;

    SheetRegistroModifiche(TimeComputoGiornalieroRecord giorno, QString nomeDipendente,
                           QWidget *parent = nullptr);

    QSize sizeHint() const override;

private:
    QCoro::Task<void> carica();
    void mostraRegistro();
    QWidget *cartaVoce(const VoceRegistro &voce);

    TimeComputoGiornalieroRecord m_giorno;
    QString m_nome;
    QList<VoceRegistro> m_voci;
    std::optional<db::DocumentSnapshot> m_cursore;
    bool m_caricamento = true;
    bool m_occupato = false;
    bool m_altreDisponibili = false;
    std::optional<QString> m_errore;
    QVBoxLayout *m_registro = nullptr;
};

} // namespace orv
