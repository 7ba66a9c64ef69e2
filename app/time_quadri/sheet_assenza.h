#pragma once

#include "backend/backend.h"
#include "components/navigazione/componenti_condivisi.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/ridisegno_in_coda.h"
#include "time_quadri/logica_assenze.h"

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace orv {

// The accepted kinds of an absence document, by extension.
inline const QStringList kEstensioniDocumentoAssenza = {
    QStringLiteral("pdf"), QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
    QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),  QStringLiteral("xlsx")};

// One justified absence: its documents (attach, open, delete) and, for HR,
// the change of kind and dates.
class SheetAssenza : public RiquadroNav {
    Q_OBJECT
public:
    SheetAssenza(RigaAssenza riga, QString azienda, QWidget *parent = nullptr);

    bool documentiCaricati() const { return m_documentiCaricati; }
    const std::optional<QString> &uidDipendente() const { return m_uidDipendente; }

private:
    QCoro::Task<void> caricaDocumenti();
    QCoro::Task<void> allega();
    QCoro::Task<void> rimuovi(DocumentiRecord documento);
    QCoro::Task<void> salva();
    QCoro::Task<void> scegliData(bool inizio);
    void mostraEsito(const QString &testo, bool buono = false);
    void ridisegna();
    QWidget *sezioneDocumenti(QWidget *parent);
    QWidget *sezioneModifica(QWidget *parent);
    bool puoAllegare() const;

    RigaAssenza m_riga;
    QString m_azienda;
    FormFieldController<QString> m_tipo;
    QDateTime m_inizio;
    QDateTime m_fine;
    bool m_occupato = false;
    QList<DocumentiRecord> m_documenti;
    bool m_documentiCaricati = false;
    std::optional<QString> m_esitoTesto;
    bool m_esitoPositivo = false;
    std::optional<QString> m_uidDipendente;

    QVBoxLayout *m_posto = nullptr;
    QWidget *m_corpo = nullptr;
    // After the drop-down that asks for it has closed.
    RidisegnoInCoda m_ridisegnoDopo{this, [this] { ridisegna(); }};
};

// Shows the absence sheet of a justified row over the window of `context`;
// completes when it closes.
QCoro::Task<void> mostraSheetAssenza(QWidget *context, QString azienda, RigaAssenza riga);

} // namespace orv
