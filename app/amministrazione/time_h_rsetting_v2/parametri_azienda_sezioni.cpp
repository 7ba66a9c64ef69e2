/*
 * Builds the widgets of the company parameter sections as a snapshot of the state passed in.
 * Controls that edit write into that state and then call the redraw callback, since nothing here
 * refreshes a widget already built. The NFC, email and closing day sections depend on conRecord,
 * the absence kinds are always shown, and the save button exists only in edit mode. Small helpers
 * supply the framed section, the switch row, the small text and the icon button. The click
 * handlers keep a pointer to the state, so it must outlive the widgets.
 */
#include "amministrazione/time_h_rsetting_v2/parametri_azienda_sezioni.h"

#include "amministrazione/time_h_rsetting_v2/testi_parametri.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/info_parametro/info_parametro.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "tessel_flow/widgets/interruttore_on_off.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

QLabel *testoPiccolo(const QString &t, QWidget *parent, bool secondario = true) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *l = new QLabel(t, parent);
    // Plain text keeps Qt from reading markup into a string that happens to contain it.
    l->setTextFormat(Qt::PlainText);
    l->setFont(tema->bodySmall().toFont());
    l->setWordWrap(true);
    // With secondario false no style sheet is set and the label keeps the colour it inherits.
    if (secondario)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(tema->secondaryText().name()));
    return l;
}

QToolButton *bottoneIcona(const QString &icona, const QString &nome, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setAutoRaise(true);
    b->setIcon(QIcon(iconPixmap(icona, 18, tema->secondaryText(), 2.0)));
    b->setIconSize(QSize(18, 18));
    return b;
}

// The frame of a section: a teal title bar rounded at the top, then the content.
QWidget *sezione(QWidget *parent, const QString &nome, const QString &titolo, QWidget *contenuto,
                 QWidget *badge = nullptr) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QFrame(parent);
    box->setObjectName(nome);
    // The selector carries the object name so that the border stays on this frame. A bare QFrame
    // rule would also reach the labels inside, because QLabel derives from QFrame. The name must
    // therefore be one that a style sheet selector accepts.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-top-left-radius: "
                                      "12px; border-top-right-radius: 12px; background: white; }")
                           .arg(nome, tema->grayBorderV2().name()));
    auto *col = new QVBoxLayout(box);
    // The 1 px margin keeps the title bar off the border, and the bar's radius of 11 px is the
    // outer 12 px less that pixel, so the two curves run together.
    col->setContentsMargins(1, 1, 1, 1);
    col->setSpacing(0);
    auto *barra = new QFrame(box);
    barra->setFixedHeight(36);
    barra->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 11px; "
                                        "border-top-right-radius: 11px;")
                             .arg(tema->tealPrimaryV2().name()));
    auto *riga = new QHBoxLayout(barra);
    riga->setContentsMargins(8, 0, 8, 0);
    riga->setSpacing(8);
    // This stretch and the one after the badge share the spare width, which centres title and
    // badge as a group.
    riga->addStretch(1);
    auto *t = new QLabel(titolo, barra);
    t->setTextFormat(Qt::PlainText);
    t->setFont(tema->titleMedium().toFont());
    // The bar's style sheet has no selector and so reaches its children too; the transparent
    // background stops the label from painting a rounded teal box of its own.
    t->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    riga->addWidget(t);
    if (badge) {
        // The badge arrives without a parent; from here on the bar owns it and deletes it.
        badge->setParent(barra);
        riga->addWidget(badge);
    }
    riga->addStretch(1);
    col->addWidget(barra);
    auto *dentro = new QWidget(box);
    auto *l = new QVBoxLayout(dentro);
    l->setContentsMargins(12, 6, 12, 12);
    // Callers create the content without a parent, so this is where it gets an owner and joins the
    // section's lifetime.
    contenuto->setParent(dentro);
    l->addWidget(contenuto);
    col->addWidget(dentro);
    return box;
}

