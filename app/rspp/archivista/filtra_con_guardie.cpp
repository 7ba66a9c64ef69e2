#include "rspp/archivista/filtra_con_guardie.h"

#include "platform/files/measure.h"

#include <algorithm>

namespace orv {

QCoro::Task<EsitoFiltro> filtraConGuardie(QList<FileDaLeggere> file, ArchivioNoto archivio,
                                          QHash<QString, QString> proposteNote,
                                          bool scartaIdentici) {
    // A file over the limit is refused by its size alone: it is never read
    // into the measuring.
    QList<files::MeasureRequest> richieste;
    QList<qsizetype> misurati;
    for (qsizetype i = 0; i < file.size(); ++i) {
        const FileDaLeggere &f = file.at(i);
        // Over the limit, or a twin whose bytes were let go once its hash was known.
        if (f.dimensioneEffettiva() > kMassimoByteArchivista ||
            (f.byte.isEmpty() && !f.hash.isEmpty()))
            continue;
        richieste.append(files::MeasureRequest{f.byte, isPdf(f.nome) && !f.byte.isEmpty()});
        misurati.append(i);
    }
    QCoro::Task<QList<files::Measurement>> misura = files::measureBatch(richieste);
    const QList<files::Measurement> misure = co_await std::move(misura);

    QList<FileScelto> scelti;
    scelti.reserve(file.size());
    for (const FileDaLeggere &f : file)
        scelti.append(FileScelto{f.nome, f.dimensioneEffettiva(), std::nullopt, f.hash});
    for (qsizetype k = 0; k < misurati.size() && k < misure.size(); ++k) {
        const files::Measurement &m = misure.at(k);
        FileScelto &s = scelti[misurati.at(k)];
        // Bytes grown past the size the file system gave still count.
        s.dimensione = std::max(s.dimensione, m.size);
        s.pagine = m.pages;
        s.hash = m.sha256;
    }
    EsitoFiltro esito;
    esito.file = file;
    esito.esiti = guardieArchivista(scelti, archivio, proposteNote, scartaIdentici);
    co_return esito;
}

} // namespace orv
