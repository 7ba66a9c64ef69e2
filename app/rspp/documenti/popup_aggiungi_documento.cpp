/*
 * Collects the details and the one file of a new document, uploads the file and then writes its
 * record. The whole state sits in members and ridisegna() rebuilds the widgets from them, so a
 * handler changes a member and redraws instead of editing widgets. A file comes from the picker or
 * from a drop and both ways end in prendiFile(); _carica() checks the fields, sets m_occupato and
 * runs upload and write as one step under DiarioAzioni. Each coroutine holds a QPointer to the
 * dialog and tests it after waiting, because the dialog can be closed in the meantime.
 */
#include "rspp/documenti/popup_aggiungi_documento.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "backend/firestore.h"
#include "backend/schema/documenti_record.h"
#include "components/diario_azioni/diario_azioni.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/action_services.h"
#include "platform/core/cancelled.h"
#include "platform/core/clock.h"
#include "platform/core/text_direction.h"
#include "platform/db/database.h"
#include "platform/storage/file_storage.h"
#include "platform/ui/plain_text.h"
#include "rspp/archivista/logica_archivista.h"
#include "rspp/documenti/file_documento.h"
#include "rspp/documenti/parti_dialoghi.h"
#include "rspp/documenti/regole_documento.h"
#include "rspp/documenti_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

// Opaque green of the border that paintEvent() draws while a file hovers.
constexpr QRgb kVerdeTrascina = 0xFF2E7D32;

} // namespace

PopupAggiungiDocumento::PopupAggiungiDocumento(QStringList aziende, QString uidProprietario,
                                               std::optional<QString> nomeProprietario,
                                               CaricaCategorie categorie, QWidget *parent)
    : CornicePopup({nuovoPostoPopup(QStringLiteral("posto_aggiungi"))}, 320, false, parent)
    , m_aziende(std::move(aziende))
    , m_uid(std::move(uidProprietario))
    , m_nome(std::move(nomeProprietario)) {
    setObjectName(QStringLiteral("popup_aggiungi_documento"));
    // The holder is created inside the base-class initialiser, where no member can keep it yet, so
    // it is looked up by the name given there.
    m_posto = findChild<QWidget *>(QStringLiteral("posto_aggiungi"));
    // Created once and kept across redraws, so the typed title survives them; ridisegna() moves it
    // in and out of the form.
    m_titolo = new QLineEdit(this);
    m_titolo->setObjectName(QStringLiteral("aggiungi_titolo"));
    m_titolo->hide();
    // A single company needs no question. With none or several, m_azienda stays empty and
    // ridisegna() shows the company list first.
    if (m_aziende.size() == 1)
        m_azienda = m_aziende.first();

    // Any local item may be dropped: the dialog itself says what it refuses.
    auto *bersaglio = new desktop::FileDropTarget(this);
    QPointer<PopupAggiungiDocumento> self(this);
    connect(bersaglio, &desktop::FileDropTarget::hoverChanged, this, [self](bool sopra) {
        if (!self)
            return;
        // Hovering counts only once a company is chosen. The redraw runs only when the value
        // flips, so repeated signals with the same state do not rebuild the form.
        const bool trascinando = sopra && self->m_azienda.has_value();
        if (trascinando != self->m_trascinando) {
            self->m_trascinando = trascinando;
            self->ridisegna();
        }
    });
    connect(bersaglio, &desktop::FileDropTarget::itemsDropped, this,
            [self](const QList<desktop::DroppedItem> &elementi) {
                // The task is not awaited: a QCoro task starts at once and runs on after its
                // handle is dropped. It takes the list by value, so it does not depend on the
                // signal's argument staying alive.
                if (self)
                    self->_accettaTrascinati(elementi);
            });
    // Drawn before the categories are read, so the dialog is usable at once; caricaCategorie()
    // redraws when the read ends.
    ridisegna();
    caricaCategorie(std::move(categorie));
}

