/*
 * Brings files to the assistant from two sources, dropped items and the system picker, and runs
 * the popup that uploads them. Both readers produce `FileDaLeggere` entries, which may carry a
 * size or a hash without bytes when the content is not needed. The drop reader applies the guards
 * while it reads, so that it can stop holding bytes and stop reading early. Unreadable items are
 * counted rather than ending the batch.
 */
#include "rspp/archivista/carica_con_sibe.h"

#include "custom_code/actions/action_services.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/files/measure.h"
#include "rspp/archivista/archivista_backend.h"
#include "rspp/archivista/popup_carica_con_sibe.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "tessel_flow/router/nav.h"

#include <QDebug>
#include <QPointer>
#include <QVariant>

#include <algorithm>

namespace orv {

QCoro::Task<void> avviaCaricaConSibe(QWidget *contesto, QStringList aziende, ArchivioNoto archivio,
                                     bool scartaIdentici, QList<desktop::DroppedItem> trascinati) {
    if (!contesto)
        co_return;
    if (aziende.isEmpty()) {
        snackPopup(contesto, QStringLiteral("Nessuna azienda nell'ambito selezionato"));
        co_return;
    }
    // The popup can stay open for long, and the page may be destroyed meanwhile; the guarded
    // pointer then turns null, which the test after the wait relies on.
    QPointer<QWidget> pagina(contesto);
    auto *popup =
        new PopupCaricaConSibe(std::move(aziende), std::move(archivio), scartaIdentici,
                               CaricaPerSibe(&archivista::caricaEClassifica),
                               PropostePerSibe(&archivista::proposteAperte), std::move(trascinati));
    QCoro::Task<QVariant> attesa = mostraPopupRspp(contesto, popup);
    const QVariant esito = co_await attesa;
    // A popup closed without a result gives an invalid variant, and only a true value goes on to
    // the review.
    if (!pagina || !esito.isValid() || !esito.toBool())
        co_return;
    if (AppRouter *router = AppRouter::of(pagina))
        router->pushNamed(QStringLiteral("RevisioneArchivista"));
}

QCoro::Task<Trascinati> leggiTrascinati(QList<desktop::DroppedItem> elementi, GemelliNoti noti) {
    Trascinati esito;
    int accettati = 0;
    // The files read so far as the guards see them, to tell twins apart.
    QList<FileScelto> misurati;
    for (const desktop::DroppedItem &elemento : elementi) {
        QString nome = elemento.name;
        if (nome.isEmpty())
            nome = elemento.path.section(QLatin1Char('/'), -1);
        // An item that is not a regular file skips this test, as its size says nothing about
        // content; the read below then decides whether it counts as unreadable.
        const bool rifiutato =
            elemento.regularFile && motivoRifiuto(FileScelto{nome, elemento.size}).has_value();
        if (rifiutato) {
            // Refused by its name or size: nothing to read.
            esito.file.append(FileDaLeggere{nome, QByteArray(), elemento.size});
            continue;
        }
        // This comes after the refusal test, so a refused file is still listed with its size when
        // the limit is reached. With 20 accepted, a file of a refused type goes into `file`, while
        // the next acceptable one goes into `oltreIlLimite`.
        if (accettati >= kMassimoFilePerGiro) {
            esito.oltreIlLimite.append(nome);
            continue;
        }
        QCoro::Task<core::Result<desktop::PickedFile>> lettura =
            desktop::readDroppedItemAsync(elemento, kMassimoByteArchivista);
        const core::Result<desktop::PickedFile> letto = co_await std::move(lettura);
        if (!letto.ok()) {
            qWarning().noquote() << "Carica con Sibe: elemento trascinato non leggibile:"
                                 << elemento.path << letto.error().message;
            ++esito.nonLeggibili;
            continue;
        }
        const desktop::PickedFile &file = letto.value();
        // Without discarding there are no twins to find, so no hash is computed and name and size
        // alone decide whether the file takes a place.
        if (!noti.scartaIdentici) {
            esito.file.append(FileDaLeggere{nome, file.bytes, file.size});
            // Tested again with the size found by the read, which may differ from the one the drop
            // announced.
            if (!motivoRifiuto(FileScelto{nome, file.size}))
                ++accettati;
            continue;
        }
        // Hashed off the UI thread; the guards then say whether it is a twin.
        QCoro::Task<QList<files::Measurement>> misura =
            files::measureBatch({files::MeasureRequest{file.bytes, false}});
        const QList<files::Measurement> misure = co_await std::move(misura);
        const QString hash = misure.isEmpty() ? QString() : misure.first().sha256;
        misurati.append(FileScelto{nome, file.size, std::nullopt, hash});
        // The guards run over every file measured so far, because a twin can only be told from
        // those before it. The file was just appended, so the last verdict is its own.
        const QList<EsitoGuardia> esiti =
            guardieArchivista(misurati, noti.archivio, noti.proposteNote, true);
        // The bytes are let go only when a hash stands in for them. If the measuring gave no hash,
        // they stay, so that `filtraConGuardie` can measure the file again.
        if (esiti.last().scarto && !hash.isEmpty())
            esito.file.append(FileDaLeggere{nome, QByteArray(), file.size, hash});
        else
            esito.file.append(FileDaLeggere{nome, file.bytes, file.size, hash});
        // Counted afresh from all the verdicts, not added up: three files measured, one of them a
        // twin, give 2.
        accettati = int(std::count_if(esiti.begin(), esiti.end(),
                                      [](const EsitoGuardia &e) { return !e.scarto; }));
    }
    co_return esito;
}

QCoro::Task<QList<FileDaLeggere>> scegliFileArchivista(QWidget *contesto) {
    QPointer<QWidget> mostrato(contesto);
    const std::shared_ptr<desktop::FilePicker> picker = filePicker();
    if (!picker) {
        qWarning("Carica con Sibe: nessun selettore di file");
        co_return QList<FileDaLeggere>();
    }
    desktop::PickOptions opzioni;
    opzioni.extensions = {QStringLiteral("pdf"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                          QStringLiteral("png"), QStringLiteral("heic"), QStringLiteral("heif")};
    opzioni.allowMultiple = true;
    opzioni.parent = contesto;
    opzioni.maxBytes = kMassimoByteArchivista;
    QCoro::Task<core::Result<QList<desktop::PickedFile>>> scelta =
        picker->pickFiles(std::move(opzioni));
    const core::Result<QList<desktop::PickedFile>> scelti = co_await scelta;
    if (!scelti.ok()) {
        // The picker may outlive the page or see it hidden, so a message is shown only over a
        // widget that is still visible.
        if (mostrato && mostrato->isVisible())
            snackPopup(mostrato, QStringLiteral("Errore: ") + scelti.error().message);
        co_return QList<FileDaLeggere>();
    }
    QList<FileDaLeggere> file;
    int saltati = 0;
    for (const desktop::PickedFile &p : scelti.value()) {
        // An oversized file comes without bytes on purpose: the guards refuse it by its size.
        const bool troppoGrande = p.size > kMassimoByteArchivista;
        // No bytes from a file that has some: it could not be read. An empty
        // file is taken as it is.
        if (p.bytes.isEmpty() && p.size > 0 && !troppoGrande) {
            ++saltati;
            continue;
        }
        // An oversized file keeps the size the picker gave, since its missing bytes would count as
        // 0 and hide why it is refused. For the others the bytes actually received decide.
        file.append(FileDaLeggere{p.name, p.bytes, troppoGrande ? p.size : p.bytes.size()});
    }
    if (mostrato && mostrato->isVisible())
        avvisaNonLeggibili(mostrato, saltati);
    co_return file;
}

void avvisaNonLeggibili(QWidget *contesto, int quanti) {
    if (contesto && quanti > 0)
        snackPopup(contesto,
                   QString::number(quanti) + QStringLiteral(" file non leggibili, saltati"));
}

} // namespace orv
