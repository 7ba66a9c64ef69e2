/*
 * Runs two popups: one deletes the documents ticked in a searchable list, the other is a menu that
 * opens a dialog and waits for it to close. The deletion popup rebuilds its list area from
 * m_documenti, m_selezionati and m_occupato after every search edit or tick. ELIMINA asks for
 * confirmation, then removes the records one at a time, each followed by its file. Deleted
 * documents leave the selection while refused ones stay ticked for another try. Coroutines and
 * callbacks hold a QPointer, because the popup may be destroyed while they wait.
 */
#include "rspp/documenti/popup_elimina_documento.h"

#include "backend/firestore.h"
#include "components/accesso_menu/accesso_menu.h"
#include "platform/core/cancelled.h"
#include "platform/db/database.h"
#include "rspp/documenti/elimina_documenti.h"
#include "rspp/documenti/file_documento.h"
#include "rspp/documenti/parti_dialoghi.h"
#include "rspp/popup_mattoni/popup_bricks.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

// For an employer the list starts empty, so there is nothing to tick and _elimina stops at its
// empty-selection check.
PopupEliminaDocumento::PopupEliminaDocumento(QList<DocumentiRecord> documenti, QWidget *parent)
    : CornicePopup({nuovoPostoPopup(QStringLiteral("posto_elimina"))}, 320, false, parent)
    // An employer sees his company's archive read-only.
    , m_documenti(soloDatoreCorrente() ? QList<DocumentiRecord>() : std::move(documenti)) {
    setObjectName(QStringLiteral("popup_elimina_documento"));
    auto *posto = findChild<QWidget *>(QStringLiteral("posto_elimina"));
    auto *l = static_cast<QVBoxLayout *>(posto->layout());
    // The search field sits outside m_lista, so rebuilding the list on each keystroke leaves the
    // field and its text alone.
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("elimina_cerca"));
    QPointer<PopupEliminaDocumento> self(this);
    l->addWidget(new CampoTestoPopup(
        m_cerca, QStringLiteral("nome del documento"),
        [self](const QString &) {
            if (self)
                self->ridisegnaLista();
        },
        posto));
    m_lista = nuovoPostoPopup(QStringLiteral("elimina_lista"));
    l->addWidget(m_lista);
    ridisegnaLista();
}

// Must run after each change to the selection, the search text or m_occupato, since the rows and
// the button take their state only when they are built here.
void PopupEliminaDocumento::ridisegnaLista() {
    svuotaPosto(m_lista);
    auto *l = static_cast<QVBoxLayout *>(m_lista->layout());
    const QString cerca = m_cerca ? m_cerca->text().trimmed().toLower() : QString();
    QStringList etichette;
    QStringList ids;
    for (const DocumentiRecord &d : std::as_const(m_documenti)) {
        // Matches any part of the title, ignoring case: "ver" keeps "Verbale 2". A blank or
        // all-space search keeps the whole list.
        if (!cerca.isEmpty() && !d.titolo().toLower().contains(cerca))
            continue;
        // The two lists run in parallel: the label at a position belongs to the id at the same
        // position, so both must be appended together.
        etichette << d.titolo();
        ids << d.reference().id();
    }
    QPointer<PopupEliminaDocumento> self(this);
    l->addWidget(new ListaSelezionePopup(
        etichette, ids, m_selezionati,
        cerca.isEmpty() ? QStringLiteral("Nessun documento nell'ambito")
                        : QStringLiteral("Nessuna corrispondenza"),
        [self](const QString &id, bool spuntato) {
            if (!self)
                return;
            // Ticks are kept by id, apart from the visible rows. A document ticked and then hidden
            // by a search stays selected and is still deleted.
            if (spuntato)
                self->m_selezionati.insert(id);
            else
                self->m_selezionati.remove(id);
            self->ridisegnaLista();
        },
        m_lista));
    auto *elimina = new BottoneRossoPopup(
        QStringLiteral("ELIMINA"), m_occupato,
        [self] {
            if (self)
                self->_elimina();
        },
        m_lista);
    elimina->setObjectName(QStringLiteral("elimina_documenti"));
    elimina->principaleDi(this);
    l->addWidget(elimina);
}