// Three endings: without a loader both members stay as they are, which sezioneCategoria() shows as
// still loading; a good read fills m_categorie; a failed one sets m_categorieFallite.
QCoro::Task<void> PopupAggiungiDocumento::caricaCategorie(CaricaCategorie categorie) {
    QPointer<PopupAggiungiDocumento> self(this);
    if (!categorie)
        co_return;
    std::optional<core::Result<QList<DocCategorieRecord>>> esito;
    try {
        // The loader is a by-value parameter, so it lives in this coroutine's frame for the whole
        // wait, together with whatever it captured.
        esito = co_await categorie();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Nuovo documento: categorie non lette:" << e.what();
    }
    if (!self)
        co_return;
    // A thrown exception leaves esito empty, so it ends in the same failure branch as a returned
    // error.
    if (esito && esito->ok()) {
        m_categorie = esito->value();
    } else {
        // An exception was already logged in the handler above; only a returned error is logged
        // here.
        if (esito)
            qWarning().noquote() << "Nuovo documento: categorie non lette:" << esito->errorCode()
                                 << esito->error().message;
        m_categorieFallite = true;
    }
    ridisegna();
}

// Needs both choices: with a category but no sub-category the answer is false and the expiry row
// stays.
bool PopupAggiungiDocumento::nonScade() const {
    return m_categoria && m_sottocategoria && m_categoria->nonScade(*m_sottocategoria);
}

void PopupAggiungiDocumento::paintEvent(QPaintEvent *event) {
    CornicePopup::paintEvent(event);
    if (!m_trascinando)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kVerdeTrascina), 3));
    p.setBrush(Qt::NoBrush);
    // The pen is 3 wide and centred on the path, so an inset of 1.5 keeps the whole stroke inside.
    // On a 320 wide widget the path runs from 1.5 to 318.5 and the stroke covers 0 to 320.
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
}

