#pragma once

#include "backend/schema/documenti_record.h"
#include "backend/schema/users_record.h"
#include "platform/core/stream.h"
#include "rspp/documenti_archivio.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "rspp/vista_archivio.h"

#include <optional>

namespace orv {

// One person's own documents in his company, live: the current ones, then the
// folder of the expired and superseded ("cartella_archivio"). 640 wide on a
// window of 700 or more, 320 below; resizable.
class DipDocPersonaliPopup : public CornicePopup {
    Q_OBJECT
public:
    static constexpr int kFinestraLarga = 700;

    DipDocPersonaliPopup(const UsersRecord &dipendente, MappaFamiglie famiglie,
                         int larghezzaFinestra, QWidget *parent = nullptr);
    ~DipDocPersonaliPopup() override;

    // The live documents of a person: his company and his uid.
    static core::Stream<QList<DocumentiRecord>> documentiDi(const UsersRecord &dipendente);

private:
    void ridisegna();

    UsersRecord m_dipendente;
    MappaFamiglie m_famiglie;
    bool m_larga;
    bool m_cartellaAperta = false;
    std::optional<QList<DocumentiRecord>> m_documenti;
    bool m_fallita = false;
    core::Subscription m_abbonamento;
    QWidget *m_posto = nullptr;
};

} // namespace orv
