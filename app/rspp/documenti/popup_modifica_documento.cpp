/*
 * Edits one document's details in a popup and writes them to its Firestore record. The form is
 * drawn at once and again when the categories arrive, and ridisegna rebuilds it from the member
 * fields after each later change. The title is the exception: its text lives in one QLineEdit that
 * is carried from one rebuild to the next. Saving validates the fields, builds the map of changes
 * and runs the update through DiarioAzioni, with m_occupato blocking a second save meanwhile.
 */
#include "rspp/documenti/popup_modifica_documento.h"

#include "backend/firestore.h"
#include "components/diario_azioni/diario_azioni.h"
#include "components/navigazione/stato_query.h"
#include "platform/core/cancelled.h"
#include "platform/db/database.h"
#include "rspp/categorie_documenti.h"
#include "rspp/documenti/file_documento.h"
#include "rspp/documenti/parti_dialoghi.h"
#include "rspp/documenti/regole_documento.h"
#include "rspp/documenti_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

PopupModificaDocumento::PopupModificaDocumento(DocumentiRecord documento, QWidget *parent)
    : CornicePopup({nuovoPostoPopup(QStringLiteral("posto_modifica"))}, 320, false, parent)
    , m_documento(std::move(documento)) {
    setObjectName(QStringLiteral("popup_modifica_documento"));
    m_posto = findChild<QWidget *>(QStringLiteral("posto_modifica"));
    m_titolo = new QLineEdit(m_documento.titolo(), this);
    m_titolo->setObjectName(QStringLiteral("modifica_titolo"));
    m_titolo->hide();
    // An invalid stored date becomes an empty optional, which the form and the save treat as no
    // date.
    if (m_documento.dataEmissione().isValid())
        m_emissione = m_documento.dataEmissione();
    if (m_documento.dataScadenza().isValid())
        m_scadenza = m_documento.dataScadenza();
    ridisegna();
    // Not awaited: the constructor goes on at the first suspension, and the coroutine redraws the
    // form when it has its answer.
    caricaCategorie();
}

// A document with a userId gets the personal categories, one without gets the company's.
QCoro::Task<void> PopupModificaDocumento::caricaCategorie() {
    QPointer<PopupModificaDocumento> self(this);
    const bool personale = !m_documento.userId().isEmpty();
    std::optional<core::Result<QList<DocCategorieRecord>>> esito;
    try {
        if (personale)
            esito = co_await categoriePersonali();
        else
            esito = co_await categorieAziendali();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Modifica documento: categorie non lette:" << e.what();
    }
    if (!self)
        co_return;
    // esito is empty when the read threw and holds an error when it was refused. Both end in the
    // failed state, where m_categoria stays unset.
    if (!esito || !esito->ok()) {
        m_categorieFallite = true;
        ridisegna();
        co_return;
    }
    m_categorie = esito->value();
    // If the stored category is not in the list, m_categoria stays empty and _salva refuses until
    // one is chosen.
    for (const DocCategorieRecord &c : *m_categorie) {
        if (c.categoria() == m_documento.categoria()) {
            m_categoria = c;
            break;
        }
    }
    if (!m_documento.sottocategoria().isEmpty())
        m_sottocategoria = m_documento.sottocategoria();
    ridisegna();
}

// True only when both category and sub-category are known; until then the expiry row is shown.
bool PopupModificaDocumento::nonScade() const {
    return m_categoria && m_sottocategoria && m_categoria->nonScade(*m_sottocategoria);
}