void PopupAggiungiDocumento::ridisegna() {
    // Takes the title field back before the holder is emptied. The old widgets are deleted later,
    // and a field still inside them would go with them, along with its text.
    if (m_titolo && m_titolo->parent() != this) {
        m_titolo->hide();
        m_titolo->setParent(this);
    }
    svuotaPosto(m_posto);
    auto *l = static_cast<QVBoxLayout *>(m_posto->layout());
    QPointer<PopupAggiungiDocumento> self(this);

    // Until a company is chosen the list is the whole content; the early return keeps the rest of
    // the form, which reads *m_azienda, from being built.
    if (!m_azienda) {
        l->addWidget(
            new IstruzionePopup(QStringLiteral("per quale azienda è il documento?"), m_posto));
        l->addWidget(new ListaSceltaPopup(
            m_aziende, QStringLiteral("Nessuna azienda nell'ambito selezionato"),
            [self](int i) {
                if (!self || i < 0 || i >= self->m_aziende.size())
                    return;
                self->m_azienda = self->m_aziende[i];
                // This redraw runs inside the callback of the very list it removes, which works
                // because svuotaPosto() puts off the deletion until later.
                self->ridisegna();
            },
            FFIcon{QStringLiteral("business")}, m_posto));
        update();
        return;
    }

    // The person's name when there is one, otherwise the company in quotes, as in: nuovo documento
    // per "Alfa".
    const QString perChi = m_nome ? *m_nome : QLatin1Char('"') + *m_azienda + QLatin1Char('"');
    auto *titolo = testoPopup(QStringLiteral("nuovo documento per ") + perChi, 16, true, m_posto);
    titolo->setObjectName(QStringLiteral("aggiungi_intestazione"));
    titolo->setWordWrap(true);
    titolo->setAlignment(Qt::AlignCenter);
    l->addWidget(titolo);
    l->addWidget(new CampoTestoPopup(m_titolo, QStringLiteral("titolo"), {}, m_posto));
    // The field was hidden explicitly, and Qt does not show such a widget along with its new
    // parent, so it has to be shown by hand after each move.
    m_titolo->show();

    // The drop-downs write straight into the two members. The redraw that follows is also what
    // adds or removes the expiry row, since nonScade() depends on both.
    sezioneCategoria(l, m_posto, QStringLiteral("aggiungi"), m_categorie, m_categorieFallite,
                     &m_categoria, &m_sottocategoria, [self] {
                         if (self)
                             self->ridisegna();
                     });

    l->addWidget(rigaDataDocumento(
        QStringLiteral("emissione"), QStringLiteral("aggiungi_emissione"), m_emissione,
        [self] {
            if (self)
                self->_scegliData(false);
        },
        {}, m_posto));
    // Only the row goes away: m_scadenza keeps its value, so it is back if another category is
    // chosen. _carica() leaves it out of the record while the row is hidden.
    if (!nonScade())
        l->addWidget(rigaDataDocumento(
            QStringLiteral("scadenza"), QStringLiteral("aggiungi_scadenza"), m_scadenza,
            [self] {
                if (self)
                    self->_scegliData(true);
            },
            {}, m_posto));

    if (!m_file) {
        auto *pillola =
            new RiquadroPopup(kCremaPopup, Qt::black, 1.5, RiquadroPopup::kPillola, m_posto);
        pillola->setObjectName(QStringLiteral("aggiungi_scegli_file"));
        pillola->setFixedHeight(48);
        pillola->setCursor(Qt::PointingHandCursor);
        pillola->setAzione([self] {
            if (self)
                self->_scegliFile();
        });
        auto *h = new QHBoxLayout(pillola);
        h->setContentsMargins(16, 0, 16, 0);
        h->addWidget(iconaPopup(QStringLiteral("attach_file"), 18, pillola));
        // This text depends on m_trascinando, which is why a change of hover state redraws the
        // form.
        auto *testo = testoPopup(m_trascinando ? QStringLiteral("lascia qui il file")
                                               : QStringLiteral("scegli il file o trascinalo qui"),
                                 14, true, pillola);
        testo->setObjectName(QStringLiteral("aggiungi_testo_file"));
        h->addWidget(testo, 1);
        l->addWidget(pillola);
    } else {
        auto *box = new RiquadroPopup(Qt::white, Qt::black, 1.5, 12, m_posto);
        box->setObjectName(QStringLiteral("aggiungi_file_scelto"));
        box->setFixedHeight(48);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(12, 0, 8, 0);
        h->addWidget(iconaPopup(QStringLiteral("description"), 20, box));
        auto *nome = testoPopup(QString(), 14, true, box);
        nome->setObjectName(QStringLiteral("aggiungi_nome_file"));
        // The label is created empty so that its own font can measure the name, which is cut to
        // 220 pixels; the tooltip carries it whole.
        nome->setText(nome->fontMetrics().elidedText(m_file->nome, Qt::ElideRight, 220));
        nome->setToolTip(ui::plainToolTip(m_file->nome));
        h->addWidget(nome, 1);
        auto *x = new RiquadroPopup(Qt::transparent, Qt::transparent, 0, 0, box);
        x->setObjectName(QStringLiteral("aggiungi_togli_file"));
        x->setFixedSize(28, 28);
        x->setCursor(Qt::PointingHandCursor);
        x->setAzione([self] {
            if (!self)
                return;
            // Only the file is dropped; title, category and dates stay, and the redraw brings the
            // picking pill back.
            self->m_file.reset();
            self->ridisegna();
        });
        auto *lx = new QHBoxLayout(x);
        lx->setContentsMargins(2, 2, 2, 2);
        lx->addWidget(iconaPopup(QStringLiteral("close"), 20, x));
        h->addWidget(x);
        l->addWidget(box);
    }

    auto *carica = new BottoneRossoPopup(
        QStringLiteral("CARICA"), m_occupato,
        [self] {
            if (self)
                self->_carica();
        },
        m_posto);
    carica->setObjectName(QStringLiteral("aggiungi_carica"));
    carica->principaleDi(this);
    l->addWidget(carica);
    // Repaints the frame itself, whose border depends on m_trascinando and is not part of the
    // rebuilt widgets.
    update();
}

