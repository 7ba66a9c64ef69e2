#pragma once

#include "backend/schema/documenti_record.h"
#include "rspp/apertura_documenti.h"
#include "rspp/popup_mattoni/popup_mattoni.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace orv {

// The assistant's question about one item ("documento", id) under a label.
// The program sets it at start-up; while empty "CHIEDI A SIBE" is left out.
using ChiediASibe =
    std::function<QCoro::Task<void>(QWidget *context, QString tipo, QString id, QString etichetta)>;
ChiediASibe &chiediASibeDocumento();

// Which actions the detail dialog offers a viewer.
struct OffertaDettaglio {
    bool file = false;        // APRI, SCARICA, CONDIVIDI
    bool modifica = false;    // MODIFICA
    bool elimina = false;     // ELIMINA
    bool sostituisci = false; // SOSTITUISCI CON NUOVO
    bool chiediSibe = false;
};
// The file buttons follow `apreFileDocumento` and a file; an employer sees his
// company's archive read-only; the replacement is for personal documents.
OffertaDettaglio offertaDettaglio(const DocumentiRecord &documento);

// One document with everything the viewer may do with it.
class PopupDettaglioDocumento : public CornicePopup {
    Q_OBJECT
public:
    PopupDettaglioDocumento(DocumentiRecord documento, std::optional<QString> nomePersona,
                            QWidget *parent = nullptr);

    bool occupato() const { return m_occupato; }
    std::optional<QString> azioneInCorso() const { return m_azioneFile; }

private:
    void ridisegna();
    bool libero() const { return !m_occupato && !m_azioneFile; }
    QCoro::Task<std::optional<LinkDocumento>> _link(QString azione);
    QCoro::Task<std::optional<std::pair<QByteArray, QString>>> _byteDelFile(QString azione);
    QCoro::Task<void> _apriFile();
    QCoro::Task<void> _scarica();
    QCoro::Task<void> _condividi(QPointer<QWidget> bottone);
    QCoro::Task<void> _modifica();
    QCoro::Task<void> _sostituisci();
    QCoro::Task<void> _elimina();
    QCoro::Task<void> _chiediSibe();
    void impostaAzione(std::optional<QString> azione);

    DocumentiRecord m_documento;
    std::optional<QString> m_nome;
    OffertaDettaglio m_offerta;
    bool m_occupato = false;
    std::optional<QString> m_azioneFile;
    QWidget *m_posto = nullptr;
};

} // namespace orv
