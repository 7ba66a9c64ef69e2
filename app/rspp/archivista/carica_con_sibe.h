#pragma once

#include "platform/desktop/file_drop_target.h"
#include "rspp/archivista/logica_archivista.h"

#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>

class QWidget;

namespace orv {

// Opens the upload for the assistant over `contesto` for `aziende` (the first
// decides the storage folder); with none, only says so. When the popup closes
// on "RIVEDI" and the page is still there, the review is pushed.
// Items dropped on the way in (`trascinati`) are read by the popup.
QCoro::Task<void> avviaCaricaConSibe(QWidget *contesto, QStringList aziende, ArchivioNoto archivio,
                                     bool scartaIdentici,
                                     QList<desktop::DroppedItem> trascinati = {});

// What tells a twin in a drop: the archive, the open proposals (hash to file
// name) and whether identical files are discarded at all.
struct GemelliNoti {
    ArchivioNoto archivio;
    QHash<QString, QString> proposteNote;
    bool scartaIdentici = false;
};

// Dropped items read one after the other off the UI thread; an item that is
// no readable file (a folder, a file removed meanwhile) is counted and
// skipped. A file the guards refuse by its name or size is not read: it
// comes with its size and no bytes. A twin the guards will discard (same
// name and content as a file archived, proposed or dropped before it) comes
// with its hash and no bytes, and does not count. Once 20 files the guards
// accept have been read, the items of that kind after them are not read
// either: only their names are given back.
struct Trascinati {
    QList<FileDaLeggere> file;
    int nonLeggibili = 0;
    QStringList oltreIlLimite;
};
QCoro::Task<Trascinati> leggiTrascinati(QList<desktop::DroppedItem> elementi,
                                        GemelliNoti noti = {});

// The platform's picker for several files the assistant may read; an empty
// list when cancelled. Files that came without content are left out and
// counted in a short message over `contesto`.
QCoro::Task<QList<FileDaLeggere>> scegliFileArchivista(QWidget *contesto);

// N + " file non leggibili, saltati" over `contesto`, when N is above 0.
void avvisaNonLeggibili(QWidget *contesto, int quanti);

} // namespace orv
