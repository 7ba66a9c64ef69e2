#pragma once

#include <QWidget>

namespace orv {

// The notice of a company without an active director.
QString messaggioStaffTreeVuoto(const QString &azienda);

class StaffTreeVuoto : public QWidget {
    Q_OBJECT
public:
    explicit StaffTreeVuoto(const QString &azienda, QWidget *parent = nullptr);
    QString testo() const { return m_testo; }

private:
    QString m_testo;
};

} // namespace orv