// A switch row: title and subtitle on the left, the switch (teal thumb) on the right.
QWidget *rigaInterruttore(QWidget *parent, const QString &titolo, const QString &sottotitolo,
                          const QString &nome, bool acceso, bool attivo,
                          std::function<void(bool)> cambia) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    auto *riga = new QHBoxLayout(box);
    riga->setContentsMargins(0, 4, 0, 4);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    auto *t = new QLabel(titolo, box);
    t->setTextFormat(Qt::PlainText);
    t->setFont(tema->bodyMedium().toFont());
    col->addWidget(t);
    col->addWidget(testoPiccolo(sottotitolo, box));
    riga->addLayout(col, 1);
    auto *sw = new InterruttoreOnOff(InterruttoreOnOff::Aspetto::PolliceTeal, box);
    sw->setObjectName(nome);
    sw->setChecked(acceso);
    sw->setEnabled(attivo);
    // The clicked signal comes from the user and not from setChecked, so setting the initial state
    // doesn't call cambia. The function is called without a check, so each row has to be given
    // one.
    QObject::connect(sw, &QAbstractButton::clicked, sw, [cambia](bool v) { cambia(v); });
    riga->addWidget(sw);
    return box;
}

} // namespace

QWidget *costruisciSezioni(QWidget *parent, StatoParametriAzienda &s, const IngressiSezioni &in) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    // The handlers below capture this pointer and copies of the callbacks. The inputs can go away
    // once the build is over, but the state has to stay at the same address as long as the widgets
    // can be clicked.
    StatoParametriAzienda *stato = &s;
    const auto ridisegna = in.ridisegna;
    // Outside edit mode the switches and threshold buttons are still built, only disabled, so the
    // current values remain readable.
    const bool on = in.inModifica;

    if (in.conRecord) {
        // Tag NFC
        auto *nfc = new QWidget;
        // The section's content has no parent while it is being filled; sezione adopts it at the
        // end.
        auto *ln = new QVBoxLayout(nfc);
        ln->setContentsMargins(0, 0, 0, 0);
        ln->addWidget(rigaInterruttore(
            nfc, QStringLiteral("Alert attivo"),
            QStringLiteral("Se spento, il recap non segnala i tag scaduti"),
            QStringLiteral("switchNfcAttivo"), s.nfcAttivo, on, [stato, ridisegna](bool v) {
                stato->nfcAttivo = v;
                ridisegna();
            }));
        auto *soglia = new QWidget(nfc);
        auto *ls = new QHBoxLayout(soglia);
        ls->setContentsMargins(0, 0, 0, 0);
        ls->addWidget(new QLabel(QStringLiteral("Soglia giorni"), soglia), 1);
        auto *meno = new QPushButton(QStringLiteral("\u2212"), soglia);
        meno->setObjectName(QStringLiteral("sogliaMeno"));
        meno->setFixedSize(32, 32);
        // The limits are read once, at build time: at 1 the minus button is disabled and at 30 the
        // plus button is. After a step it takes the redraw to work them out again.
        meno->setEnabled(on && s.puoAbbassareSoglia());
        // The state has to change before the redraw, because the number on screen comes only from
        // a new build: a click at 5 stores 4, and the rebuilt label then reads 4.
        QObject::connect(meno, &QPushButton::clicked, meno, [stato, ridisegna] {
            stato->abbassaSoglia();
            ridisegna();
        });
        auto *valore = new QLabel(QString::number(s.soglia), soglia);
        valore->setTextFormat(Qt::PlainText);
        valore->setObjectName(QStringLiteral("sogliaValore"));
        valore->setFont(tema->titleSmall().toFont());
        auto *piu = new QPushButton(QStringLiteral("+"), soglia);
        piu->setObjectName(QStringLiteral("sogliaPiu"));
        piu->setFixedSize(32, 32);
        piu->setEnabled(on && s.puoAlzareSoglia());
        QObject::connect(piu, &QPushButton::clicked, piu, [stato, ridisegna] {
            stato->alzaSoglia();
            ridisegna();
        });
        ls->addWidget(meno);
        ls->addWidget(valore);
        ls->addWidget(piu);
        ln->addWidget(soglia);
        col->addWidget(sezione(box, QStringLiteral("sezioneNfc"), QStringLiteral("Tag NFC"), nfc));

        // Email e notifiche: a switch is on when the message goes out.
        auto *email = new QWidget;
        auto *le = new QVBoxLayout(email);
        le->setContentsMargins(0, 0, 0, 0);
        le->setSpacing(0);
        le->addWidget(testoPiccolo(QStringLiteral("Interruttore acceso = l'email parte."), email));
        le->addSpacing(4);
        // The stored flag means suspended while the switch means sent, so it is negated both ways:
        // emailTutte true shows the switch off, and turning it on brings v true and stores false.
        le->addWidget(rigaInterruttore(
            email, QStringLiteral("Tutte le email automatiche"),
            QStringLiteral("Spento: nessuna email automatica. Le email di richieste e "
                           "approvazioni restano sempre attive"),
            QStringLiteral("switchEmailTutte"), !s.emailTutte, on, [stato, ridisegna](bool v) {
                stato->emailTutte = !v;
                ridisegna();
            }));
        // Each entry pairs a row's texts and object name with a pointer to the flag it edits, so
        // one loop builds all these rows. A new family needs only an entry here, provided its flag
        // also means suspended.
        const struct {
            const char *titolo;
            const char *sottotitolo;
            const char *nome;
            bool StatoParametriAzienda::*flag;
        } famiglie[] = {
            {"Anomalie timbrature", "Email HR sulle anomalie timbrature", "switchTimbrature",
             &StatoParametriAzienda::sospendiTimbrature},
            {"Ore incomplete (09:00)", "Email ai dipendenti su timbrature dispari e deficit",
             "switchOreIncomplete", &StatoParametriAzienda::oreIncomplete},
            {"Richieste pendenti (17:00)", "Email agli approvatori con le richieste in attesa",
             "switchRichiestePendenti", &StatoParametriAzienda::richiestePendenti},
            {"Recap manager (20:00)", "Email serale ai manager col recap del team",
             "switchRecapManager", &StatoParametriAzienda::recapManager},
            {"Recap tag NFC mensile", "Email mensile di riepilogo dei tag NFC", "switchRecapNfc",
             &StatoParametriAzienda::recapNfc},
            {"Scadenze documenti",
             "Email a RSPP, HR e dipendente quando un documento scade, e la sezione documenti del "
             "recap manager",
             "switchScadenzeDocumenti", &StatoParametriAzienda::scadenzeDocumenti},
        };
        for (const auto &f : famiglie) {
            // Copied out of the entry because the handler runs long after the table and the loop
            // reference are gone.
            const auto flag = f.flag;
            // While the master switch is off these rows show off and are disabled, but their own
            // flags aren't touched. With oreIncomplete true and recapNfc false, both look off;
            // once the master is on again, recapNfc shows on and oreIncomplete stays off.
            le->addWidget(rigaInterruttore(email, QString::fromUtf8(f.titolo),
                                           QString::fromUtf8(f.sottotitolo),
                                           QString::fromLatin1(f.nome), !s.emailTutte && !(s.*flag),
                                           on && !s.emailTutte, [stato, flag, ridisegna](bool v) {
                                               stato->*flag = !v;
                                               ridisegna();
                                           }));
        }
        auto *linea = new QFrame(email);
        linea->setFrameShape(QFrame::HLine);
        le->addWidget(linea);
        // Neither the state nor the enabling of this row looks at emailTutte, so it sits after the
        // loop, below the line.
        le->addWidget(rigaInterruttore(
            email, QStringLiteral("Promemoria ordine mensa"),
            QStringLiteral("Push delle 11:00 a chi non ha ancora ordinato (non è un'email: il "
                           "master sopra non la tocca)"),
            QStringLiteral("switchPromemoriaMensa"), !s.promemoriaMensa, on,
            [stato, ridisegna](bool v) {
                stato->promemoriaMensa = !v;
                ridisegna();
            }));
        col->addWidget(
            sezione(box, QStringLiteral("cardEmail"), QStringLiteral("Email e notifiche"), email));

        // Closing days
        auto *chiusure = new QWidget;
        auto *lc = new QVBoxLayout(chiusure);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->setSpacing(0);
        lc->addWidget(testoPiccolo(
            QStringLiteral("Nei giorni di chiusura nessuno è atteso al lavoro: non risultano "
                           "assenze e chi timbra fa straordinario."),
            chiusure));
        lc->addSpacing(8);
        for (const PeriodoChiusura &p : s.chiusure) {
            auto *r = new QWidget(chiusure);
            auto *lr = new QHBoxLayout(r);
            lr->setContentsMargins(0, 2, 0, 2);
            lr->setSpacing(8);
            auto *icona = new QLabel(r);
            icona->setPixmap(iconPixmap(QStringLiteral("event_busy"), 18, tema->secondaryText()));
            lr->addWidget(icona);
            auto *etichetta = new QLabel(etichettaPeriodo(p), r);
            etichetta->setTextFormat(Qt::PlainText);
            // The name is built from the two ends of the period, which tells the rows apart as
            // long as no period is listed twice.
            etichetta->setObjectName(QStringLiteral("chiusura_") + p.dal() + QLatin1Char('_') +
                                     p.al());
            lr->addWidget(etichetta, 1);
            const int giorni = giorniCoperti(p);
            lr->addWidget(testoPiccolo(giorni == 1
                                           ? QStringLiteral("1 giorno")
                                           : QString::number(giorni) + QStringLiteral(" giorni"),
                                       r));
            // In read-only mode the remove button is left out altogether rather than disabled.
            if (on) {
                auto *togli = bottoneIcona(
                    QStringLiteral("close"),
                    QStringLiteral("rimuoviChiusura_") + p.dal() + QLatin1Char('_') + p.al(), r);
                togli->setToolTip(QStringLiteral("Togli questa chiusura"));
                // The period is captured by value because the loop reference doesn't survive the
                // build. Removal goes by equality and not by index, so it still finds the right
                // entry if the list has changed since; of two equal periods only the first goes.
                QObject::connect(togli, &QToolButton::clicked, togli, [stato, p, ridisegna] {
                    stato->chiusure.removeOne(p);
                    ridisegna();
                });
                lr->addWidget(togli);
            }
            lc->addWidget(r);
        }
        // The message also appears in edit mode, above the add button, once the last period has
        // been removed and the sections redrawn.
        if (s.chiusure.isEmpty()) {
            lc->addSpacing(6);
            auto *nessuna = new QLabel(QStringLiteral("Nessuna chiusura impostata."), chiusure);
            nessuna->setTextFormat(Qt::PlainText);
            nessuna->setStyleSheet(QStringLiteral("color: %1;").arg(tema->secondaryText().name()));
            lc->addWidget(nessuna);
            lc->addSpacing(6);
        }
        if (on) {
            lc->addSpacing(4);
            auto *aggiungi = new QPushButton(QStringLiteral("Aggiungi giorno o periodo"), chiusure);
            aggiungi->setObjectName(QStringLiteral("aggiungiChiusura"));
            aggiungi->setIcon(
                QIcon(iconPixmap(QStringLiteral("add"), 18, tema->tealPrimaryV2(), 2.0)));
            aggiungi->setFlat(true);
            // A flat button shows no focus of its own.
            anelloFuori(aggiungi, CornerRadii::all(4));
            // Copied because the inputs are only a reference. This button changes no state and
            // asks for no redraw itself: the callback decides what happens, and it must not be
            // empty because it is called unchecked.
            const auto apri = in.aggiungiChiusura;
            QObject::connect(aggiungi, &QPushButton::clicked, aggiungi, [apri] { apri(); });
            lc->addWidget(aggiungi, 0, Qt::AlignLeft);
        }
        // The info badge is created without a parent and passes to the title bar inside sezione.
        col->addWidget(
            sezione(box, QStringLiteral("sezioneChiusure"),
                    QStringLiteral("Giorni di chiusura aziendale"), chiusure,
                    new InfoParametro(QStringLiteral("chiusureAziendali"),
                                      testoParametro(QStringLiteral("chiusureAziendali")),
                                      QColor(Qt::white))));
    }

    // Absence kinds, one list for every company.
    const bool modificabili = on && in.amministratore;
    // Built whether or not conRecord is set, so the list can be read and edited even when the
    // sections above are absent.
    auto *tipi = new QWidget;
    auto *lt = new QVBoxLayout(tipi);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->setSpacing(0);
    lt->addWidget(testoPiccolo(QStringLiteral("Lista unica: vale per ogni azienda"), tipi, false));
    // Anyone else gets this note in place of the entry field, and modificabili stays false for
    // them even in edit mode, so their chips carry no remove button.
    if (!in.amministratore) {
        auto *nota = testoPiccolo(QStringLiteral("La modifica il ") +
                                      etichettaMansione(QStringLiteral("Amministratore")) +
                                      QStringLiteral("."),
                                  tipi);
        nota->setObjectName(QStringLiteral("tipologieSoloLettura"));
        lt->addWidget(nota);
    }
    lt->addSpacing(8);
    auto *chips = new QWidget(tipi);
    auto *lchips = new QVBoxLayout(chips);
    lchips->setContentsMargins(0, 0, 0, 0);
    lchips->setSpacing(8);
    // Stays null until the first kind is placed, which also tells the code after the loop whether
    // there is a row to finish.
    QHBoxLayout *rigaChip = nullptr;
    int nellaRiga = 0;
    for (const QString &tipo : s.tipologie) {
        // A new row starts at the first chip and after every third: seven kinds make rows of 3, 3
        // and 1. The column layout takes ownership of each row.
        if (!rigaChip || nellaRiga == 3) {
            rigaChip = new QHBoxLayout;
            rigaChip->setSpacing(8);
            lchips->addLayout(rigaChip);
            nellaRiga = 0;
        }
        auto *chip = new QFrame(chips);
        chip->setObjectName(QStringLiteral("tipologia_") + tipo);
        // This rule has no object name, so it also matches the label inside the chip, which gets
        // the same grey and blends in.
        chip->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 8px; }")
                                .arg(tema->grayBgV2().name()));
        auto *lchip = new QHBoxLayout(chip);
        lchip->setContentsMargins(10, 4, 6, 4);
        auto *nomeTipo = new QLabel(tipo, chip);
        nomeTipo->setTextFormat(Qt::PlainText);
        lchip->addWidget(nomeTipo);
        if (modificabili) {
            auto *x = bottoneIcona(QStringLiteral("close"),
                                   QStringLiteral("rimuoviTipologia_") + tipo, chip);
            // The kind is copied so that the handler still has its text after the loop. The chip
            // is captured only to give the message a widget to attach to.
            QObject::connect(x, &QToolButton::clicked, x, [stato, tipo, ridisegna, chip] {
                // A refusal means that this is the last kind; the state is unchanged, so the
                // handler returns without a redraw.
                if (!stato->rimuoviTipologia(tipo)) {
                    ui::showMessage(chip, QStringLiteral("Serve almeno una tipologia"));
                    return;
                }
                ridisegna();
            });
            lchip->addWidget(x);
        }
        rigaChip->addWidget(chip);
        ++nellaRiga;
    }
    // Only the last row can be short. With four kinds, the stretch keeps the fourth chip at its
    // own width on the left instead of letting it fill the line. With no kinds there is no row to
    // stretch.
    if (rigaChip)
        rigaChip->addStretch(1);
    lt->addWidget(chips);
    lt->addSpacing(8);
    // An administrator sees the field and its button outside edit mode too, but disabled.
    if (in.amministratore) {
        auto *nuova = new QWidget(tipi);
        auto *lnuova = new QHBoxLayout(nuova);
        lnuova->setContentsMargins(0, 0, 0, 0);
        auto *campo = new QLineEdit(nuova);
        campo->setObjectName(QStringLiteral("nuovaTipologia"));
        campo->setPlaceholderText(QStringLiteral("Nuova tipologia…"));
        campo->setEnabled(modificabili);
        auto *aggiungi = new QPushButton(QStringLiteral("Aggiungi"), nuova);
        aggiungi->setObjectName(QStringLiteral("aggiungiTipologia"));
        aggiungi->setFlat(true);
        anelloFuori(aggiungi, CornerRadii::all(4));
        aggiungi->setEnabled(modificabili);
        // The field is cleared only when the kind was added, so a refused duplicate stays there to
        // be corrected. Clearing comes before the redraw, so it doesn't depend on the field still
        // existing afterwards.
        QObject::connect(aggiungi, &QPushButton::clicked, aggiungi, [stato, campo, ridisegna] {
            if (stato->aggiungiTipologia(campo->text())) {
                campo->clear();
                ridisegna();
            }
        });
        lnuova->addWidget(campo, 1);
        lnuova->addWidget(aggiungi);
        // Enter in the new kind's field adds it, and saves nothing.
        ui::setMainButton(nuova, aggiungi);
        lt->addWidget(nuova);
    }
    // Created without a parent like the section contents; sezione hands it to the title bar.
    auto *badge = new QLabel(QStringLiteral("TUTTE LE AZIENDE"));
    badge->setTextFormat(Qt::PlainText);
    // Works on a font object of its own, so the bold applies to this badge and not to other small
    // text.
    auto fontBadge = tema->bodySmall().toFont();
    fontBadge.setBold(true);
    badge->setFont(fontBadge);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 3px 9px;")
                             .arg(tema->yellowActionV2().name()));
    col->addWidget(sezione(box, QStringLiteral("cardTipologie"),
                           QStringLiteral("Tipologie di assenza"), tipi, badge));

    if (on) {
        col->addSpacing(6);
        auto *salva = new QPushButton(QStringLiteral("SALVA MODIFICHE"), box);
        salva->setObjectName(QStringLiteral("salvaParametriAzienda"));
        salva->setFixedHeight(46);
        // While a save is running the button stays visible but can't start a second one. The flag
        // is read at build time, so a change of it shows only after the sections are built again.
        salva->setEnabled(!in.salvando);
        // The sheet sets its own background, so it also needs a disabled rule; otherwise the
        // button would look just as active during a save.
        salva->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; "
                                            "border-radius: 21px; font-weight: bold; } "
                                            "QPushButton:disabled { background: %2; }")
                                 .arg(tema->tealPrimaryV2().name(), tema->secondaryText().name()));
        // Copied for the same reason as the other callbacks, and likewise called without a check.
        // What is stored, and in which order, is up to it; the button passes it nothing.
        const auto esegui = in.salva;
        QObject::connect(salva, &QPushButton::clicked, salva, [esegui] { esegui(); });
        col->addWidget(salva);
        col->addSpacing(6);
        auto *nota = testoPiccolo(QStringLiteral("Le modifiche passano dalla verifica server e "
                                                 "finiscono nel registro modifiche."),
                                  box, false);
        nota->setAlignment(Qt::AlignCenter);
        col->addWidget(nota);
    }
    return box;
}

} // namespace orv
