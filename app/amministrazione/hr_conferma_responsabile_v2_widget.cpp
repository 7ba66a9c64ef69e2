/*
 * Sets the shared superior confirmation page to the capoReparto role, which is what Responsabile
 * means here.
 */
#include "amministrazione/hr_conferma_responsabile_v2_widget.h"

namespace orv {

// The base reads the arguments before the members take them by move.
HRConfermaResponsabileV2Widget::HRConfermaResponsabileV2Widget(
    std::optional<InfoUtentiRecord> ricevoUtente,
    std::optional<db::DocumentReference> ricevoResponsabileRef,
    std::optional<UsersRecord> ricevoResponsabile, QWidget *parent)
    : ConfermaSuperiorePagina(RuoloSuperiore::capoReparto, ricevoUtente, ricevoResponsabileRef,
                              ricevoResponsabile, parent)
    , m_ricevoUtente(std::move(ricevoUtente))
    , m_ricevoResponsabileRef(std::move(ricevoResponsabileRef))
    , m_ricevoResponsabile(std::move(ricevoResponsabile)) {}

} // namespace orv
