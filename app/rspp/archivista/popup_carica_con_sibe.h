#pragma once

#include "platform/core/stream.h"
#include "platform/desktop/file_drop_target.h"
#include "rspp/archivista/archivista_backend.h"
#include "rspp/archivista/logica_archivista.h"
#include "rspp/popup_mattoni/popup_mattoni.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orv {

// The upload of one file (`archivista::caricaEClassifica`).
using CaricaPerSibe = std::function<QCoro::Task<archivista::EsitoClassifica>(
    QStringList aziende, QByteArray byte, QString nomeFile,
    std::function<void(archivista::StatoCaricamento)> onStato)>;
// The open proposals (`archivista::proposteAperte`).
using PropostePerSibe = std::function<core::Stream<QList<PropostaDocumento>>()>;

// One line of the progress view.
struct _RigaCaricamento {
    QString nome;
    std::optional<QString> avviso;
    std::optional<QString> scarto;
    archivista::StatoCaricamento stato = archivista::StatoCaricamento::inCoda;
    std::optional<QString> errore;
};

// "Carica con Sibe": the choice of the files (picked or dropped), then one
// row per file while the assistant reads them. Closes with true on "RIVEDI".
class PopupCaricaConSibe : public CornicePopup {
    Q_OBJECT
public:
    PopupCaricaConSibe(QStringList aziende, ArchivioNoto archivio, bool scartaIdentici,
                       CaricaPerSibe carica, PropostePerSibe proposte,
                       QList<desktop::DroppedItem> trascinati = {}, QWidget *parent = nullptr);

    const QList<_RigaCaricamento> &righe() const { return _righe; }
    const QList<_RigaCaricamento> &scartate() const { return _scartate; }
    bool trascinando() const { return _trascinando; }
    // The header of the progress view.
    QString _testata() const;
    // Hidden after having been shown: closed (it is deleted a moment later).
    bool chiuso() const { return m_chiuso; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ridisegna();
    QWidget *_scelta();
    QWidget *_progresso();
    QWidget *rigaDi(const _RigaCaricamento &riga, int indice, bool scartata);
    bool _finito() const;
    int _pronti() const;
    QCoro::Task<void> _scegli();
    QCoro::Task<void> _accettaTrascinati(QList<desktop::DroppedItem> elementi);
    // `oltreIlLimite`: names of files left unread past the batch's 20;
    // `note`: the open proposals when already read.
    QCoro::Task<void> _prendi(QList<FileDaLeggere> file, QStringList oltreIlLimite = {},
                              std::optional<QHash<QString, QString>> note = std::nullopt);
    // The open proposals' hashes to their file names (none when unreadable).
    QCoro::Task<QHash<QString, QString>> _proposteNote();
    void _avviaTutti();
    static QCoro::Task<void> _avvia(QPointer<PopupCaricaConSibe> popup, CaricaPerSibe carica,
                                    QStringList aziende, FileDaLeggere file, int indice);
    void aggiornaRiga(int indice, archivista::StatoCaricamento stato,
                      std::optional<QString> errore = std::nullopt);

    QStringList m_aziende;
    ArchivioNoto m_archivio;
    bool m_scartaIdentici;
    CaricaPerSibe m_carica;
    PropostePerSibe m_proposte;

    QList<FileDaLeggere> _files;
    QList<_RigaCaricamento> _righe;
    QList<_RigaCaricamento> _scartate;
    bool _trascinando = false;
    int _inArrivo = 0;

    QWidget *m_posto = nullptr;
    // The view drawn last: a batch with rows never goes back to the choice.
    bool m_progressoMostrato = false;
    bool m_visto = false;
    bool m_chiuso = false;
};

} // namespace orv
