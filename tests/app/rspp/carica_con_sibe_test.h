/*
 * Lets a test upload files through the popup and scripts the answer of the classifier. Files enter
 * through scegli or lascia; when the app calls "classificaDocumenti", classifica reads the stored
 * file back, hashes it and writes a proposal to the database. righe, testo and fondo then read the
 * outcome from the widgets, and nomiChiamati reads it from the recorded calls. m_falliscono and
 * m_ritardo steer the answers, so a test sets them before the upload starts.
 */
#pragma once

#include "rspp/archivista/logica_archivista.h"
#include "rspp/archivista/popup_carica_con_sibe.h"
#include "rspp/azioni_cartelle.h"
#include "rspp/pill_carica_con_sibe.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tests/app/rspp/dialoghi_archivio_test.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>

namespace orv::test {

using namespace std::chrono_literals;

// testo becomes part of the bytes: different texts give different content, equal texts give
// identical files whatever their names.
inline QByteArray pdf(const QString &testo) {
    return QByteArray("%PDF-1.4\n% ") + testo.toUtf8() + QByteArray("\n%%EOF\n");
}

inline QByteArray jpg(const QString &testo) {
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + testo.toUtf8();
}

// Rita (safety officer of Acme and Beta) on the archive page with the
// assistant's pills; the fake "classificaDocumenti" leaves one proposal per
// stored file, except for the names in `m_falliscono`.
class CaricaConSibeTest : public DialoghiArchivioTest {
protected:
    void SetUp() override {
        DialoghiArchivioTest::SetUp();
        installaAzioniCartelle();
        installaAzioniSibe();
        rispondi(QStringLiteral("classificaDocumenti"),
                 [this](const QJsonObject &args) { return classifica(args); });
    }

    Risposta classifica(const QJsonObject &args) {
        const QString nome = args.value("nomeFile").toString();
        // The refusal returns before anything is written, so a failed file leaves no proposal and
        // uses up no number of m_proposte.
        if (m_falliscono.contains(nome))
            return fallimento(QStringLiteral("internal"),
                              QStringLiteral("Sibe non ha letto ") + nome);
        const QString percorso = args.value("percorsoStorage").toString();
        QStringList aziende;
        for (const QJsonValue &a : args.value("aziende").toArray())
            aziende << a.toString();
        // The hash below comes from the bytes found in the storage folder, not from the call's
        // arguments, so it matches what was really uploaded.
        QFile salvato(QDir(m_storage->folder().root()).filePath(percorso));
        salvato.open(QIODevice::ReadOnly);
        // The counter is raised before use: the first proposal is prop_1, the second prop_2.
        const QString id = QStringLiteral("prop_") + QString::number(++m_proposte);
        scrivi(QStringLiteral("documentiProposti/") + id,
               {{"stato", "daRivedere"},
                {"nomeFile", nome},
                {"aziende", aziende},
                {"azienda", aziende.value(0)},
                {"caricatoDa", m_uid},
                {"proposta", QVariantMap{{"categoria", "valutazione_rischi"},
                                         {"titolo", nome},
                                         {"azienda", aziende.value(0)},
                                         {"confidenza", 0.9}}},
                {"percorsoStorage", percorso},
                {"hash", hashFile(salvato.readAll())},
                {"creatoIl", m_clock->now()}});
        // Only a successful answer is held back by m_ritardo; a refusal takes no delay from it.
        return successo(QJsonObject{{"propostaId", id}, {"stato", "daRivedere"}}, m_ritardo);
    }

    // A proposal already waiting for review.
    void proposta(const QString &id) {
        scrivi(QStringLiteral("documentiProposti/") + id,
               {{"stato", "daRivedere"},
                {"nomeFile", id + QStringLiteral(".pdf")},
                {"aziende", QStringList{"Acme"}},
                {"azienda", "Acme"},
                {"caricatoDa", m_uid},
                {"creatoIl", m_clock->now()}});
    }

    PopupCaricaConSibe *popup() const {
        return trova<PopupCaricaConSibe>(QStringLiteral("popup_carica_con_sibe"));
    }
    // A missing label reads as an empty string, so waiting for an empty text also succeeds when
    // the label does not exist.
    QString testo(const QString &nome) const {
        auto *l = trova<QLabel>(nome);
        return l ? l->text() : QString();
    }
    // Hands the urls straight to the drop target inside bersaglio, with no drag events. A failed
    // assertion leaves this helper only, and the calling test goes on.
    void lascia(QWidget *bersaglio, const QList<QUrl> &urls) {
        ASSERT_TRUE(bersaglio);
        bersaglio->findChild<desktop::FileDropTarget *>()->deliver(urls);
    }
    // Picks the files through "SCEGLI I FILE" of the open popup.
    void scegli(const QList<desktop::PickedFile> &file) {
        // The files are queued before the click, so the picker already has its answer when the
        // button asks for it.
        m_picker->queue(file);
        clicca(QStringLiteral("scegli_file"));
    }
    static desktop::PickedFile scelto(const QString &nome, const QByteArray &byte) {
        return desktop::PickedFile{nome, QStringLiteral("/tmp/") + nome, byte, byte.size()};
    }
    bool attendiTestata(const QString &attesa) {
        return attendi([&] { return testo(QStringLiteral("testata_carica")) == attesa; });
    }
    // The rows as "name | state | the texts under it".
    QStringList righe() const {
        // Accepted rows come first, then the discarded ones. The state is the number of its enum
        // value: a row "a.pdf" in state 2 with only the warning "x" reads "a.pdf | 2 | x". A
        // closed popup gives the same empty list as a popup without rows.
        QStringList out;
        PopupCaricaConSibe *p = popup();
        if (!p)
            return out;
        const auto riga = [](const _RigaCaricamento &r) {
            QStringList parti{r.nome, QString::number(int(r.stato))};
            for (const std::optional<QString> &t : {r.scarto, r.avviso, r.errore})
                if (t)
                    parti << *t;
            return parti.join(QStringLiteral(" | "));
        };
        for (const _RigaCaricamento &r : p->righe())
            out << riga(r);
        for (const _RigaCaricamento &r : p->scartate())
            out << riga(r);
        return out;
    }
    QColor fondo(const QString &nome) const {
        auto *r = trova<RiquadroPopup>(nome);
        return r ? r->riempimento() : QColor();
    }
    QStringList nomiChiamati() const {
        QStringList out;
        for (const Chiamata &c : chiamate(QStringLiteral("classificaDocumenti")))
            out << c.args.value("nomeFile").toString();
        // Sorted so that a comparison does not depend on the order of the calls; a name sent twice
        // stays in the list twice.
        out.sort();
        return out;
    }

    // SetUp leaves this empty. It is written as caricatoDa in each proposal, so a test assigns it
    // first.
    QString m_uid;
    int m_proposte = 0;
    QSet<QString> m_falliscono;
    std::chrono::milliseconds m_ritardo{0};
};

} // namespace orv::test
