#pragma once

#include "amministrazione/consulenti/gestisci_incarichi.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>
#include <utility>

class QLineEdit;
class QVBoxLayout;

namespace orv {
class ListaSceltaLungaPopup;
}

namespace orv {

// The dialog of a new assignment: companies, figures, holder and days. It
// closes with the argument map of "crea" (without `azione`).
class PopupNuovoIncarico : public QWidget {
    Q_OBJECT
public:
    PopupNuovoIncarico(QList<Candidato> candidati, QStringList aziende, QWidget *parent = nullptr);

    NuovoIncarico valori() const;

private:
    void ridisegnaAziende();
    void ridisegnaFigure();
    void ridisegnaChi();
    void ridisegnaInterno();
    void ridisegnaEsterno();
    void ridisegnaQuando();
    QCoro::Task<void> scegliGiorno(int quale);
    void conferma();

    QList<Candidato> m_candidati;
    QStringList m_aziende;
    QSet<QString> m_aziendeScelte;
    QSet<QString> m_figure;
    QString m_tipo;
    std::optional<Candidato> m_dipendente;
    std::optional<QDate> m_dal;
    std::optional<QDate> m_al;
    std::optional<QDate> m_nominaIl;

    QLineEdit *m_cerca = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_studio = nullptr;
    QLineEdit *m_email = nullptr;
    QVBoxLayout *m_boxAziende = nullptr;
    QVBoxLayout *m_boxFigure = nullptr;
    QVBoxLayout *m_boxChi = nullptr;
    QWidget *m_interno = nullptr;
    QVBoxLayout *m_boxDipendenti = nullptr;
    // The employees to choose from, by row key; the rows in view only.
    ListaSceltaLungaPopup *m_listaDipendenti = nullptr;
    QHash<QString, Candidato> m_trovati;
    QWidget *m_esterno = nullptr;
    QVBoxLayout *m_boxGiaDi = nullptr;
    QVBoxLayout *m_boxQuando = nullptr;
    QVBoxLayout *m_boxBottone = nullptr;
};

// A day for an assignment, after an optional lower bound (a day text).
class PopupDataIncarico : public QWidget {
    Q_OBJECT
public:
    PopupDataIncarico(const QString &titolo, std::optional<QString> limite,
                      QWidget *parent = nullptr);

private:
    void ridisegna();
    QCoro::Task<void> scegli();
    void conferma();

    QString m_titolo;
    std::optional<QString> m_limite;
    std::optional<QDate> m_giorno;
    QVBoxLayout *m_box = nullptr;
};

// The revocation: the companies (ticked at first) and the reason.
class PopupRevocaIncarico : public QWidget {
    Q_OBJECT
public:
    explicit PopupRevocaIncarico(QStringList aziende, QWidget *parent = nullptr);

private:
    void ridisegna();
    void conferma();

    QStringList m_aziende;
    QSet<QString> m_scelte;
    QString m_motivo;
    QVBoxLayout *m_box = nullptr;
};

// What a holder opened, newest first.
QWidget *popupAperture(const QString &nome, const RiassuntoAperture &riassunto);

// The dialogs in their frames: the map of "crea", the picked day, the reason
// with the companies; none when closed from outside.
QCoro::Task<std::optional<ResultMap>>
apriNuovoIncarico(QWidget *context, QList<Candidato> candidati, QStringList aziende);
QCoro::Task<std::optional<QDate>> apriDataIncarico(QWidget *context, QString titolo,
                                                   std::optional<QString> limite);
QCoro::Task<std::optional<std::pair<QString, QStringList>>> apriRevocaIncarico(QWidget *context,
                                                                               QStringList aziende);
QCoro::Task<void> apriAperture(QWidget *context, QString nome, RiassuntoAperture riassunto);

} // namespace orv