void PopupModificaDocumento::ridisegna() {
    // The title field is moved back under the dialog before the area is emptied, otherwise it
    // would be cleared away with its old frame and the typed text lost.
    if (m_titolo && m_titolo->parent() != this) {
        m_titolo->hide();
        m_titolo->setParent(this);
    }
    svuotaPosto(m_posto);
    auto *l = static_cast<QVBoxLayout *>(m_posto->layout());
    QPointer<PopupModificaDocumento> self(this);
    auto *titolo =
        testoPopup(QStringLiteral("modifica \"") + m_documento.titolo() + QStringLiteral("\""), 16,
                   true, m_posto);
    titolo->setObjectName(QStringLiteral("modifica_intestazione"));
    titolo->setAlignment(Qt::AlignCenter);
    titolo->setWordWrap(true);
    l->addWidget(titolo);
    l->addWidget(new CampoTestoPopup(m_titolo, QStringLiteral("titolo"), {}, m_posto));
    m_titolo->show();

    // The section gets pointers to the two members and writes the choice straight into them, so
    // the callback only has to redraw.
    sezioneCategoria(l, m_posto, QStringLiteral("modifica"), m_categorie, m_categorieFallite,
                     &m_categoria, &m_sottocategoria, [self] {
                         if (self)
                             self->ridisegna();
                     });
    // Draws one date row. The flag picks the member at the time of the click, so the callbacks act
    // on the current value: the first opens the picker, the second clears the date.
    const auto riga = [&](const QString &etichetta, const QString &chiave, bool scadenza) {
        l->addWidget(rigaDataDocumento(
            etichetta, chiave, scadenza ? m_scadenza : m_emissione,
            [self, scadenza] {
                if (self)
                    self->scegliData(scadenza);
            },
            [self, scadenza] {
                if (!self)
                    return;
                (scadenza ? self->m_scadenza : self->m_emissione).reset();
                self->ridisegna();
            },
            m_posto));
    };
    riga(QStringLiteral("emissione"), QStringLiteral("modifica_emissione"), false);
    // Hiding the row does not clear m_scadenza, so the date comes back if the user returns to a
    // sub-category that expires.
    if (!nonScade())
        riga(QStringLiteral("scadenza"), QStringLiteral("modifica_scadenza"), true);
    auto *salva = new BottoneRossoPopup(
        QStringLiteral("SALVA"), m_occupato,
        [self] {
            if (self)
                self->_salva();
        },
        m_posto);
    salva->setObjectName(QStringLiteral("modifica_salva"));
    salva->principaleDi(this);
    l->addWidget(salva);
}

QCoro::Task<void> PopupModificaDocumento::scegliData(bool scadenza) {
    QPointer<PopupModificaDocumento> self(this);
    const DataFacoltativa attuale = scadenza ? m_scadenza : m_emissione;
    const DataFacoltativa scelta = co_await scegliGiornoDocumento(this, attuale);
    // An empty answer from the picker keeps the old date; clearing is done by the row's own
    // callback.
    if (!self || !scelta)
        co_return;
    (scadenza ? m_scadenza : m_emissione) = scelta;
    ridisegna();
}

QCoro::Task<void> PopupModificaDocumento::_salva() {
    QPointer<PopupModificaDocumento> self(this);
    if (m_occupato)
        co_return;
    const QString titolo = m_titolo ? m_titolo->text() : QString();
    const QString categoria = m_categoria ? m_categoria->categoria() : QString();
    const bool maiScade = nonScade();
    // A hidden expiry must not block the save. With emission on 10 May and a leftover expiry of 1
    // May, validation would fail on a row the user cannot see.
    const DataFacoltativa scadenza = maiScade ? std::nullopt : m_scadenza;
    // conFile is passed as true because this dialog does not touch the file.
    if (const std::optional<QString> errore = validaNuovoDocumento(
            m_documento.azienda(), categoria, m_emissione, scadenza, true, titolo)) {
        snackPopup(this, *errore);
        co_return;
    }
    const db::Map campi = campiModificaDocumento(categoria, m_emissione, m_scadenza, maiScade,
                                                 m_sottocategoria, titolo);
    m_occupato = true;
    ridisegna();
    const db::DocumentReference riferimento = m_documento.reference();
    // Captures the reference and the fields by value, so the write needs nothing from the dialog.
    // A refused status is thrown, so it cannot pass for a successful result.
    std::function<QCoro::Task<bool>()> passo = [riferimento, campi]() -> QCoro::Task<bool> {
        const core::Status esito = co_await firestore().update(riferimento, campi);
        if (!esito.ok())
            throw ErroreDocumento(esito.error().code, esito.error().message);
        co_return true;
    };
    const QString azione = QStringLiteral("modifica_documento");
    const QVariantMap dettagli{{QStringLiteral("contesto"), QStringLiteral("rspp")},
                               {QStringLiteral("documento"), riferimento.id()}};
    std::optional<QString> errore;
    try {
        co_await DiarioAzioni::registra<bool>(azione, std::move(passo), dettagli);
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        errore = testoErrore(std::current_exception());
    }
    // The update may have been written even though the dialog is gone; only the on-screen part is
    // skipped.
    if (!self)
        co_return;
    m_occupato = false;
    // On a refusal the dialog stays open with the entered values and the button is enabled again.
    if (errore) {
        ridisegna();
        snackPopup(this, QStringLiteral("Modifica rifiutata: ") + *errore);
        co_return;
    }
    QWidget *finestra = window();
    chiudiPopup(this, true);
    snackPopup(finestra, QStringLiteral("Documento aggiornato"));
}

} // namespace orv