// Common end of picker and drop. A refused file changes nothing, so one chosen earlier stays in
// place.
void PopupAggiungiDocumento::prendiFile(const desktop::PickedFile &file) {
    if (const std::optional<QString> rifiuto = rifiutoFileDocumento(file)) {
        snackPopup(this, *rifiuto);
        return;
    }
    m_file = FileDocumentoScelto{file.name, file.bytes.size(), file.bytes};
    ridisegna();
}

QCoro::Task<void> PopupAggiungiDocumento::_scegliFile() {
    QPointer<PopupAggiungiDocumento> self(this);
    const core::Result<QList<desktop::PickedFile>> scelti = co_await scegliFileDocumento(this);
    if (!self)
        co_return;
    if (!scelti.ok()) {
        snackPopup(this, QStringLiteral("File non leggibile, riprova"));
        co_return;
    }
    // Nothing was picked: no message, and the earlier file stays.
    if (scelti.value().isEmpty())
        co_return;
    prendiFile(scelti.value().first());
}

QCoro::Task<void> PopupAggiungiDocumento::_accettaTrascinati(QList<desktop::DroppedItem> elementi) {
    QPointer<PopupAggiungiDocumento> self(this);
    // The company list takes no file.
    if (!m_azienda || elementi.isEmpty())
        co_return;
    const desktop::DroppedItem primo = elementi.first();
    // The name is checked before reading, so an item with a refused extension is never loaded;
    // prendiFile() then applies the full check to what was read.
    if (!estensioneAmmessa(primo.name)) {
        snackPopup(this, QStringLiteral("Formato non ammesso: ") +
                             estensioniAmmesse().join(QStringLiteral(", ")));
        co_return;
    }
    if (elementi.size() > 1)
        snackPopup(this, QStringLiteral("Un file alla volta: preso il primo"));
    // Only the first item is read, off the UI thread.
    QCoro::Task<core::Result<desktop::PickedFile>> lettura =
        desktop::readDroppedItemAsync(primo, kMassimoCaricamento);
    const core::Result<desktop::PickedFile> letto = co_await std::move(lettura);
    if (!self)
        co_return;
    if (!letto.ok()) {
        snackPopup(this, QStringLiteral("File non leggibile, riprova"));
        co_return;
    }
    prendiFile(letto.value());
}

// Serves both dates: `scadenza` selects the member that is read and written. Cancelling the picker
// leaves the date as it was.
QCoro::Task<void> PopupAggiungiDocumento::_scegliData(bool scadenza) {
    QPointer<PopupAggiungiDocumento> self(this);
    const DataFacoltativa attuale = scadenza ? m_scadenza : m_emissione;
    const DataFacoltativa scelta = co_await scegliGiornoDocumento(this, attuale);
    if (!self || !scelta)
        co_return;
    (scadenza ? m_scadenza : m_emissione) = scelta;
    ridisegna();
}

