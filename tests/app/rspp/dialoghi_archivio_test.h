#pragma once

#include "rspp/documenti/installa_dialoghi.h"
#include "tests/app/rspp/archivio_pagina_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv::test {

// The archive page with its document dialogs installed.
class DialoghiArchivioTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        installaDialoghiDocumenti();
    }

    // A file in the test's folder with `byte` as content; its address.
    QUrl fileLocale(const QString &nome, const QByteArray &byte) {
        const QString percorso = m_dir.filePath(QStringLiteral("locali/") + nome);
        QDir().mkpath(QFileInfo(percorso).path());
        QFile f(percorso);
        f.open(QIODevice::WriteOnly);
        f.write(byte);
        return QUrl::fromLocalFile(percorso);
    }
    // The stored files under "rspp/", as storage paths.
    QStringList fileArchiviati() const;
    // The documents stored now, by id.
    QMap<QString, QVariantMap> documentiSalvati();
    bool attendiMessaggio(const QString &testo) {
        return attendi([&] { return messaggio() == testo; });
    }
};

} // namespace orv::test
