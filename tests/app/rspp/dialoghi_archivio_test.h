#pragma once

#include "custom_code/actions/action_services.h"
#include "platform/desktop/http_fetcher.h"
#include "platform/ui/overlay.h"
#include "rspp/documenti/installa_dialoghi.h"
#include "tests/app/rspp/archivio_pagina_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

namespace orv::test {

// The archive page with its document dialogs installed.
class DialoghiArchivioTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        installaDialoghiDocumenti();
        // The storage's own addresses are read by the real fetcher.
        setHttpFetcher(std::make_shared<desktop::NetworkHttpFetcher>(m_storage->ownUrlCheck()));
    }

    // With a write held and one dialog open: closes it (Esc or a click
    // outside), then lets the write go on and waits until it has ended.
    void chiudiMentreScrive(bool esc) {
        ASSERT_TRUE(attendi([&] { return scrittureInAttesa() > 0; }));
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
        ASSERT_EQ(aperti.size(), 1);
        QPointer<ui::ModalOverlay> dialogo = aperti.first();
        if (esc)
            QTest::keyClick(dialogo, Qt::Key_Escape);
        else
            clicca(QStringLiteral("fuori_popup"));
        ASSERT_TRUE(attendi([&] { return dialogo.isNull(); }));
        rilasciaScritture();
        ASSERT_TRUE(attendi([&] { return scrittureInAttesa() == 0; }));
    }

    // A stored document with its file (`altri` adds or replaces fields); the
    // server's link is the storage's own address of its path.
    DocumentiRecord archiviato(const QString &id, const QString &azienda, const QString &uid,
                               const QString &categoria, const QByteArray &byte,
                               const QVariantMap &altri = {}) {
        const QString percorso =
            QStringLiteral("rspp/") + azienda + QStringLiteral("/1_") + id + QStringLiteral(".pdf");
        const QUrl url = *esegui(m_storage->upload(percorso, byte, "application/pdf"));
        m_link_[id] = url.toString();
        QVariantMap campi{{"percorsoStorage", percorso},
                          {"fileName", id + QStringLiteral(".pdf")},
                          {"dataEmissione", giorno(2025, 3, 5)}};
        campi.insert(altri);
        documento(id, azienda, uid, categoria, QString(), QStringLiteral("Titolo ") + id, campi);
        rispondi("apriDocumento", [this](const QJsonObject &args) {
            return successo(
                QJsonObject{{"url", m_link_.value(args.value("documentoId").toString())}});
        });
        return record(id);
    }
    DocumentiRecord record(const QString &id) {
        const QString percorso = QStringLiteral("documenti/") + id;
        return DocumentiRecord(db::DocumentReference(percorso), leggi(percorso));
    }
    // A dialog shown over the page on top (the archive page is opened first
    // when the program is not running yet).
    QWidget *mostraPopup(QWidget *popup) {
        if (!m_app && !apri())
            return nullptr;
        m_popup.emplace(mostraPopupRspp(paginaCorrente(), popup));
        settle();
        return popup;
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

    // The link the fake "apriDocumento" answers, by document id.
    QHash<QString, QString> m_link_;
    std::optional<QCoro::Task<QVariant>> m_popup;
};

} // namespace orv::test