QCoro::Task<void> PopupAggiungiDocumento::_carica() {
    QPointer<PopupAggiungiDocumento> self(this);
    // Ignores a second press while an upload runs. There is no wait between this test and the line
    // that sets the flag, so two presses cannot both pass.
    if (m_occupato)
        co_return;
    const QString titolo = m_titolo ? m_titolo->text().trimmed() : QString();
    const QString categoria = m_categoria ? m_categoria->categoria() : QString();
    const DataFacoltativa scadenza = nonScade() ? std::nullopt : m_scadenza;
    // Missing choices go in as empty strings or an absent date. The code below dereferences m_file
    // and m_azienda, so it relies on this check to stop when either is missing.
    if (const std::optional<QString> errore =
            validaNuovoDocumento(m_azienda.value_or(QString()), categoria, m_emissione, scadenza,
                                 m_file.has_value(), titolo)) {
        snackPopup(this, *errore);
        co_return;
    }
    // Refuses a name holding text-direction control characters, which can make it display in an
    // order other than the real one.
    if (core::hasDirectionalControls(m_file->nome)) {
        snackPopup(this, core::directionalControlsError());
        co_return;
    }
    m_occupato = true;
    ridisegna();

    // Everything from here on comes from the file chosen now.
    const FileDocumentoScelto file = *m_file;
    const QString azienda = *m_azienda;
    // Computed once, because the upload, the record and the removal after a failure must all name
    // the same object.
    const QString percorso =
        percorsoStorageDocumento(azienda, file.nome, core::clock().now().toMSecsSinceEpoch());
    DocumentiRecordData dati;
    dati.azienda = azienda;
    dati.categoria = categoria;
    dati.sottocategoria = m_sottocategoria.value_or(QString());
    dati.titolo = titolo;
    dati.fileName = file.nome;
    dati.percorsoStorage = percorso;
    dati.hash = hashFile(file.byte);
    dati.dataEmissione = m_emissione;
    dati.dataScadenza = scadenza;
    dati.stato = QString();
    dati.caricatoDa = currentUserUid();
    const std::optional<UsersRecord> utente = currentUserRecord();
    // The RSPP role wins over the management level; without a user record the role is empty.
    dati.ruoloCaricamento = utente && utente->isRspp() ? QStringLiteral("RSPP")
                            : utente                   ? utente->livelloGestione()
                                                       : QString();
    dati.ocrProcessato = false;
    dati.userId = m_uid;

    const std::shared_ptr<storage::FileStorage> archivio = fileStorage();
    // Shared with the step, which is moved away below; it tells the code after the run whether
    // there is an uploaded object to remove.
    auto caricato = std::make_shared<bool>(false);
    // Captures values and not the dialog, so upload and write do not need it open. It is mutable
    // because it fills in dati.dataCaricamento itself.
    std::function<QCoro::Task<bool>()> passo = [archivio, percorso, file, dati,
                                                caricato]() mutable -> QCoro::Task<bool> {
        if (!archivio)
            throw ErroreDocumento(QStringLiteral("unavailable"),
                                  QStringLiteral("Archivio dei file non disponibile"));
        const QString tipo = storage::contentTypeFor(file.nome);
        // The file goes first and the record second, so a record is written only for an object
        // that is already stored.
        const core::Result<QUrl> url = co_await archivio->upload(percorso, file.byte, tipo);
        if (!url.ok())
            throw ErroreDocumento(url.error().code, url.error().message);
        *caricato = true;
        dati.dataCaricamento = core::clock().now();
        const db::Map record = createDocumentiRecordData(dati);
        const db::CollectionReference raccolta = DocumentiRecord::collection();
        const core::Result<db::DocumentReference> scritto =
            co_await firestore().add(raccolta, record);
        if (!scritto.ok())
            throw ErroreDocumento(scritto.error().code, scritto.error().message);
        co_return true;
    };
    const QString azione = QStringLiteral("upload_documento");
    const QVariantMap dettagli{{QStringLiteral("contesto"), QStringLiteral("rspp")}};
    std::optional<QString> errore;
    try {
        co_await DiarioAzioni::registra<bool>(azione, std::move(passo), dettagli);
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        // Only the text is kept here, since C++ does not allow co_await inside a handler; the
        // removal has to wait until after it.
        errore = testoErrore(std::current_exception());
    }
    // A failed run leaves no object behind.
    if (errore && *caricato && archivio) {
        // Reached when the upload worked but a later part, such as the record write, failed. It
        // comes before the test of `self`, so it also runs with the dialog closed. A failed
        // removal is only logged, and the user still sees the first error.
        const core::Status rimosso = co_await archivio->remove(percorso);
        if (!rimosso.ok())
            qWarning().noquote() << "Nuovo documento: file non rimosso" << percorso;
    }
    if (!self)
        co_return;
    // Cleared before the redraw, which passes it to the button. All fields are kept, so the user
    // can try again.
    m_occupato = false;
    if (errore) {
        ridisegna();
        snackPopup(this, QStringLiteral("Caricamento rifiutato: ") + *errore);
        co_return;
    }
    chiudiPopupConEsito(this,
                        QStringLiteral("Documento \"") + titolo + QStringLiteral("\" caricato"));
}

} // namespace orv