// Works through the ticked documents without stopping at a refusal, then either closes with a
// count or stays open with the refused ones.
QCoro::Task<void> PopupEliminaDocumento::_elimina() {
    QPointer<PopupEliminaDocumento> self(this);
    if (m_occupato)
        co_return;
    if (m_selezionati.isEmpty()) {
        snackPopup(this, QStringLiteral("Seleziona almeno un documento"));
        co_return;
    }
    const QString domanda = QStringLiteral("Eliminare ") + QString::number(m_selezionati.size()) +
                            QStringLiteral(" documenti?");
    // m_occupato is still false while the question is open, so it is tested again afterwards:
    // another run may have started in the meantime.
    const bool si = co_await _conferma(this, domanda);
    if (!si || !self || m_occupato)
        co_return;
    m_occupato = true;
    ridisegnaLista();
    int eliminati = 0;
    std::optional<QString> rifiuto;
    // The loop works on copies held by the coroutine, so a deletion already confirmed goes on to
    // its end even if the popup is destroyed.
    QSet<QString> selezionati = m_selezionati;
    const QList<DocumentiRecord> documenti = m_documenti;
    for (const DocumentiRecord &d : documenti) {
        const QString id = d.reference().id();
        if (!selezionati.contains(id))
            continue;
        const db::DocumentReference riferimento = d.reference();
        std::optional<QString> errore;
        try {
            const core::Status esito = co_await firestore().remove(riferimento);
            if (!esito.ok())
                errore =
                    esito.error().message.isEmpty() ? esito.error().code : esito.error().message;
        } catch (const core::Cancelled &) {
            // A cancellation ends the whole run, whereas the handler below turns other exceptions
            // into a refusal of this one document.
            throw;
        } catch (...) {
            errore = testoErrore(std::current_exception());
        }
        if (errore) {
            // Only the last refusal's text is kept for the final message.
            rifiuto = errore;
            continue;
        }
        // Reached only once the record is gone, so a refused document keeps its file.
        co_await _eliminaFileStorage(d);
        ++eliminati;
        selezionati.remove(id);
        if (self)
            m_selezionati.remove(id);
    }
    if (!self)
        co_return;
    m_occupato = false;
    if (!rifiuto) {
        chiudiPopupConEsito(this, eliminati == 1 ? QStringLiteral("Documento eliminato")
                                                 : QString::number(eliminati) +
                                                       QStringLiteral(" documenti eliminati"));
        co_return;
    }
    // With three ticked and one refused, eliminati is 2 and one id is left in m_selezionati, which
    // gives "2 eliminati, 1 rifiutati: " and the reason.
    ridisegnaLista();
    snackPopup(this, QString::number(eliminati) + QStringLiteral(" eliminati, ") +
                         QString::number(m_selezionati.size()) + QStringLiteral(" rifiutati: ") +
                         *rifiuto);
}

MenuDocPopup::MenuDocPopup(Costruttore aggiungi, Costruttore elimina, QWidget *parent)
    : CornicePopup({nuovoPostoPopup(QStringLiteral("posto_menu_doc"))}, 320, false, parent) {
    setObjectName(QStringLiteral("menu_doc_popup"));
    auto *posto = findChild<QWidget *>(QStringLiteral("posto_menu_doc"));
    auto *l = static_cast<QVBoxLayout *>(posto->layout());
    QPointer<MenuDocPopup> self(this);
    auto *voceAggiungi = new VoceMenuPopup(
        QStringLiteral("aggiungi documento"),
        [self, aggiungi] {
            if (self)
                self->_apri(aggiungi);
        },
        posto);
    voceAggiungi->setObjectName(QStringLiteral("menu_doc_aggiungi"));
    l->addWidget(voceAggiungi);
    auto *voceElimina = new VoceMenuPopup(
        QStringLiteral("elimina documento"),
        [self, elimina] {
            if (self)
                self->_apri(elimina);
        },
        posto);
    voceElimina->setObjectName(QStringLiteral("menu_doc_elimina"));
    l->addWidget(voceElimina);
}

// Takes the builder by value, so the coroutine owns its copy across the wait. An empty builder
// leaves the menu open and does nothing.
QCoro::Task<void> MenuDocPopup::_apri(Costruttore costruttore) {
    QPointer<MenuDocPopup> self(this);
    if (!costruttore)
        co_return;
    QWidget *dialogo = costruttore();
    QCoro::Task<QVariant> attesa = mostraPopupRspp(this, dialogo);
    co_await attesa;
    // The dialog's result is ignored: the menu closes whether or not something was added or
    // deleted.
    if (self)
        chiudiPopup(this);
}

} // namespace orv
