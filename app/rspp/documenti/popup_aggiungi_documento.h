#pragma once

#include "backend/schema/doc_categorie_record.h"
#include "platform/core/result.h"
#include "platform/desktop/file_drop_target.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "rspp/scadenze_documenti.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;

namespace orv {

using CaricaCategorie = std::function<QCoro::Task<core::Result<QList<DocCategorieRecord>>>()>;

// The chosen file as the dialog keeps it.
struct FileDocumentoScelto {
    QString nome;
    qint64 dimensione = 0;
    QByteArray byte;
};

// Files one new document: the company (when more than one is offered), title,
// category, sub-category, dates and one file; uploads the file, then writes
// the `documenti` record.
class PopupAggiungiDocumento : public CornicePopup {
    Q_OBJECT
public:
    PopupAggiungiDocumento(QStringList aziende, QString uidProprietario,
                           std::optional<QString> nomeProprietario, CaricaCategorie categorie,
                           QWidget *parent = nullptr);

    bool trascinamentoSopra() const { return m_trascinando; }
    bool occupato() const { return m_occupato; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ridisegna();
    bool nonScade() const;
    QCoro::Task<void> caricaCategorie(CaricaCategorie categorie);
    QCoro::Task<void> _scegliFile();
    QCoro::Task<void> _accettaTrascinati(QList<desktop::DroppedItem> elementi);
    QCoro::Task<void> _scegliData(bool scadenza);
    QCoro::Task<void> _carica();
    // Takes a read file as the chosen one, or says why not.
    void prendiFile(const desktop::PickedFile &file);

    QStringList m_aziende;
    QString m_uid;
    std::optional<QString> m_nome;
    std::optional<QString> m_azienda;
    std::optional<QList<DocCategorieRecord>> m_categorie;
    bool m_categorieFallite = false;
    std::optional<DocCategorieRecord> m_categoria;
    std::optional<QString> m_sottocategoria;
    QPointer<QLineEdit> m_titolo;
    DataFacoltativa m_emissione;
    DataFacoltativa m_scadenza;
    std::optional<FileDocumentoScelto> m_file;
    bool m_occupato = false;
    bool m_trascinando = false;
    QWidget *m_posto = nullptr;
};

} // namespace orv
